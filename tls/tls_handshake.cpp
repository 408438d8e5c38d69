// The client's handshake state machine: every message of the server checked against the state and against
// what came before it, so that a connection is only ever established with a server that proved its key.
#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_asn1.h"
#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_handshake_reader.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_message_writer.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_schemes.h"
#include "tls/tls_signature.h"
#include "tls/tls_wire_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sr::tls {
namespace {

// How often the owner may supply a certificate before the engine stops asking.
constexpr int kMaxCertificateRounds = 4;

bool Offered(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Tests the high byte alone: 0x1301 passes, while 0xC02F gives 0xC000 and does not.
bool IsTls13Suite(int32_t suite) {
    return (suite & 0xFF00) == 0x1300;
}

// The pointer leads into the record's own collection, so it must not be kept past a change of
// RemoteCertificates.
const Bytes* FirstCertificate(const TlsContext& ctx) {
    if (ctx.RemoteCertificates.Empty())
        return nullptr;
    return ValueBytes(*ctx.RemoteCertificates.ItemAt(0));
}

// The answer must hold exactly one name, and not an empty one. The body 00 03 02 68 32 is a list
// of 3 bytes with one name of 2 bytes, h2. The reader is taken by value, so the caller's position
// does not move.
std::string ReadAlpn(Reader body) {
    Reader list = body.Block(2);
    body.ExpectEnd();
    if (list.AtEnd())
        body.SizeError();
    Reader name = list.Block(1);
    list.ExpectEnd();
    if (name.AtEnd())
        body.SizeError();
    const Bytes bytes = name.Array(name.Remaining());
    return std::string(bytes.begin(), bytes.end());
}

// The scheme the server signed with must be one the client offered; TLS 1.3 signatures also exclude PKCS#1
// v1.5 and SHA-1.
void CheckOfferedScheme(const TlsContext& ctx, int32_t scheme) {
    bool ok = Offered(pvTlsOfferedSignatureSchemes(), scheme);
    if (ok && ctx.ProtocolVersion == kTls13)
        ok = !pvTlsIsRsaPkcs1Scheme(scheme) && scheme != 0x0203;
    if (!ok)
        Fail(pvTlsFormat("Unsupported signature scheme (%1)", pvTlsSignatureSchemeName(scheme)),
             kAlertIllegalParameter);
}

// Returns only when the signature holds under the first certificate's key; every other outcome
// leaves through Fail. The scheme is checked first, so a signature under a scheme that was not
// offered is refused without being verified. The chain itself is not judged here.
void VerifyWithLeaf(const TlsContext& ctx, int32_t scheme, const Bytes& content, const Bytes& signature) {
    const Bytes* leaf = FirstCertificate(ctx);
    if (leaf == nullptr)
        Fail("Missing server certificate", kAlertCertificateUnknown);
    CheckOfferedScheme(ctx, scheme);
    std::string text;
    int32_t alert = 0;
    if (!pvTlsSignatureVerify(*leaf, scheme, content, signature, text, alert))
        Fail(text, alert);
}

// ServerHello or HelloRetryRequest.
void ParseServerHello(TlsContext& ctx, Reader& r) {
    const bool allow12 = (ctx.LocalFeatures & kFeatureTls12) != 0;
    const bool allow13 = (ctx.LocalFeatures & kFeatureTls13) != 0;
    // The retry values are copied before the fields are cleared, because the suite and group
    // checks further down compare this hello with what the retry had fixed.
    const bool answersRetry = ctx.HelloRetryRequest;
    const int32_t retrySuite = ctx.HelloRetryCipherSuite;
    const int32_t retryGroup = ctx.HelloRetryExchangeGroup;

    ctx.RemoteLegacyVersion = static_cast<int32_t>(r.Long(2));
    ctx.RemoteRandom = r.Array(32);
    if (answersRetry) {
        // The answer to a retry is treated as an ordinary ServerHello without looking at the
        // marker, so a second retry cannot start another round. It would fail below for want of a
        // full key share.
        ctx.HelloRetryRequest = false;
        ctx.HelloRetryCipherSuite = 0;
        ctx.HelloRetryExchangeGroup = 0;
        ctx.HelloRetryCookie.clear();
    } else {
        Bytes marker;
        pvTlsHelloRetryRandom(marker);
        ctx.HelloRetryRequest = ctx.RemoteRandom == marker;
    }
    const bool retry = ctx.HelloRetryRequest;
    ctx.RemoteSessionId = r.BlockBytes(1);
    const int32_t suite = static_cast<int32_t>(r.Long(2));
    r.Long(1); // compression method

    std::vector<Extension> extensions;
    if (!r.AtEnd()) {
        Reader block = r.Block(2);
        extensions = ReadExtensions(block);
    }
    // Rebuilt for each hello, so that pvTlsHasRemoteExtension answers for the latest one and not
    // for a retry or an earlier handshake.
    ctx.RemoteExtensions = TlsCollection{};
    for (const Extension& e : extensions)
        AddKeyed(ctx.RemoteExtensions, e.type);

    // The version first: which other extensions may appear depends on it.
    int32_t version = kTls12;
    for (Extension e : extensions) {
        // When this client has TLS 1.3 switched off the extension is passed over and the version
        // stays at TLS 1.2.
        if (e.type != kExtSupportedVersions || !allow13)
            continue;
        *r.lastExtension = e.type;
        if (e.body.Remaining() != 2)
            e.body.SizeError();
        const uint32_t selected = e.body.Long(2);
        if (selected != kTls12 && selected != kTls13)
            Fail(pvTlsFormat("Invalid protocol version (%1)", HexCode(selected)), kAlertIllegalParameter);
        version = static_cast<int32_t>(selected);
        break;
    }
    // TLS 1.3 keeps 0x0303 in the old version field and names itself in the extension, so that
    // field must be 0x0303 either way. TLS 1.2 also needs its feature bit, and a retry exists only
    // in TLS 1.3. The error shows the version that was selected for TLS 1.3 and the old field
    // otherwise.
    if (ctx.RemoteLegacyVersion != kTls12 || (version == kTls12 && !allow12) || (retry && version != kTls13))
        Fail(pvTlsFormat(
                 "Invalid protocol version (%1)",
                 HexCode(static_cast<uint32_t>(version == kTls13 ? version : ctx.RemoteLegacyVersion))),
             kAlertProtocolVersion);
    if (version == kTls12 && allow13) {
        // A server that speaks TLS 1.3 marks its random when something took the newer version out of the
        // hello.
        static const uint8_t kDowngrade[7] = {0x44, 0x4F, 0x57, 0x4E, 0x47, 0x52, 0x44};
        // Covers the last 8 of the 32 random bytes: seven fixed ones at 24 to 30, then a 0 or 1 at
        // 31. It applies only when this client offered TLS 1.3 and got TLS 1.2; a client without
        // TLS 1.3 has lost nothing.
        if (std::memcmp(ctx.RemoteRandom.data() + 24, kDowngrade, 7) == 0 &&
            (ctx.RemoteRandom[31] == 0 || ctx.RemoteRandom[31] == 1))
            Fail("Protocol downgrade detected", kAlertIllegalParameter);
    }
    // Three conditions on the suite: this client offers it, its family matches the version (0x1301
    // with TLS 1.2 is refused), and after a retry it is the one the retry named.
    if (!Offered(pvTlsOfferedCipherSuites(ctx.LocalFeatures, {}), suite) ||
        IsTls13Suite(suite) != (version == kTls13) ||
        (answersRetry && retrySuite != 0 && suite != retrySuite))
        Fail(pvTlsFormat("Unsupported cipher suite (%1)", pvTlsCipherSuiteName(suite)),
             kAlertIllegalParameter);
    pvTlsSetupCipherSuite(ctx, suite);
    ctx.ProtocolVersion = version;
    if (retry)
        ctx.HelloRetryCipherSuite = suite;

    bool keyShare = false;
    // The second pass runs once version and suite are settled, since whether a key share or cookie
    // is allowed depends on them.
    for (Extension e : extensions) {
        *r.lastExtension = e.type;
        switch (e.type) {
        case kExtKeyShare: {
            if (version != kTls13)
                Fail(pvTlsFormat("Unexpected extension (%1)", pvTlsExtensionText(e.type)),
                     kAlertIllegalParameter);
            keyShare = true;
            const int32_t group = static_cast<int32_t>(e.body.Long(2));
            if (retry) {
                e.body.ExpectEnd();
                // A retry carries only a group number, without a key. Asking for the group already
                // tried would bring the same hello again, so it is refused, as is a group outside
                // these three.
                if (group == ctx.ExchangeGroup ||
                    !(group == kGroupX25519 || group == kGroupSecp256r1 || group == kGroupSecp384r1))
                    Fail(pvTlsFormat("Unsupported exchange group (%1)", pvTlsGroupName(group)),
                         kAlertIllegalParameter);
                pvTlsSetupExchGroup(ctx, group);
                ctx.HelloRetryExchangeGroup = group;
                break;
            }
            // The key must belong to the group this client sent its own share for. A retryGroup of
            // 0 means the retry named no group, for example when it only carried a cookie, and
            // then only the first comparison counts.
            if (group != ctx.ExchangeGroup || (answersRetry && retryGroup != 0 && group != retryGroup))
                Fail(pvTlsFormat("Unsupported exchange group (%1)", pvTlsGroupName(group)),
                     kAlertIllegalParameter);
            ctx.RemoteExchangePublic = e.body.BlockBytes(2);
            e.body.ExpectEnd();
            if (ctx.RemoteExchangePublic.empty())
                e.body.SizeError();
            if (!pvTlsCheckRemoteKey(group, ctx.RemoteExchangePublic))
                Fail("Invalid remote key", kAlertIllegalParameter);
            break;
        }
        case kExtCookie:
            if (version != kTls13 || !retry)
                Fail(pvTlsFormat("Unexpected extension (%1)", pvTlsExtensionText(e.type)),
                     kAlertIllegalParameter);
            ctx.HelloRetryCookie = e.body.BlockBytes(2);
            e.body.ExpectEnd();
            if (ctx.HelloRetryCookie.empty())
                e.body.SizeError();
            break;
        case kExtAlpn:
            ctx.AlpnNegotiated = ReadAlpn(e.body);
            break;
        case kExtRenegotiationInfo:
            ctx.RemoteRenegotiationInfo = e.body.BlockBytes(1);
            e.body.ExpectEnd();
            // On a first handshake a server that supports secure renegotiation sends it empty.
            if (ctx.LocalVerifyData.empty() && !ctx.RemoteRenegotiationInfo.empty())
                Fail("Secure renegotiation failed", kAlertHandshakeFailure);
            break;
        default:
            break;
        }
    }
    // A retry may leave the key share out, but a TLS 1.3 ServerHello may not: without the server's
    // key there is no shared secret to derive keys from.
    if (version == kTls13 && !retry && !keyShare)
        Fail(pvTlsFormat("Missing extension (%1)", pvTlsExtensionText(kExtKeyShare)), kAlertMissingExtension);
}

void ParseCertificateRequest(TlsContext& ctx, Reader& r) {
    std::vector<int32_t> schemes;
    // Schemes are two bytes each, so an odd length is malformed, and an empty list is refused as
    // well. Their order is kept, because the choice below follows the server's preference.
    auto readSchemes = [&](Reader list) {
        if (list.AtEnd() || list.Remaining() % 2 != 0)
            list.SizeError();
        while (!list.AtEnd())
            schemes.push_back(static_cast<int32_t>(list.Long(2)));
    };
    auto readNames = [&](Reader list) {
        ctx.CertRequestCaDn = TlsCollection{};
        while (!list.AtEnd()) {
            Bytes dn = list.BlockBytes(2);
            if (dn.empty())
                list.SizeError();
            ctx.CertRequestCaDn.Add(std::move(dn));
        }
    };
    if (ctx.ProtocolVersion == kTls13) {
        ctx.CertRequestContext = r.BlockBytes(1);
        Reader block = r.Block(2);
        for (Extension e : ReadExtensions(block)) {
            *r.lastExtension = e.type;
            if (e.type == kExtSignatureAlgorithms) {
                Reader list = e.body.Block(2);
                e.body.ExpectEnd();
                readSchemes(list);
            } else if (e.type == kExtCertificateAuthorities) {
                Reader list = e.body.Block(2);
                e.body.ExpectEnd();
                // Where TLS 1.3 sends the extension it must name at least one authority. The TLS
                // 1.2 field has no such check, as it is part of the message even when the server
                // names none.
                if (list.AtEnd())
                    list.SizeError();
                readNames(list);
            }
        }
    } else {
        r.Block(1); // certificate_types
        readSchemes(r.Block(2));
        readNames(r.Block(2));
    }
    // Each round looks for a scheme that fits the current key and, if there is none, lets the
    // owner supply another certificate. The key is decoded anew each time because the owner may
    // have replaced it. Rounds 0 to 3 may ask and round 4 only looks, so the owner is asked at
    // most four times.
    for (int round = 0;; ++round) {
        KeyInfo key;
        bool described = false;
        try {
            described = Asn1DecodePrivateKey(ctx.LocalCertificates, ctx.LocalPrivateKey, key);
        } catch (const TlsError&) {
            described = false;
        }
        if (!described)
            Fail("Unsupported private key", kAlertHandshakeFailure);
        // Left at -1 when the loop ends without a fitting scheme, which tells a request that could
        // not be met from 0, the value that stands when no request is pending.
        ctx.CertRequestSignatureScheme = -1;
        if (!ctx.LocalPrivateKey.Empty()) {
            for (int32_t scheme : schemes) {
                if (pvTlsSchemeFitsKey(ctx, scheme, key)) {
                    ctx.CertRequestSignatureScheme = scheme;
                    break;
                }
            }
        }
        if (ctx.CertRequestSignatureScheme > 0 || ctx.OwnerWeakRef == nullptr ||
            round >= kMaxCertificateRounds)
            return;
        if (!ctx.OwnerWeakRef->FireOnCertificate(ctx.CertRequestCaDn))
            return;
    }
}

void ParseCertificate(TlsContext& ctx, Reader& r) {
    const bool tls13 = ctx.ProtocolVersion == kTls13;
    if (tls13)
        r.BlockBytes(1); // certificate_request_context, empty in a handshake
    // Both collections are emptied before reading, so a renegotiation does not mix the old chain
    // with the new one.
    ctx.RemoteCertificates = TlsCollection{};
    ctx.RemoteCertStatuses = TlsCollection{};
    Reader list = r.Block(3);
    r.ExpectEnd();
    while (!list.AtEnd()) {
        ctx.RemoteCertificates.Add(list.BlockBytes(3));
        if (!tls13)
            continue;
        Bytes status;
        Reader block = list.Block(2);
        for (Extension e : ReadExtensions(block)) {
            if (e.type != kExtStatusRequest)
                continue;
            if (e.body.Long(1) == 1)
                status = e.body.BlockBytes(3);
        }
        // Added for every TLS 1.3 certificate, even when empty, so that the status at an index
        // belongs to the certificate at the same index.
        ctx.RemoteCertStatuses.Add(std::move(status));
    }
    if (ctx.RemoteCertificates.Empty())
        Fail("Missing server certificate", kAlertCertificateUnknown);
}

// What the server's flight may hold next, given what came already.
bool FlightAccepts(const TlsContext& ctx, int32_t type) {
    const uint32_t seen = ctx.ServerFlightSeen;
    auto has = [seen](int32_t t) { return (seen & (1u << t)) != 0; };
    // The range check comes first because a shift by more than 31 is undefined on the 32-bit mask.
    // Type 11, for example, is tested as bit 2048. A type already seen is refused whatever the
    // version.
    if (type < 0 || type > 31 || has(type))
        return false;
    if (ctx.ProtocolVersion == kTls13) {
        switch (type) {
        case kMsgEncryptedExtensions:
            return true;
        case kMsgCertificateRequest:
            // The request is optional, but if it comes it must stand between the encrypted
            // extensions and the certificate.
            return has(kMsgEncryptedExtensions) && !has(kMsgCertificate);
        case kMsgCertificate:
            return has(kMsgEncryptedExtensions);
        case kMsgCertificateVerify:
            return has(kMsgCertificate);
        case kMsgFinished:
            // Together with the case above this makes certificate and signature compulsory: a
            // Finished without them is refused, so the handshake cannot complete with a server
            // that skipped them.
            return has(kMsgCertificateVerify);
        default:
            return false;
        }
    }
    // With RSA key exchange the server sends no key exchange message, so the flight may go on
    // straight after the certificate. In the other suites that message must have come.
    const bool keyReady = has(kMsgServerKeyExchange) || ctx.RsaKeyExchange;
    switch (type) {
    case kMsgCertificate:
        return true;
    case kMsgCertificateStatus:
        return has(kMsgCertificate) && !has(kMsgServerKeyExchange) && !has(kMsgCertificateRequest);
    case kMsgServerKeyExchange:
        return has(kMsgCertificate) && !ctx.RsaKeyExchange && !has(kMsgCertificateRequest);
    case kMsgCertificateRequest:
        return has(kMsgCertificate) && keyReady;
    case kMsgServerHelloDone:
        return has(kMsgCertificate) && keyReady;
    default:
        return false;
    }
}

void ParseServerFlight(TlsContext& ctx, int32_t type, Reader& r) {
    const bool tls13 = ctx.ProtocolVersion == kTls13;
    // FlightAccepts has already passed the type, and the message is not yet in the transcript. The
    // hashes taken below therefore cover everything up to the message before this one, which is
    // what the server signed or authenticated.
    switch (type) {
    case kMsgEncryptedExtensions: {
        Reader block = r.Block(2);
        r.ExpectEnd();
        for (Extension e : ReadExtensions(block)) {
            *r.lastExtension = e.type;
            if (e.type == kExtSupportedGroups) {
                ctx.RemoteSupportedGroups = TlsCollection{};
                Reader list = e.body.Block(2);
                while (!list.AtEnd())
                    AddKeyed(ctx.RemoteSupportedGroups, static_cast<int32_t>(list.Long(2)));
            } else if (e.type == kExtAlpn) {
                ctx.AlpnNegotiated = ReadAlpn(e.body);
            } else if (e.type == kExtKeyShare || e.type == kExtSupportedVersions || e.type == kExtCookie) {
                // These three belong in the hello, where they settle the keys; taking them here
                // would be too late to have any effect on the handshake secrets.
                Fail(pvTlsFormat("Unexpected extension (%1)", pvTlsExtensionText(e.type)),
                     kAlertIllegalParameter);
            }
        }
        break;
    }
    case kMsgCertificate:
        ParseCertificate(ctx, r);
        break;
    case kMsgCertificateVerify: {
        const int32_t scheme = static_cast<int32_t>(r.Long(2));
        const Bytes signature = r.BlockBytes(2);
        r.ExpectEnd();
        VerifyWithLeaf(ctx, scheme, VerifyContent("TLS 1.3, server CertificateVerify", TranscriptHash(ctx)),
                       signature);
        break;
    }
    case kMsgFinished: {
        const Bytes received = r.Array(r.Remaining());
        Bytes key, expected;
        // The Finished key comes from the server's handshake traffic secret, so a match shows that
        // the server holds the same secret and saw the same messages. Only after the comparison
        // does the state move on; a mismatch must not reach the established state.
        pvTlsHkdfExpandLabel(key, ctx.HashAlgo, ctx.RemoteTrafficSecret, "finished", Bytes{}, ctx.HashSize);
        pvTlsGetHmac(expected, ctx.HashAlgo, key, TranscriptHash(ctx));
        CompareVerifyData(expected, received);
        ctx.State = kStatePostHandshake;
        break;
    }
    case kMsgServerKeyExchange: {
        // The signature covers the parameters exactly as they were sent, so their start and end
        // are noted and the raw bytes are used later.
        const int32_t paramsStart = r.pos;
        if (r.Remaining() < 4)
            r.SizeError();
        const uint32_t curveType = r.Long(1);
        if (curveType != 3)
            Fail(pvTlsFormat("Unsupported curve type (%1)", std::to_string(curveType)),
                 kAlertHandshakeFailure);
        const int32_t group = static_cast<int32_t>(r.Long(2));
        pvTlsSetupExchGroup(ctx, group);
        ctx.RemoteExchangePublic = r.BlockBytes(1);
        if (!pvTlsCheckRemoteKey(group, ctx.RemoteExchangePublic))
            Fail("Invalid remote key", kAlertIllegalParameter);
        const int32_t paramsEnd = r.pos;
        if (r.Remaining() < 4)
            r.SizeError();
        const int32_t scheme = static_cast<int32_t>(r.Long(2));
        const Bytes signature = r.BlockBytes(2);
        r.ExpectEnd();
        // The signed content is the client's random, the server's random and the parameters, in
        // that order. With a 32-byte public key the parameters are 1 + 2 + 1 + 32 = 36 bytes,
        // which makes 100 in all. The randoms tie the signature to this connection.
        Bytes content = ctx.LocalRandom;
        content.insert(content.end(), ctx.RemoteRandom.begin(), ctx.RemoteRandom.end());
        content.insert(content.end(), r.data->begin() + paramsStart, r.data->begin() + paramsEnd);
        VerifyWithLeaf(ctx, scheme, content, signature);
        break;
    }
    case kMsgServerHelloDone:
        r.ExpectEnd();
        ctx.State = kStateExpectServerFinished;
        // Tickets are gathered anew from here, because those of the coming handshake arrive before
        // the server's Finished.
        ctx.RemoteTickets = TlsCollection{};
        break;
    case kMsgCertificateRequest:
        ParseCertificateRequest(ctx, r);
        break;
    case kMsgCertificateStatus: {
        ctx.RemoteCertStatuses = TlsCollection{};
        // Only status type 1 is read. For another type the rest of the message is ignored and the
        // collection stays empty.
        if (r.Long(1) == 1) {
            Bytes response = r.BlockBytes(3);
            r.ExpectEnd();
            ctx.RemoteCertStatuses.Add(std::move(response));
        }
        break;
    }
    default:
        break;
    }
    (void)tls13;
}

// One message at buffer[start, end) of the given type; r reads its body.
void HandleMessage(TlsContext& ctx, int32_t type, Reader& r, const Bytes& data, int32_t start, int32_t end) {
    // Takes the message with its 4-byte header, as the transcript hash needs it. Each case decides
    // when to call it, since the hash must sometimes be taken before the message goes in.
    auto append = [&] { pvTlsAppendHandshake(ctx, data, start, end - start); };
    switch (ctx.State) {
    case kStateExpectServerHello: {
        if (type != kMsgServerHello)
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        ParseServerHello(ctx, r);
        if (ctx.HelloRetryRequest) {
            // After a retry TLS 1.3 puts a hash of the first hello in its place in the transcript.
            // That must happen before the retry message is appended and the second hello built.
            // The state stays as it is, because a ServerHello is still to come.
            ReplaceHelloByItsHash(ctx);
            append();
            pvTlsBuildClientHello(ctx, ctx.SendBuffer);
            return;
        }
        ctx.State = kStateExpectExtensions;
        ctx.ServerFlightSeen = 0;
        // The handshake secrets depend on the transcript through the ServerHello, so it has to be
        // appended before they are derived.
        append();
        if (ctx.ProtocolVersion == kTls13)
            pvTlsDeriveHandshakeSecrets(ctx);
        return;
    }
    case kStateExpectExtensions: {
        if (!FlightAccepts(ctx, type))
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        // Parsing may change ctx.State, and the checks after the append use that change to see
        // that the flight is complete. A message that fails leaves through an exception and is
        // neither marked as seen nor appended.
        ParseServerFlight(ctx, type, r);
        ctx.ServerFlightSeen |= 1u << type;
        Bytes serverFinishedHash;
        append();
        if (ctx.State == kStateExpectServerFinished) {
            if (ctx.RsaKeyExchange)
                pvTlsSetupExchRsaCertificate(ctx, *FirstCertificate(ctx));
            if (!ctx.LocalVerifyData.empty()) {
                // In a renegotiation the server must return the verify data of both sides from the
                // previous handshake, 12 client bytes and then 12 server bytes, 24 in all. This
                // ties the new handshake to the old connection. A server that left the extension
                // out fails here too, as the stored value does not match.
                Bytes expected = ctx.LocalVerifyData;
                expected.insert(expected.end(), ctx.RemoteVerifyData.begin(), ctx.RemoteVerifyData.end());
                if (ctx.RemoteRenegotiationInfo.size() != 24 || ctx.RemoteVerifyData.size() != 12 ||
                    ctx.RemoteRenegotiationInfo != expected)
                    Fail("Secure renegotiation failed", kAlertHandshakeFailure);
            }
            pvTlsBuildClientLegacyKeyExchange(ctx, ctx.SendBuffer);
        } else if (ctx.State == kStatePostHandshake) {
            // The application secrets cover the transcript only through the server's Finished. The
            // hash is therefore taken before the client's own closing messages are built.
            const Bytes hash = TranscriptHash(ctx);
            pvTlsBuildClientHandshakeFinished(ctx, ctx.SendBuffer, false);
            pvTlsDeriveApplicationSecrets(ctx, hash);
            ctx.CertRequestSignatureScheme = 0;
        }
        return;
    }
    case kStateExpectServerFinished: {
        // A pending key means that the server has not yet switched its encryption on, and a ticket
        // belongs before that switch. It goes into the transcript because the server's Finished
        // covers it.
        if (type == kMsgNewSessionTicket && !ctx.PendingRemoteKey.empty()) {
            ctx.RemoteTickets.Add(r.Array(r.Remaining()));
            append();
            return;
        }
        // The server's Finished must come under the keys its change_cipher_spec switched on.
        if (type != kMsgFinished || !ctx.PendingRemoteKey.empty())
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        const Bytes received = r.Array(r.Remaining());
        Bytes expected;
        // The expected value is 12 bytes from the master secret over the transcript so far, which
        // does not yet hold this Finished.
        pvTlsPrf(expected, ctx.HashAlgo, ctx.MasterSecret, "server finished", TranscriptHash(ctx), 12);
        CompareVerifyData(expected, received);
        // Kept only if the server supports secure renegotiation; the next handshake on this
        // connection compares it.
        if (pvTlsHasRemoteExtension(ctx, kExtRenegotiationInfo))
            ctx.RemoteVerifyData = received;
        ctx.State = kStatePostHandshake;
        ctx.CertRequestSignatureScheme = 0;
        pvTlsResetHandshake(ctx);
        return;
    }
    case kStatePostHandshake: {
        const bool tls13 = ctx.ProtocolVersion == kTls13;
        if (type == kMsgHelloRequest && !tls13) {
            r.ExpectEnd();
            // Renegotiation only with a server that took part in secure renegotiation from the start.
            if (!pvTlsHasRemoteExtension(ctx, kExtRenegotiationInfo) || ctx.LocalVerifyData.empty()) {
                pvTlsBuildAlert(ctx, ctx.SendBuffer, kAlertNoRenegotiation, 1);
                return;
            }
            // The results of the old handshake are dropped and a new hello is sent.
            // LocalVerifyData and RemoteVerifyData are not among the fields cleared here, because
            // the new handshake has to be checked against them.
            ctx.State = kStateExpectServerHello;
            ctx.AlpnNegotiated.clear();
            ctx.SniRequested.clear();
            ctx.ExchangeGroup = 0;
            ctx.CipherSuite = 0;
            ctx.SignatureScheme = 0;
            ctx.LastAppRecordType = 0;
            ctx.EncryptedPremaster.clear();
            pvTlsResetHandshake(ctx);
            pvTlsBuildClientHello(ctx, ctx.SendBuffer);
            return;
        }
        if (type == kMsgNewSessionTicket) {
            // TLS 1.2 tickets are stored; those of TLS 1.3 are read and dropped.
            Bytes body = r.Array(r.Remaining());
            if (!tls13)
                ctx.RemoteTickets.Add(std::move(body));
            return;
        }
        if (type == kMsgKeyUpdate && tls13) {
            if (r.Remaining() != 1)
                r.SizeError();
            const uint32_t request = r.Long(1);
            if (request == 1) {
                const Bytes answer = {static_cast<uint8_t>(kMsgKeyUpdate), 0, 0, 1, 0};
                // The answer is a complete message: type, length 1 and a body of 0, which asks for
                // no update in return, so the two sides do not go on answering each other. It has
                // to be sealed before the keys are changed, since the peer reads it under the old
                // ones.
                pvTlsBuildApplicationData(ctx, ctx.SendBuffer, answer, 0, 5, 22);
                pvTlsDeriveKeyUpdate(ctx, true);
            } else if (request == 0) {
                pvTlsDeriveKeyUpdate(ctx, false);
            } else {
                Fail(pvTlsFormat("Unsupported request update (%1)", std::to_string(request)),
                     kAlertIllegalParameter);
            }
            return;
        }
        if (type == kMsgCertificateRequest && tls13) {
            // A request after the handshake is answered over the handshake transcript plus this
            // exchange alone. The transcript is copied first and put back on success and on
            // failure, so that a later request starts from the same point.
            const TlsBuffer handshake = ctx.HandshakeMessages;
            append();
            try {
                ParseCertificateRequest(ctx, r);
                pvTlsBuildClientHandshakeFinished(ctx, ctx.SendBuffer, true);
            } catch (...) {
                ctx.HandshakeMessages = handshake;
                throw;
            }
            ctx.HandshakeMessages = handshake;
            ctx.CertRequestSignatureScheme = 0;
            return;
        }
        Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
    }
    default:
        Fail(pvTlsFormat("Invalid state for handshake content (%1)", pvTlsStateText(ctx.State)),
             kAlertHandshakeFailure);
    }
}

} // namespace

bool pvTlsParseHandshake(TlsContext& ctx, TlsBuffer& buffer, int32_t end, int32_t recordVersion,
                         std::string& errorText, int32_t& alertCode) {
    (void)recordVersion;
    // One variable serves all messages of the call: each reader points to it, and the parsers
    // store the extension they are working on there.
    int32_t lastExtension = -1;
    end = std::min<int32_t>(end, static_cast<int32_t>(buffer.Data.size()));
    try {
        for (;;) {
            const int32_t p = buffer.Pos;
            // Fewer than 4 bytes cannot hold a header. An incomplete header or body counts as
            // success with Pos left at the start of the message, so the caller can add bytes and
            // call again.
            if (end - p < 4)
                return true;
            const uint8_t* d = buffer.Data.data() + p;
            const int32_t type = d[0];
            // A 24-bit length, high byte first: 00 01 02 is 258, so the message takes 262 bytes
            // with its header. The end is worked out in 64 bits so that the sum cannot overflow.
            const int32_t length = (d[1] << 16) | (d[2] << 8) | d[3];
            const int64_t messageEnd = static_cast<int64_t>(p) + 4 + length;
            if (messageEnd > end)
                return true;
            Reader r{&buffer.Data, p + 4, static_cast<int32_t>(messageEnd), &lastExtension};
            // Pos moves past the message before it is handled, so a message that fails is not read
            // a second time.
            buffer.Pos = static_cast<int32_t>(messageEnd);
            // A server's own states are its own; a key update after the handshake is the same either way.
            if (ctx.IsServer && !(ctx.State == kStatePostHandshake && type == kMsgKeyUpdate))
                ServerHandleMessage(ctx, type, r, buffer.Data, p, static_cast<int32_t>(messageEnd));
            else
                HandleMessage(ctx, type, r, buffer.Data, p, static_cast<int32_t>(messageEnd));
        }
    } catch (const Failure& f) {
        errorText = f.text;
        alertCode = f.alert;
    } catch (const TlsError& e) {
        errorText = pvTlsErrorParserText(e);
        // An error that names its own alert, such as 47, is reported with it; -1 becomes
        // internal_error.
        alertCode = e.alert() >= 0 ? e.alert() : kAlertInternalError;
    } catch (const std::exception& e) {
        errorText = std::string(e.what()) + " [pvTlsParseHandshake]";
        alertCode = kAlertInternalError;
    }
    return false;
}

} // namespace sr::tls
