// Known-answer tests of the crypto primitive layer's wrappers.
#include "tests/tls/tls_test_util.h"
#include "tls/crypto_layer.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Ascii;
using test::Hex;

// Initialises the crypto layer before each test. A failed ASSERT in SetUp keeps the test body from
// running, so no test exercises primitives that were not set up.
class TlsCryptoLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }
};

// One output vector serves digests of 28, 20, 48 and 64 bytes in turn, so a hash call must replace
// what the vector held; appending or keeping the old length would fail the comparison.
TEST_F(TlsCryptoLayer, HashesMatchPublishedDigests) {
    Bytes d;
    ASSERT_TRUE(CryptoHashSha224(d, Ascii("abc")));
    EXPECT_EQ(d, Hex("23097d22 3405d822 8642a477 bda255b3 2aadbce4 bda0b3f7 e36c9da7"));
    ASSERT_TRUE(CryptoHashSha1(d, Ascii("abc")));
    EXPECT_EQ(d, Hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
    ASSERT_TRUE(CryptoHashSha384(d, Ascii("abc")));
    EXPECT_EQ(d, Hex("cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
                     "8086072ba1e7cc2358baeca134c825a7"));
    ASSERT_TRUE(CryptoHashSha512(d, Ascii("abc")));
    EXPECT_EQ(d, Hex("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));

    // Three ways to ask for an empty range must agree on the digest of no data: an explicit size
    // of 0, a start equal to the array's length with the rest-of-array size, and an empty array.
    const Bytes emptySha256 = Hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const Bytes abc = Ascii("abc");
    ASSERT_TRUE(CryptoHashSha256(d, abc, 0, 0));
    EXPECT_EQ(d, emptySha256);
    ASSERT_TRUE(CryptoHashSha256(d, abc, 3, -1)); // negative size from the end of the array: nothing
    EXPECT_EQ(d, emptySha256);
    ASSERT_TRUE(CryptoHashSha256(d, Bytes{}));
    EXPECT_EQ(d, emptySha256);
}

// The position and size arguments must select the same bytes as a copied slice. Multiples of 7
// modulo 256 do not repeat within 40 elements, so a range shifted by even one byte would hash
// different data.
TEST_F(TlsCryptoLayer, HashOfSliceEqualsHashOfCopy) {
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    // Elements 5 to 14: the end iterator is exclusive, and 5 + 10 = 15 matches the position and
    // size passed below.
    Bytes slice(data.begin() + 5, data.begin() + 15), a, b;
    ASSERT_TRUE(CryptoHashSha384(a, data, 5, 10));
    ASSERT_TRUE(CryptoHashSha384(b, slice));
    EXPECT_EQ(a, b);
}

// A range must lie wholly inside the array: 5 + 6 = 11 is past 10, 11 is past the end even when
// the size means "the rest", and a negative start is refused. The HMAC call applies the same rule
// to its data, 8 + 3 = 11. A refusal returns false before the output is touched, so the caller's
// old bytes remain.
TEST_F(TlsCryptoLayer, SliceOutsideTheArrayIsRefusedAndLeavesOutputAlone) {
    Bytes data(10), d = {1, 2, 3};
    EXPECT_FALSE(CryptoHashSha256(d, data, 5, 6));
    EXPECT_FALSE(CryptoHashSha256(d, data, 11, -1));
    EXPECT_FALSE(CryptoHashSha256(d, data, -1, 2));
    EXPECT_FALSE(CryptoHmacSha256(d, data, data, 8, 3));
    EXPECT_EQ(d, (Bytes{1, 2, 3}));
}

// One key and message with the expected MAC under both hashes, as hex. The name goes into the
// failure message, since all cases run in one loop.
struct HmacCase {
    const char* name;
    Bytes key;
    Bytes data;
    const char* sha256;
    const char* sha384;
};

// The key lengths cover both paths of HMAC. Keys of 20 and 4 bytes are padded up to the hash's
// block, while the 131-byte key exceeds both the 64-byte block of SHA-256 and the 128-byte block
// of SHA-384, so it is hashed first in either case.
TEST_F(TlsCryptoLayer, HmacMatchesRfc4231) {
    const HmacCase cases[] = {
        {"case 1", Bytes(20, 0x0b), Ascii("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {"case 2", Ascii("Jefe"), Ascii("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {"case 3", Bytes(20, 0xaa), Bytes(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
         "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27"},
        {"case 6, key longer than the block", Bytes(131, 0xaa),
         Ascii("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
    };
    for (const HmacCase& c : cases) {
        // Filled with 32 bytes by the first call and with 48 by the second, so the second must
        // also replace the length.
        Bytes mac;
        ASSERT_TRUE(CryptoHmacSha256(mac, c.key, c.data)) << c.name;
        EXPECT_EQ(mac, Hex(c.sha256)) << c.name;
        ASSERT_TRUE(CryptoHmacSha384(mac, c.key, c.data)) << c.name;
        EXPECT_EQ(mac, Hex(c.sha384)) << c.name;
    }
    // RFC 2202 case 2 for SHA-1.
    Bytes mac;
    ASSERT_TRUE(CryptoHmacSha1(mac, Ascii("Jefe"), Ascii("what do ya want for nothing?")));
    EXPECT_EQ(mac, Hex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
}

// HMAC pads a short key with zero bytes to the block size, 64 for SHA-256. An empty key therefore
// has to be accepted and give the same MAC as 64 zero bytes, not be refused as missing.
TEST_F(TlsCryptoLayer, HmacWithEmptyKeyEqualsKeyOfZeros) {
    Bytes a, b;
    const Bytes data = Ascii("jingle");
    ASSERT_TRUE(CryptoHmacSha256(a, Bytes{}, data));
    ASSERT_TRUE(CryptoHmacSha256(b, Bytes(64, 0), data));
    EXPECT_EQ(a, b);
}

// Encryption and decryption both work in place on one buffer that holds the text followed by its
// 16-byte tag. Their size arguments differ: encryption takes the plaintext length alone,
// decryption takes ciphertext and tag together.
TEST_F(TlsCryptoLayer, ChaCha20Poly1305MatchesRfc8439AndRejectsAFlippedTagBit) {
    const Bytes key = Hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const Bytes nonce = Hex("070000004041424344454647");
    const Bytes aad = Hex("50515253c0c1c2c3c4c5c6c7");
    const Bytes plain =
        Ascii("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
              "future, sunscreen would be it.");
    const Bytes cipher = Hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6"
                             "3dbea45e8ca9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b36"
                             "92ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
                             "3ff4def08e4b7a9de576d26586cec64b6116");
    const Bytes tag = Hex("1ae10b594f09e26a7e902ecbd0600691");

    Bytes buf = plain;
    // Encryption writes the tag right after the text, so the buffer needs these 16 extra bytes
    // beforehand: 114 of text become 130.
    buf.resize(plain.size() + 16);
    ASSERT_TRUE(CryptoBulkChacha20Poly1305Encrypt(nonce, key, aad, 0, static_cast<int32_t>(aad.size()), buf,
                                                  0, static_cast<int32_t>(plain.size())));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<long>(plain.size())), cipher);
    EXPECT_EQ(Bytes(buf.end() - 16, buf.end()), tag);

    // Decryption overwrites its buffer, so this check and the tampering check below each start
    // from their own copy of the sealed data.
    Bytes opened = buf;
    ASSERT_TRUE(CryptoBulkChacha20Poly1305Decrypt(nonce, key, aad, 0, static_cast<int32_t>(aad.size()),
                                                  opened, 0, static_cast<int32_t>(opened.size())));
    EXPECT_EQ(Bytes(opened.begin(), opened.begin() + static_cast<long>(plain.size())), plain);

    Bytes tampered = buf;
    // The last byte belongs to the tag, so the ciphertext is intact and the refusal can come only
    // from authentication.
    tampered.back() ^= 0x01;
    EXPECT_FALSE(CryptoBulkChacha20Poly1305Decrypt(nonce, key, aad, 0, static_cast<int32_t>(aad.size()),
                                                   tampered, 0, static_cast<int32_t>(tampered.size())));
}

// One vector as hex text. The key's length, 16 or 32 bytes, is what selects AES-128 or AES-256, so
// no field names the variant.
struct GcmCase {
    const char* key;
    const char* iv;
    const char* pt;
    const char* aad;
    const char* ct;
    const char* tag;
};

// Each case is sealed, checked against the published ciphertext and tag, refused once with a
// damaged tag, and then opened again in the same buffer.
TEST_F(TlsCryptoLayer, AesGcmMatchesNistVectors) {
    // gcmEncryptExtIV128.rsp and gcmEncryptExtIV256.rsp (NIST CAVP), Count 0 of their sections.
    const GcmCase cases[] = {
        {"c939cc13397c1d37de6ae0e1cb7c423c", "b3d8cc017cbb89b39e0f67e2", "c3b3c41f113a31b73d9a5cd432103069",
         "24825602bd12a984e0092d3e448eda5f", "93fe7d9e9bfd10348a5606e5cafa7354",
         "0032a1dc85f1c9786925a2e71d8272dd"},
        {"24501ad384e473963d476edcfe08205237acfd49b5b8f33857f8114e863fec7f", "9ff18563b978ec281b3f2794",
         "27f348f9cdc0c5bd5e66b1ccb63ad920ff2219d14e8d631b3872265cf117ee86757accb158bd9abb3868fdc0d0b074b5f01"
         "b2c",
         "adb5ec720ccf9898500028bf34afccbcaca126ef",
         "eb7cb754c824e8d96f7c6d9b76c7d26fb874ffbf1d65c6f64a698d839b0b06145dae82057ad55994cf59ad7f67c0fa5e85f"
         "ab8",
         "bc95c532fecc594c36d1550286a7a3f0"},
    };
    for (const GcmCase& c : cases) {
        const Bytes key = Hex(c.key), iv = Hex(c.iv), pt = Hex(c.pt), aad = Hex(c.aad);
        // The data sits behind a prefix to check that positions are honoured.
        Bytes buf(3, 0xEE);
        buf.insert(buf.end(), pt.begin(), pt.end());
        // Room for the tag behind the text. For the first case the buffer is 3 + 16 + 16 = 35
        // bytes.
        buf.resize(buf.size() + 16);
        ASSERT_TRUE(CryptoBulkAesGcmEncrypt(iv, key, aad, 0, static_cast<int32_t>(aad.size()), buf, 3,
                                            static_cast<int32_t>(pt.size())));
        // Skips the 3-byte prefix and leaves out the tag, so what remains is the ciphertext alone.
        EXPECT_EQ(Bytes(buf.begin() + 3, buf.end() - 16), Hex(c.ct));
        EXPECT_EQ(Bytes(buf.end() - 16, buf.end()), Hex(c.tag));
        Bytes tampered = buf;
        // Five bytes from the end is inside the 16-byte tag, so only the authentication check can
        // notice the change.
        tampered[tampered.size() - 5] ^= 0x40;
        EXPECT_FALSE(CryptoBulkAesGcmDecrypt(iv, key, aad, 0, static_cast<int32_t>(aad.size()), tampered, 3,
                                             static_cast<int32_t>(tampered.size() - 3)));
        // The size counts from position 3 to the end and includes the tag: 35 - 3 = 32 for the
        // first case. This runs after the tampered copy was taken, because it turns the buffer
        // back into plaintext.
        ASSERT_TRUE(CryptoBulkAesGcmDecrypt(iv, key, aad, 0, static_cast<int32_t>(aad.size()), buf, 3,
                                            static_cast<int32_t>(buf.size() - 3)));
        EXPECT_EQ(Bytes(buf.begin() + 3, buf.end() - 16), pt);
    }
}

// Each call breaks one requirement and keeps the rest valid, so a false result points to that
// requirement.
TEST_F(TlsCryptoLayer, AeadRefusesMissingTagRoomAndWrongNonce) {
    const Bytes key(16, 1), nonce(12, 2);
    Bytes buf(20);
    EXPECT_FALSE(CryptoBulkAesGcmEncrypt(nonce, key, Bytes{}, 0, 0, buf, 0, 10)); // 10 + 16 > 20
    // The text and tag fit exactly, 4 + 16 = 20, which leaves the 8-byte nonce as the reason for
    // the refusal; the accepted calls use 12 bytes.
    EXPECT_FALSE(CryptoBulkAesGcmEncrypt(Bytes(8, 2), key, Bytes{}, 0, 0, buf, 0, 4));
    EXPECT_FALSE(CryptoBulkAesGcmDecrypt(nonce, key, Bytes{}, 0, 0, buf, 0, 15)); // shorter than a tag
}

// CBC here adds neither padding nor a tag: 16 bytes in give 16 bytes out, in place. Callers must
// therefore supply whole blocks themselves.
TEST_F(TlsCryptoLayer, AesCbcRoundTripAndRefusesPartialBlocks) {
    // NIST SP 800-38A F.2.1 (CBC-AES128.Encrypt), first block.
    const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    Bytes buf = Hex("6bc1bee22e409f96e93d7e117393172a");
    ASSERT_TRUE(CryptoBulkAesCbcEncrypt(iv, key, buf, 0, 16));
    EXPECT_EQ(buf, Hex("7649abac8119b246cee98e9b12e9197d"));
    ASSERT_TRUE(CryptoBulkAesCbcDecrypt(iv, key, buf, 0, 16));
    EXPECT_EQ(buf, Hex("6bc1bee22e409f96e93d7e117393172a"));

    // The range of 20 bytes lies within the 32-byte array, so it is refused for not being a
    // multiple of 16. The data must stay as it was, with not even the first full block decrypted.
    Bytes data(32, 0x5A);
    const Bytes before = data;
    EXPECT_FALSE(CryptoBulkAesCbcDecrypt(iv, key, data, 0, 20));
    EXPECT_EQ(data, before);
}

// The first vector tests the scalar multiplication alone; the second also covers key generation,
// using a fixed private key in place of random bytes.
TEST_F(TlsCryptoLayer, X25519MatchesRfc7748) {
    Bytes out;
    ASSERT_TRUE(CryptoEcdhCurve25519SharedSecret(
        out, Hex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
        Hex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c")));
    EXPECT_EQ(out, Hex("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"));

    // Section 6.1: Alice and Bob, with the key pairs made through the scripted random source.
    const Bytes alicePriv = Hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const Bytes bobPub = Hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    Bytes priv, pub;
    {
        // Key generation draws its private key from this source while the object lives. The inner
        // scope ends the override straight after the call, so nothing later runs on scripted
        // bytes.
        test::ScriptedRandom random(alicePriv);
        ASSERT_TRUE(CryptoEcdhCurve25519MakeKey(priv, pub));
    }
    // The public key is compared but the private one is not, because clamping alters it: the
    // scripted first byte 0x77 has its low three bits set and the last byte 0x2a lacks bit 6.
    // X25519 clamps its scalar anyway, so the public key and shared secret still match the
    // published ones.
    EXPECT_EQ(pub, Hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    ASSERT_TRUE(CryptoEcdhCurve25519SharedSecret(out, priv, bobPub));
    EXPECT_EQ(out, Hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"));
}

// Clamping clears the low three bits of the first byte, clears the top bit of the last and sets
// the bit below it, which confines the last byte to 0x40 to 0x7F. An unclamped random key would
// meet this about once in 32 times, so twenty keys make a chance pass negligible.
TEST_F(TlsCryptoLayer, X25519KeysAreClampedAndWrongSizesRefused) {
    for (int i = 0; i < 20; ++i) {
        Bytes priv, pub;
        ASSERT_TRUE(CryptoEcdhCurve25519MakeKey(priv, pub));
        // Asserted before the indexing below, since reading element 31 of a shorter vector would
        // be undefined.
        ASSERT_EQ(priv.size(), 32u);
        EXPECT_EQ(priv[0] & 0x07, 0);
        EXPECT_GE(priv[31], 0x40);
        EXPECT_LE(priv[31], 0x7F);
    }
    // A marker value: both refusals must leave it in place. The first call has a private key one
    // byte short, the second a public key one byte long.
    Bytes out = {9};
    EXPECT_FALSE(CryptoEcdhCurve25519SharedSecret(out, Bytes(31, 1), Bytes(32, 9)));
    EXPECT_FALSE(CryptoEcdhCurve25519SharedSecret(out, Bytes(32, 1), Bytes(33, 9)));
    EXPECT_EQ(out, Bytes{9});
}

// Runs the same checks on both curves through a table of function pointers. The field n is the
// coordinate size in bytes, and the other expected lengths follow from it.
TEST_F(TlsCryptoLayer, NistCurveKeyAgreementAndDecompression) {
    struct Curve {
        bool (*make)(Bytes&, Bytes&);
        bool (*shared)(Bytes&, const Bytes&, const Bytes&);
        bool (*uncompress)(Bytes&, const Bytes&);
        size_t n;
    };
    const Curve curves[] = {
        {CryptoEcdhSecp256r1MakeKey, CryptoEcdhSecp256r1SharedSecret, CryptoEcdhSecp256r1UncompressKey, 32},
        {CryptoEcdhSecp384r1MakeKey, CryptoEcdhSecp384r1SharedSecret, CryptoEcdhSecp384r1UncompressKey, 48},
    };
    for (const Curve& c : curves) {
        Bytes aPriv, aPub, bPriv, bPub, ab, ba;
        ASSERT_TRUE(c.make(aPriv, aPub));
        ASSERT_TRUE(c.make(bPriv, bPub));
        // An uncompressed point is 0x04, X and Y, so 2 * 32 + 1 = 65 bytes for P-256 and 97 for
        // P-384.
        ASSERT_EQ(aPub.size(), 2 * c.n + 1);
        EXPECT_EQ(aPub[0], 0x04);
        // Each side combines its own private key with the other's public key. Both must reach the
        // same secret, which is n bytes long, the size of one coordinate.
        ASSERT_TRUE(c.shared(ab, aPriv, bPub));
        ASSERT_TRUE(c.shared(ba, bPriv, aPub));
        EXPECT_EQ(ab, ba);
        EXPECT_EQ(ab.size(), c.n);

        // A compressed point keeps X and a prefix for the parity of Y: 0x02 for even, 0x03 for
        // odd. The test tries both instead of working out the parity; the wrong prefix may still
        // decompress, but to the other Y, so exactly one result equals the original point.
        int matches = 0;
        for (uint8_t prefix : {0x02, 0x03}) {
            Bytes compressed(aPub.begin(), aPub.begin() + static_cast<long>(c.n) + 1), full;
            compressed[0] = prefix;
            if (c.uncompress(full, compressed) && full == aPub)
                ++matches;
        }
        EXPECT_EQ(matches, 1);

        // The last byte is part of Y, so the length, prefix and X stay well formed and the refusal
        // has to come from checking the point itself.
        Bytes off = aPub;
        off.back() ^= 1; // no longer on the curve
        EXPECT_FALSE(c.shared(ab, aPriv, off));
    }
}

// The failing vector matters as much as the passing ones: its inputs have the right sizes, so a
// verifier that checked only the format would wrongly accept it.
TEST_F(TlsCryptoLayer, EcdsaVerifiesNistSigVerVectors) {
    // FIPS 186-3 SigVer.rsp: [P-256,SHA-256] a passing and a failing case, [P-384,SHA-384] a passing case.
    struct Case {
        bool p384;
        const char *msg, *qx, *qy, *r, *s;
        bool valid;
    };
    const Case cases[] = {
        {false,
         "e1130af6a38ccb412a9c8d13e15dbfc9e69a16385af3c3f1e5da954fd5e7c45fd75e2b8c36699228e92840c0562fbf3772f"
         "07e17f1"
         "add56588dd45f7450e1217ad239922dd9c32695dc71ff2424ca0dec1321aa47064a044b7fe3c2b97d03ce470a592304c5ef"
         "21eed9f"
         "93da56bb232d1eeb0035f9bf0dfafdcc4606272b20a3",
         "e424dc61d4bb3cb7ef4344a7f8957a0c5134e16f7a67c074f82e6e12f49abf3c",
         "970eed7aa2bc48651545949de1dddaf0127e5965ac85d1243d6f60e7dfaee927",
         "bf96b99aa49c705c910be33142017c642ff540c76349b9dab72f981fd9347f4f",
         "17c55095819089c2e03b9cd415abdf12444e323075d98f31920b9e0f57ec871c", true},
        {false,
         "df04a346cf4d0e331a6db78cca2d456d31b0a000aa51441defdb97bbeb20b94d8d746429a393ba88840d661615e07def615"
         "a342abe"
         "dfa4ce912e562af714959896858af817317a840dcff85a057bb91a3c2bf90105500362754a6dd321cdd86128cfc5f04667b"
         "57aa78c"
         "112411e42da304f1012d48cd6a7052d7de44ebcc01de",
         "2ddfd145767883ffbb0ac003ab4a44346d08fa2570b3120dcce94562422244cb",
         "5f70c7d11ac2b7a435ccfbbae02c3df1ea6b532cc0e9db74f93fffca7c6f9a64",
         "9913111cff6f20c5bf453a99cd2c2019a4e749a49724a08774d14e4c113edda8",
         "9467cd4cd21ecb56b0cab0a9a453b43386845459127a952421f5c6382866c5cc", false},
        {true,
         "9dd789ea25c04745d57a381f22de01fb0abd3c72dbdefd44e43213c189583eef85ba662044da3de2dd8670e632515448015"
         "5bbeebb"
         "702c75781ac32e13941860cb576fe37a05b757da5b5b418f6dd7c30b042e40f4395a342ae4dce05634c33625e2bc5243454"
         "81f7e25"
         "3d9551266823771b251705b4a85166022a37ac28f1bd",
         "cb908b1fd516a57b8ee1e14383579b33cb154fece20c5035e2b3765195d1951d75bd78fb23e00fef37d7d064fd9af144",
         "cd99c46b5857401ddcff2cf7cf822121faf1cbad9a011bed8c551f6f59b2c360f79bfbe32adbcaa09583bdfdf7c374bb",
         "33f64fb65cd6a8918523f23aea0bbcf56bba1daca7aff817c8791dc92428d605ac629de2e847d43cee55ba9e4a0e83ba",
         "4428bb478a43ac73ecd6de51ddf7c28ff3c2441625a081714337dd44fea8011bae71959a10947b6ea33f77e128d3c6ae",
         true},
    };
    for (const Case& c : cases) {
        // The vectors list separate numbers, while the verifier takes joined ones: the key as
        // 0x04, X, Y and the signature as r followed by s at full width, without DER wrapping.
        // That makes 65 and 64 bytes for P-256.
        Bytes pub = {0x04}, digest;
        const Bytes qx = Hex(c.qx), qy = Hex(c.qy);
        pub.insert(pub.end(), qx.begin(), qx.end());
        pub.insert(pub.end(), qy.begin(), qy.end());
        Bytes rs = Hex(c.r);
        const Bytes s = Hex(c.s);
        rs.insert(rs.end(), s.begin(), s.end());
        if (c.p384) {
            // The verifiers take a digest, not the message. Hashing is asserted separately so that
            // a hash failure cannot pass for the expected rejection of a bad signature.
            ASSERT_TRUE(CryptoHashSha384(digest, Hex(c.msg)));
            EXPECT_EQ(CryptoEcdsaSecp384r1Verify(pub, digest, rs), c.valid);
        } else {
            ASSERT_TRUE(CryptoHashSha256(digest, Hex(c.msg)));
            EXPECT_EQ(CryptoEcdsaSecp256r1Verify(pub, digest, rs), c.valid);
        }
    }
}

// Signs with a fresh key and checks the result by verifying it, not against fixed bytes. The
// flipped bits are samples from the start, middle and end of each input.
TEST_F(TlsCryptoLayer, EcdsaSignatureVerifiesAndAnyFlippedBitFails) {
    Bytes priv, pub, digest, sig;
    ASSERT_TRUE(CryptoEcdhSecp256r1MakeKey(priv, pub));
    ASSERT_TRUE(CryptoHashSha256(digest, Ascii("news page")));
    ASSERT_TRUE(CryptoEcdsaSecp256r1Sign(sig, priv, digest));
    // Stops here if the size is wrong, because the loop below indexes up to byte 511 / 8 = 63.
    ASSERT_EQ(sig.size(), 64u);
    EXPECT_TRUE(CryptoEcdsaSecp256r1Verify(pub, digest, sig));
    for (size_t bit : {0u, 100u, 255u}) {
        Bytes d = digest;
        // Splits a bit number into a byte and a bit within it: 100 is bit 4 of byte 12, and 255 is
        // the top bit of byte 31, the last of the digest.
        d[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(CryptoEcdsaSecp256r1Verify(pub, d, sig));
    }
    // Bit 3 falls in r, which fills bytes 0 to 31; bits 260 and 511 fall in s, in bytes 32 and 63.
    // Both halves are thus shown to count.
    for (size_t bit : {3u, 260u, 511u}) {
        Bytes s = sig;
        s[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(CryptoEcdsaSecp256r1Verify(pub, digest, s));
    }
    EXPECT_FALSE(CryptoEcdsaSecp256r1Verify(pub, Bytes(31, 1), sig)); // digest shorter than the curve
}

// The arguments are base, exponent, modulus and then the output, which comes last here but first
// in the hash calls.
TEST_F(TlsCryptoLayer, RsaModExpChecksItsOperands) {
    Bytes out;
    EXPECT_FALSE(CryptoRsaModExp(Hex("01"), Hex("0003"), Hex("0007"), out)); // exponent longer than the base
    EXPECT_FALSE(CryptoRsaModExp(Hex("09"), Hex("03"), Hex("07"), out));     // base not below the modulus
    ASSERT_TRUE(CryptoRsaModExp(Hex("05"), Hex("03"), Hex("07"), out));
    EXPECT_EQ(out, Hex("06")); // 125 mod 7
}

// A script shorter than the request starts over: two scripted bytes fill four as 1, 2, 1, 2. The
// override ends with the scope, so a test has to keep the object alive across the calls it wants
// to control.
TEST_F(TlsCryptoLayer, RandomBytesFollowTheScriptedSourceWhileItIsSet) {
    uint8_t buf[4] = {};
    {
        test::ScriptedRandom random(Bytes{1, 2});
        CryptoRandomBytes(buf, 4);
    }
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{1, 2, 1, 2}));
    CryptoRandomBytes(buf, 4); // the system source again; must not crash
}

} // namespace
} // namespace sr::tls
