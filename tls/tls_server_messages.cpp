// The server's handshake flights.
#include "tls/tls_engine.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_message_writer.h"
#include "tls/tls_record.h"
#include "tls/tls_signature.h"
#include "tls/tls_wire_ids.h"

namespace sr::tls {
namespace {

constexpr int32_t kTypeChangeCipherSpec = 20;
constexpr int32_t kTypeHandshake = 22;
constexpr int32_t kTypeApplicationData = 23;

// Writes the one chosen protocol, or nothing if there is none. WriteExtensionHeader opens a length
// block of its own, hence three ends for two visible starts. "h2" becomes 00 10 00 05 00 03 02 68
// 32: type, extension length, list length, name length, name.
void WriteAlpn(TlsContext& ctx, TlsBuffer& buf) {
    if (ctx.AlpnNegotiated.empty())
        return;
    WriteExtensionHeader(buf, kExtAlpn);
    pvBufferWriteBlockStart(buf, 2);
    pvBufferWriteBlockStart(buf, 1);
    pvBufferWriteString(buf, ctx.AlpnNegotiated);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteBlockEnd(buf);
}

} // namespace

// Writes either a ServerHello or a HelloRetryRequest, which share one message type and layout.
// HelloRetryRequest in ctx selects the random, suite and key share form.
void pvTlsBuildServerHello(TlsContext& ctx, TlsBuffer& buf) {
    const bool tls13 = ctx.ProtocolVersion == kTls13;
    const bool retry = ctx.HelloRetryRequest;
    // After a retry the client has had its compatibility record already.
    const bool compatibilityRecord = tls13 && (retry || ctx.HelloRetryExchangeGroup == 0);
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    const int32_t start = MessageStart(buf, kMsgServerHello);
    pvBufferWriteLong(buf, kTls12, 2);
    // Kept in ctx because the TLS 1.2 key exchange signature covers it. A retry sends the fixed
    // marker instead, by which the client recognises a HelloRetryRequest.
    pvTlsGetRandom(ctx.LocalRandom, 32);
    if (retry) {
        Bytes marker;
        pvTlsHelloRetryRandom(marker);
        pvBufferWriteArray(buf, marker);
    } else {
        pvBufferWriteArray(buf, ctx.LocalRandom);
    }
    pvBufferWriteBlockStart(buf, 1);
    // TLS 1.3 echoes the client's id, and the client checks that it comes back unchanged.
    pvBufferWriteArray(buf, tls13 ? ctx.RemoteSessionId : ctx.LocalSessionId);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteLong(buf, static_cast<uint32_t>(retry ? ctx.HelloRetryCipherSuite : ctx.CipherSuite), 2);
    pvBufferWriteLong(buf, 0, 1);

    pvBufferWriteBlockStart(buf, 2);
    if (tls13) {
        if (retry || pvTlsHasRemoteExtension(ctx, kExtKeyShare)) {
            WriteExtensionHeader(buf, kExtKeyShare);
            // A retry names only the wanted group; a real ServerHello adds the server's public
            // key. The fixed bytes after it are supported_versions with 0x0304, needed because the
            // version field above says TLS 1.2 in either case.
            if (retry) {
                pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.HelloRetryExchangeGroup), 2);
            } else {
                pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.ExchangeGroup), 2);
                pvBufferWriteBlockStart(buf, 2);
                pvBufferWriteArray(buf, ctx.LocalExchangePublic);
                pvBufferWriteBlockEnd(buf);
            }
            pvBufferWriteBlockEnd(buf);
            pvBufferWriteArray(buf, {0x00, 0x2B, 0x00, 0x02, 0x03, 0x04});
        }
        if (retry && !ctx.HelloRetryCookie.empty()) {
            WriteExtensionHeader(buf, 44);
            pvBufferWriteBlockStart(buf, 2);
            pvBufferWriteArray(buf, ctx.HelloRetryCookie);
            pvBufferWriteBlockEnd(buf);
            pvBufferWriteBlockEnd(buf);
        }
    } else {
        // A server may answer only what the client sent, so each TLS 1.2 extension depends on the
        // recorded hello.
        if (pvTlsHasRemoteExtension(ctx, kExtExtendedMasterSecret))
            pvBufferWriteArray(buf, {0x00, 0x17, 0x00, 0x00});
        // Encrypt-then-MAC only means something to a suite with a MAC (RFC 7366).
        if (pvTlsHasRemoteExtension(ctx, kExtEncryptThenMac) && ctx.MacSize > 0)
            pvBufferWriteArray(buf, {0x00, 0x16, 0x00, 0x00});
        if (pvTlsHasRemoteExtension(ctx, kExtEcPointFormats))
            pvBufferWriteArray(buf, {0x00, 0x0B, 0x00, 0x02, 0x01, 0x00});
        // Client value first, then the server's, both from the previous handshake. In a first
        // handshake both are empty and the body is a single zero length byte. A client that sent
        // only the signalling suite gets this answer too.
        if (pvTlsHasRemoteExtension(ctx, kExtRenegotiationInfo)) {
            WriteExtensionHeader(buf, kExtRenegotiationInfo);
            pvBufferWriteBlockStart(buf, 1);
            pvBufferWriteArray(buf, ctx.RemoteVerifyData);
            pvBufferWriteArray(buf, ctx.LocalVerifyData);
            pvBufferWriteBlockEnd(buf);
            pvBufferWriteBlockEnd(buf);
        }
        WriteAlpn(ctx, buf);
    }
    pvBufferWriteBlockEnd(buf);
    MessageEnd(ctx, buf, start);
    pvBufferWriteRecordEnd(buf, ctx);
    // A complete ChangeCipherSpec record, written raw: it is sent in clear and does not belong to
    // the transcript.
    if (compatibilityRecord)
        pvBufferWriteArray(buf, {0x14, 0x03, 0x03, 0x00, 0x01, 0x01});
}

// Sends the rest of the server's TLS 1.2 flight, one record per message. With RSA key exchange the
// certificate's key is enough, so ServerKeyExchange is left out.
void pvTlsBuildServerLegacyKeyExchange(TlsContext& ctx, TlsBuffer& buf) {
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    int32_t start = MessageStart(buf, kMsgCertificate);
    WriteCertificateList(ctx, buf, false);
    MessageEnd(ctx, buf, start);
    pvBufferWriteRecordEnd(buf, ctx);

    if (!ctx.RsaKeyExchange) {
        pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
        start = MessageStart(buf, kMsgServerKeyExchange);
        // Marks where the parameters begin, as an offset into buf, so that the signature covers
        // exactly the bytes written: curve type 3 (named curve), group and public key.
        const int32_t params = buf.Size;
        pvBufferWriteLong(buf, 3, 1);
        pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.ExchangeGroup), 2);
        pvBufferWriteBlockStart(buf, 1);
        pvBufferWriteArray(buf, ctx.LocalExchangePublic);
        pvBufferWriteBlockEnd(buf);
        // The signed content is client random, server random, then the parameters, in that order.
        // The randoms keep a signature from being reused in another handshake.
        Bytes content = ctx.RemoteRandom;
        content.insert(content.end(), ctx.LocalRandom.begin(), ctx.LocalRandom.end());
        content.insert(content.end(), buf.Data.begin() + params, buf.Data.begin() + buf.Size);
        Bytes signature;
        pvTlsSignatureSign(signature, ctx.LocalCertificates, ctx.LocalPrivateKey, ctx.SignatureScheme,
                           content);
        pvBufferWriteLong(buf, static_cast<uint32_t>(ctx.SignatureScheme), 2);
        pvBufferWriteBlockStart(buf, 2);
        pvBufferWriteArray(buf, signature);
        pvBufferWriteBlockEnd(buf);
        MessageEnd(ctx, buf, start);
        pvBufferWriteRecordEnd(buf, ctx);
    }

    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    start = MessageStart(buf, kMsgServerHelloDone);
    MessageEnd(ctx, buf, start);
    pvBufferWriteRecordEnd(buf, ctx);
}

// Packs EncryptedExtensions, Certificate, CertificateVerify and Finished into one encrypted
// record. The handshake keys must be in place before this is called.
void pvTlsBuildServerHandshakeFinished(TlsContext& ctx, TlsBuffer& buf) {
    pvBufferWriteRecordStart(buf, kTypeApplicationData, ctx);
    int32_t start = MessageStart(buf, kMsgEncryptedExtensions);
    pvBufferWriteBlockStart(buf, 2);
    // The message is sent even when no protocol was chosen; its extension list is then empty.
    WriteAlpn(ctx, buf);
    pvBufferWriteBlockEnd(buf);
    MessageEnd(ctx, buf, start);

    start = MessageStart(buf, kMsgCertificate);
    pvBufferWriteLong(buf, 0, 1); // certificate_request_context
    WriteCertificateList(ctx, buf, true);
    MessageEnd(ctx, buf, start);

    Bytes hash, signature;
    // Taken here because the signature covers the transcript through Certificate and not
    // CertificateVerify itself.
    pvTlsHandshakeHash(ctx, hash);
    pvTlsSignatureSign(signature, ctx.LocalCertificates, ctx.LocalPrivateKey, ctx.SignatureScheme,
                       VerifyContent("TLS 1.3, server CertificateVerify", hash));
    WriteCertificateVerify(ctx, buf, ctx.SignatureScheme, signature);

    WriteTls13FinishedMessage(ctx, buf);
    // The outer record type says application data, so the real type follows the content as the
    // last byte inside the encryption.
    pvBufferWriteLong(buf, kTypeHandshake, 1);
    pvBufferWriteRecordEnd(buf, ctx);
}

void pvTlsBuildServerLegacyFinished(TlsContext& ctx, TlsBuffer& buf) {
    pvBufferWriteRecordStart(buf, kTypeChangeCipherSpec, ctx);
    pvBufferWriteLong(buf, 1, 1);
    pvBufferWriteRecordEnd(buf, ctx);
    // The switch comes between the two records: ChangeCipherSpec still goes out under the old
    // protection, and Finished must be the first message under the new keys.
    ActivatePendingLocalKeys(ctx);

    Bytes hash, verify;
    // Covers the client's Finished, which HandleClientFinished has just appended.
    pvTlsHandshakeHash(ctx, hash);
    pvTlsPrf(verify, ctx.HashAlgo, ctx.MasterSecret, "server finished", hash, 12);
    // Stored for the renegotiation_info answer of a later handshake on this connection.
    if (pvTlsHasRemoteExtension(ctx, kExtRenegotiationInfo))
        ctx.LocalVerifyData = verify;
    pvBufferWriteRecordStart(buf, kTypeHandshake, ctx);
    // Not part of the transcript: it is emptied right after.
    pvBufferWriteLong(buf, kMsgFinished, 1);
    pvBufferWriteBlockStart(buf, 3);
    pvBufferWriteArray(buf, verify);
    pvBufferWriteBlockEnd(buf);
    pvBufferWriteRecordEnd(buf, ctx);
}

} // namespace sr::tls
