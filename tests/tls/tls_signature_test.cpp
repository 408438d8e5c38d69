// Handshake signatures: the openssl command's signatures verify, ours verify and match where the scheme is
// deterministic, and every failure gets its text and alert.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_error.h"
#include "tls/tls_schemes.h"
#include "tls/tls_signature.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Ascii;
using test::Fixture;
using test::Hex;

class TlsSignature : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }

    // Wraps one DER blob in a collection, the form in which pvTlsSignatureSign takes its
    // certificates and keys.
    static TlsCollection One(const Bytes& v) {
        TlsCollection c;
        c.Add(v);
        return c;
    }
};

// The names are those of fixture files: a certificate, its private key, and a signature over
// message.txt made with that key under the given scheme.
struct SignedFixture {
    const char* cert;
    const char* key;
    const char* sig;
    int32_t scheme;
};

// The RSA keys have 2047, 2048 and 2049 bits to reach the length edges. PSS encodes into one bit
// less than the modulus: for 2049 bits that is 2048 bits or 256 bytes, while the signature takes
// 257, so the two lengths differ only there.
const SignedFixture kFixtures[] = {
    {"rsa2047.crt.der", "rsa2047.key.der", "rsa2047.pkcs1-sha256.sig", 0x0401},
    {"rsa2048.crt.der", "rsa2048.key.der", "rsa2048.pkcs1-sha256.sig", 0x0401},
    {"rsa2049.crt.der", "rsa2049.key.der", "rsa2049.pkcs1-sha256.sig", 0x0401},
    {"rsa2048.crt.der", "rsa2048.key.der", "rsa2048.pkcs1-sha384.sig", 0x0501},
    {"rsa2047.crt.der", "rsa2047.key.der", "rsa2047.pss-sha256.sig", 0x0804},
    {"rsa2048.crt.der", "rsa2048.key.der", "rsa2048.pss-sha256.sig", 0x0804},
    {"rsa2049.crt.der", "rsa2049.key.der", "rsa2049.pss-sha256.sig", 0x0804},
    {"rsa2048.crt.der", "rsa2048.key.der", "rsa2048.pss-sha512.sig", 0x0806},
    {"p256.crt.der", "p256.key.der", "p256.ecdsa-sha256.sig", 0x0403},
    {"p384.crt.der", "p384.key.der", "p384.ecdsa-sha384.sig", 0x0503},
};

TEST_F(TlsSignature, SignaturesMadeByTheOpensslCommandVerify) {
    const Bytes message = Fixture("message.txt");
    Bytes other = message;
    // One flipped bit gives another digest, so the same signature must fail for this copy.
    other.back() ^= 1;
    for (const SignedFixture& f : kFixtures) {
        std::string text;
        int32_t alert = 0;
        EXPECT_TRUE(pvTlsSignatureVerify(Fixture(f.cert), f.scheme, message, Fixture(f.sig), text, alert))
            << f.sig << ": " << text;
        EXPECT_FALSE(pvTlsSignatureVerify(Fixture(f.cert), f.scheme, other, Fixture(f.sig), text, alert))
            << f.sig;
        EXPECT_EQ(text, "Invalid certificate signature");
        EXPECT_EQ(alert, 40);
    }
}

TEST_F(TlsSignature, OurSignaturesVerifyAndPkcs1MatchesTheOpensslCommandByteForByte) {
    const Bytes message = Fixture("message.txt");
    for (const SignedFixture& f : kFixtures) {
        Bytes sig;
        // The certificate is passed along with its key here, but signing doesn't depend on it:
        // other tests pass an empty collection.
        pvTlsSignatureSign(sig, One(Fixture(f.cert)), One(Fixture(f.key)), f.scheme, message);
        std::string text;
        int32_t alert = 0;
        EXPECT_TRUE(pvTlsSignatureVerify(Fixture(f.cert), f.scheme, message, sig, text, alert))
            << f.sig << text;
        // PSS draws a random salt and ECDSA uses a per-signature nonce, so those signatures need
        // not equal the stored ones and are only verified.
        if (pvTlsIsRsaPkcs1Scheme(f.scheme)) {
            EXPECT_EQ(sig, Fixture(f.sig)) << f.sig; // PKCS#1 v1.5 signatures are deterministic
        }
    }
}

TEST_F(TlsSignature, EveryRsaSchemeSignsAndVerifies) {
    const Bytes message = Ascii("Ça va, « studio » & $HOME");
    for (int32_t scheme : {0x0201, 0x0301, 0x0401, 0x0501, 0x0601, 0x0804, 0x0805, 0x0806}) {
        Bytes sig;
        pvTlsSignatureSign(sig, TlsCollection{}, One(Fixture("rsa2049.key.der")), scheme, message);
        // A signature is as long as the modulus in whole bytes, whatever the hash: 2049 bits round
        // up to 257.
        EXPECT_EQ(sig.size(), 257u);
        std::string text;
        int32_t alert = 0;
        EXPECT_TRUE(pvTlsSignatureVerify(Fixture("rsa2049.crt.der"), scheme, message, sig, text, alert))
            << std::hex << scheme << ": " << text;
        // A signature of one scheme is no signature of another.
        const int32_t other = scheme == 0x0401 ? 0x0804 : 0x0401;
        // The other scheme is 0x0401, or 0x0804 when 0x0401 itself is being tested, so it never
        // equals the one that signed.
        EXPECT_FALSE(pvTlsSignatureVerify(Fixture("rsa2049.crt.der"), other, message, sig, text, alert));
    }
}

TEST_F(TlsSignature, EcdsaWithSha1PadsTheDigestToTheCurve) {
    const Bytes message = Ascii("jingle & bed");
    Bytes sig;
    // SHA-1 gives 20 bytes where P-256 works with 32, so 12 bytes of padding are needed. Signing
    // and verifying have to pad alike or the signature would not match.
    pvTlsSignatureSign(sig, TlsCollection{}, One(Fixture("p256.key.der")), 0x0203, message);
    std::string text;
    int32_t alert = 0;
    EXPECT_TRUE(pvTlsSignatureVerify(Fixture("p256.crt.der"), 0x0203, message, sig, text, alert)) << text;
}

TEST_F(TlsSignature, RsaSignatureOfTheWrongLengthIsInvalidBeforeAnyArithmetic) {
    const Bytes message = Fixture("message.txt");
    Bytes longer = Fixture("rsa2048.pkcs1-sha256.sig");
    longer.insert(longer.begin(), 0x00); // same number, one byte longer than the modulus
    Bytes shorter = Fixture("rsa2048.pkcs1-sha256.sig");
    shorter.pop_back();
    // 257, 255 and 0 bytes against a 256-byte modulus. The first would pass on its numeric value
    // alone, so the length has to be compared separately.
    for (const Bytes& sig : {longer, shorter, Bytes{}}) {
        std::string text;
        int32_t alert = 0;
        EXPECT_FALSE(pvTlsSignatureVerify(Fixture("rsa2048.crt.der"), 0x0401, message, sig, text, alert));
        EXPECT_EQ(text, "Invalid certificate signature");
        EXPECT_EQ(alert, 40);
    }
}

TEST_F(TlsSignature, VerificationFailuresCarryTheirTextsAndAlerts) {
    const Bytes message = Fixture("message.txt");
    struct Case {
        Bytes cert;
        int32_t scheme;
        Bytes sig;
        const char* text;
        int32_t alert;
    };
    // The rows fail at different stages: a certificate that can't be parsed, an RSA key under an
    // ECDSA scheme, well-formed DER with r and s both 1, bytes that are no DER signature, and an
    // unknown scheme. Only the last gives alert 80, as the peer's data isn't at fault there.
    const Case cases[] = {
        {Hex("3003020101"), 0x0401, Bytes(256), "Unsupported certificate", 40},
        {Fixture("rsa2048.crt.der"), 0x0403, Fixture("p256.ecdsa-sha256.sig"),
         "Unsupported public key OID (1.2.840.113549.1.1.1)", 40},
        {Fixture("p256.crt.der"), 0x0403, Hex("3006020101020101"), "Invalid certificate signature", 40},
        {Fixture("p256.crt.der"), 0x0403, Hex("deadbeef"), "Invalid certificate signature", 40},
        {Fixture("p256.crt.der"), 0x0999, Bytes(64), "Unsupported signature scheme (Unknown (0x999))", 80},
    };
    for (const Case& c : cases) {
        std::string text;
        int32_t alert = 0;
        EXPECT_FALSE(pvTlsSignatureVerify(c.cert, c.scheme, message, c.sig, text, alert)) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(alert, c.alert);
    }
}

TEST_F(TlsSignature, SigningFailuresRaiseWithTheirTexts) {
    struct Case {
        Bytes key;
        int32_t scheme;
        const char* text;
    };
    // Scheme 0x0603 has a name but can't be used to sign. In the last two rows the key is readable
    // but of the wrong kind for the scheme, so the error comes from the crypto call named in the
    // text.
    const Case cases[] = {
        {Hex("3003020101"), 0x0401, "Unsupported private key"},
        {Fixture("p256.key.der"), 0x0603, "Unsupported signature scheme (ECDSA_SECP521R1_SHA512)"},
        {Fixture("p384.key.der"), 0x0403, "Call failed (CryptoEcdsaSecp256r1Sign)"},
        {Fixture("p256.key.der"), 0x0401, "Call failed (CryptoEmsaPkcs1Encode)"}, // an EC key has no modulus
    };
    for (const Case& c : cases) {
        Bytes sig;
        try {
            pvTlsSignatureSign(sig, TlsCollection{}, One(c.key), c.scheme, Ascii("x"));
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const TlsError& e) {
            EXPECT_EQ(e.description(), c.text);
            // The source stays the signing function even when a lower call failed; that call is
            // named only in the description.
            EXPECT_EQ(e.source(), "pvTlsSignatureSign");
        }
    }
}

TEST(TlsSchemes, NamesHashesAndSizes) {
    EXPECT_EQ(pvTlsSignatureSchemeName(0x0804), "RSA_PSS_RSAE_SHA256");
    EXPECT_EQ(pvTlsSignatureSchemeName(0x0102), "Unknown (0x102)");
    EXPECT_EQ(pvTlsSchemeHashAlgo(0x0603), 26);
    // In the 0x08 group the high byte doesn't tell the hash, so it has to come from the low byte.
    // A scheme whose hash isn't known gives 0, as 0x0702 does.
    EXPECT_EQ(pvTlsSchemeHashAlgo(0x080A), 25);
    EXPECT_EQ(pvTlsSchemeHashAlgo(0x0702), 0);
    EXPECT_EQ(pvTlsSchemeHashSize(0x0201), 20);
    EXPECT_EQ(pvTlsHashName(23), "SHA224");
    // A hash can have a name and yet no CryptoAPI identifier, which is reported as -1. 0x800C is
    // the one for SHA-256.
    EXPECT_EQ(pvTlsHashCalgId(23), -1);
    EXPECT_EQ(pvTlsHashCalgId(24), 0x800C);
}

TEST(TlsArrayHelpers, IncrementReverseOrAndHostNames) {
    Bytes a = Hex("000000ff");
    // Counts up as a big-endian number whose last byte is at the given index: ff becomes 00 and
    // carries into the byte before it.
    pvArrayIncrement(a, 3);
    EXPECT_EQ(a, Hex("00000100"));
    Bytes b = Hex("ffff");
    // A carry out of the first byte is dropped, so the array wraps to zeros and keeps its length.
    pvArrayIncrement(b, 1);
    EXPECT_EQ(b, Hex("0000"));

    Bytes r = Hex("0102");
    // The second argument is the resulting length: 0102 turns into 0201, with zeros in front to
    // make four bytes. -1 keeps the present length, and 0 empties the array.
    pvArrayReverse(r, 4);
    EXPECT_EQ(r, Hex("00000201"));
    pvArrayReverse(r, -1);
    EXPECT_EQ(r, Hex("01020000"));
    pvArrayReverse(r, 0);
    EXPECT_TRUE(r.empty());

    // The number is the index to start from: from 0 the byte 01 is included, from 2 only the final
    // 00 is left.
    EXPECT_EQ(pvArrayOrBytes(Hex("000100"), 0), 1);
    EXPECT_EQ(pvArrayOrBytes(Hex("000100"), 2), 0);
    EXPECT_TRUE(pvTlsValidHostName("xn--studio-9ya.example-1.com"));
    // An empty name passes, so callers that need a name must check for that themselves.
    EXPECT_TRUE(pvTlsValidHostName(""));
    EXPECT_FALSE(pvTlsValidHostName("bad_name.com"));
    EXPECT_FALSE(pvTlsValidHostName("bad name"));

    EXPECT_FALSE(pvCryptoIsSupported(4));
    for (int32_t code : {2, 12, 0x100C, 31})
        EXPECT_TRUE(pvCryptoIsSupported(code)) << code;

    Bytes out;
    EXPECT_THROW(pvArrayHash(16, Ascii("x"), out), TlsError);
    Bytes bytes = {7};
    // An empty list leaves the array as it was instead of clearing it.
    pvArrayByte(bytes, {});
    EXPECT_EQ(bytes, Bytes{7});
    // The list replaces the old content, and each value is cut to its low byte: 258 is 0x102 and
    // becomes 2.
    pvArrayByte(bytes, {1, 258});
    EXPECT_EQ(bytes, (Bytes{1, 2}));
}

} // namespace
} // namespace sr::tls
