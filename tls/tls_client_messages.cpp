/*
 * Builds the client's outgoing handshake flights as records in a TlsBuffer: the ClientHello, the
 * TLS 1.2 key exchange flight and the TLS 1.3 closing flight. Keys, randoms, certificates and the
 * running transcript live in the shared TlsContext. Signatures and Finished values depend on the
 * transcript so far, so the order of messages, key derivation and key activation is part of the
 * protocol. Length blocks nest and have to be closed before the message and the record around
 * them.
 */
#include "tls/tls_alert.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_message_writer.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_record.h"
#include "tls/tls_schemes.h"
#include "tls/tls_signature.h"
#include "tls/tls_wire_ids.h"

#include <string_view>

namespace sr::tls {
namespace {

constexpr int32_t kTypeHandshake = 22;
constexpr int32_t kTypeApplicationData = 23;

// Data can hold spare capacity beyond Size, which must not get into the signed bytes.
Bytes TranscriptBytes(const TlsContext& ctx) {
    return Bytes(ctx.HandshakeMessages.Data.begin(),
                 ctx.HandshakeMessages.Data.begin() + ctx.HandshakeMessages.Size);
}

// A TLS 1.3 record shows type 23 on the outside. Its real type, 22, is the last byte of the
// content, so it has to be written after the message and before the record is closed.
void WriteTls13Finished(TlsContext& ctx, TlsBuffer& buf) {
    pvBufferWriteRecordStart(buf, kTypeApplicationData, ctx);
    WriteTls13FinishedMessage(ctx, buf);
    pvBufferWriteLong(buf, kTypeHandshake, 1);
    pvBufferWriteRecordEnd(buf, ctx);
}

} // namespace

// Filters the fixed list once, on the first call, and returns the same vector afterwards, in order
// of preference. A scheme that none of the three tests recognizes stays out.
const std::vector<int32_t>& pvTlsOfferedSignatureSchemes() {
    static const std::vector<int32_t> schemes = [] {
        std::vector<int32_t> out;
        for (int32_t s : {0x0403, 0x0503, 0x0804, 0x0805, 0x0806, 0x0809, 0x080A, 0x080B, 0x0301, 0x0401,
                          0x0501, 0x0601, 0x0201, 0x0203}) {
            bool ok = false;
            // 0x0503 depends on secp384r1; the other ECDSA schemes are tested against secp256r1.
            if (pvTlsIsEcdsaScheme(s))
                ok = pvCryptoIsSupported(s == 0x0503 ? kExchSecp384r1 : kExchSecp256r1);
            else if (pvTlsIsRsaPssScheme(s))
                ok = pvCryptoIsSupported(kSupportRsaPss);
            else if (pvTlsIsRsaPkcs1Scheme(s))
                ok = pvCryptoIsSupported(kSupportRsaPkcs1);
            if (ok)
                out.push_back(s);
        }
        return out;
    }();
    return schemes;
}

void pvTlsBuildClientHello(TlsContext& ctx, TlsBuffer& buf) {
    const bool tls12 = (ctx.LocalFeatures & kFeatureTls12) != 0;
    const bool tls13 = (ctx.LocalFeatures & kFeatureTls13) != 0;
    // A group chosen earlier is kept. This has to come before the key share below, which sends
    // ExchangeGroup and LocalExchangePublic.
    if (tls13 && ctx.ExchangeGroup == 0)
        pvTlsSetupExchGroup(ctx, kGroupX25519);
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    const int32_t start = MessageStart(buf, kMsgClientHello);
    // TLS 1.3 keeps this field at the 1.2 value; the versions really offered go into extension 43.
    pvBufferWriteLong(buf, kTls12, 2);
    pvTlsGetRandom(ctx.LocalRandom, 32);
    pvBufferWriteArray(buf, ctx.LocalRandom);

    pvBufferWriteBlockStart(buf, 1);
    // A session id already in the context is sent as it is, and otherwise a random one goes out if
    // TLS 1.2 is offered. With TLS 1.3 alone the block can stay empty, leaving a zero length byte.
    if (!ctx.LocalSessionId.empty()) {
        pvBufferWriteArray(buf, ctx.LocalSessionId);
    } else if (tls12) {
        Bytes id;
        pvTlsGetRandom(id, 32);
        pvBufferWriteArray(buf, id);
    }
    pvBufferWriteBlockEnd(buf);

    pvBufferWriteBlockStart(buf, 2);
    for (int32_t suite : pvTlsOfferedCipherSuites(ctx.LocalFeatures, {}))
        pvBufferWriteLong(buf, static_cast<uint32_t>(suite), 2);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteLong(buf, 1, 1);
    pvBufferWriteLong(buf, 0, 1);

    pvBufferWriteBlockStart(buf, 2);
    if (!ctx.RemoteHostName.empty()) {
        // WriteExtensionHeader leaves the extension's own length block open, hence three ends for
        // two starts here. An 11-byte host name gives the lengths 11, 14 (with its type and
        // length) and 16 (with the list length).
        WriteExtensionHeader(buf, 0);
        pvBufferWriteBlockStart(buf, 2);
        pvBufferWriteLong(buf, 0, 1);
        pvBufferWriteBlockStart(buf, 2);
        pvBufferWriteString(buf, ctx.RemoteHostName);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
    }
    if (!ctx.AlpnProtocols.empty()) {
        WriteExtensionHeader(buf, 16);
        pvBufferWriteBlockStart(buf, 2);
        std::string_view rest = ctx.AlpnProtocols;
        for (;;) {
            // h2|http/1.1 becomes 02 h2 08 http/1.1, a list of 12 bytes. Names are cut at 255
            // because their length field is a single byte.
            const size_t bar = rest.find('|');
            std::string_view name = rest.substr(0, bar);
            name = name.substr(0, 255);
            pvBufferWriteBlockStart(buf, 1);
            pvBufferWriteString(buf, name);
            pvBufferWriteBlockEnd(buf);
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
    }
    WriteExtensionHeader(buf, 10);
    pvBufferWriteBlockStart(buf, 2);
    if (ctx.HelloRetryExchangeGroup != 0) {
        pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.HelloRetryExchangeGroup), 2);
    } else {
        for (int32_t group : {kGroupX25519, kGroupSecp256r1, kGroupSecp384r1})
            pvBufferWriteLong(buf, static_cast<uint32_t>(group), 2);
    }
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteBlockEnd(buf);
    // Such a literal is a whole extension: two bytes of type, two of length, then the body. It
    // needs no length block, but its length has to be changed by hand along with the body.
    pvBufferWriteArray(buf, {0x00, 0x05, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00});
    if (tls12) {
        pvBufferWriteArray(buf, {0x00, 0x0B, 0x00, 0x02, 0x01, 0x00});
        pvBufferWriteArray(buf, {0x00, 0x17, 0x00, 0x00});
        pvBufferWriteArray(buf, {0x00, 0x16, 0x00, 0x00});
        WriteExtensionHeader(buf, 0xFF01);
        pvBufferWriteBlockStart(buf, 1);
        // Carries the verify data that pvTlsBuildClientLegacyKeyExchange saved from an earlier
        // handshake; when there is none, the body is a single zero length byte.
        pvBufferWriteArray(buf, ctx.LocalVerifyData);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteArray(buf, {0x00, 0x23, 0x00, 0x00});
    }
    WriteExtensionHeader(buf, 13);
    pvBufferWriteBlockStart(buf, 2);
    for (int32_t scheme : pvTlsOfferedSignatureSchemes())
        pvBufferWriteLong(buf, static_cast<uint32_t>(scheme), 2);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteBlockEnd(buf);
    if (tls13) {
        pvBufferWriteArray(buf, {0x00, 0x31, 0x00, 0x00});
        WriteExtensionHeader(buf, 51);
        pvBufferWriteBlockStart(buf, 2);
        // One share is sent: an X25519 key of 32 bytes makes the list 2 + 2 + 32 = 36 bytes and
        // the extension 38.
        pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.ExchangeGroup), 2);
        pvBufferWriteBlockStart(buf, 2);
        pvBufferWriteArray(buf, ctx.LocalExchangePublic);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
        WriteExtensionHeader(buf, 43);
        pvBufferWriteBlockStart(buf, 1);
        // The newer version comes first because the list is in order of preference. Its length
        // byte is 4 with both versions and 2 with TLS 1.3 alone.
        pvBufferWriteLong(buf, kTls13, 2);
        if (tls12)
            pvBufferWriteLong(buf, kTls12, 2);
        pvBufferWriteBlockEnd(buf);
        pvBufferWriteBlockEnd(buf);
        // A retried hello has to return the server's cookie; if the server sent none, the
        // extension is left out.
        if (ctx.HelloRetryRequest && pvTlsHasRemoteExtension(ctx, 44)) {
            WriteExtensionHeader(buf, 44);
            pvBufferWriteBlockStart(buf, 2);
            pvBufferWriteArray(buf, ctx.HelloRetryCookie);
            pvBufferWriteBlockEnd(buf);
            pvBufferWriteBlockEnd(buf);
        }
    }
    pvBufferWriteBlockEnd(buf);
    MessageEnd(ctx, buf, start);
    pvBufferWriteRecordEnd(buf, ctx);
}

void pvTlsBuildClientLegacyKeyExchange(TlsContext& ctx, TlsBuffer& buf) {
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    // 0 skips the client certificate altogether. Any other value sends the Certificate message,
    // but only a positive one adds the CertificateVerify signature further down.
    if (ctx.CertRequestSignatureScheme != 0) {
        const int32_t start = MessageStart(buf, kMsgCertificate);
        WriteCertificateList(ctx, buf, false);
        MessageEnd(ctx, buf, start);
    }
    int32_t start = MessageStart(buf, kMsgClientKeyExchange);
    // A public key goes behind a one-byte length, an encrypted premaster behind a two-byte one.
    // The single end after the branches closes whichever block was opened.
    if (ctx.EncryptedPremaster.empty()) {
        pvBufferWriteBlockStart(buf, 1);
        pvBufferWriteArray(buf, ctx.LocalExchangePublic);
    } else {
        pvBufferWriteBlockStart(buf, 2);
        pvBufferWriteArray(buf, ctx.EncryptedPremaster);
    }
    pvBufferWriteBlockEnd(buf);
    MessageEnd(ctx, buf, start);
    // With the extended master secret of TLS 1.2, the secret depends on the handshake up to and
    // including ClientKeyExchange, so this step belongs after that message and before
    // CertificateVerify.
    pvTlsDeriveLegacySecrets(ctx);
    if (ctx.CertRequestSignatureScheme > 0) {
        Bytes signature;
        // TLS 1.2 signs the handshake messages themselves, so the whole transcript is passed here,
        // not its hash as in the TLS 1.3 flight.
        pvTlsSignatureSign(signature, ctx.LocalCertificates, ctx.LocalPrivateKey,
                           ctx.CertRequestSignatureScheme, TranscriptBytes(ctx));
        WriteCertificateVerify(ctx, buf, ctx.CertRequestSignatureScheme, signature);
    }
    pvBufferWriteRecordEnd(buf, ctx);

    // change_cipher_spec is a record type of its own, not a handshake message, so it does without
    // MessageStart and MessageEnd.
    pvBufferWriteRecordStart(buf, 20, ctx);
    pvBufferWriteLong(buf, 1, 1);
    pvBufferWriteRecordEnd(buf, ctx);

    // The switch waits until change_cipher_spec is closed, so that Finished is the first record
    // under the new keys.
    ActivatePendingLocalKeys(ctx);

    Bytes hash, verify;
    // Taken before Finished is written, because its 12 bytes vouch for the messages before it.
    pvTlsHandshakeHash(ctx, hash);
    pvTlsPrf(verify, ctx.HashAlgo, ctx.MasterSecret, "client finished", hash, 12);
    if (pvTlsHasRemoteExtension(ctx, 0xFF01))
        ctx.LocalVerifyData = verify;
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    start = MessageStart(buf, kMsgFinished);
    pvBufferWriteArray(buf, verify);
    MessageEnd(ctx, buf, start);
    pvBufferWriteRecordEnd(buf, ctx);
}

void pvTlsBuildClientHandshakeFinished(TlsContext& ctx, TlsBuffer& buf, bool postHandshake) {
    // The middlebox-compatibility change_cipher_spec goes right before the client's second flight.
    if (!postHandshake)
        pvBufferWriteArray(buf, {0x14, 0x03, 0x03, 0x00, 0x01, 0x01});
    if (ctx.CertRequestSignatureScheme != 0) {
        pvBufferWriteRecordStart(buf, kTypeApplicationData, ctx);
        int32_t start = MessageStart(buf, kMsgCertificate);
        pvBufferWriteBlockStart(buf, 1);
        // Returns the context of the server's request, which lets the server match the answer to
        // it.
        pvBufferWriteArray(buf, ctx.CertRequestContext);
        pvBufferWriteBlockEnd(buf);
        WriteCertificateList(ctx, buf, true);
        MessageEnd(ctx, buf, start);
        if (ctx.CertRequestSignatureScheme > 0) {
            Bytes hash, signature;
            // Hashed after the Certificate message is closed, so that the signature covers the
            // certificate. The label ties it to the client's role.
            pvTlsHandshakeHash(ctx, hash);
            pvTlsSignatureSign(signature, ctx.LocalCertificates, ctx.LocalPrivateKey,
                               ctx.CertRequestSignatureScheme,
                               VerifyContent("TLS 1.3, client CertificateVerify", hash));
            WriteCertificateVerify(ctx, buf, ctx.CertRequestSignatureScheme, signature);
        }
        // Certificate and CertificateVerify share this record, so one inner type byte at its end
        // serves both.
        pvBufferWriteLong(buf, kTypeHandshake, 1);
        pvBufferWriteRecordEnd(buf, ctx);
    }
    // Finished gets a record of its own and is sent with or without a certificate.
    WriteTls13Finished(ctx, buf);
}

} // namespace sr::tls
