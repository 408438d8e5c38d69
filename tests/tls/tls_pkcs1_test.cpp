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
    EXPECT_TRUE(std::none_of(em.begin() + 2, em.begin() + 207, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(em[207], 0x00);
    EXPECT_EQ(Bytes(em.begin() + 208, em.end()), premaster);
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
    const double others = (200.0 * 205 - counts[0x2A]) / 254;
    EXPECT_GT(counts[0x2A], 1.5 * others);
    EXPECT_LT(counts[0x2A], 2.5 * others);
}

TEST_F(TlsPkcs1, EmeDecodingFindsTheMessageAfterTheFirstZero) {
    struct Case {
        const char* em;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"0002 aabbcc 00 112233", true, "112233"},
        {"0002 aa 00 11", true, "11"}, // short padding is accepted
        {"0001 aabbcc 00 112233", false, ""},
        {"0002 aabbccdd", false, ""},  // no zero after index 1
        {"0002 aabbcc 00", false, ""}, // the only zero is the last byte
        {"00", false, ""},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(CryptoEmePkcs1Decode(out, Hex(c.em)), c.ok) << c.em;
        if (c.ok) {
            EXPECT_EQ(out, Hex(c.message)) << c.em;
        }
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
        padding[10] = 0xFE;
        EXPECT_FALSE(CryptoEmsaPkcs1Decode(m, padding, hLen));
        Bytes digestInfo = em;
        digestInfo[em.size() - static_cast<size_t>(hLen) - 3] ^= 1;
        EXPECT_FALSE(CryptoEmsaPkcs1Decode(m, digestInfo, hLen));
    }
    Bytes t;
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
            ASSERT_EQ(em.size(), static_cast<size_t>((bits + 7) / 8));
            if (bits == 2049) {
                EXPECT_EQ(em[0], 0x00);
            }
            Bytes copy = em;
            EXPECT_TRUE(CryptoEmsaPssDecode(m, copy, bits, 32, sLen)) << bits << " " << sLen;
            copy = em;
            EXPECT_FALSE(CryptoEmsaPssDecode(Ascii("time announcemenT"), copy, bits, 32, sLen));
        }
    }
    Bytes em;
    ASSERT_TRUE(CryptoEmsaPssEncode(em, m, 2048, 32, 32));
    Bytes noTrailer = em;
    noTrailer.back() = 0xBD;
    EXPECT_FALSE(CryptoEmsaPssDecode(m, noTrailer, 2048, 32, 32));
    Bytes topBit = em;
    topBit[0] |= 0x80;
    EXPECT_FALSE(CryptoEmsaPssDecode(m, topBit, 2048, 32, 32));
    EXPECT_FALSE(CryptoEmsaPssEncode(em, m, 512, 64, 64)); // 64 bytes cannot hold 2 + 64 + 64
}

TEST_F(TlsPkcs1, EcdsaSignatureDerFormRoundTrips) {
    Bytes rs(64);
    rs[0] = 0x80; // r needs a leading zero byte
    for (size_t i = 1; i < 32; ++i)
        rs[i] = static_cast<uint8_t>(i);
    rs[34] = 0x7F; // s begins with two zero bytes, then a byte below 0x80
    for (size_t i = 35; i < 64; ++i)
        rs[i] = static_cast<uint8_t>(i);
    Bytes der, back;
    ASSERT_TRUE(Asn1EncodeEcdsaSignature(der, rs, 32));
    EXPECT_EQ(Bytes(der.begin(), der.begin() + 5), Hex("30 43 02 21 00"));
    EXPECT_EQ(Bytes(der.begin() + 37, der.begin() + 39), Hex("02 1e"));
    EXPECT_EQ(der.size(), 2u + 35 + 32);
    ASSERT_TRUE(Asn1DecodeEcdsaSignature(back, der, 32));
    EXPECT_EQ(back, rs);
}

TEST_F(TlsPkcs1, EcdsaSignatureDecodingChecksLengthsAndTrailingBytes) {
    Bytes body = Hex("0221 00");
    body.resize(body.size() + 32, 0x11);
    const Bytes s = Hex("0221 00");
    body.insert(body.end(), s.begin(), s.end());
    body.resize(body.size() + 32, 0x22);
    ASSERT_EQ(body.size(), 0x46u);

    Bytes longForm = Hex("30 81 46");
    longForm.insert(longForm.end(), body.begin(), body.end());
    Bytes out;
    EXPECT_TRUE(Asn1DecodeEcdsaSignature(out, longForm, 32));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), Bytes(32, 0x11));
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), Bytes(32, 0x22));

    Bytes tooWide = Hex("30 84 00000046");
    tooWide.insert(tooWide.end(), body.begin(), body.end());
    EXPECT_FALSE(Asn1DecodeEcdsaSignature(out, tooWide, 32));

    Bytes trailing = Hex("30 47");
    trailing.insert(trailing.end(), body.begin(), body.end());
    trailing.push_back(0x00);
    EXPECT_FALSE(Asn1DecodeEcdsaSignature(out, trailing, 32));

    Bytes cut = longForm;
    cut.pop_back();
    EXPECT_FALSE(Asn1DecodeEcdsaSignature(out, cut, 32));
    EXPECT_FALSE(Asn1DecodeEcdsaSignature(out, Hex("31 06 020101 020101"), 32));
    EXPECT_TRUE(Asn1DecodeEcdsaSignature(out, Hex("30 06 020101 020102"), 32));
    EXPECT_EQ(out[31], 1);
    EXPECT_EQ(out[63], 2);
}

} // namespace
} // namespace sr::tls
