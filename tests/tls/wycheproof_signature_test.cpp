// Project Wycheproof's signature, RSA decryption and signing vectors through the engine's own entry points:
// the handshake signature check with a certificate carrying the file's key, the private-key decoder, the
// RSA operations and the padding decoders. One table-driven test per file.
#include "tests/support/wycheproof.h"
#include "tests/tls/tls_test_util.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_asn1.h"
#include "tls/tls_error.h"
#include "tls/tls_pkcs1.h"
#include "tls/tls_signature.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace sr::tls {
namespace {
namespace wp = sr::test::wycheproof;
using test::Ascii;
using test::Hex;
using wp::Json;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Tlv(uint8_t tag, const Bytes& body) {
    Bytes out{tag};
    const size_t n = body.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        out.insert(out.end(), {0x81, static_cast<uint8_t>(n)});
    } else if (n < 0x10000) {
        out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    } else {
        out.insert(out.end(), {0x83, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(n)});
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A certificate around the file's subject public key: the signature check takes its key from the peer's
// certificate, whose own signature plays no part there.
Bytes CertificateFor(const Bytes& spki) {
    const Bytes algorithm = Tlv(0x30, Tlv(0x06, Hex("2a8648ce3d040302")));
    const Bytes name =
        Tlv(0x30, Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, Hex("550403")), Tlv(0x0C, Ascii("vectors"))}))));
    const Bytes validity =
        Tlv(0x30, Cat({Tlv(0x17, Ascii("200101000000Z")), Tlv(0x17, Ascii("400101000000Z"))}));
    const Bytes tbs =
        Tlv(0x30, Cat({Tlv(0xA0, Tlv(0x02, {2})), Tlv(0x02, {1}), algorithm, name, validity, name, spki}));
    return Tlv(0x30, Cat({tbs, algorithm, Tlv(0x03, {0})}));
}

// One certificate per key of a file, made when a group first needs it.
class CertificateCache {
public:
    const Bytes& For(const Json& group) {
        const std::string spki = group.at("publicKeyDer").get<std::string>();
        auto [it, added] = m_made.try_emplace(spki);
        if (added)
            it->second = CertificateFor(Hex(spki));
        return it->second;
    }

private:
    std::map<std::string, Bytes> m_made;
};

int32_t HashSize(const std::string& sha) {
    static const std::map<std::string, int32_t> kSizes = {
        {"SHA-1", 20}, {"SHA-224", 28}, {"SHA-256", 32}, {"SHA-384", 48}, {"SHA-512", 64}};
    const auto it = kSizes.find(sha);
    return it == kSizes.end() ? 0 : it->second;
}

// The RSA PKCS#1 v1.5 signature scheme of each hash.
const std::map<std::string, int32_t>& RsaPkcs1Schemes() {
    static const std::map<std::string, int32_t> kSchemes = {{"SHA-1", 0x0201},
                                                            {"SHA-224", 0x0301},
                                                            {"SHA-256", 0x0401},
                                                            {"SHA-384", 0x0501},
                                                            {"SHA-512", 0x0601}};
    return kSchemes;
}

class Wycheproof : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }
};

bool VerifyWithCertificate(const Bytes& certificate, int32_t scheme, const Json& test) {
    std::string text;
    int32_t alert = 0;
    return pvTlsSignatureVerify(certificate, scheme, wp::Bytes(test.at("msg")), wp::Bytes(test.at("sig")),
                                text, alert);
}

// The handshake check of a case under the scheme its group's hash names; nullopt for a hash without one.
std::optional<bool> CheckUnderScheme(const std::map<std::string, int32_t>& schemes,
                                     CertificateCache& certificates, const Json& group, const Json& test) {
    const auto scheme = schemes.find(group.at("sha").get<std::string>());
    if (scheme == schemes.end())
        return std::nullopt;
    return VerifyWithCertificate(certificates.For(group), scheme->second, test);
}

// ECDSA with DER signatures: the TLS schemes whose hash the file names (the key gives the curve).
using WycheproofEcdsaDer = Wycheproof;
TEST_P(WycheproofEcdsaDer, HandshakeSignatureCheckAgrees) {
    static const std::map<std::string, int32_t> kScheme = {
        {"SHA-256", 0x0403}, {"SHA-384", 0x0503}, {"SHA-512", 0x0603}};
    CertificateCache certificates;
    wp::ExpectAgreement(GetParam(), [&](const Json& group, const Json& test) -> std::optional<bool> {
        return CheckUnderScheme(kScheme, certificates, group, test);
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofEcdsaDer,
                         ::testing::Values("ecdsa_secp256r1_sha256_test.json",
                                           "ecdsa_secp256r1_sha512_test.json",
                                           "ecdsa_secp384r1_sha256_test.json",
                                           "ecdsa_secp384r1_sha384_test.json"),
                         wp::FileTestName);

// ECDSA with r || s: the primitive the handshake check ends in, after the digest by size.
using WycheproofEcdsaP1363 = Wycheproof;
TEST_P(WycheproofEcdsaP1363, PrimitiveCheckAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) -> std::optional<bool> {
        const int32_t h = HashSize(group.at("sha").get<std::string>());
        const std::string curve = group.at("publicKey").at("curve").get<std::string>();
        const Bytes pub = wp::Bytes(group.at("publicKey").at("uncompressed"));
        Bytes digest;
        pvArrayHash(h, wp::Bytes(test.at("msg")), digest);
        const Bytes sig = wp::Bytes(test.at("sig"));
        if (curve == "secp256r1")
            return CryptoEcdsaSecp256r1Verify(pub, digest, sig);
        if (curve == "secp384r1")
            return CryptoEcdsaSecp384r1Verify(pub, digest, sig);
        return std::nullopt;
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofEcdsaP1363,
                         ::testing::Values("ecdsa_secp256r1_sha256_p1363_test.json",
                                           "ecdsa_secp384r1_sha384_p1363_test.json"),
                         wp::FileTestName);

// RSA PKCS#1 v1.5 signatures through the handshake check.
using WycheproofRsaPkcs1Signature = Wycheproof;
TEST_P(WycheproofRsaPkcs1Signature, HandshakeSignatureCheckAgrees) {
    CertificateCache certificates;
    wp::ExpectAgreement(GetParam(), [&](const Json& group, const Json& test) -> std::optional<bool> {
        return CheckUnderScheme(RsaPkcs1Schemes(), certificates, group, test);
    });
}
INSTANTIATE_TEST_SUITE_P(
    Files, WycheproofRsaPkcs1Signature,
    ::testing::Values("rsa_signature_2048_sha256_test.json", "rsa_signature_2048_sha384_test.json",
                      "rsa_signature_2048_sha512_test.json", "rsa_signature_3072_sha256_test.json",
                      "rsa_signature_3072_sha384_test.json", "rsa_signature_3072_sha512_test.json",
                      "rsa_signature_4096_sha256_test.json", "rsa_signature_4096_sha384_test.json",
                      "rsa_signature_4096_sha512_test.json", "rsa_signature_8192_sha256_test.json"),
    wp::FileTestName);

// RSA-PSS: the handshake check where the salt is as long as the digest (the TLS schemes); other salt
// lengths through the RSA operation and the PSS decoder the check uses. The engine's MGF1 always uses the
// message hash, so groups with another MGF1 hash are not offered.
using WycheproofRsaPss = Wycheproof;
TEST_P(WycheproofRsaPss, SignatureCheckAgrees) {
    static const std::map<std::string, int32_t> kScheme = {
        {"SHA-256", 0x0804}, {"SHA-384", 0x0805}, {"SHA-512", 0x0806}};
    CertificateCache certificates;
    wp::ExpectAgreement(GetParam(), [&](const Json& group, const Json& test) -> std::optional<bool> {
        const std::string sha = group.at("sha").get<std::string>();
        const int32_t h = HashSize(sha);
        const int32_t sLen = group.at("sLen").get<int32_t>();
        if (h == 0 || group.at("mgfSha").get<std::string>() != sha)
            return std::nullopt;
        const Bytes& certificate = certificates.For(group);
        const auto scheme = kScheme.find(sha);
        if (sLen == h && scheme != kScheme.end())
            return VerifyWithCertificate(certificate, scheme->second, test);
        KeyInfo key;
        if (!Asn1DecodeCertificate(certificate, key))
            return false;
        const Bytes sig = wp::Bytes(test.at("sig"));
        Bytes em;
        return sig.size() == key.Modulus.size() && CryptoRsaModExp(sig, key.PubExp, key.Modulus, em) &&
               CryptoEmsaPssDecode(wp::Bytes(test.at("msg")), em, key.KeyBits, h, sLen);
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofRsaPss,
                         ::testing::Values("rsa_pss_2048_sha256_mgf1_32_test.json",
                                           "rsa_pss_2048_sha384_mgf1_48_test.json",
                                           "rsa_pss_3072_sha256_mgf1_32_test.json",
                                           "rsa_pss_4096_sha256_mgf1_32_test.json",
                                           "rsa_pss_4096_sha384_mgf1_48_test.json",
                                           "rsa_pss_4096_sha512_mgf1_64_test.json", "rsa_pss_misc_test.json"),
                         wp::FileTestName);

TlsCollection One(const Bytes& v) {
    TlsCollection c;
    c.Add(v);
    return c;
}

// RSA PKCS#1 v1.5 decryption as the server side of RSA key transport does it: the private key decoded from
// its PKCS#8 form, the private operation on a ciphertext of the modulus' length, the padding decoder.
using WycheproofRsaPkcs1Decrypt = Wycheproof;
TEST_P(WycheproofRsaPkcs1Decrypt, DecryptionAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) -> std::optional<bool> {
        KeyInfo key;
        if (!Asn1DecodePrivateKey(TlsCollection{}, One(wp::Bytes(group.at("privateKeyPkcs8"))), key))
            return false;
        const Bytes ct = wp::Bytes(test.at("ct"));
        Bytes em, message;
        const bool decrypted =
            ct.size() == key.Modulus.size() &&
            CryptoRsaCrtModExp(ct, key.PrivExp, key.Modulus, key.Prime1, key.Prime2, key.Coefficient, em) &&
            CryptoEmePkcs1Decode(message, em);
        return wp::Accepted(test, decrypted, message == wp::Bytes(test.at("msg")));
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofRsaPkcs1Decrypt,
                         ::testing::Values("rsa_pkcs1_2048_test.json", "rsa_pkcs1_3072_test.json",
                                           "rsa_pkcs1_4096_test.json"),
                         wp::FileTestName);

// RSA PKCS#1 v1.5 signing through the handshake's signing step: deterministic, so the bytes must match.
using WycheproofRsaPkcs1Sign = Wycheproof;
TEST_P(WycheproofRsaPkcs1Sign, HandshakeSigningAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) -> std::optional<bool> {
        const auto scheme = RsaPkcs1Schemes().find(group.at("sha").get<std::string>());
        if (scheme == RsaPkcs1Schemes().end())
            return std::nullopt;
        Bytes sig;
        try {
            pvTlsSignatureSign(sig, TlsCollection{}, One(wp::Bytes(group.at("privateKeyPkcs8"))),
                               scheme->second, wp::Bytes(test.at("msg")));
        } catch (const TlsError&) {
            return false;
        }
        return sig == wp::Bytes(test.at("sig"));
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofRsaPkcs1Sign,
                         ::testing::Values("rsa_pkcs1_2048_sig_gen_test.json",
                                           "rsa_pkcs1_3072_sig_gen_test.json",
                                           "rsa_pkcs1_4096_sig_gen_test.json"),
                         wp::FileTestName);

} // namespace
} // namespace sr::tls
