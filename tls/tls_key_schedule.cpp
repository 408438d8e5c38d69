/*
 * Derives the TLS record keys from the ECDHE secret and the running handshake transcript.
 * Handshake messages are appended to one buffer in the context, and its hash at a given moment
 * binds the derived secrets to everything exchanged so far, so the order of appends and
 * derivations matters. For TLS 1.3 the handshake secrets come first, then the application secrets
 * built on them, then key updates built on the stored traffic secrets. TLS 1.2 takes a separate
 * path through the PRF and fills the pending key fields instead of the live ones.
 */
#include "tls/tls_key_schedule.h"
#include "tls/tls_wire_ids.h"

#include "tls/crypto_layer.h"
#include "tls/tls_error.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_schemes.h"

#include <algorithm>

namespace sr::tls {
namespace {

// HKDF-Expand-Label with an empty context, the form used for keys, IVs and key updates, which
// depend on the secret alone and not on the transcript.
void ExpandLabel(Bytes& out, const TlsContext& ctx, const Bytes& secret, std::string_view label,
                 int32_t length) {
    pvTlsHkdfExpandLabel(out, ctx.HashAlgo, secret, label, Bytes{}, length);
}

// Traffic secret, key and IV of one direction.
void InstallTraffic(const TlsContext& ctx, const Bytes& secret, Bytes& trafficSecret, Bytes& key, Bytes& iv) {
    trafficSecret = secret;
    ExpandLabel(key, ctx, trafficSecret, "key", ctx.KeySize);
    ExpandLabel(iv, ctx, trafficSecret, "iv", ctx.IvSize);
}

// Derives and installs the keys for reading and writing. The first letter of the label names the
// sender, so on a server the remote label is "c hs traffic" and the local one "s hs traffic"; on a
// client they are reversed. Each sequence number restarts at 0 because it counts records under the
// new key.
void DeriveBothDirections(TlsContext& ctx, const Bytes& secret, std::string_view kind,
                          const Bytes& transcript) {
    const std::string remote = std::string(ctx.IsServer ? "c" : "s") + std::string(kind);
    const std::string local = std::string(ctx.IsServer ? "s" : "c") + std::string(kind);
    Bytes traffic;
    pvTlsHkdfExpandLabel(traffic, ctx.HashAlgo, secret, remote, transcript, ctx.HashSize);
    InstallTraffic(ctx, traffic, ctx.RemoteTrafficSecret, ctx.RemoteKey, ctx.RemoteIV);
    ctx.RemoteSequence = 0;
    pvTlsHkdfExpandLabel(traffic, ctx.HashAlgo, secret, local, transcript, ctx.HashSize);
    InstallTraffic(ctx, traffic, ctx.LocalTrafficSecret, ctx.LocalKey, ctx.LocalIV);
    ctx.LocalSequence = 0;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Reads count bytes of the key block at pos.
Bytes Take(const Bytes& block, size_t& pos, int32_t count) {
    // A negative count takes nothing. The range isn't checked against the block, so the caller
    // must have made the block long enough for all its takes.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    Bytes out(block.begin() + static_cast<long>(pos), block.begin() + static_cast<long>(pos + n));
    pos += n;
    return out;
}

// A TLS 1.2 IV: random bytes whose implicit part (all but the explicit per-record part) comes from the key
// block.
Bytes TakeIv(const TlsContext& ctx, const Bytes& block, size_t& pos) {
    Bytes iv;
    pvTlsGetRandom(iv, ctx.IvSize);
    // With IvSize 12 and RecordIvSize 8, the first 4 bytes come from the key block and the other 8
    // stay random. With RecordIvSize 0 the whole IV comes from the block.
    const int32_t fixed = std::max(ctx.IvSize - ctx.RecordIvSize, 0);
    const Bytes part = Take(block, pos, fixed);
    std::copy(part.begin(), part.end(), iv.begin());
    return iv;
}

} // namespace

void pvTlsAppendHandshake(TlsContext& ctx, const Bytes& buffer, int32_t pos, int32_t count) {
    if (count <= 0)
        return;
    // The sum is made in 64 bits so that a large pos plus count can't overflow and slip past the
    // check.
    if (pos < 0 || static_cast<int64_t>(pos) + count > static_cast<int64_t>(buffer.size()))
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsAppendHandshake", "Handshake message out of range");
    pvBufferWriteBlob(ctx.HandshakeMessages, buffer.data() + pos, count);
}

// Hashes the transcript as it stands and leaves it in place, so the result depends on which
// messages were appended before the call. HashAlgo must already be set to a supported hash.
void pvTlsHandshakeHash(TlsContext& ctx, Bytes& digest) {
    pvTlsGetHash(digest, ctx.HashAlgo, ctx.HandshakeMessages.Data, 0, ctx.HandshakeMessages.Size);
}

// Empties the transcript. A caller that still needs the old messages' hash must take it first, as
// ReplaceHelloByItsHash does.
void pvTlsResetHandshake(TlsContext& ctx) {
    ctx.HandshakeMessages.Size = 0;
    pvBufferWriteEOF(ctx.HandshakeMessages);
}

void pvTlsGetHash(Bytes& out, int32_t hashCode, const Bytes& data, int32_t pos, int32_t count) {
    bool ok = false;
    const char* name = "";
    switch (hashCode) {
    case kHashSha256:
        ok = CryptoHashSha256(out, data, pos, count);
        name = "CryptoHashSha256";
        break;
    case kHashSha384:
        ok = CryptoHashSha384(out, data, pos, count);
        name = "CryptoHashSha384";
        break;
    case kHashSha512:
        ok = CryptoHashSha512(out, data, pos, count);
        name = "CryptoHashSha512";
        break;
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetHash", "Unsupported hash type " + std::to_string(hashCode));
    }
    if (!ok)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetHash", pvTlsFormat("Call failed (%1)", name));
}

// Accepts a different set from pvTlsGetHash: SHA-1 is allowed here, but SHA-512 raises the error,
// so the HKDF and PRF functions can't run with it either.
void pvTlsGetHmac(Bytes& out, int32_t hashCode, const Bytes& key, const Bytes& data, int32_t pos,
                  int32_t count) {
    bool ok = false;
    const char* name = "";
    switch (hashCode) {
    case kHashSha1:
        ok = CryptoHmacSha1(out, key, data, pos, count);
        name = "CryptoHmacSha1";
        break;
    case kHashSha256:
        ok = CryptoHmacSha256(out, key, data, pos, count);
        name = "CryptoHmacSha256";
        break;
    case kHashSha384:
        ok = CryptoHmacSha384(out, key, data, pos, count);
        name = "CryptoHmacSha384";
        break;
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetHmac", "Unsupported HMAC type " + std::to_string(hashCode));
    }
    if (!ok)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetHmac", pvTlsFormat("Call failed (%1)", name));
}

// HKDF-Extract is a single HMAC with the salt as the key and the key material as the message;
// swapping the two gives a wrong secret.
void pvTlsHkdfExtract(Bytes& out, int32_t hashCode, const Bytes& salt, const Bytes& keyMaterial) {
    pvTlsGetHmac(out, hashCode, salt, keyMaterial);
}

void pvTlsHkdfExpandLabel(Bytes& out, int32_t hashCode, const Bytes& secret, std::string_view label,
                          const Bytes& context, int32_t length) {
    const std::string fullLabel = "tls13 " + std::string(label);
    if (length < 0 || length > 0xFFFF || fullLabel.size() > 255 || context.size() > 255)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsHkdfExpandLabel", "Invalid label or length");
    // The info block holds the output length in 2 bytes, then label and context, each behind a
    // 1-byte length. For label "key" and no context that is 2 + 1 + 9 + 1 = 13 bytes, as "tls13
    // key" has 9.
    TlsBuffer info;
    pvBufferWriteLong(info, static_cast<uint32_t>(length), 2);
    pvBufferWriteLong(info, static_cast<uint32_t>(fullLabel.size()), 1);
    pvBufferWriteString(info, fullLabel);
    pvBufferWriteLong(info, static_cast<uint32_t>(context.size()), 1);
    pvBufferWriteArray(info, context);
    pvBufferWriteEOF(info);

    Bytes result, t, input;
    // Each round hashes the previous block, the info and a counter byte from 1. For 48 bytes with
    // SHA-256, two rounds give 64 bytes, cut to 48 below. The counter must fit one byte, so a
    // 256th round is an error; length 0 runs no round.
    for (uint32_t i = 1; static_cast<int32_t>(result.size()) < length; ++i) {
        if (i > 255)
            pvTlsRaiseError(kTlsErrorNumber, "pvTlsHkdfExpandLabel", "Invalid label or length");
        input = t;
        input.insert(input.end(), info.Data.begin(), info.Data.end());
        input.push_back(static_cast<uint8_t>(i));
        pvTlsGetHmac(t, hashCode, secret, input);
        result.insert(result.end(), t.begin(), t.end());
    }
    result.resize(static_cast<size_t>(length));
    // The output is replaced only at the end, so out may be the same object as the secret or the
    // context.
    out = std::move(result);
}

// TLS 1.2 PRF: a chain value is re-hashed each round, and each output block is the HMAC of that
// value followed by label and seed. A length of zero or less gives an empty result.
void pvTlsPrf(Bytes& out, int32_t hashCode, const Bytes& secret, std::string_view label, const Bytes& seed,
              int32_t length) {
    Bytes s(label.begin(), label.end());
    s.insert(s.end(), seed.begin(), seed.end());
    Bytes a = s, block, result;
    while (static_cast<int32_t>(result.size()) < length) {
        // The chain value is both input and output here, so the HMAC reads from a copy.
        pvTlsGetHmac(a, hashCode, secret, Bytes(a));
        pvTlsGetHmac(block, hashCode, secret, Concat(a, s));
        result.insert(result.end(), block.begin(), block.end());
    }
    result.resize(static_cast<size_t>(std::max(length, 0)));
    out = std::move(result);
}

// In TLS 1.3 these secrets cover ClientHello to ServerHello, so the transcript must end there when
// this is called.
void pvTlsDeriveHandshakeSecrets(TlsContext& ctx) {
    if (ctx.HandshakeMessages.Size <= 0)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsDeriveHandshakeSecrets", "Missing handshake messages");
    Bytes h, empty, earlySecret, derived, shared;
    pvTlsHandshakeHash(ctx, h);
    const Bytes zeros(static_cast<size_t>(std::max(ctx.HashSize, 0)), 0);
    // The "derived" step takes the hash of empty input as its context, which is not the same as an
    // empty context.
    pvTlsGetHash(empty, ctx.HashAlgo, Bytes{});
    // Without a pre-shared key, both salt and key material are HashSize zero bytes.
    pvTlsHkdfExtract(earlySecret, ctx.HashAlgo, zeros, zeros);
    pvTlsHkdfExpandLabel(derived, ctx.HashAlgo, earlySecret, "derived", empty, ctx.HashSize);
    pvTlsGetSharedSecret(shared, ctx.ExchangeAlgo, ctx.LocalExchangePrivate, ctx.RemoteExchangePublic);
    pvTlsHkdfExtract(ctx.HandshakeSecret, ctx.HashAlgo, derived, shared);
    DeriveBothDirections(ctx, ctx.HandshakeSecret, " hs traffic", h);
}

// Needs HandshakeSecret from pvTlsDeriveHandshakeSecrets. The hash is passed in because it must
// end at the server's Finished, even if later messages have been appended. The handshake traffic
// secrets are overwritten, so Finished values that depend on them must be computed before.
void pvTlsDeriveApplicationSecrets(TlsContext& ctx, const Bytes& transcriptHash) {
    if (ctx.HandshakeMessages.Size <= 0)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsDeriveApplicationSecrets", "Missing handshake messages");
    Bytes empty, derived;
    const Bytes zeros(static_cast<size_t>(std::max(ctx.HashSize, 0)), 0);
    pvTlsGetHash(empty, ctx.HashAlgo, Bytes{});
    pvTlsHkdfExpandLabel(derived, ctx.HashAlgo, ctx.HandshakeSecret, "derived", empty, ctx.HashSize);
    pvTlsHkdfExtract(ctx.MasterSecret, ctx.HashAlgo, derived, zeros);
    DeriveBothDirections(ctx, ctx.MasterSecret, " ap traffic", transcriptHash);
}

// Replaces the remote secret by one expanded from it, and the local one too if asked. Both checks
// come before any change, so a missing secret leaves the context untouched.
void pvTlsDeriveKeyUpdate(TlsContext& ctx, bool local) {
    if (ctx.RemoteTrafficSecret.empty())
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsDeriveKeyUpdate",
                        pvTlsFormat("Missing previous %1", "RemoteTrafficSecret"));
    if (local && ctx.LocalTrafficSecret.empty())
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsDeriveKeyUpdate",
                        pvTlsFormat("Missing previous %1", "LocalTrafficSecret"));
    Bytes next;
    ExpandLabel(next, ctx, ctx.RemoteTrafficSecret, "traffic upd", ctx.HashSize);
    InstallTraffic(ctx, next, ctx.RemoteTrafficSecret, ctx.RemoteKey, ctx.RemoteIV);
    ctx.RemoteSequence = 0;
    if (local) {
        ExpandLabel(next, ctx, ctx.LocalTrafficSecret, "traffic upd", ctx.HashSize);
        InstallTraffic(ctx, next, ctx.LocalTrafficSecret, ctx.LocalKey, ctx.LocalIV);
        ctx.LocalSequence = 0;
    }
}

void pvTlsDeriveLegacySecrets(TlsContext& ctx) {
    if (ctx.RemoteRandom.empty())
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsDeriveLegacySecrets", "Missing remote random");
    Bytes premaster;
    pvTlsGetSharedSecret(premaster, ctx.ExchangeAlgo, ctx.LocalExchangePrivate, ctx.RemoteExchangePublic);
    const Bytes& clientRandom = ctx.IsServer ? ctx.RemoteRandom : ctx.LocalRandom;
    const Bytes& serverRandom = ctx.IsServer ? ctx.LocalRandom : ctx.RemoteRandom;
    // The extended form binds the master secret to the transcript hash instead of the two randoms,
    // so the transcript must then run through ClientKeyExchange.
    if (pvTlsHasRemoteExtension(ctx, kExtExtendedMasterSecret)) {
        Bytes h;
        pvTlsHandshakeHash(ctx, h);
        pvTlsPrf(ctx.MasterSecret, ctx.HashAlgo, premaster, "extended master secret", h, 48);
    } else {
        pvTlsPrf(ctx.MasterSecret, ctx.HashAlgo, premaster, "master secret",
                 Concat(clientRandom, serverRandom), 48);
    }
    Bytes block;
    // The randoms go server first here, but client first for the master secret. With KeySize 16,
    // MacSize 0 and IvSize 12 the block has 56 bytes; if RecordIvSize is 8, only 40 are used, and
    // the spare tail doesn't alter them.
    pvTlsPrf(block, ctx.HashAlgo, ctx.MasterSecret, "key expansion", Concat(serverRandom, clientRandom),
             2 * (ctx.KeySize + ctx.MacSize + ctx.IvSize));
    size_t pos = 0;
    // The order of takes is fixed by the protocol: MAC keys, keys, then IVs, client before server
    // in each pair.
    Bytes clientMac = Take(block, pos, ctx.MacSize);
    Bytes serverMac = Take(block, pos, ctx.MacSize);
    Bytes clientKey = Take(block, pos, ctx.KeySize);
    Bytes serverKey = Take(block, pos, ctx.KeySize);
    Bytes clientIv = TakeIv(ctx, block, pos);
    Bytes serverIv = TakeIv(ctx, block, pos);
    // After the swap the client variables hold the local side's values, so the assignments below
    // suit both roles.
    if (ctx.IsServer) {
        std::swap(clientMac, serverMac);
        std::swap(clientKey, serverKey);
        std::swap(clientIv, serverIv);
    }
    // Only the pending fields are set; the live keys and sequence numbers stay as they are.
    ctx.PendingLocalMacKey = std::move(clientMac);
    ctx.PendingRemoteMacKey = std::move(serverMac);
    ctx.PendingLocalKey = std::move(clientKey);
    ctx.PendingRemoteKey = std::move(serverKey);
    ctx.PendingLocalIV = std::move(clientIv);
    ctx.PendingRemoteIV = std::move(serverIv);
}

void pvTlsGetRandom(Bytes& out, int32_t count) {
    if (count <= 0) {
        out.clear();
        return;
    }
    Bytes r(static_cast<size_t>(count));
    CryptoRandomBytes(r.data(), r.size());
    out = std::move(r);
}

// A constant, not a random value: a HelloRetryRequest is a ServerHello recognised by these 32
// bytes, so none may change.
void pvTlsHelloRetryRandom(Bytes& out) {
    out = {0xCF, 0x21, 0xAD, 0x74, 0xE5, 0x9A, 0x61, 0x11, 0xBE, 0x1D, 0x8C, 0x02, 0x1E, 0x65, 0xB8, 0x91,
           0xC2, 0xA2, 0x11, 0x16, 0x7A, 0xBB, 0x8C, 0x5E, 0x07, 0x9E, 0x09, 0xE2, 0xC8, 0xA8, 0x33, 0x9C};
}

} // namespace sr::tls
