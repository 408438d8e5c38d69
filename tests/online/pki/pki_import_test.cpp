// Certificate and key import from files made by the openssl tool at run time: PEM sets, password-encrypted
// PKCS#8 under the schemes openssl writes, and PKCS#12 bundles.
#include "online/pki/pki_import.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "pki_test_util.h"

using namespace sr::online;
using namespace sr::online::test;
using sr::tls::Bytes;
using sr::tls::TlsCollection;

namespace {

// The file is closed when f goes out of scope, so its content is on disk before openssl or an
// import opens it. A failed ASSERT leaves only this helper.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Creates one root, one leaf and the leaf's key in several encodings, once for all tests here. The
// tests read these files and write their own under other names, so none depends on another having
// run.
class PkiImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Needed before any P() call, which takes its paths from this directory.
        s_dir = new QTemporaryDir;
        // A root and a leaf it signs, with the leaf's key as plain PKCS#8.
        ASSERT_TRUE(OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Import Test Root",
                             "-days", "30", "-keyout", P("ca.key"), "-out", P("ca.crt")}));
        ASSERT_TRUE(OpenSsl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                             "/CN=import.test", "-keyout", P("leaf.key"), "-out", P("leaf.csr")}));
        // Signing reads the request and both root files, so it has to follow the two steps above.
        ASSERT_TRUE(OpenSsl({"x509", "-req", "-in", P("leaf.csr"), "-CA", P("ca.crt"), "-CAkey", P("ca.key"),
                             "-CAcreateserial", "-days", "30", "-out", P("leaf.crt")}));
        // The imports return certificates as DER, so the expected values are kept in that form
        // too.
        ASSERT_TRUE(OpenSsl({"x509", "-in", P("leaf.crt"), "-outform", "DER", "-out", P("leaf.der")}));
        ASSERT_TRUE(OpenSsl({"x509", "-in", P("ca.crt"), "-outform", "DER", "-out", P("ca.der")}));
        // The decryption test compares with this encoding, while the PEM set test compares with
        // the SEC 1 form made next.
        ASSERT_TRUE(OpenSsl(
            {"pkcs8", "-topk8", "-nocrypt", "-in", P("leaf.key"), "-outform", "DER", "-out", P("leaf.p8")}));
        // The EC key in the form the engine reads: SEC 1 with its named curve, without the public key.
        ASSERT_TRUE(
            OpenSsl({"ec", "-in", P("leaf.key"), "-no_public", "-outform", "DER", "-out", P("leaf.sec1")}));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString P(const QString& name) { return s_dir->filePath(name); }
    // Takes the full file name with its extension, so it reads the .p8 and .sec1 keys as well as
    // certificates.
    static Bytes Der(const QString& name) { return ToBytes(ReadAll(P(name))); }
    // Returns a copy; the index must exist and the item must hold bytes.
    static Bytes Item(const TlsCollection& c, int i) { return *sr::tls::ValueBytes(*c.ItemAt(i)); }
    static QTemporaryDir* s_dir;
};

QTemporaryDir* PkiImportTest::s_dir = nullptr;

// One way of encrypting the leaf's key together with the expected outcome. The error text is
// compared as a whole, so the identifier shown in it has to be right as well.
struct EncryptedCase {
    const char* name;
    QStringList pkcs8Args; // how openssl encrypts the key
    const char* password;  // given to the import
    const char* error;     // empty: decrypts to the plain key
};

TEST_F(PkiImportTest, EncryptedKeysDecryptOrNameWhatIsWrong) {
    // The first three rows must decrypt. SHA-1 is the default hash of PBKDF2 and is left out of
    // the DER when used, so that row checks that the import fills it in. The last three rows use
    // schemes the import does not support, and it must name the identifier it stopped at.
    const std::vector<EncryptedCase> cases = {
        {"aes256_sha256", {"-v2", "aes-256-cbc", "-v2prf", "hmacWithSHA256"}, "s3cret", ""},
        {"aes128_sha512", {"-v2", "aes-128-cbc", "-v2prf", "hmacWithSHA512"}, "s3cret", ""},
        {"des3_sha1_default_prf", {"-v2", "des3", "-v2prf", "hmacWithSHA1"}, "s3cret", ""},
        {"wrong_password", {"-v2", "aes-256-cbc"}, "wrong", "Incorrect password"},
        {"aes192", {"-v2", "aes-192-cbc"}, "s3cret", "Unknown encryption OID (2.16.840.1.101.3.4.1.22)"},
        {"sha384_prf",
         {"-v2", "aes-256-cbc", "-v2prf", "hmacWithSHA384"},
         "s3cret",
         "Unknown hash OID (1.2.840.113549.2.10)"},
        {"pbes1",
         {"-v1", "PBE-SHA1-3DES"},
         "s3cret",
         "Unknown encryption scheme OID (1.2.840.113549.1.12.1.3)"},
    };
    const Bytes plain = Der("leaf.p8");
    for (const EncryptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = P(QString::fromLatin1(c.name) + ".enc.der");
        // Each key is encrypted with s3cret; only the wrong_password row gives the import
        // something else.
        ASSERT_TRUE(OpenSsl(QStringList{"pkcs8", "-topk8", "-in", P("leaf.key"), "-outform", "DER", "-out",
                                        out, "-passout", "pass:s3cret"} +
                            c.pkcs8Args));
        Bytes result;
        PkiError error;
        const bool ok =
            pvPkiPemDecryptPrivateKey(ToBytes(ReadAll(out)), QString::fromLatin1(c.password), result, error);
        // Looks at the first character: a terminating zero means an empty string, so success is
        // expected.
        if (*c.error == 0) {
            ASSERT_TRUE(ok) << error.Description.toStdString();
            EXPECT_EQ(result, plain);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.Description.toStdString(), c.error);
            // The constant is above the signed 32-bit range, so the cast turns it into the
            // negative number that Number holds.
            EXPECT_EQ(error.Number, static_cast<std::int32_t>(0x80040000u));
            EXPECT_EQ(error.Source.toStdString(),
                      "cTlsSocket::pvPkiPemDecryptPrivateKey (online/pki/pki_import.cpp)");
            // A failed decryption must not leave partial output for the caller.
            EXPECT_TRUE(result.empty());
        }
    }
}

TEST_F(PkiImportTest, TemplateWalkerFillsWhatTheDerLacks) {
    // SEQUENCE { SEQUENCE { OID 1.2.3, SEQUENCE { OCTET "ab", INTEGER 5, INTEGER 32 } }, SEQUENCE { OID 1.2.4
    // } }
    const Bytes der = {0x30, 0x18, 0x30, 0x10, 0x06, 0x02, 0x2A, 0x03, 0x30, 0x0A, 0x04, 0x02, 'a',
                       'b',  0x02, 0x01, 0x05, 0x02, 0x01, 0x20, 0x30, 0x04, 0x06, 0x02, 0x2A, 0x04};
    // Each letter in the template yields one item and parentheses open a nested sequence, so six
    // letters give six items whatever the DER holds. That keeps the positions fixed for callers.
    const TlsCollection v = pvPkiAsn1Decode(der, "((o(xi(o)))(ox))");
    ASSERT_EQ(v.Count(), 6);
    EXPECT_EQ(sr::tls::ValueText(*v.ItemAt(0)), "1.2.3");
    EXPECT_EQ(Item(v, 1), (Bytes{'a', 'b'}));
    // The INTEGER 32 that follows has no letter in the template. It is skipped without moving
    // later items: 1.2.4 still arrives at index 4.
    EXPECT_EQ(sr::tls::ValueLong(*v.ItemAt(2)), 5);
    EXPECT_EQ(sr::tls::ValueText(*v.ItemAt(3)), "") << "the missing hash is an empty placeholder";
    EXPECT_EQ(sr::tls::ValueText(*v.ItemAt(4)), "1.2.4");
    EXPECT_TRUE(Item(v, 5).empty()) << "the missing IV";
    // 05 00 is an ASN.1 NULL, so nothing fits the template and the count must still be 6.
    EXPECT_EQ(pvPkiAsn1Decode(Bytes{0x05, 0x00}, "((o(xi(o)))(ox))").Count(), 6)
        << "not a sequence: all placeholders";
}

TEST_F(PkiImportTest, PemSetsGiveTheChainInFileOrderAndOneKey) {
    const QByteArray leaf = ReadAll(P("leaf.crt")), ca = ReadAll(P("ca.crt")), key = ReadAll(P("leaf.key"));
    // Surrounding text on a boundary line and header lines inside a block; the same root again, lower-cased
    // base64 aside, in a second file.
    QByteArray decorated = ca;
    // Puts text before and after the opening marker and a header line inside the block; the
    // decoded certificate must still equal the plain one.
    decorated.replace("-----BEGIN CERTIFICATE-----",
                      "junk -----BEGIN CERTIFICATE----- junk\nComment: a header");
    // Across the two sets the files hold leaf, root, root and key. The repeated root is dropped
    // although its block looks different here, which leaves two certificates.
    Write(P("set1.pem"), leaf + "\r\n" + decorated);
    Write(P("set2.pem"), ca + key);
    Write(P("chain-only.pem"), leaf + ca);
    ASSERT_TRUE(OpenSsl(
        {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", P("other.key")}));

    TlsCollection certs, keys;
    PkiError error;
    // Certificates alone are not enough: with no key in the files the import returns false.
    EXPECT_FALSE(pvPkiPemImportCertificates({P("chain-only.pem"), P("missing.pem")}, {}, certs, keys, error));
    EXPECT_EQ(error.Number, 0) << "the caller words it";

    // The failed import may have left certificates behind, which would spoil the count and order
    // checked next.
    certs.Clear();
    ASSERT_TRUE(pvPkiPemImportCertificates({P("set1.pem"), P("set2.pem")}, {}, certs, keys, error));
    ASSERT_EQ(certs.Count(), 2);
    EXPECT_EQ(Item(certs, 0), Der("leaf.der"));
    EXPECT_EQ(Item(certs, 1), Der("ca.der"));
    ASSERT_EQ(keys.Count(), 1);
    // The file holds the key as PKCS#8, but the import returns it as SEC 1 without the public key.
    EXPECT_EQ(Item(keys, 0), Der("leaf.sec1"));

    // Two keys: the first is kept, never a two-item collection.
    certs.Clear();
    keys.Clear();
    // The order of the files decides: the leaf's key in the first file wins over the one in the
    // second.
    ASSERT_TRUE(pvPkiPemImportCertificates({P("set2.pem"), P("other.key")}, {}, certs, keys, error));
    ASSERT_EQ(keys.Count(), 1);
    EXPECT_EQ(Item(keys, 0), Der("leaf.sec1"));

    // One encrypted key that does not open fails the whole set, though a plain key was found.
    ASSERT_TRUE(OpenSsl({"pkcs8", "-topk8", "-in", P("other.key"), "-v2", "aes-256-cbc", "-passout",
                         "pass:right", "-out", P("other.enc.pem")}));
    certs.Clear();
    keys.Clear();
    // The second key was encrypted with another password, so it cannot be opened here.
    EXPECT_FALSE(
        pvPkiPemImportCertificates({P("set2.pem"), P("other.enc.pem")}, "wrong", certs, keys, error));
    EXPECT_EQ(error.Description.toStdString(), "Incorrect password");
}

TEST_F(PkiImportTest, Pkcs12PutsTheKeyedCertificateFirst) {
    // The root goes in first on purpose: the keyed certificate must still come out first.
    Write(P("ca-then-leaf.pem"), ReadAll(P("ca.crt")) + ReadAll(P("leaf.crt")));
    // The empty password is a case of its own: the bundle is still written with a password, one of
    // length zero.
    for (const char* password : {"p12pass", ""}) {
        SCOPED_TRACE(password);
        // The password becomes part of the file name, giving bundlep12pass.p12 and bundle.p12; the
        // wrong-password check after the loop opens the first of them again.
        const QString file = P(QStringLiteral("bundle%1.p12").arg(QString::fromLatin1(password)));
        ASSERT_TRUE(OpenSsl({"pkcs12", "-export", "-in", P("ca-then-leaf.pem"), "-inkey", P("leaf.key"),
                             "-passout", QStringLiteral("pass:") + password, "-out", file}));
        TlsCollection certs, keys;
        PkiError error;
        ASSERT_TRUE(pvPkiPkcs12ImportCertificates(file, QString::fromLatin1(password), certs, keys, error))
            << error.Description.toStdString();
        ASSERT_EQ(certs.Count(), 2);
        EXPECT_EQ(Item(certs, 0), Der("leaf.der"));
        EXPECT_EQ(Item(certs, 1), Der("ca.der"));
        ASSERT_EQ(keys.Count(), 1);
        // Only the presence of the key is checked here, not its encoding.
        EXPECT_FALSE(Item(keys, 0).empty());
    }
    TlsCollection certs, keys;
    PkiError error;
    EXPECT_FALSE(pvPkiPkcs12ImportCertificates(P("bundlep12pass.p12"), "wrong", certs, keys, error));
    EXPECT_NE(error.Number, 0);
    EXPECT_FALSE(error.Description.contains("wrong")) << "the password stays out of the text";
    // Checked before the next call, which is handed the same collections.
    EXPECT_TRUE(certs.Empty());
    // A bundle that does not exist fails by return value as well, not by an exception.
    EXPECT_FALSE(pvPkiPkcs12ImportCertificates(P("none.p12"), "", certs, keys, error));
}

} // namespace
