// Project Wycheproof's AEAD, HMAC, HKDF and key-agreement vectors through the engine's own entry points: the
// record ciphers of the crypto layer, its HMAC, the key schedule's HKDF and the negotiation's peer-key check
// and shared secret. One table-driven test per file; parameters the engine never uses (nonce, key and tag
// sizes other than the TLS ones) are counted as not offered.
#include "tests/support/wycheproof.h"
#include "tls/crypto_layer.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace sr::tls {
namespace {
namespace wp = sr::test::wycheproof;
using wp::Json;

class Wycheproof : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }
};

using AeadEncrypt = bool (*)(const Bytes&, const Bytes&, const Bytes&, int32_t, int32_t, Bytes&, int32_t,
                             int32_t, const uint8_t*, int32_t);
using AeadDecrypt = bool (*)(const Bytes&, const Bytes&, const Bytes&, int32_t, int32_t, Bytes&, int32_t,
                             int32_t, Bytes*, int32_t);

// Accepted: the ciphertext and tag decrypt to the message, and the message encrypts to them.
std::optional<bool> CheckAead(const Json& group, const Json& test, AeadEncrypt encrypt, AeadDecrypt decrypt) {
    // A valid case with a nonce, tag or key size the engine never uses is not offered; an invalid one must
    // still be refused.
    const int keyBits = group.at("keySize").get<int>();
    if ((group.at("ivSize").get<int>() != 96 || group.at("tagSize").get<int>() != 128 ||
         (keyBits != 128 && keyBits != 256)) &&
        test.at("result").get<std::string>() != "invalid")
        return std::nullopt;
    const Bytes key = wp::Bytes(test.at("key")), nonce = wp::Bytes(test.at("iv"));
    const Bytes aad = wp::Bytes(test.at("aad")), msg = wp::Bytes(test.at("msg"));
    Bytes sealed = wp::Bytes(test.at("ct"));
    const Bytes tag = wp::Bytes(test.at("tag"));
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    Bytes opened = sealed;
    const auto size = static_cast<int32_t>(opened.size());
    if (!decrypt(nonce, key, aad, 0, static_cast<int32_t>(aad.size()), opened, 0, size, nullptr, 0))
        return false;
    opened.resize(opened.size() - std::min(opened.size(), tag.size()));
    Bytes buffer = msg;
    buffer.resize(msg.size() + 16);
    const bool sealedAgain = encrypt(nonce, key, aad, 0, static_cast<int32_t>(aad.size()), buffer, 0,
                                     static_cast<int32_t>(msg.size()), nullptr, 0);
    return wp::Accepted(test, true, opened == msg && sealedAgain && buffer == sealed);
}

using WycheproofAesGcm = Wycheproof;
TEST_P(WycheproofAesGcm, RecordCipherAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) {
        return CheckAead(group, test, CryptoBulkAesGcmEncrypt, CryptoBulkAesGcmDecrypt);
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofAesGcm, ::testing::Values("aes_gcm_test.json"), wp::FileTestName);

using WycheproofChaCha20Poly1305 = Wycheproof;
TEST_P(WycheproofChaCha20Poly1305, RecordCipherAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) {
        return CheckAead(group, test, CryptoBulkChacha20Poly1305Encrypt, CryptoBulkChacha20Poly1305Decrypt);
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofChaCha20Poly1305, ::testing::Values("chacha20_poly1305_test.json"),
                         wp::FileTestName);

// The hash code of the key schedule for a file's digest width in bits.
int32_t HashCode(int bits) {
    return bits == 256 ? 24 : bits == 384 ? 25 : 0;
}

// HMAC as the record layer and the key schedule use it: whole tags only.
using WycheproofHmac = Wycheproof;
TEST_P(WycheproofHmac, HmacAgrees) {
    const Json vectors = wp::Load(GetParam());
    const int bits = vectors.at("algorithm").get<std::string>() == "HMACSHA256" ? 256 : 384;
    wp::ExpectAgreement(GetParam(), [bits](const Json& group, const Json& test) -> std::optional<bool> {
        if (group.at("tagSize").get<int>() != bits && test.at("result").get<std::string>() != "invalid")
            return std::nullopt;
        Bytes mac;
        const Bytes key = wp::Bytes(test.at("key")), msg = wp::Bytes(test.at("msg"));
        const bool ok = bits == 256 ? CryptoHmacSha256(mac, key, msg) : CryptoHmacSha384(mac, key, msg);
        const Bytes tag = wp::Bytes(test.at("tag"));
        return ok && tag.size() == mac.size() && CryptoConstantTimeEqual(mac.data(), tag.data(), mac.size());
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofHmac,
                         ::testing::Values("hmac_sha256_test.json", "hmac_sha384_test.json"),
                         wp::FileTestName);

// HKDF: the key schedule's extract, then RFC 5869's expand over the key schedule's HMAC (the engine's own
// expand writes only TLS 1.3 labels into the info).
using WycheproofHkdf = Wycheproof;
TEST_P(WycheproofHkdf, ExtractAndExpandAgree) {
    const Json vectors = wp::Load(GetParam());
    const int32_t hash = HashCode(vectors.at("algorithm").get<std::string>() == "HKDF-SHA-256" ? 256 : 384);
    wp::ExpectAgreement(GetParam(), [hash](const Json&, const Json& test) -> std::optional<bool> {
        Bytes prk;
        pvTlsHkdfExtract(prk, hash, wp::Bytes(test.at("salt")), wp::Bytes(test.at("ikm")));
        const size_t size = test.at("size").get<size_t>();
        if (size > 255 * prk.size())
            return false;
        const Bytes info = wp::Bytes(test.at("info"));
        Bytes okm, t;
        for (uint8_t i = 1; okm.size() < size; ++i) {
            Bytes input = t;
            input.insert(input.end(), info.begin(), info.end());
            input.push_back(i);
            pvTlsGetHmac(t, hash, prk, input);
            okm.insert(okm.end(), t.begin(), t.end());
        }
        okm.resize(size);
        return okm == wp::Bytes(test.at("okm"));
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofHkdf,
                         ::testing::Values("hkdf_sha256_test.json", "hkdf_sha384_test.json"),
                         wp::FileTestName);

// Key agreement as a handshake does it: the peer's key share checked, then the shared secret.
bool Agrees(int32_t group, int32_t exchange, Bytes privateKey, size_t size, const Json& test) {
    if (privateKey.size() > size && privateKey.front() == 0)
        privateKey.erase(privateKey.begin(), privateKey.end() - static_cast<long>(size));
    privateKey.insert(privateKey.begin(), size - std::min(size, privateKey.size()), 0);
    const Bytes peer = wp::Bytes(test.at("public"));
    if (!pvTlsCheckRemoteKey(group, peer))
        return false;
    Bytes shared;
    try {
        pvTlsGetSharedSecret(shared, exchange, privateKey, peer);
    } catch (const TlsError&) {
        return false;
    }
    return wp::Accepted(test, true, shared == wp::Bytes(test.at("shared")));
}

using WycheproofKeyAgreement = Wycheproof;
TEST_P(WycheproofKeyAgreement, KeyShareCheckAndSharedSecretAgree) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) -> std::optional<bool> {
        const std::string curve = group.at("curve").get<std::string>();
        const Bytes priv = wp::Bytes(test.at("private"));
        if (curve == "curve25519")
            return Agrees(29, 1, priv, 32, test);
        if (curve == "secp256r1")
            return Agrees(23, 2, priv, 32, test);
        if (curve == "secp384r1")
            return Agrees(24, 3, priv, 48, test);
        return std::nullopt;
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofKeyAgreement,
                         ::testing::Values("x25519_test.json", "ecdh_secp256r1_ecpoint_test.json",
                                           "ecdh_secp384r1_ecpoint_test.json"),
                         wp::FileTestName);

} // namespace
} // namespace sr::tls
