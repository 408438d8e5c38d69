// Host names against certificate names, and root sets from PEM bundles.
#include "online/pki/cert_validation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace sr::online;

namespace {

TEST(CertHostName, NamesWwwFormsAndWildcards) {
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
        {"*.B.C", "A.b.c", true},
        {"*.b.c", "a.bb.c", false},
        {"a*.b.c", "ab.b.c", false}, // only a leading star is a wildcard
        {"*.b.c", "", false},
        {"", "a.b.c", false},
        {"127.0.0.1", "127.0.0.1", true}, // an address only as a DNS name of that text
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvPkiHostMatches(c.name, c.host), c.match) << c.name << " / " << c.host;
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
    EXPECT_FALSE(pvPkiCertValidate(QStringLiteral("localhost"), certs, {}, nullptr, false, text));
    EXPECT_EQ(text, QStringLiteral("No certificate subject name matches target host name"));
}

TEST(CertRootStore, BundleWithCertificatesMakesAStoreAndOthersNone) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.pem");
    { std::ofstream(empty.toStdString()) << "no certificates here\n"; }
    EXPECT_EQ(pvPkiPemImportRootCaCertStore(empty), nullptr);
    EXPECT_EQ(pvPkiPemImportRootCaCertStore(dir.filePath("missing.pem")), nullptr);
    auto system =
        pvPkiPemImportRootCaCertStore(QString::fromLatin1(sr::platform::crypto::SystemCaBundlePath()));
    ASSERT_NE(system, nullptr);
    EXPECT_GT(system->Certificates().size(), 50u);
}

} // namespace
