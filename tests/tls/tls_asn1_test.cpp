// Certificates and private keys made with the openssl command decode to the expected blobs and identifiers.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_asn1.h"
#include "tls/tls_error.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Fixture;

// Decoding relies on the crypto layer, so each test starts only after it has initialised.
class TlsAsn1 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }

    // Wraps one DER blob as a collection with a single unnamed item, the form in which the private
    // key decoder takes its input.
    static TlsCollection KeyItem(const Bytes& der) {
        TlsCollection c;
        c.Add(der);
        return c;
    }
};

// The point is 0x04, X and Y: 1 + 2 * 32 = 65 bytes and 1 + 2 * 48 = 97. A certificate reports the
// general EC key identifier, not the curve, so the blob's size is what tells the curves apart
// here. The RSA fields stay unset.
TEST_F(TlsAsn1, EcCertificatesGiveTheUncompressedPoint) {
    struct Case {
        const char* file;
        size_t blob;
    };
    for (const Case& c : {Case{"p256.crt.der", 65}, Case{"p384.crt.der", 97}}) {
        KeyInfo key;
        ASSERT_TRUE(Asn1DecodeCertificate(Fixture(c.file), key)) << c.file;
        EXPECT_EQ(key.AlgorithmOid, kOidEcPublicKey);
        ASSERT_EQ(key.KeyBlob.size(), c.blob);
        EXPECT_EQ(key.KeyBlob[0], 0x04);
        EXPECT_EQ(key.KeyBits, 0);
        EXPECT_TRUE(key.Modulus.empty());
    }
}

// Sizes just below and above 2048 bits check the rounding up to whole bytes: 2047 bits need 256
// bytes and 2049 need 257.
TEST_F(TlsAsn1, RsaCertificatesGiveModulusAndPaddedExponent) {
    struct Case {
        const char* file;
        int32_t bits;
        size_t k;
    };
    for (const Case& c : {Case{"rsa2047.crt.der", 2047, 256}, Case{"rsa2048.crt.der", 2048, 256},
                          Case{"rsa2049.crt.der", 2049, 257}}) {
        KeyInfo key;
        ASSERT_TRUE(Asn1DecodeCertificate(Fixture(c.file), key)) << c.file;
        EXPECT_EQ(key.AlgorithmOid, kOidRsaEncryption);
        EXPECT_EQ(key.KeyBits, c.bits);
        ASSERT_EQ(key.Modulus.size(), c.k);
        // The exponent is padded on the left to the modulus's length, so 65537 appears as zeros
        // followed by 01 00 01.
        ASSERT_EQ(key.PubExp.size(), c.k);
        EXPECT_EQ(Bytes(key.PubExp.end() - 3, key.PubExp.end()), (Bytes{0x01, 0x00, 0x01}));
        EXPECT_EQ(Bytes(key.PubExp.begin(), key.PubExp.end() - 3), Bytes(c.k - 3, 0));
    }
}

// The bare RSA key and its PKCS#8 wrapping must give the same result. Comparing the modulus with
// the certificate's also shows that the key and certificate fixtures belong together.
TEST_F(TlsAsn1, RsaPrivateKeysInEveryDerFormDecodeToTheSameNumbers) {
    KeyInfo cert;
    ASSERT_TRUE(Asn1DecodeCertificate(Fixture("rsa2048.crt.der"), cert));
    for (const char* file : {"rsa2048.key.der", "rsa2048.pk8.der"}) {
        KeyInfo key;
        ASSERT_TRUE(Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture(file)), key)) << file;
        EXPECT_EQ(key.AlgorithmOid, kOidRsaEncryption) << file;
        EXPECT_EQ(key.KeyBits, 2048);
        EXPECT_EQ(key.Modulus, cert.Modulus) << file;
        // The private exponent has the modulus's full length, while the primes and the coefficient
        // take half of it.
        EXPECT_EQ(key.PrivExp.size(), 256u);
        EXPECT_EQ(key.Prime1.size(), 128u);
        EXPECT_EQ(key.Prime2.size(), 128u);
        EXPECT_EQ(key.Coefficient.size(), 128u);
    }
    // With odd sizes the half length also rounds up: (2047 + 15) / 16 = 128 and (2049 + 15) / 16 =
    // 129, in integer division.
    for (auto [file, bits, h] :
         {std::tuple{"rsa2047.key.der", 2047, 128u}, std::tuple{"rsa2049.key.der", 2049, 129u}}) {
        KeyInfo key;
        ASSERT_TRUE(Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture(file)), key)) << file;
        EXPECT_EQ(key.KeyBits, bits);
        EXPECT_EQ(key.Modulus.size(), static_cast<size_t>((bits + 7) / 8));
        EXPECT_EQ(key.Prime1.size(), h);
    }
}

// Unlike a certificate, an EC private key reports its curve as the algorithm identifier. The blob
// is the bare private number, 32 or 48 bytes.
TEST_F(TlsAsn1, EcPrivateKeysCarryTheirCurveIdentifier) {
    struct Case {
        const char* file;
        const char* oid;
        size_t blob;
    };
    for (const Case& c : {Case{"p256.key.der", kOidSecp256r1, 32}, Case{"p384.key.der", kOidSecp384r1, 48}}) {
        KeyInfo key;
        ASSERT_TRUE(Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture(c.file)), key)) << c.file;
        EXPECT_EQ(key.AlgorithmOid, c.oid);
        EXPECT_EQ(key.KeyBlob.size(), c.blob);
    }
}

// The content of a PKCS#8 wrapper is decoded as an RSA key, so an EC key inside it raises an error
// instead of returning false. The error's source names the step that failed.
TEST_F(TlsAsn1, Pkcs8KeyHoldingAnEcKeyRaisesWithTheDecoderStep) {
    KeyInfo key;
    try {
        Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture("p256.pk8.der")), key);
        FAIL() << "no error";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.source(), "Asn1DecodePrivateKey.CryptDecodeObjectEx(PKCS_RSA_PRIVATE_KEY)");
    }
}

// Input whose outer structure is not recognised returns false, so a caller must handle both that
// and the exception raised once a recognised structure fails to decode.
TEST_F(TlsAsn1, EncryptedPkcs8AndUnknownStructuresAreRefusedWithoutRaising) {
    KeyInfo key;
    EXPECT_FALSE(Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture("rsa2048.pk8enc.der")), key));
    EXPECT_FALSE(Asn1DecodePrivateKey(TlsCollection{}, KeyItem(Fixture("rsa2048.crt.der")), key));
    TlsCollection text;
    text.Add(std::string("not a key"));
    EXPECT_FALSE(Asn1DecodePrivateKey(TlsCollection{}, text, key));
}

// Having no key is a success, not an error, and the result is reset so that nothing from an
// earlier decode is left in it.
TEST_F(TlsAsn1, EmptyKeyCollectionGivesAnEmptyKey) {
    KeyInfo key;
    key.AlgorithmOid = "stale";
    EXPECT_TRUE(Asn1DecodePrivateKey(TlsCollection{}, TlsCollection{}, key));
    EXPECT_TRUE(key.AlgorithmOid.empty());
}

// Four items that start with text are taken as a reference to a stored key, whereas a lone text
// item is simply refused. The certificate is checked first, which gives the first call its own
// message; supplying one still ends in an error.
TEST_F(TlsAsn1, StoredKeysNeedACertificateAndAreNotAvailableHere) {
    TlsCollection stored;
    stored.Add(std::string("container"));
    stored.Add(std::string("provider"));
    stored.Add(int64_t{1});
    stored.Add(int64_t{1});
    KeyInfo key;
    try {
        Asn1DecodePrivateKey(TlsCollection{}, stored, key);
        FAIL() << "no error";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.description(), "Missing certificate");
        EXPECT_EQ(e.source(), "Asn1DecodePrivateKey");
    }
    TlsCollection certs;
    certs.Add(Fixture("rsa2048.crt.der"));
    EXPECT_THROW(Asn1DecodePrivateKey(certs, stored, key), TlsError);
}

// Half a certificate must raise, with the failing step as source and some description.
TEST_F(TlsAsn1, DamagedCertificateRaisesWithTheDecoderStep) {
    Bytes der = Fixture("p256.crt.der");
    der.resize(der.size() / 2);
    KeyInfo key;
    try {
        Asn1DecodeCertificate(der, key);
        FAIL() << "no error";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.source(), "Asn1DecodeCertificate.CertCreateCertificateContext");
        EXPECT_FALSE(e.description().empty());
    }
    // A complete certificate with one extra byte is refused too: the decoder has to use up its
    // whole input.
    Bytes trailing = Fixture("p256.crt.der");
    trailing.push_back(0);
    EXPECT_THROW(Asn1DecodeCertificate(trailing, key), TlsError);
}

} // namespace
} // namespace sr::tls
