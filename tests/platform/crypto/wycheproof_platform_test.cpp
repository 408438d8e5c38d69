// Project Wycheproof's vectors for what the platform layer offers beside the TLS engine: PBKDF2 and padded
// AES-CBC decryption (encrypted private keys) and Ed25519 checks (update signatures). One table-driven test
// per file.
#include "platform/crypto/crypto_ec.h"
#include "platform/crypto/crypto_hash.h"
#include "platform/crypto/crypto_pkcs.h"
#include "tests/support/wycheproof.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sr::platform::crypto {
namespace {
namespace wp = sr::test::wycheproof;
using wp::Json;

// The parameter is the name of a vector file. The aliases below all stand for this one class; they
// give each algorithm a test suite name of its own, which the TEST_P and INSTANTIATE lines must
// share.
class Wycheproof : public ::testing::TestWithParam<const char*> {};

using WycheproofPbkdf2 = Wycheproof;
TEST_P(WycheproofPbkdf2, DerivedKeysAgree) {
    // The digest comes from the vector file itself and not from its name. Whatever is neither
    // SHA-1 nor SHA-256 is taken as SHA-512, so a file for another digest needs a branch of its
    // own here.
    const std::string algorithm = wp::Load(GetParam()).at("algorithm").get<std::string>();
    const Digest digest = algorithm == "PBKDF2-HMACSHA1"     ? Digest::Sha1
                          : algorithm == "PBKDF2-HMACSHA256" ? Digest::Sha256
                                                             : Digest::Sha512;
    wp::ExpectAgreement(GetParam(), [digest](const Json&, const Json& test) -> std::optional<bool> {
        const ByteVector password = wp::Bytes(test.at("password")), salt = wp::Bytes(test.at("salt"));
        // The size of this buffer tells the derivation how many bytes to produce, so it must be
        // set from the vector before the call.
        ByteVector key(test.at("dkLen").get<size_t>());
        // The answer is true only if the derivation succeeds and the whole key matches; the
        // comparison is not reached after a failure.
        return Pbkdf2Hmac(digest, password.data(), password.size(), salt.data(), salt.size(),
                          test.at("iterationCount").get<int64_t>(), key.data(), key.size()) &&
               key == wp::Bytes(test.at("dk"));
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofPbkdf2,
                         ::testing::Values("pbkdf2_hmacsha1_test.json", "pbkdf2_hmacsha256_test.json",
                                           "pbkdf2_hmacsha512_test.json"),
                         wp::FileTestName);

// Decryption only: the key import never encrypts.
using WycheproofAesCbcPkcs5 = Wycheproof;
TEST_P(WycheproofAesCbcPkcs5, PaddedDecryptionAgrees) {
    // Two facts are handed on separately: whether the padding and lengths let the decryption
    // succeed, and whether the plain text equals the expected message. A decryption that succeeds
    // with the wrong text can so be told from one that was refused.
    wp::ExpectAgreement(GetParam(), [](const Json&, const Json& test) -> std::optional<bool> {
        const ByteVector key = wp::Bytes(test.at("key")), iv = wp::Bytes(test.at("iv"));
        ByteVector plain;
        const bool decrypted = CbcDecryptPadded(CbcCipher::Aes, key.data(), key.size(), iv.data(), iv.size(),
                                                wp::Bytes(test.at("ct")), plain) == CbcResult::Ok;
        return wp::Accepted(test, decrypted, plain == wp::Bytes(test.at("msg")));
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofAesCbcPkcs5, ::testing::Values("aes_cbc_pkcs5_test.json"),
                         wp::FileTestName);

// The check takes a 32-byte key and a 64-byte signature, as the update's signature file gives them.
using WycheproofEd25519 = Wycheproof;
TEST_P(WycheproofEd25519, SignatureCheckAgrees) {
    wp::ExpectAgreement(GetParam(), [](const Json& group, const Json& test) -> std::optional<bool> {
        // The public key belongs to the group and is shared by its tests, while message and
        // signature come from the single test.
        const ByteVector pub = wp::Bytes(group.at("publicKey").at("pk"));
        const ByteVector msg = wp::Bytes(test.at("msg")), sig = wp::Bytes(test.at("sig"));
        // The verify call receives no length for the key or the signature, so both sizes must be
        // checked before it. With a 63-byte signature the condition stops at the size, the call is
        // not made, and the vector counts as rejected.
        return pub.size() == 32 && sig.size() == 64 &&
               Ed25519Verify(pub.data(), msg.data(), msg.size(), sig.data());
    });
}
INSTANTIATE_TEST_SUITE_P(Files, WycheproofEd25519, ::testing::Values("ed25519_test.json"), wp::FileTestName);

} // namespace
} // namespace sr::platform::crypto
