// The libcrypto layer beneath the TLS engine: what it promises beyond the engine's own tests.
#include "platform/crypto/crypto_cipher.h"
#include "platform/crypto/crypto_der.h"
#include "platform/crypto/crypto_hash.h"
#include "platform/crypto/crypto_random.h"
#include "platform/crypto/crypto_rsa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace sr::platform::crypto {
namespace {

// No error is reported for a file that cannot be opened: the stream is at its end at once, so the
// result is an empty vector.
ByteVector Fixture(const std::string& name) {
    std::ifstream in(std::string(SR_SOURCE_DIR) + "/tests/tls/data/" + name, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds zeros on the left, so a big-endian number keeps its value at a fixed width: a 3-byte number
// at width 256 gets 253 leading zeros. The value must not be longer than the width, because the
// unsigned subtraction would wrap around to a huge size.
ByteVector Pad(const ByteVector& v, size_t width) {
    ByteVector out(width - v.size(), 0);
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// The encrypted bytes, as long as the plain text, with the tag held apart from them.
struct Sealed {
    std::vector<uint8_t> data;
    uint8_t tag[kAeadTagSize];
};

// Seals in place: the plain text is copied into the result first, and that buffer is both source
// and destination. The nonce is one byte repeated and the additional data is 13 ones, so whoever
// opens the message or compares it must build the same two values.
Sealed SealIn(Aead cipher, const std::vector<uint8_t>& key, uint8_t nonceByte,
              const std::vector<uint8_t>& plain) {
    Sealed s{plain, {}};
    const std::vector<uint8_t> nonce(kAeadNonceSize, nonceByte), aad(13, 1);
    EXPECT_TRUE(AeadSeal(cipher, key.data(), key.size(), nonce.data(), aad.data(), aad.size(), s.data.data(),
                         s.data.size(), s.tag));
    return s;
}

// A thread keeps its key schedule between messages: every message must still come out as a fresh context
// makes it, whatever came before (another key, a key of another size with the same first bytes, another
// cipher, a message whose tag failed), and a message sealed from a separate source in parts as one sealed in
// place.
TEST(PlatformCrypto, AeadMessagesDoNotDependOnTheThreadsEarlierOnes) {
    const std::vector<uint8_t> plain(1000, 0x5A), k16(16, 7), k32(32, 7), other(16, 8);
    struct Step {
        Aead cipher;
        const std::vector<uint8_t>* key;
        uint8_t nonce;
    };
    // The order matters, as neighbouring steps differ in a chosen way: a new nonce under the same
    // key, another key of the same size, a longer key, then back to the short one. The 16-byte and
    // the 32-byte key both consist of sevens, so a kept schedule that was matched by its first 16
    // bytes alone would be taken for the wrong key. Later steps change the cipher under the same
    // 32-byte key and return to AES-GCM.
    const Step steps[] = {{Aead::AesGcm, &k16, 1}, {Aead::AesGcm, &k16, 2}, {Aead::AesGcm, &other, 2},
                          {Aead::AesGcm, &k32, 2}, {Aead::AesGcm, &k16, 2}, {Aead::ChaCha20Poly1305, &k32, 2},
                          {Aead::AesGcm, &k32, 2}, {Aead::AesGcm, &k16, 1}};
    for (const Step& step : steps) {
        Sealed fresh;
        // A new thread has sealed nothing before, so its result is the reference. Joining at once
        // makes it finish before the result is read, while the call below runs on the test's own
        // thread, which carries what the earlier steps left behind.
        std::thread([&] { fresh = SealIn(step.cipher, *step.key, step.nonce, plain); }).join();
        const Sealed here = SealIn(step.cipher, *step.key, step.nonce, plain);
        EXPECT_EQ(here.data, fresh.data);
        EXPECT_TRUE(std::equal(here.tag, here.tag + kAeadTagSize, fresh.tag));

        // Opened out of place, after a message under the same key whose tag did not verify.
        const std::vector<uint8_t> nonce(kAeadNonceSize, step.nonce), aad(13, 1);
        std::vector<uint8_t> out(plain.size());
        uint8_t badTag[kAeadTagSize] = {};
        EXPECT_FALSE(AeadOpen(step.cipher, step.key->data(), step.key->size(), nonce.data(), aad.data(),
                              aad.size(), here.data.data(), out.data(), out.size(), badTag));
        EXPECT_TRUE(AeadOpen(step.cipher, step.key->data(), step.key->size(), nonce.data(), aad.data(),
                             aad.size(), here.data.data(), out.data(), out.size(), here.tag));
        EXPECT_EQ(out, plain);
    }

    // From a source in two parts, the second in place.
    std::vector<uint8_t> record(plain.size());
    // The second part is sealed in place, so its plain byte must already stand in the destination.
    // The other 999 bytes are still zero and get their content from the first part.
    record.back() = plain.back();
    // Each part gives source, destination and length. The cut after 999 bytes falls inside a
    // 16-byte AES block (62 blocks and 7 bytes), so the second part has to go on in the middle of
    // a block and not start a new one.
    const AeadPart parts[2] = {{plain.data(), record.data(), plain.size() - 1},
                               {record.data() + plain.size() - 1, record.data() + plain.size() - 1, 1}};
    const std::vector<uint8_t> nonce(kAeadNonceSize, 1), aad(13, 1);
    uint8_t tag[kAeadTagSize];
    ASSERT_TRUE(
        AeadSeal(Aead::AesGcm, k16.data(), k16.size(), nonce.data(), aad.data(), aad.size(), parts, 2, tag));
    // Uses the same key, nonce byte and additional data as the call in parts, so both the
    // encrypted bytes and the tag must be equal.
    const Sealed whole = SealIn(Aead::AesGcm, k16, 1, plain);
    EXPECT_EQ(record, whole.data);
    EXPECT_TRUE(std::equal(tag, tag + kAeadTagSize, whole.tag));
}

TEST(PlatformCrypto, InitSucceedsAndRandomBytesDiffer) {
    std::string call, message;
    ASSERT_TRUE(Init(call, message)) << call << ": " << message;
    // Both buffers start as zeros, so a generator that reported success without writing would
    // leave them equal and fail the comparison below.
    uint8_t a[32] = {}, b[32] = {};
    ASSERT_TRUE(RandomBytes(a, sizeof a));
    ASSERT_TRUE(RandomBytes(b, sizeof b));
    EXPECT_NE(ByteVector(a, a + 32), ByteVector(b, b + 32));
}

TEST(PlatformCrypto, CrtPrivateOperationInvertsThePublicOne) {
    for (const char* file : {"rsa2047.key.der", "rsa2049.key.der"}) {
        const ByteVector der = Fixture(file);
        RsaPrivateKey key;
        ASSERT_TRUE(DecodeRsaPrivateKey(der.data(), der.size(), key)) << file;
        // Both widths round up. 2049 bits give k = 257 bytes and h = 129; 2047 bits give k = 256
        // and h = 128.
        const size_t k = (static_cast<size_t>(key.bits) + 7) / 8, h = (k + 1) / 2;
        // The calls take one length for the full-size numbers and one for the halves, so shorter
        // values such as the public exponent have to be padded to the common width.
        const ByteVector n = Pad(key.n, k), e = Pad(key.e, k), d = Pad(key.d, k);
        const ByteVector p = Pad(key.p, h), q = Pad(key.q, h), qi = Pad(key.qInv, h);
        ByteVector m(k, 0x5A), c(k), back(k);
        // At 2049 bits the top byte of the modulus is 0x01, so a message that began with 0x5A
        // would be larger than it. A zero top byte keeps the message below both moduli.
        m[0] = 0x00; // below the modulus
        ASSERT_TRUE(RsaModExp(m.data(), e.data(), n.data(), k, c.data()));
        ASSERT_TRUE(
            RsaCrtModExp(c.data(), d.data(), n.data(), p.data(), q.data(), qi.data(), k, h, back.data()));
        EXPECT_EQ(back, m) << file;
        // All bits set is above either modulus, since neither bit length fills its top byte. Such
        // input must be refused and not silently reduced.
        ByteVector tooBig(k, 0xFF);
        EXPECT_FALSE(RsaModExp(tooBig.data(), e.data(), n.data(), k, c.data()));
        // The last byte is the least significant one, so clearing its low bit makes the odd prime
        // even.
        ByteVector evenP = p;
        evenP.back() &= 0xFE;
        EXPECT_FALSE(
            RsaCrtModExp(c.data(), d.data(), n.data(), evenP.data(), q.data(), qi.data(), k, h, back.data()));
    }
}

TEST(PlatformCrypto, DecodersRefuseTrailingBytesAndOtherStructures) {
    ByteVector cert = Fixture("p256.crt.der");
    CertificateKey ck;
    std::string error;
    ASSERT_TRUE(DecodeCertificateKey(cert.data(), cert.size(), ck, error));
    // The structure itself is still complete and valid; the one extra byte after it must be enough
    // for a refusal, and the refusal must come with an error text.
    cert.push_back(0);
    EXPECT_FALSE(DecodeCertificateKey(cert.data(), cert.size(), ck, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DecodeCertificateKey(nullptr, 0, ck, error));

    ByteVector rsa = Fixture("rsa2048.key.der");
    RsaPrivateKey rk;
    EcPrivateKey ek;
    Pkcs8Key pk;
    // The key is still unchanged here, so these refusals come from its structure and not from the
    // byte added below.
    EXPECT_FALSE(DecodeEcPrivateKey(rsa.data(), rsa.size(), ek));
    EXPECT_FALSE(DecodePkcs8(rsa.data(), rsa.size(), pk));
    rsa.push_back(0);
    EXPECT_FALSE(DecodeRsaPrivateKey(rsa.data(), rsa.size(), rk));
    const ByteVector ec = Fixture("p384.key.der");
    EXPECT_FALSE(DecodeRsaPrivateKey(ec.data(), ec.size(), rk));
    ASSERT_TRUE(DecodeEcPrivateKey(ec.data(), ec.size(), ek));
    // This identifier is the registered one for the curve P-384.
    EXPECT_EQ(ek.curveOid, "1.3.132.0.34");
}

TEST(PlatformCrypto, HmacHashesKeysLongerThanTheBlock) {
    // 200 bytes exceed the 128-byte block of SHA-384, so HMAC must first replace the key by its
    // 48-byte hash. Passing that hash as the key therefore has to give the same result.
    const ByteVector longKey(200, 0x11);
    uint8_t hashedKey[64], a[48], b[48];
    ASSERT_TRUE(HashOneShot(Digest::Sha384, longKey.data(), longKey.size(), hashedKey));
    const uint8_t msg[] = {'m'};
    ASSERT_TRUE(Hmac(Digest::Sha384, longKey.data(), longKey.size(), msg, 1, a));
    ASSERT_TRUE(Hmac(Digest::Sha384, hashedKey, 48, msg, 1, b));
    EXPECT_TRUE(ConstantTimeEqual(a, b, 48));
    // The difference is one bit in the very last byte, so a comparison that stopped early would
    // miss it.
    b[47] ^= 1;
    EXPECT_FALSE(ConstantTimeEqual(a, b, 48));
}

} // namespace
} // namespace sr::platform::crypto
