// The server's handshake state machine: the client's hello decides version, suite, group, signature scheme,
// protocol and host name; a TLS 1.3 hello without a usable key share gets one HelloRetryRequest. This server
// never asks for a client certificate and issues no session tickets.
#include "tls/tls_asn1.h"
#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_handshake_reader.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_wire_ids.h"

#include "tls/crypto_layer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace sr::tls {
namespace {

// Signalling suite number from RFC 5746. It is never negotiated as a cipher; its presence in the
// list counts as an empty renegotiation_info extension.
constexpr int32_t kSuiteRenegotiationScsv = 0x00FF;

bool Has(const TlsCollection& c, int32_t number) {
    return c.Find(pvTlsNumberKey(number)) != nullptr;
}

bool SupportedGroup(int32_t group) {
    return group == kGroupX25519 || group == kGroupSecp256r1 || group == kGroupSecp384r1;
}

// The server's ALPN list, "|"-separated, in preference order.
std::vector<std::string> SplitProtocols(const std::string& list) {
    // Empty pieces are dropped. For "a||b" the pieces end at 1, 2 and 4, and the middle one has no
    // length, so the result is "a", "b". An empty list runs the loop once and returns nothing.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= list.size()) {
        const size_t bar = std::min(list.find('|', pos), list.size());
        if (bar > pos)
            out.push_back(list.substr(pos, bar - pos));
        pos = bar + 1;
    }
    return out;
}

// Only ASCII letters, digits, hyphen and dot pass, so an internationalised name must arrive in its
// ASCII form. An empty name would pass here; ReadServerName rejects that before calling.
bool ValidHostName(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
}

// Stores the host name in SniRequested. The length prefixes must account for the whole body, and a
// second host name is refused even if it equals the first.
void ReadServerName(TlsContext& ctx, Reader body) {
    Reader list = body.Block(2);
    body.ExpectEnd();
    if (list.AtEnd())
        body.SizeError();
    bool seen = false;
    while (!list.AtEnd()) {
        const uint32_t nameType = list.Long(1);
        const Bytes bytes = list.BlockBytes(2);
        if (bytes.empty())
            list.SizeError();
        // Type 0 is a host name. Entries of other types are skipped only after their bytes have
        // been read, so the reader already stands at the next entry.
        if (nameType != 0)
            continue;
        const std::string name(bytes.begin(), bytes.end());
        if (seen || !ValidHostName(name))
            Fail(pvTlsFormat("Invalid server name (%1)", name), kAlertIllegalParameter);
        seen = true;
        ctx.SniRequested = name;
    }
}

// Picks the protocol in the server's order, not the client's: with "h2|http/1.1" configured and
// http/1.1, h2 offered, the outer loop finds h2 first. The offer is parsed to its end before
// anything is chosen, so a malformed list fails even when no protocols are configured.
void ReadAlpn(TlsContext& ctx, Reader body) {
    Reader list = body.Block(2);
    body.ExpectEnd();
    if (list.AtEnd())
        body.SizeError();
    std::vector<std::string> offered;
    while (!list.AtEnd()) {
        const Bytes name = list.BlockBytes(1);
        if (name.empty())
            list.SizeError();
        offered.emplace_back(name.begin(), name.end());
    }
    const std::vector<std::string> ours = SplitProtocols(ctx.AlpnProtocols);
    // Without a configured list the extension is ignored and no protocol is negotiated. With one,
    // finding no common entry ends the handshake.
    if (ours.empty())
        return;
    for (const std::string& name : ours) {
        if (std::find(offered.begin(), offered.end(), name) != offered.end()) {
            ctx.AlpnNegotiated = name;
            return;
        }
    }
    Fail("No application protocol negotiated", kAlertNoApplicationProtocol);
}

// The first key share the server can use, in the client's order. Groups this side does not speak are passed
// over, as a client may offer any group it likes.
void ReadKeyShare(TlsContext& ctx, Reader body, bool retry) {
    // Finding no usable share is not an error here: RemoteExchangePublic then stays empty, which
    // HandleClientHello takes as the cue for a HelloRetryRequest.
    Reader shares = body.Block(2);
    body.ExpectEnd();
    while (!shares.AtEnd()) {
        const int32_t group = static_cast<int32_t>(shares.Long(2));
        const Bytes key = shares.BlockBytes(2);
        if (key.empty())
            Fail("Invalid remote key", kAlertIllegalParameter);
        // After a retry only a share for the group that was asked for counts. If the client sends
        // others instead, the key stays empty and HandleClientHello fails the handshake.
        if (retry && group != ctx.HelloRetryExchangeGroup)
            continue;
        if (!SupportedGroup(group))
            continue;
        pvTlsSetupExchGroup(ctx, group);
        ctx.RemoteExchangePublic = key;
        if (!pvTlsCheckRemoteKey(group, key))
            Fail("Invalid remote key", kAlertIllegalParameter);
        return;
    }
}

// Reads a list of two-byte numbers behind a length prefix of the given width in bytes: with width
// 1, the bytes 04 03 04 03 03 give 0x0304 and 0x0303. An empty or odd-sized list is a size error,
// so callers can rely on at least one entry.
std::vector<int32_t> ReadEvenList(Reader body, int width) {
    Reader list = body.Block(width);
    body.ExpectEnd();
    if (list.AtEnd() || list.Remaining() % 2 != 0)
        body.SizeError();
    std::vector<int32_t> out;
    while (!list.AtEnd())
        out.push_back(static_cast<int32_t>(list.Long(2)));
    return out;
}

void ParseClientHello(TlsContext& ctx, Reader& r) {
    const bool allow12 = (ctx.LocalFeatures & kFeatureTls12) != 0;
    const bool allow13 = (ctx.LocalFeatures & kFeatureTls13) != 0;
    const bool retry = ctx.HelloRetryRequest;
    // The extensions of the preceding hello are kept for comparison: a retried hello may not bring
    // certain new ones, and a renegotiating hello may not drop certain old ones. The member is
    // then assigned afresh, since a moved-from object has no guaranteed contents.
    const TlsCollection previous = std::move(ctx.RemoteExtensions);
    ctx.RemoteExtensions = TlsCollection{};
    const bool renegotiation = !retry && Has(previous, kExtRenegotiationInfo);

    KeyInfo key;
    bool described = false;
    // A decoder that throws and one that returns false lead to the same handshake failure.
    try {
        described = Asn1DecodePrivateKey(ctx.LocalCertificates, ctx.LocalPrivateKey, key);
    } catch (const TlsError&) {
        described = false;
    }
    if (!described || key.AlgorithmOid.empty() || ctx.LocalCertificates.Empty())
        Fail("Unsupported certificate", kAlertHandshakeFailure);

    // Provisional version, used for the suite and compression checks until supported_versions is
    // read. A client that leaves that extension out means TLS 1.2 at most. After a retry only TLS
    // 1.3 can follow.
    ctx.ProtocolVersion = allow12 && !retry ? kTls12 : kTls13;
    ctx.RemoteLegacyVersion = static_cast<int32_t>(r.Long(2));
    // This field only sets a lower bound. TLS 1.3 clients write the TLS 1.2 number here as well
    // and name the real version in supported_versions.
    if (ctx.RemoteLegacyVersion < kTls12)
        Fail(pvTlsFormat("Invalid protocol version (%1)",
                         HexCode(static_cast<uint32_t>(ctx.RemoteLegacyVersion))),
             kAlertProtocolVersion);
    ctx.RemoteRandom = r.Array(32);
    ctx.RemoteSessionId = r.BlockBytes(1);
    // Only an empty id or one of exactly 32 bytes is accepted. In TLS 1.3 the ServerHello echoes
    // it.
    if (!ctx.RemoteSessionId.empty() && ctx.RemoteSessionId.size() != 32)
        r.SizeError();

    // Kept without duplicates in the client's order. The order matters only for the error text, as
    // the server's own preference picks the suite.
    std::vector<int32_t> clientSuites;
    {
        Reader list = r.Block(2);
        while (!list.AtEnd()) {
            const int32_t suite = static_cast<int32_t>(list.Long(2));
            if (std::find(clientSuites.begin(), clientSuites.end(), suite) == clientSuites.end())
                clientSuites.push_back(suite);
            // The signal is recorded as if the extension had been sent, so the TLS 1.2 ServerHello
            // answers it. In a renegotiation the client must send the real extension with its
            // verify data, hence the failure.
            if (suite == kSuiteRenegotiationScsv && ctx.ProtocolVersion == kTls12) {
                if (renegotiation)
                    Fail("Secure renegotiation failed", kAlertHandshakeFailure);
                AddKeyed(ctx.RemoteExtensions, kExtRenegotiationInfo);
            }
        }
    }
    {
        // Null compression, method 0, must be among the methods listed. When the provisional
        // version is TLS 1.3, a method other than null is refused on sight. The error names the
        // last method read.
        Reader methods = r.Block(1);
        bool hasNull = false;
        uint32_t last = 0;
        const bool any = !methods.AtEnd();
        while (!methods.AtEnd()) {
            last = methods.Long(1);
            if (last == 0)
                hasNull = true;
            else if (ctx.ProtocolVersion == kTls13)
                Fail(pvTlsFormat("Invalid compression (%1)", std::to_string(last)), kAlertIllegalParameter);
        }
        if (any && !hasNull)
            Fail(pvTlsFormat("Invalid compression (%1)", std::to_string(last)), kAlertIllegalParameter);
    }

    std::vector<int32_t> clientSchemes;
    // A TLS 1.2 hello may end after the compression methods. Then no extensions are recorded and
    // clientSchemes stays empty.
    if (!r.AtEnd()) {
        Reader block = r.Block(2);
        r.ExpectEnd();
        // While a body is parsed, lastExtension holds its type; it returns to -1 only after the
        // whole loop has succeeded.
        for (Extension e : ReadExtensions(block)) {
            *r.lastExtension = e.type;
            switch (e.type) {
            case kExtServerName:
                ReadServerName(ctx, e.body);
                break;
            case kExtAlpn:
                ReadAlpn(ctx, e.body);
                break;
            case kExtKeyShare:
                // The share may come before supported_versions, so it is read whenever TLS 1.3 is
                // enabled, and its key is thrown away below if TLS 1.2 wins.
                if (allow13)
                    ReadKeyShare(ctx, e.body, retry);
                break;
            case kExtSignatureAlgorithms:
                clientSchemes = ReadEvenList(e.body, 2);
                break;
            case kExtSupportedGroups: {
                // Starts from an empty collection so that groups from an earlier hello do not mix
                // with these.
                ctx.RemoteSupportedGroups = TlsCollection{};
                for (int32_t group : ReadEvenList(e.body, 2))
                    AddKeyed(ctx.RemoteSupportedGroups, group);
                break;
            }
            case kExtSupportedVersions: {
                // The break leaves only the switch, so an ignored extension is still recorded in
                // RemoteExtensions after it.
                if (!allow13)
                    break;
                const std::vector<int32_t> versions = ReadEvenList(e.body, 1);
                int32_t chosen = 0;
                // The client's order decides: with both versions enabled, 0x0304, 0x0303 gives TLS
                // 1.3 and the reverse gives TLS 1.2. Unknown numbers are passed over. A retried
                // hello can match TLS 1.3 only.
                for (int32_t v : versions) {
                    if (v == kTls13 || (v == kTls12 && allow12 && !retry)) {
                        chosen = v;
                        break;
                    }
                }
                if (chosen == 0)
                    Fail(pvTlsFormat("Invalid protocol version (%1)",
                                     HexCode(static_cast<uint32_t>(versions.back()))),
                         kAlertProtocolVersion);
                ctx.ProtocolVersion = chosen;
                break;
            }
            case kExtRenegotiationInfo: {
                if (!allow12)
                    break;
                ctx.RemoteRenegotiationInfo = e.body.BlockBytes(1);
                e.body.ExpectEnd();
                // A value that is not empty must equal the verify data from the client's previous
                // Finished, which ties the new handshake to the old connection. In a first
                // handshake nothing is stored yet, so any such value fails.
                if (!ctx.RemoteRenegotiationInfo.empty() &&
                    ctx.RemoteRenegotiationInfo != ctx.RemoteVerifyData)
                    Fail("Secure renegotiation failed", kAlertHandshakeFailure);
                break;
            }
            case kExtExtendedMasterSecret:
                if (allow12)
                    e.body.ExpectEnd();
                break;
            default:
                // After a retry, a type without a case of its own must have been in the first
                // hello too.
                if (retry && !Has(previous, e.type))
                    Fail(pvTlsFormat("Unexpected extension (%1)", pvTlsExtensionText(e.type)),
                         kAlertHandshakeFailure);
                break;
            }
            AddKeyed(ctx.RemoteExtensions, e.type);
        }
    }
    *r.lastExtension = -1;
    const bool tls13 = ctx.ProtocolVersion == kTls13;
    if (!tls13) {
        // A TLS 1.3 key share means nothing to a TLS 1.2 handshake.
        ctx.RemoteExchangePublic.clear();
    }

    const int32_t versionBit = tls13 ? kFeatureTls13 : kFeatureTls12;
    int32_t suite = 0;
    // The server's preference order wins. After a retry only the suite already announced in the
    // HelloRetryRequest is acceptable, as the client has been told to expect it.
    for (int32_t ours : pvTlsOfferedCipherSuites(versionBit, key.AlgorithmOid)) {
        if (retry && ours != ctx.HelloRetryCipherSuite)
            continue;
        if (std::find(clientSuites.begin(), clientSuites.end(), ours) != clientSuites.end()) {
            suite = ours;
            break;
        }
    }
    if (suite == 0) {
        std::string listed;
        for (int32_t s : clientSuites)
            listed += (listed.empty() ? "" : ", ") + HexCode(static_cast<uint32_t>(s));
        Fail(pvTlsFormat("Missing supported ciphersuite (%1)", listed), kAlertHandshakeFailure);
    }
    pvTlsSetupCipherSuite(ctx, suite);
    // Written once more from the settled choice, so the field holds the negotiated version
    // whatever the suite setup left in it.
    ctx.ProtocolVersion = tls13 ? kTls13 : kTls12;

    // The scheme is chosen once the version is known: which schemes fit depends on it.
    ctx.SignatureScheme = 0;
    // The client's order decides here, limited to schemes that the server's key can produce.
    for (int32_t scheme : clientSchemes) {
        if (pvTlsSchemeFitsKey(ctx, scheme, key)) {
            ctx.SignatureScheme = scheme;
            break;
        }
    }
    // No client scheme fits the key. TLS 1.3 has no default and stops. TLS 1.2 can fall back on
    // the SHA-1 schemes of RFC 5246, 0x0201 for an RSA key and 0x0203 for an ECDSA key.
    if (ctx.SignatureScheme == 0) {
        if (tls13 || Has(ctx.RemoteExtensions, kExtSignatureAlgorithmsCert))
            Fail("Negotiate signature type failed", kAlertHandshakeFailure);
        for (int32_t scheme : {0x0201, 0x0203}) {
            if (pvTlsSchemeFitsKey(ctx, scheme, key)) {
                ctx.SignatureScheme = scheme;
                break;
            }
        }
        if (ctx.SignatureScheme == 0)
            Fail("Negotiate signature type failed", kAlertHandshakeFailure);
    }

    // The extension itself is mandatory, even if its shares are unusable: only a hello that
    // carries it can go on to a HelloRetryRequest.
    if (tls13 && !Has(ctx.RemoteExtensions, kExtKeyShare))
        Fail(pvTlsFormat("Missing extension (%1)", pvTlsExtensionText(kExtKeyShare)), kAlertMissingExtension);
    // A renegotiation may not drop these protections: each one present in the previous hello has
    // to appear again.
    if (!tls13 && renegotiation) {
        for (int32_t ext : {kExtExtendedMasterSecret, kExtEncryptThenMac, kExtRenegotiationInfo}) {
            if (Has(previous, ext) && !Has(ctx.RemoteExtensions, ext))
                Fail(pvTlsFormat("Missing extension (%1)", pvTlsExtensionText(ext)), kAlertMissingExtension);
        }
    }
}

// Turns the parsed hello into the next state and sends the matching flight. TLS 1.3 with a usable
// share waits for the client's Finished, and TLS 1.2 for its key exchange. A HelloRetryRequest
// leaves the state alone, so a second hello is expected.
void HandleClientHello(TlsContext& ctx, Reader& r, const Bytes& data, int32_t start, int32_t end) {
    // Saved before the flag is rewritten below; it limits the server to one retry.
    const bool retryWasSent = ctx.HelloRetryRequest;
    ParseClientHello(ctx, r);
    r.ExpectEnd();
    if (ctx.ProtocolVersion == kTls13) {
        if (ctx.ExchangeGroup != 0 && ctx.CipherSuite != 0 && !ctx.RemoteExchangePublic.empty()) {
            ctx.HelloRetryRequest = false;
            ctx.State = kStateExpectClientFinished;
        } else {
            if (retryWasSent)
                Fail("HelloRetryRequest failed", kAlertHandshakeFailure);
            ctx.HelloRetryRequest = true;
            int32_t group = ctx.ExchangeGroup;
            // Takes the first group in the server's order that the client listed; the test for 0
            // keeps later candidates from replacing it. A client listing secp384r1 and secp256r1
            // is asked for secp256r1.
            for (int32_t candidate : {kGroupX25519, kGroupSecp256r1, kGroupSecp384r1}) {
                if (group == 0 && Has(ctx.RemoteSupportedGroups, candidate))
                    group = candidate;
            }
            if (group == 0)
                Fail("HelloRetryRequest failed", kAlertHandshakeFailure);
            // Stays set after the retry: ReadKeyShare matches the second hello against it, and
            // pvTlsBuildServerHello sees from it that the compatibility record has gone out.
            ctx.HelloRetryExchangeGroup = group;
            ctx.HelloRetryCipherSuite = ctx.CipherSuite != 0 ? ctx.CipherSuite : 0x1301;
        }
    } else {
        // A group may be set already, because key shares are read before the version is settled.
        // Otherwise the server's order picks one, with secp256r1 for a client that never listed
        // its groups.
        if (ctx.ExchangeGroup == 0) {
            int32_t group = 0;
            if (ctx.RemoteSupportedGroups.Empty() && !Has(ctx.RemoteExtensions, kExtSupportedGroups)) {
                group = kGroupSecp256r1;
            } else {
                for (int32_t candidate : {kGroupX25519, kGroupSecp256r1, kGroupSecp384r1}) {
                    if (Has(ctx.RemoteSupportedGroups, candidate)) {
                        group = candidate;
                        break;
                    }
                }
            }
            if (group == 0)
                Fail("Missing supported remote group", kAlertHandshakeFailure);
            pvTlsSetupExchGroup(ctx, group);
        }
        ctx.State = kStateExpectClientKeyExchange;
    }

    // The hello must enter the transcript before the reply is built, as the hashes cover the
    // messages in order. For a retry, TLS 1.3 puts a hash of the first hello in its place, and
    // this has to happen before the HelloRetryRequest is added.
    pvTlsAppendHandshake(ctx, data, start, end - start);
    if (ctx.HelloRetryRequest) {
        ReplaceHelloByItsHash(ctx);
    }
    pvTlsBuildServerHello(ctx, ctx.SendBuffer);
    // The handshake secrets depend on the transcript through ServerHello, so they come after it
    // and before the flight they encrypt. After a HelloRetryRequest neither branch runs.
    if (ctx.State == kStateExpectClientFinished) {
        pvTlsDeriveHandshakeSecrets(ctx);
        pvTlsBuildServerHandshakeFinished(ctx, ctx.SendBuffer);
    } else if (ctx.State == kStateExpectClientKeyExchange) {
        pvTlsBuildServerLegacyKeyExchange(ctx, ctx.SendBuffer);
    }
}

// An RSA exchange carries the encrypted pre-master secret behind a two-byte length, an
// elliptic-curve one the client's public key behind a one-byte length. The caller derives the keys
// afterwards.
void HandleClientKeyExchange(TlsContext& ctx, Reader& r) {
    if (ctx.RsaKeyExchange) {
        const Bytes encrypted = r.BlockBytes(2);
        r.ExpectEnd();
        if (encrypted.empty())
            r.SizeError();
        pvTlsSetupExchRsaPreMasterSecret(ctx, encrypted);
        return;
    }
    ctx.RemoteExchangePublic = r.BlockBytes(1);
    r.ExpectEnd();
    if (ctx.RemoteExchangePublic.empty())
        r.SizeError();
    if (!pvTlsCheckRemoteKey(ctx.ExchangeGroup, ctx.RemoteExchangePublic))
        Fail("Invalid remote key", kAlertIllegalParameter);
}

void HandleClientFinished(TlsContext& ctx, Reader& r, const Bytes& data, int32_t start, int32_t end) {
    // A Finished is only acceptable once the client's direction has keys.
    if (ctx.RemoteKey.empty())
        Fail("Missing remote traffic keys", kAlertUnexpectedMessage);
    const Bytes received = r.Array(r.Remaining());
    Bytes expected;
    if (ctx.ProtocolVersion == kTls13) {
        Bytes key;
        // The expected value is an HMAC over the transcript so far, keyed from the client's
        // traffic secret. It has to be checked before the application secrets are derived. The
        // client's Finished is not appended in this branch, so both uses see the same transcript.
        pvTlsHkdfExpandLabel(key, ctx.HashAlgo, ctx.RemoteTrafficSecret, "finished", Bytes{}, ctx.HashSize);
        pvTlsGetHmac(expected, ctx.HashAlgo, key, TranscriptHash(ctx));
        CompareVerifyData(expected, received);
        ctx.State = kStatePostHandshake;
        // The application secrets follow the transcript through the server's Finished.
        pvTlsDeriveApplicationSecrets(ctx, TranscriptHash(ctx));
        pvTlsResetHandshake(ctx);
        ctx.RemoteTickets = TlsCollection{};
        return;
    }
    pvTlsPrf(expected, ctx.HashAlgo, ctx.MasterSecret, "client finished", TranscriptHash(ctx), 12);
    CompareVerifyData(expected, received);
    // Kept for a later renegotiation, whose hello must repeat it.
    if (Has(ctx.RemoteExtensions, kExtRenegotiationInfo))
        ctx.RemoteVerifyData = received;
    ctx.State = kStatePostHandshake;
    // Appended after the client's value was checked but before the server's Finished is built: the
    // first must not cover this message and the second must.
    pvTlsAppendHandshake(ctx, data, start, end - start);
    pvTlsBuildServerLegacyFinished(ctx, ctx.SendBuffer);
    pvTlsResetHandshake(ctx);
}

} // namespace

// Entry point for each handshake message. The state decides which type is allowed, and a handler
// moves it on. The path runs from hello to key exchange (TLS 1.2 only), then Finished, then
// post-handshake, from where a TLS 1.2 hello can start over.
void ServerHandleMessage(TlsContext& ctx, int32_t type, Reader& r, const Bytes& data, int32_t start,
                         int32_t end) {
    // Used only by the branches that add the message themselves; HandleClientHello and
    // HandleClientFinished append it at their own point.
    auto append = [&] { pvTlsAppendHandshake(ctx, data, start, end - start); };
    switch (ctx.State) {
    case kStateExpectClientHello:
        if (type != kMsgClientHello)
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        HandleClientHello(ctx, r, data, start, end);
        return;
    case kStateExpectClientKeyExchange:
        if (type == kMsgCertificate) {
            append(); // this server asks for no certificate: one sent all the same is passed over
            return;
        }
        if (type != kMsgClientKeyExchange)
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        HandleClientKeyExchange(ctx, r);
        ctx.State = kStateExpectClientFinished;
        // The key exchange message must be in the transcript before the secrets are derived, since
        // an extended master secret hashes the handshake up to and including it.
        append();
        pvTlsDeriveLegacySecrets(ctx);
        return;
    case kStateExpectClientFinished:
        // Still added to the transcript, because the client's Finished covers every message it
        // sent before. In TLS 1.3 it is unexpected here.
        if (type == kMsgCertificateVerify && ctx.ProtocolVersion != kTls13) {
            append();
            return;
        }
        if (type != kMsgFinished)
            Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
        HandleClientFinished(ctx, r, data, start, end);
        return;
    case kStatePostHandshake:
        if (type == kMsgClientHello && ctx.ProtocolVersion == kTls12) {
            // RemoteVerifyData is stored only for a client that signalled secure renegotiation, so
            // others are refused.
            if (ctx.RemoteVerifyData.empty())
                Fail("Secure renegotiation failed", kAlertHandshakeFailure);
            // Clears the earlier choices so that they are negotiated anew. RemoteExtensions and
            // the verify data of both sides stay, as ParseClientHello and pvTlsBuildServerHello
            // need them to bind the new handshake to the old one.
            ctx.State = kStateExpectClientHello;
            ctx.AlpnNegotiated.clear();
            ctx.SniRequested.clear();
            ctx.ExchangeGroup = 0;
            ctx.CipherSuite = 0;
            ctx.SignatureScheme = 0;
            ctx.LastAppRecordType = 0;
            pvTlsResetHandshake(ctx);
            HandleClientHello(ctx, r, data, start, end);
            return;
        }
        // Relies on Fail not returning; otherwise control would run on into the default case.
        Fail(UnexpectedText(ctx, type), kAlertUnexpectedMessage);
    default:
        Fail(pvTlsFormat("Invalid state for handshake content (%1)", pvTlsStateText(ctx.State)),
             kAlertHandshakeFailure);
    }
}

} // namespace sr::tls
