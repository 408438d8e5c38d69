// Host names against certificate names, and root sets from PEM bundles.
#include "online/pki/cert_validation.h"
#include "platform/crypto/public_suffix.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace sr::online;

namespace {

// A small list in the Public Suffix List's form, in place of the system's for the test's lifetime.
class PublicSuffixes {
public:
    // m_dir is a member and therefore exists before this body asks it for a path.
    PublicSuffixes() {
        const QString path = m_dir.filePath("suffixes.dat");
        // The temporary stream closes at the end of this statement, so the list is complete on
        // disk before its path is handed over. The comment line, the blank line and the spaces
        // around org check the parsing: *.org below is refused only if org is read without its
        // spaces.
        std::ofstream(path.toStdString()) << "// test list\ncom\nuk\nco.uk\n*.ck\n!www.ck\n\n  org  \n";
        sr::platform::crypto::testing::UsePublicSuffixList(path.toStdString());
    }
    // An empty path ends the replacement. This body runs before m_dir is destroyed, so the list is
    // let go before its file disappears.
    ~PublicSuffixes() { sr::platform::crypto::testing::UsePublicSuffixList({}); }
    // A copy would end the replacement early, when the first of the two objects is destroyed.
    PublicSuffixes(const PublicSuffixes&) = delete;
    PublicSuffixes& operator=(const PublicSuffixes&) = delete;

private:
    QTemporaryDir m_dir;
};

TEST(CertHostName, NamesWwwFormsAndWildcards) {
    // Must stay alive for the whole loop, because the wildcard rows depend on this list.
    const PublicSuffixes suffixes;
    struct Case {
        const char* name;
        const char* host;
        bool match;
    };
    const Case cases[] = {
        {"updates.example.org", "updates.example.org", true},
        {"Updates.Example.ORG", "updates.example.org", true},
        {"updates.example.org", "UPDATES.example.org", true},
        {"www.example.org", "example.org", true}, // the www. form of the host
        {"example.org", "www.example.org", false},
        {"www.example.org", "ww.example.org", false},
        {"*.b.c", "a.b.c", true},
        {"*.b.c", "x.a.b.c", false}, // one label only
        {"*.b.c", "b.c", false},
        {"*.b.c", ".b.c", false},
        {"*.B.C", "A.b.c", true},
        {"*.b.c", "a.bb.c", false},
        {"*.b.c", "", false},
        {"", "a.b.c", false},
        // The star only as the whole left-most label.
        {"a*.b.c", "ab.b.c", false},
        {"*a.b.c", "ba.b.c", false},
        {"a.*.c", "a.b.c", false},
        {"*.*.c", "a.b.c", false},
        {"*", "com", false},
        {"*.", "com.", false},
        // Never over a single label or a public suffix, by the list's plain, wildcard and exception rules.
        {"*.com", "example.com", false},
        {"*.test", "example.test", false},
        {"*.co.uk", "example.co.uk", false},
        {"*.example.co.uk", "www.example.co.uk", true},
        {"*.shop.ck", "a.shop.ck", false},
        {"*.www.ck", "a.www.ck", true},
        {"*.org", "example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvPkiHostMatches(c.name, c.host), c.match) << c.name << " / " << c.host;
}

TEST(CertHostName, PublicSuffixesWithoutAListAreTheSingleLabels) {
    // A list that cannot be read leaves only the single-label rule: com is still a suffix, but
    // co.uk no longer is.
    sr::platform::crypto::testing::UsePublicSuffixList("/nonexistent/suffixes.dat");
    EXPECT_TRUE(sr::platform::crypto::IsPublicSuffix("com"));
    EXPECT_FALSE(sr::platform::crypto::IsPublicSuffix("co.uk"));
    EXPECT_FALSE(pvPkiHostMatches("*.com", "example.com"));
    EXPECT_TRUE(pvPkiHostMatches("*.example.com", "www.example.com"));
    // The replacement is shared by the whole process, so it is ended here for later tests. The
    // checks above are EXPECTs, which do not return early and so cannot skip this line.
    sr::platform::crypto::testing::UsePublicSuffixList({});
}

TEST(CertHostName, HostAddressesAreWrittenAddresses) {
    struct Case {
        const char* host;
        size_t size; // 0: a name
    };
    // Only complete addresses count: 1.2.3 lacks a part, and four leading numbers do not turn a
    // longer name into an address. Brackets are accepted around an IPv6 address but do not make
    // localhost one.
    const Case cases[] = {{"192.0.2.1", 4},           {"::1", 16},  {"[2001:db8::1]", 16},
                          {"1.2.3.4.example.com", 0}, {"1.2.3", 0}, {"localhost", 0},
                          {"[localhost]", 0},         {"", 0}};
    for (const Case& c : cases) {
        sr::platform::crypto::ByteVector address;
        EXPECT_EQ(sr::platform::crypto::HostIpAddress(c.host, address), c.size != 0) << c.host;
        if (c.size != 0) {
            EXPECT_EQ(address.size(), c.size) << c.host;
        }
    }
}

TEST(CertHostName, ACertificateWithoutSubjectAlternativeNamesNamesNoHost) {
    QTemporaryDir dir;
    const QString key = dir.filePath("k.pem"), crt = dir.filePath("c.der");
    const int rc =
        std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout '" +
                     key.toStdString() + "' -outform DER -out '" + crt.toStdString() +
                     "' -days 2 -subj /CN=localhost 2>/dev/null")
                        .c_str());
    ASSERT_EQ(rc, 0);
    QFile f(crt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray der = f.readAll();
    sr::tls::TlsCollection certs;
    certs.Add(sr::tls::Bytes(der.begin(), der.end()));
    QString text;
    EXPECT_TRUE(pvPkiCertGetDnsNames(sr::tls::Bytes(der.begin(), der.end())).empty());
    // The common name is localhost, exactly the host asked for, and still does not count: host
    // names are taken from the subject alternative names alone.
    EXPECT_FALSE(pvPkiCertValidate(QStringLiteral("localhost"), certs, {}, nullptr, false, text));
    EXPECT_EQ(text, QStringLiteral("No certificate subject name matches target host name"));
}

TEST(CertRootStore, BundleWithCertificatesMakesAStoreAndOthersNone) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.pem");
    { std::ofstream(empty.toStdString()) << "no certificates here\n"; }
    // A readable file without certificates gives a null store rather than an empty one, the same
    // as a missing file.
    EXPECT_EQ(pvPkiPemImportRootCaCertStore(empty), nullptr);
    EXPECT_EQ(pvPkiPemImportRootCaCertStore(dir.filePath("missing.pem")), nullptr);
    auto system =
        pvPkiPemImportRootCaCertStore(QString::fromLatin1(sr::platform::crypto::SystemCaBundlePath()));
    ASSERT_NE(system, nullptr);
    // Needs a machine with a system bundle; the low bound of 50 leaves room for differences
    // between systems.
    EXPECT_GT(system->Certificates().size(), 50u);
}

} // namespace
