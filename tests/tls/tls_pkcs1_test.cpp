// RSA padding schemes and the ECDSA signature form.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_asn1.h"
#include "tls/tls_pkcs1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace sr::tls {
namespace {
using test::Ascii;
using test::Hex;

class TlsPkcs1 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }
};

TEST_F(TlsPkcs1, EmeEncodingHasTheRfcLayoutAndNoZeroPadding) {
    const Bytes premaster(48, 0x03);
    Bytes em;
    ASSERT_TRUE(CryptoEmePkcs1Encode(em, premaster, 2048));
    ASSERT_EQ(em.size(), 256u);
    EXPECT_EQ(em[0], 0x00);
    EXPECT_EQ(em[1], 0x02);
    // The padding fills what is left: 256 - 3 - 48 = 205 bytes, at indexes 2 to 206. A zero in
    // there would end the padding early and make the decoder return the wrong message.
    EXPECT_TRUE(std::none_of(em.begin() + 2, em.begin() + 207, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(em[207], 0x00);
    EXPECT_EQ(Bytes(em.begin() + 208, em.end()), premaster);
    // Two leading bytes, at least 8 of padding and the separator cost 11 bytes, so 245 is the
    // longest message for a 256-byte block and 246 is refused.
    EXPECT_FALSE(CryptoEmePkcs1Encode(em, Bytes(256 - 10, 1), 2048));
    EXPECT_TRUE(CryptoEmePkcs1Encode(em, Bytes(256 - 11, 1), 2048));

    // Zero bytes drawn for the padding become 0x2A, so that value turns up about twice as often as others.
    std::array<int, 256> counts{};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(CryptoEmePkcs1Encode(em, premaster, 2048));
        for (int j = 2; j < 207; ++j)
            ++counts[em[static_cast<size_t>(j)]];
    }
    EXPECT_EQ(counts[0], 0);
    // 200 runs of 205 bytes give 41000 samples, about 160 for an ordinary value and 320 for 0x2A.
    // The divisor 254 leaves out 0, which never occurs, and 0x2A itself. The bounds of 1.5 and 2.5
    // are wide enough for random scatter.
    const double others = (200.0 * 205 - counts[0x2A]) / 254;
    EXPECT_GT(counts[0x2A], 1.5 * others);
    EXPECT_LT(counts[0x2A], 2.5 * others);
}

TEST_F(TlsPkcs1, EmeDecodingNeedsEightPaddingBytesAndTakesAnEmptyMessage) {
    struct Case {
        const char* em;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"0002 0102030405060708 00 112233", true, "112233"},
        {"0002 010203040506070809 00", true, ""},         // the empty message
        {"0002 0102030405060708 00 00 11", true, "0011"}, // only the first zero ends the padding
        {"0002 01020304050607 00 aabb", false, ""},       // seven padding bytes
        {"0002 01020304 00 0708 00 aabb", false, ""},     // a zero inside the padding
        {"0002 00 0102030405060708 aabb", false, ""},     // zero right after the type
        {"0001 0102030405060708 00 112233", false, ""},   // signature type
        {"0102 0102030405060708 00 112233", false, ""},   // no leading zero
        {"0002 0102030405060708090a0b0c", false, ""},     // no separator
        {"0002 01020304050607 00", false, ""},            // shorter than 11 bytes
        {"00", false, ""},
    };
    for (const Case& c : cases) {
        // The leftover byte shows that decoding an empty message really clears the output.
        Bytes out{0xEE};
        EXPECT_EQ(CryptoEmePkcs1Decode(out, Hex(c.em)), c.ok) << c.em;
        if (c.ok) {
            EXPECT_EQ(out, Hex(c.message)) << c.em;
        }
        // The constant-time check takes the same encodings, and only for the message's own length.
        const size_t length = Hex(c.message).size();
        // The result is a mask, all ones or all zeros, so a caller can select between two secrets
        // without branching on whether the padding was right.
        EXPECT_EQ(CryptoEmePkcs1CheckLength(Hex(c.em), length), c.ok ? 0xFFFFFFFFu : 0u) << c.em;
        EXPECT_EQ(CryptoEmePkcs1CheckLength(Hex(c.em), length + 1), 0u) << c.em;
        // Length is unsigned, so taking 1 from an empty message's length would wrap to a huge
        // number.
        if (length > 0) {
            EXPECT_EQ(CryptoEmePkcs1CheckLength(Hex(c.em), length - 1), 0u) << c.em;
        }
    }
    // What the encoder writes always decodes back, the empty message and the longest one included.
    for (size_t size : {size_t{0}, size_t{48}, size_t{256 - 11}}) {
        const Bytes m(size, 0x5A);
        Bytes em, back;
        ASSERT_TRUE(CryptoEmePkcs1Encode(em, m, 2048));
        ASSERT_TRUE(CryptoEmePkcs1Decode(back, em)) << size;
        EXPECT_EQ(back, m);
    }
}

TEST_F(TlsPkcs1, EmsaPkcs1RoundTripsAndAnyChangeFails) {
    const Bytes m = Ascii("playlist");
    for (int32_t hLen : {20, 28, 32, 48, 64}) {
        Bytes em;
        ASSERT_TRUE(CryptoEmsaPkcs1Encode(em, m, 2048, hLen));
        EXPECT_TRUE(CryptoEmsaPkcs1Decode(m, em, hLen));
        EXPECT_FALSE(CryptoEmsaPkcs1Decode(Ascii("playlisT"), em, hLen));
        Bytes padding = em;
        // Index 10 lies inside the run of FF bytes for all five hash sizes, so this tests that the
        // padding is compared as well as the digest.
        padding[10] = 0xFE;
        EXPECT_FALSE(CryptoEmsaPkcs1Decode(m, padding, hLen));
        Bytes digestInfo = em;
        // DigestInfo ends in 05 00 04, the hash length and the hash. Three bytes before the hash
        // is the 00 of the NULL parameters, so the digest itself stays correct and the prefix
        // alone is wrong.
        digestInfo[em.size() - static_cast<size_t>(hLen) - 3] ^= 1;
        EXPECT_FALSE(CryptoEmsaPkcs1Decode(m, digestInfo, hLen));
    }
    Bytes t;
    // The digest's length alone picks the algorithm identifier: 32 bytes give the SHA-256 prefix
    // of 19 bytes, and 16 bytes match no supported hash.
    ASSERT_TRUE(Asn1EncodePkcs1Signature(Bytes(32, 0xAB), t));
    EXPECT_EQ(Bytes(t.begin(), t.begin() + 19), Hex("3031300d060960864801650304020105000420"));
    EXPECT_FALSE(Asn1EncodePkcs1Signature(Bytes(16), t));
}

TEST_F(TlsPkcs1, PssRoundTripsForOddKeySizesAndBothSaltLengths) {
    const Bytes m = Ascii("time announcement");
    for (int32_t bits : {2047, 2048, 2049}) {
        for (int32_t sLen : {0, 32}) {
            Bytes em;
            ASSERT_TRUE(CryptoEmsaPssEncode(em, m, bits, 32, sLen));
            // Rounds up to whole bytes: 2047 and 2048 bits give 256, 2049 gives 257. PSS encodes
            // into one bit less than the modulus, so at 2049 bits the message fits 256 bytes and
            // the first byte is a plain zero.
            ASSERT_EQ(em.size(), static_cast<size_t>((bits + 7) / 8));
            if (bits == 2049) {
                EXPECT_EQ(em[0], 0x00);
            }
            // Decoding works on a copy, so em is still as encoded for the second check, whatever
            // the decoder does to its argument.
            Bytes copy = em;
            EXPECT_TRUE(CryptoEmsaPssDecode(m, copy, bits, 32, sLen)) << bits << " " << sLen;
            copy = em;
            EXPECT_FALSE(CryptoEmsaPssDecode(Ascii("time announcemenT"), copy, bits, 32, sLen));
        }
    }
    Bytes em;
    ASSERT_TRUE(CryptoEmsaPssEncode(em, m, 2048, 32, 32));
    Bytes noTrailer = em;
    // A PSS block ends in the fixed trailer 0xBC.
    noTrailer.back() = 0xBD;
    EXPECT_FALSE(CryptoEmsaPssDecode(m, noTrailer, 2048, 32, 32));
    Bytes topBit = em;
    // For a 2048-bit key the encoded message has 2047 bits, so the top bit must be clear and a set
    // one is refused.
    topBit[0] |= 0x80;
    EXPECT_FALSE(CryptoEmsaPssDecode(m, topBit, 2048, 32, 32));
    EXPECT_FALSE(CryptoEmsaPssEncode(em, m, 512, 64, 64)); // 64 bytes cannot hold 2 + 64 + 64
}

TEST_F(TlsPkcs1, EcdsaSignatureDerFormRoundTrips) {
    // The raw form is r and s side by side, 32 bytes each, with leading zeros kept.
    Bytes rs(64);
    rs[0] = 0x80; // r needs a leading zero byte
    for (size_t i = 1; i < 32; ++i)
        rs[i] = static_cast<uint8_t>(i);
    rs[34] = 0x7F; // s begins with two zero bytes, then a byte below 0x80
    for (size_t i = 35; i < 64; ++i)
        rs[i] = static_cast<uint8_t>(i);
    Bytes der, back;
    ASSERT_TRUE(Asn1EncodeEcdsaSignature(der, rs, 32));
    // r takes 2 + 33 bytes because of its added zero, and s takes 2 + 30 with its two zeros
    // dropped. Together that is 67 = 0x43, and s starts at offset 2 + 35 = 37.
    EXPECT_EQ(Bytes(der.begin(), der.begin() + 5), Hex("30 43 02 21 00"));
    EXPECT_EQ(Bytes(der.begin() + 37, der.begin() + 39), Hex("02 1e"));
    EXPECT_EQ(der.size(), 2u + 35 + 32);
    ASSERT_TRUE(Asn1DecodeEcdsaSignature(back, der, 32));
    // Decoding has to drop the sign byte of r and pad s back to 32 bytes, or the halves would no
    // longer line up.
    EXPECT_EQ(back, rs);
}

TEST_F(TlsPkcs1, EcdsaSignatureDecodingTakesOnlyTheOneDerEncoding) {
    const std::string r32(64, '7'); // a 32-byte r whose top bit is clear
    struct Case {
        std::string der;
        bool ok;
        const char* what;
    };
    // The refused entries are mostly other spellings of valid numbers. Accepting them would let
    // one signature exist in several byte forms. In the accepted full-width entry the length 0x44
    // is 2 x (2 + 32) = 68.
    const Case cases[] = {
        {"30 06 020101 020102", true, "smallest form"},
        {"30 44 0220" + r32 + " 0220" + r32, true, "full-width values"},
        {"30 45 022100 80" + r32.substr(2) + " 0220" + r32, true, "a zero that keeps r positive"},
        {"30 81 06 020101 020102", false, "long form for a short sequence length"},
        {"30 82 0006 020101 020102", false, "padded sequence length"},
        {"30 84 00000006 020101 020102", false, "four length bytes"},
        {"30 80 020101 020102 0000", false, "indefinite length"},
        {"30 07 02 8101 01 020102", false, "long form for an integer length"},
        {"30 07 020200 01 020102", false, "zero in front of a small r"},
        {"30 07 020101 020200 02", false, "zero in front of a small s"},
        {"30 06 020181 020102", false, "negative r"},
        {"30 06 020101 0201ff", false, "negative s"},
        {"30 06 020100 020102", false, "r of zero"},
        {"30 05 0200 020102", false, "empty integer"},
        {"30 45 022101" + std::string(62, '0') + "01 0220" + r32, false, "r + 2^256"},
        {"30 07 020101 020102 00", false, "byte left over in the sequence"},
        {"30 06 020101 020102 00", false, "byte left over after the sequence"},
        {"30 06 020101 020202", false, "integer running past the end"},
        {"31 06 020101 020102", false, "a set, not a sequence"},
        {"30 06 030101 020102", false, "not an integer"},
        {"30 00", false, "empty sequence"},
        {"", false, "nothing"},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(Asn1DecodeEcdsaSignature(out, Hex(c.der), 32), c.ok) << c.what;
    }
    Bytes out;
    ASSERT_TRUE(Asn1DecodeEcdsaSignature(out, Hex("30 06 020101 020102"), 32));
    // Small values are right-aligned in their halves, so 1 and 2 land at indexes 31 and 63 and the
    // other 62 bytes are zero.
    EXPECT_EQ(out[31], 1);
    EXPECT_EQ(out[63], 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 62);
    // A 33-byte value fits a 48-byte part but never a 32-byte one.
    const Bytes wide = Hex("30 45 022101" + std::string(62, '0') + "01 0220" + r32);
    // The part size is what limits r and s, not the DER form: the same bytes are refused in the
    // table above for a size of 32.
    EXPECT_TRUE(Asn1DecodeEcdsaSignature(out, wide, 48));
}

} // namespace
} // namespace sr::tls
