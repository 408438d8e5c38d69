/*
 * Turns negotiated codes into connection state. A table maps each known cipher suite to its record
 * parameters, and switches map groups and exchange codes to the crypto calls that make key pairs
 * and shared secrets. The setup functions write sizes, algorithm codes and key material into
 * TlsContext, and LocalExchangePrivate is the field they share: a private key for the curves, the
 * 48-byte premaster secret for RSA transport. An exchange therefore has to be set up before
 * pvTlsGetSharedSecret is given that field. Setup failures raise an error, while the key and
 * scheme checks answer with a bool.
 */
#include "tls/tls_negotiation.h"

#include "tls/crypto_layer.h"
#include "tls/crypto_utils.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_pkcs1.h"
#include "tls/tls_schemes.h"
#include "tls/tls_wire_ids.h"

namespace sr::tls {
namespace {

// Sizes are in bytes. An AEAD row has a 16-byte tag and no MAC, a CBC row a 20-byte MAC and no
// tag. recordIvSize is the part of the IV that travels in each record: 8 of 12 for TLS 1.2 GCM,
// all 16 for CBC, 0 for TLS 1.3 and ChaCha20.
struct SuiteParams {
    int32_t suite;
    const char* name;
    bool settable;
    bool tls13;
    bool rsaKeyExchange;
    int32_t bulk, keySize, ivSize, recordIvSize, tagSize, macAlgo, macSize, hashAlgo, hashSize;
};

// The order of rows has no effect on what is offered; pvTlsOfferedCipherSuites sets that. A suite
// added there needs a settable row here, or choosing it raises an error.
constexpr SuiteParams kSuites[] = {
    {0x1301, "TLS_AES_128_GCM_SHA256", true, true, false, 12, 16, 12, 0, 16, 0, 0, 24, 32},
    {0x1302, "TLS_AES_256_GCM_SHA384", true, true, false, 13, 32, 12, 0, 16, 0, 0, 25, 48},
    {0x1303, "TLS_CHACHA20_POLY1305_SHA256", true, true, false, 11, 32, 12, 0, 16, 0, 0, 24, 32},
    {0xC02B, "ECDHE-ECDSA-AES128-GCM-SHA256", true, false, false, 12, 16, 12, 8, 16, 0, 0, 24, 32},
    {0xC02F, "ECDHE-RSA-AES128-GCM-SHA256", true, false, false, 12, 16, 12, 8, 16, 0, 0, 24, 32},
    {0xC02C, "ECDHE-ECDSA-AES256-GCM-SHA384", true, false, false, 13, 32, 12, 8, 16, 0, 0, 25, 48},
    {0xC030, "ECDHE-RSA-AES256-GCM-SHA384", true, false, false, 13, 32, 12, 8, 16, 0, 0, 25, 48},
    {0xCCA9, "ECDHE-ECDSA-CHACHA20-POLY1305", true, false, false, 11, 32, 12, 0, 16, 0, 0, 24, 32},
    {0xCCA8, "ECDHE-RSA-CHACHA20-POLY1305", true, false, false, 11, 32, 12, 0, 16, 0, 0, 24, 32},
    {0xC009, "ECDHE-ECDSA-AES128-SHA", true, false, false, 14, 16, 16, 16, 0, 22, 20, 24, 32},
    {0xC013, "ECDHE-RSA-AES128-SHA", true, false, false, 14, 16, 16, 16, 0, 22, 20, 24, 32},
    {0xC00A, "ECDHE-ECDSA-AES256-SHA", true, false, false, 15, 32, 16, 16, 0, 22, 20, 24, 32},
    {0xC014, "ECDHE-RSA-AES256-SHA", true, false, false, 15, 32, 16, 16, 0, 22, 20, 24, 32},
    {0x009C, "AES128-GCM-SHA256", true, false, true, 12, 16, 12, 8, 16, 0, 0, 24, 32},
    {0x009D, "AES256-GCM-SHA384", true, false, true, 13, 32, 12, 8, 16, 0, 0, 25, 48},
    {0x002F, "AES128-SHA", true, false, true, 14, 16, 16, 16, 0, 22, 20, 24, 32},
    {0x0035, "AES256-SHA", true, false, true, 15, 32, 16, 16, 0, 22, 20, 24, 32},
    // Known by name only.
    {0x003C, "AES128-SHA256", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x003D, "AES256-SHA256", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xC023, "ECDHE-ECDSA-AES128-SHA256", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xC024, "ECDHE-ECDSA-AES256-SHA384", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xC027, "ECDHE-RSA-AES128-SHA256", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xC028, "ECDHE-RSA-AES256-SHA384", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Null means an unknown code. A row that is found may still not be settable, so a caller that
// wants parameters has to test that as well.
const SuiteParams* FindSuite(int32_t suite) {
    for (const SuiteParams& s : kSuites) {
        if (s.suite == suite)
            return &s;
    }
    return nullptr;
}

// AES-128-GCM, code 12, is preferred when both 12 and 12 + 0x1000 are reported as supported.
bool Preferred(int32_t bulk) {
    return pvCryptoIsSupported(bulk + kSupportPreferred) && pvCryptoIsSupported(bulk);
}
// For a supported cipher exactly one of Preferred and this holds, so testing both in turn adds its
// suite once, either before or after ChaCha20.
bool SupportedNotPreferred(int32_t bulk) {
    return pvCryptoIsSupported(bulk) && !pvCryptoIsSupported(bulk + kSupportPreferred);
}

// Accepts the point when one of the two compressed forms of its X expands back to it: the point is on the
// curve.
bool CheckNistPoint(const Bytes& key, size_t coordinate, bool (*uncompress)(Bytes&, const Bytes&)) {
    // An uncompressed point is 0x04, X, Y: 65 bytes for 32-byte coordinates, 97 for 48-byte ones.
    if (key.size() != 2 * coordinate + 1 || key[0] != 0x04)
        return false;
    // Copies the prefix byte and X; the loop overwrites the prefix with 0x02 and 0x03, the marks
    // of an even and an odd Y.
    Bytes compressed(key.begin(), key.begin() + static_cast<long>(coordinate) + 1);
    Bytes expanded;
    for (uint8_t prefix : {0x02, 0x03}) {
        compressed[0] = prefix;
        if (!uncompress(expanded, compressed))
            return false;
        if (expanded == key)
            return true;
    }
    // Both expansions succeeded but neither gave the peer's Y, so that Y does not belong to this
    // X.
    return false;
}

// pvTlsSchemeFitsKey refuses the ECDSA and PSS schemes for such a key, which leaves it PKCS #1
// signatures.
bool IsCryptoApiKey(const KeyInfo& key) {
    return key.ProviderHandle != 0;
}

} // namespace

// The list grows from TLS 1.3 suites through ECDHE to plain RSA key exchange. AES-GCM goes before
// ChaCha20 when preferred and after it when merely supported: with both GCM sizes supported but
// not preferred, the TLS 1.3 part is 0x1303, 0x1301, 0x1302. The result is empty when neither
// version bit is set.
std::vector<int32_t> pvTlsOfferedCipherSuites(int32_t features, std::string_view keyOid) {
    std::vector<int32_t> out;
    // TLS 1.3 suites do not name a certificate type, so keyOid does not filter them.
    if (features & kFeatureTls13) {
        if (Preferred(kBulkAes128Gcm))
            out.push_back(0x1301);
        if (Preferred(kBulkAes256Gcm))
            out.push_back(0x1302);
        if (pvCryptoIsSupported(kBulkChacha20Poly1305))
            out.push_back(0x1303);
        if (SupportedNotPreferred(kBulkAes128Gcm))
            out.push_back(0x1301);
        if (SupportedNotPreferred(kBulkAes256Gcm))
            out.push_back(0x1302);
    }
    if (!(features & kFeatureTls12))
        return out;
    // An empty keyOid passes both tests and brings in both families. An OID in neither list passes
    // none, and no TLS 1.2 suite is added.
    const bool ecdsa = keyOid.empty() || keyOid == kOidEcPublicKey || keyOid == kOidSecp256r1 ||
                       keyOid == kOidSecp384r1 || keyOid == kOidSecp521r1;
    const bool rsa = keyOid.empty() || keyOid == kOidRsaEncryption || keyOid == kOidRsaPss;
    auto pair = [&](int32_t ecdsaSuite, int32_t rsaSuite) {
        if (ecdsa)
            out.push_back(ecdsaSuite);
        if (rsa)
            out.push_back(rsaSuite);
    };
    if (Preferred(kBulkAes128Gcm))
        pair(0xC02B, 0xC02F);
    if (Preferred(kBulkAes256Gcm))
        pair(0xC02C, 0xC030);
    if (pvCryptoIsSupported(kBulkChacha20Poly1305))
        pair(0xCCA9, 0xCCA8);
    if (SupportedNotPreferred(kBulkAes128Gcm))
        pair(0xC02B, 0xC02F);
    if (SupportedNotPreferred(kBulkAes256Gcm))
        pair(0xC02C, 0xC030);
    if (pvCryptoIsSupported(kBulkAes128Cbc))
        pair(0xC009, 0xC013);
    if (pvCryptoIsSupported(kBulkAes256Cbc))
        pair(0xC00A, 0xC014);
    // These suites lack forward secrecy. Being last, they are reached by a peer that follows the
    // order only when nothing above suits it.
    if (pvCryptoIsSupported(kExchRsa) && rsa) {
        if (pvCryptoIsSupported(kBulkAes128Gcm))
            out.push_back(0x009C);
        if (pvCryptoIsSupported(kBulkAes256Gcm))
            out.push_back(0x009D);
        if (pvCryptoIsSupported(kBulkAes128Cbc))
            out.push_back(0x002F);
        if (pvCryptoIsSupported(kBulkAes256Cbc))
            out.push_back(0x0035);
    }
    return out;
}

void pvTlsSetupCipherSuite(TlsContext& ctx, int32_t suite) {
    if (ctx.CipherSuite == suite)
        return;
    ctx.CipherSuite = suite;
    // Cleared before the lookup, so that an unknown or name-only suite leaves zeros for the check
    // at the end instead of the former suite's values.
    ctx.MacSize = ctx.BulkAlgo = ctx.KeySize = ctx.IvSize = ctx.RecordIvSize = ctx.TagSize = 0;
    ctx.HashAlgo = ctx.HashSize = 0;
    ctx.RsaKeyExchange = false;
    const SuiteParams* s = FindSuite(suite);
    if (s != nullptr && s->settable) {
        ctx.BulkAlgo = s->bulk;
        ctx.KeySize = s->keySize;
        ctx.IvSize = s->ivSize;
        ctx.RecordIvSize = s->recordIvSize;
        ctx.TagSize = s->tagSize;
        // An AEAD suite leaves MacAlgo at its former value; MacSize 0 is what says that no MAC is
        // in use.
        if (s->macSize > 0)
            ctx.MacAlgo = s->macAlgo;
        ctx.MacSize = s->macSize;
        ctx.HashAlgo = s->hashAlgo;
        ctx.HashSize = s->hashSize;
        ctx.RsaKeyExchange = s->rsaKeyExchange;
        // A TLS 1.3 suite settles the version as well. For other suites ProtocolVersion stays as
        // it was.
        if (s->tls13)
            ctx.ProtocolVersion = kTls13;
    }
    // Name-only rows end up here through their zero bulk code, and the message can still name
    // them: 0x003C is reported as AES128-SHA256.
    if (ctx.BulkAlgo == 0 || ctx.HashAlgo == 0)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsSetupCipherSuite",
                        pvTlsFormat("Unsupported cipher suite (%1)", pvTlsCipherSuiteName(suite)));
}

// Makes a new key pair and stores it with the group's exchange code. A second call for the same
// group keeps the pair, so a public key already sent still matches the private one; a change of
// group replaces it.
void pvTlsSetupExchGroup(TlsContext& ctx, int32_t group) {
    if (ctx.ExchangeGroup == group)
        return;
    bool ok = false;
    const char* curve = "";
    switch (group) {
    case kGroupSecp256r1:
        ctx.ExchangeGroup = group;
        ctx.ExchangeAlgo = kExchSecp256r1;
        ok = CryptoEcdhSecp256r1MakeKey(ctx.LocalExchangePrivate, ctx.LocalExchangePublic);
        curve = "secp256r1";
        break;
    case kGroupSecp384r1:
        ctx.ExchangeGroup = group;
        ctx.ExchangeAlgo = kExchSecp384r1;
        ok = CryptoEcdhSecp384r1MakeKey(ctx.LocalExchangePrivate, ctx.LocalExchangePublic);
        curve = "secp384r1";
        break;
    case kGroupX25519:
        ctx.ExchangeGroup = group;
        ctx.ExchangeAlgo = kExchX25519;
        ok = CryptoEcdhCurve25519MakeKey(ctx.LocalExchangePrivate, ctx.LocalExchangePublic);
        curve = "Curve25519";
        break;
    // Raised before the context is touched, so an earlier group and its keys stay in place.
    // secp521r1 and X448 have codes and names but no case here.
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsSetupExchGroup",
                        pvTlsFormat("Unsupported exchange group (%1)", pvTlsGroupName(group)));
    }
    if (!ok) {
        // Without a key pair the group must not count as set up, or a repeated hello would reuse nothing.
        ctx.ExchangeGroup = 0;
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsSetupExchGroup",
                        pvTlsFormat("Failed generating key pair (%1)", curve));
    }
}

bool pvTlsCheckRemoteKey(int32_t group, const Bytes& key) {
    switch (group) {
    case kGroupSecp256r1:
        return CheckNistPoint(key, 32, CryptoEcdhSecp256r1UncompressKey);
    case kGroupSecp384r1:
        return CheckNistPoint(key, 48, CryptoEcdhSecp384r1UncompressKey);
    // X25519 keys are bare 32-byte numbers with no curve equation to test. The values 0 and 1 are
    // refused here; other points of small order show up as an all-zero result in
    // pvTlsGetSharedSecret.
    case kGroupX25519: {
        if (key.size() != 32 || pvArrayOrBytes(key, 0) == 0)
            return false;
        // The number is little-endian, so 0x01 followed by 31 zeros is the value 1.
        return !(key[0] == 0x01 && pvArrayOrBytes(key, 1) == 0);
    }
    // For other groups true means that nothing was checked, not that the key is valid.
    // pvTlsSetupExchGroup raises for these groups.
    default:
        return true;
    }
}

// Takes an exchange code, not a group: X25519 is 1 here but 29 as a group. The point test for the
// NIST curves is in pvTlsCheckRemoteKey and is not repeated here.
void pvTlsGetSharedSecret(Bytes& out, int32_t exchangeAlgo, const Bytes& localPrivate,
                          const Bytes& remotePublic) {
    bool ok = false;
    const char* name = "";
    switch (exchangeAlgo) {
    case kExchX25519:
        ok = CryptoEcdhCurve25519SharedSecret(out, localPrivate, remotePublic);
        name = "CryptoEcdhCurve25519SharedSecret";
        // A peer key of small order yields zeros: the peer must not get a secret everyone can compute.
        if (ok && pvArrayOrBytes(out, 0) == 0)
            pvTlsRaiseAlertError("pvTlsGetSharedSecret", "Invalid remote key", kAlertIllegalParameter);
        break;
    case kExchSecp256r1:
        ok = CryptoEcdhSecp256r1SharedSecret(out, localPrivate, remotePublic);
        name = "CryptoEcdhSecp256r1SharedSecret";
        break;
    case kExchSecp384r1:
        ok = CryptoEcdhSecp384r1SharedSecret(out, localPrivate, remotePublic);
        name = "CryptoEcdhSecp384r1SharedSecret";
        break;
    // With RSA transport the premaster secret is already in localPrivate, put there by one of the
    // two RSA setup functions; remotePublic is not used.
    case kExchRsa:
        out = localPrivate;
        return;
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetSharedSecret",
                        "Unsupported exchange " + std::to_string(exchangeAlgo));
    }
    if (!ok)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetSharedSecret", pvTlsFormat("Call failed (%1)", name));
}

// The client's half of RSA transport: makes a premaster secret, keeps it in LocalExchangePrivate
// and leaves its encryption under the certificate's key in EncryptedPremaster.
void pvTlsSetupExchRsaCertificate(TlsContext& ctx, const Bytes& certificate) {
    static const char* kSource = "pvTlsSetupExchRsaCertificate";
    ctx.ExchangeAlgo = kExchRsa;
    pvTlsGetRandom(ctx.LocalExchangePrivate, 48);
    // The premaster secret starts with the version the client offered, 0x0303 for TLS 1.2, which
    // the server compares with the hello. It must be written after the random fill, which would
    // overwrite it.
    ctx.LocalExchangePrivate[0] = 0x03;
    ctx.LocalExchangePrivate[1] = 0x03;
    KeyInfo key;
    bool decoded = false;
    // A decoder that throws is treated like one that returns false, so a malformed certificate and
    // a wrong key type give the same error.
    try {
        decoded = Asn1DecodeCertificate(certificate, key);
    } catch (const TlsError&) {
        decoded = false;
    }
    if (!decoded || key.AlgorithmOid != kOidRsaEncryption)
        pvTlsRaiseError(kTlsErrorNumber, kSource, "Unsupported certificate");
    Bytes encoded;
    // Fails for a modulus under 59 bytes: 48 for the secret and 11 for the padding.
    if (!CryptoEmePkcs1Encode(encoded, ctx.LocalExchangePrivate, key.KeyBits))
        pvTlsRaiseError(kTlsErrorNumber, kSource, pvTlsFormat("Call failed (%1)", "CryptoEmePkcs1Encode"));
    if (!CryptoRsaModExp(encoded, key.PubExp, key.Modulus, ctx.EncryptedPremaster))
        pvTlsRaiseError(kTlsErrorNumber, kSource, pvTlsFormat("Call failed (%1)", "CryptoRsaModExp"));
}

// The server's half of RSA transport: recovers the client's premaster secret, or puts a random one
// in its place, and leaves the result in LocalExchangePrivate.
void pvTlsSetupExchRsaPreMasterSecret(TlsContext& ctx, const Bytes& encrypted) {
    ctx.ExchangeAlgo = kExchRsa;
    KeyInfo key;
    bool decoded = false;
    try {
        decoded = Asn1DecodePrivateKey(ctx.LocalCertificates, ctx.LocalPrivateKey, key);
    } catch (const TlsError&) {
        decoded = false;
    }
    // Trouble with the local key does raise: it depends on this side's configuration and not on
    // what the peer encrypted.
    if (!decoded || key.AlgorithmOid.empty())
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsSetupExchRsaPreMasterSecret", "Unsupported private key");
    // A bad encryption continues with a random secret and fails at Finished, as RFC 5246 7.4.7.1 asks.
    // Which of the two secrets goes on is chosen by a mask, never a branch, so that neither the time
    // taken nor the memory touched tells a padding oracle anything.
    constexpr size_t kSecretBytes = 48;
    // Drawn before decrypting, whether or not it will be needed, so the work is the same for good
    // and bad input.
    Bytes random;
    pvTlsGetRandom(random, kSecretBytes);
    Bytes em;
    uint32_t good = 0;
    // If the length is wrong or the calculation fails, good stays 0 and the random secret remains.
    // The last test keeps the pointer to the final 48 bytes inside em.
    if (encrypted.size() == key.Modulus.size() &&
        CryptoRsaCrtModExp(encrypted, key.PrivExp, key.Modulus, key.Prime1, key.Prime2, key.Coefficient,
                           em) &&
        em.size() >= kSecretBytes) {
        good = CryptoEmePkcs1CheckLength(em, kSecretBytes);
        const uint8_t* secret = em.data() + (em.size() - kSecretBytes);
        const uint32_t version = (static_cast<uint32_t>(secret[0]) << 8) | secret[1];
        const uint32_t differs = version ^ static_cast<uint32_t>(ctx.RemoteLegacyVersion & 0xFFFF);
        // Turns equality into a mask. For differs 0 the shift gives 0, the XOR 1 and the
        // subtraction all ones, so good is kept; for differs 1 the shift gives 1, the XOR 0, and
        // good becomes 0.
        good &= static_cast<uint32_t>(0) - (((differs | (0u - differs)) >> 31) ^ 1u);
        for (size_t i = 0; i < kSecretBytes; ++i)
            random[i] = static_cast<uint8_t>((secret[i] & good) | (random[i] & ~good));
    }
    ctx.LocalExchangePrivate = std::move(random);
}

// Tells whether the local key can sign under a scheme, given its type and size, the protocol
// version and the crypto support. A scheme not listed is refused.
bool pvTlsSchemeFitsKey(const TlsContext& ctx, int32_t scheme, const KeyInfo& key) {
    const bool tls12Allowed = (ctx.LocalFeatures & kFeatureTls12) != 0;
    const bool notTls13 = ctx.ProtocolVersion != kTls13;
    const std::string& oid = key.AlgorithmOid;
    const bool cryptoApi = IsCryptoApiKey(key);
    // The generic EC OID names no curve, so such a key passes for each of the three; a curve OID
    // has to match and be supported.
    auto ecCurveOk = [&](const char* curveOid, int32_t code) {
        return oid == kOidEcPublicKey || (oid == curveOid && pvCryptoIsSupported(code));
    };
    auto pssSizeOk = [&] {
        // PSS needs room for the hash, a salt of the same length and 2 more bytes. A 1024-bit key
        // has 128 bytes: SHA-384 needs 98 and fits, SHA-512 needs 130 and does not.
        return 2 * pvTlsSchemeHashSize(scheme) + 2 < (key.KeyBits + 7) / 8 && !cryptoApi &&
               pvCryptoIsSupported(kSupportRsaPss);
    };
    switch (scheme) {
    case 0x0201:
        return tls12Allowed && notTls13 && oid == kOidRsaEncryption &&
               pvCryptoIsSupported(kSupportRsaPkcs1) && pvCryptoIsSupported(kHashSha1);
    // PKCS #1 signatures are barred from TLS 1.3 handshakes, hence notTls13. Provider keys are
    // refused here when pvOsVersion() is 500 or less, a limit SHA-1 above does not have.
    case 0x0301:
    case 0x0401:
    case 0x0501:
    case 0x0601:
        return !(pvOsVersion() <= 500 && cryptoApi) && tls12Allowed && notTls13 && oid == kOidRsaEncryption &&
               pvCryptoIsSupported(kSupportRsaPkcs1);
    // ECDSA with SHA-1 does not tie the hash to a curve, so each of the three curves will do.
    case 0x0203:
        return tls12Allowed && notTls13 && !cryptoApi &&
               (oid == kOidEcPublicKey || (oid == kOidSecp256r1 && pvCryptoIsSupported(kExchSecp256r1)) ||
                (oid == kOidSecp384r1 && pvCryptoIsSupported(kExchSecp384r1)) ||
                (oid == kOidSecp521r1 && pvCryptoIsSupported(kExchSecp521r1)));
    // This and the next two schemes name curve and hash together and exist in TLS 1.2 and 1.3
    // alike, so no version is tested.
    case 0x0403:
        return !cryptoApi && ecCurveOk(kOidSecp256r1, kExchSecp256r1);
    case 0x0503:
        return !cryptoApi && ecCurveOk(kOidSecp384r1, kExchSecp384r1);
    case 0x0603:
        return !cryptoApi && ecCurveOk(kOidSecp521r1, kExchSecp521r1);
    case 0x0804:
    case 0x0805:
    case 0x0806:
        return pssSizeOk() && oid == kOidRsaEncryption;
    // These make the same signatures as 0x0804 to 0x0806; what differs is the key's OID, RSA-PSS
    // instead of plain RSA.
    case 0x0809:
    case 0x080A:
    case 0x080B:
        return pssSizeOk() && oid == kOidRsaPss;
    default:
        return false;
    }
}

std::string pvTlsGroupName(int32_t group) {
    switch (group) {
    case kGroupSecp256r1:
        return "secp256r1";
    case kGroupSecp384r1:
        return "secp384r1";
    case kGroupSecp521r1:
        return "secp521r1";
    case kGroupX25519:
        return "X25519";
    case kGroupX448:
        return "X448";
    default:
        return pvTlsFormat("Unknown (%1)", pvTlsHexCode(static_cast<uint32_t>(group)));
    }
}

// Finds name-only rows too, so a suite that cannot be set up still gets a readable name; other
// codes come out in hex.
std::string pvTlsCipherSuiteName(int32_t suite) {
    if (const SuiteParams* s = FindSuite(suite))
        return s->name;
    return pvTlsFormat("Unknown (%1)", pvTlsHexCode(static_cast<uint32_t>(suite)));
}

} // namespace sr::tls
