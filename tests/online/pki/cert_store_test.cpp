// The program's certificate store: store paths taken apart, searches by subject, thumbprint and issuer names,
// the private-key rule, the host's choice, the chain without its root, and the keys in the engine's forms.
#include "online/pki/cert_store.h"

#include "platform/crypto/crypto_certinfo.h"
#include "platform/crypto/crypto_der.h"

#include <QDir>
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

// Builds one small certificate tree with the openssl tool for the whole suite and lays it out as
// store folders inside a temporary directory. The tests add scratch files beside the generated
// ones but leave the store folders as they were set up, so they can run in any order.
class CertStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first because P() builds its paths from this directory.
        s_dir = new QTemporaryDir;
        // Set before the first Store() call, so that the store root is asked for only after the
        // configuration folder points into the temporary directory.
        qputenv("XDG_CONFIG_HOME", s_dir->filePath("config").toUtf8());
        const QString ext = P("ca.ext");
        QFile e(ext);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        // Only the intermediate is signed with these extensions; they mark it as an authority that
        // may sign other certificates.
        e.write("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
        e.close();
        // root -> intermediate -> leaf (RSA); root -> leaf2 (EC P-384); a certificate without its key.
        ASSERT_TRUE(OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Store Root",
                             "-days", "30", "-keyout", P("root.key"), "-out", P("root.crt")}));
        // The order matters: each signature needs the certificate and key files of its issuer, so
        // the intermediate must exist before the first leaf is signed.
        ASSERT_TRUE(Sign("int", "rsa:2048", "/O=Store Lab/CN=Store Intermediate", "root", ext));
        ASSERT_TRUE(Sign("leaf", "rsa:2048", "/CN=Store Leaf One", "int", QString()));
        ASSERT_TRUE(Sign("leaf2", "ec", "/CN=Store Leaf Two", "root", QString()));
        ASSERT_TRUE(Sign("nokey", "rsa:2048", "/CN=Store No Key", "root", QString()));
        const QString my = Store("CURRENT_USER/MY");
        // The a-, b- and c- prefixes give the files a fixed name order, and the tests expect the
        // first leaf to come before the second. One file has the certificate before the key and
        // the next has them reversed, so both layouts are read.
        Put(my + "/a-leaf.pem", ReadAll(P("leaf.crt")) + ReadAll(P("leaf.key")));
        Put(my + "/b-leaf2.pem", ReadAll(P("leaf2.key")) + ReadAll(P("leaf2.crt")));
        Put(my + "/c-nokey.pem", ReadAll(P("nokey.crt")));
        // A valid PEM key under another extension, with no certificate beside it; the searches
        // must give the same results with this file in the folder.
        Put(my + "/not-a-pem.txt", ReadAll(P("root.key")));
        // The intermediate's file carries its key: it still comes after the leaf, and its key is not taken.
        Put(Store("CURRENT_USER/CA") + "/int.pem", ReadAll(P("int.crt")) + ReadAll(P("int.key")));
        Put(Store("CURRENT_USER/Root") + "/root.pem", ReadAll(P("root.crt")));
        // A store name with two levels, reached in the searches as LOCAL_MACHINE\Web\Sites.
        Put(Store("LOCAL_MACHINE/Web/Sites") + "/leaf2.pem",
            ReadAll(P("leaf2.crt")) + ReadAll(P("leaf2.key")));
        // The imports return binary certificates, so each one also gets a DER copy for Der() to
        // compare with.
        for (const char* name : {"root", "int", "leaf", "leaf2", "nokey"})
            ASSERT_TRUE(OpenSsl({"x509", "-in", P(QString::fromLatin1(name) + ".crt"), "-outform", "DER",
                                 "-out", P(QString::fromLatin1(name) + ".der")}));
    }
    // Deleting the QTemporaryDir also removes the folder with all keys and stores in it.
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Makes a key and a signing request, then has the given authority sign the request. The key
    // type ec stands for a P-384 key, and other values go to openssl unchanged. An empty ext adds
    // no extension file.
    static bool Sign(const QString& name, const QString& keyType, const QString& subject, const QString& ca,
                     const QString& ext) {
        QStringList key = keyType == "ec"
                              ? QStringList{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-384"}
                              : QStringList{"-newkey", keyType};
        QStringList sign = {"x509",         "-req",   "-in",           P(name + ".csr"),  "-CA",
                            P(ca + ".crt"), "-CAkey", P(ca + ".key"),  "-CAcreateserial", "-days",
                            "30",           "-out",   P(name + ".crt")};
        if (!ext.isEmpty())
            sign << "-extfile" << ext;
        // The && keeps the signing step from running when the request could not be made, since
        // that step reads the .csr file written here.
        return OpenSsl(QStringList{"req"} + key +
                       QStringList{"-nodes", "-subj", subject, "-keyout", P(name + ".key"), "-out",
                                   P(name + ".csr")}) &&
               OpenSsl(sign);
    }
    // Also creates the folder with its parents, so a caller can write into the returned path at
    // once.
    static QString Store(const QString& relative) {
        QString path = pvPkiStoreRoot() + "/" + relative;
        QDir().mkpath(path);
        return path;
    }
    // A failed ASSERT leaves only this helper, not its caller, though the failure is still
    // recorded. The file is flushed and closed when f goes out of scope.
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString P(const QString& name) { return s_dir->filePath(name); }
    static Bytes Der(const QString& name) { return ToBytes(ReadAll(P(name + ".der"))); }
    // Copies the bytes out of the collection; the index must exist and the item must hold bytes,
    // because both results are dereferenced unchecked.
    static Bytes Item(const TlsCollection& c, int i) { return *sr::tls::ValueBytes(*c.ItemAt(i)); }
    static QTemporaryDir* s_dir;
};

QTemporaryDir* CertStoreTest::s_dir = nullptr;

TEST(CertStorePath, PartsOfAStorePath) {
    struct Case {
        const char* path;
        std::int32_t location;
        const char* store;
        const char* subject;
    };
    for (const Case& c : {Case{"LOCAL_MACHINE\\Root\\Test CA", 0x20000, "Root", "Test CA"},
                          Case{"Test CA", 0x10000, "MY", "Test CA"}, Case{"CURRENT_USER", 0x10000, "MY", ""},
                          Case{"MY\\", 0x10000, "MY", ""}, Case{"A\\B\\C", 0x10000, "A\\B", "C"},
                          Case{"USERS\\Other\\x", 0x60000, "Other", "x"},
                          Case{"current_user", 0x10000, "MY", "current_user"}}) {
        SCOPED_TRACE(c.path);
        const StorePath p = pvPkiStoreSplitPath(QString::fromLatin1(c.path));
        EXPECT_EQ(p.Location, c.location);
        EXPECT_EQ(p.Store.toStdString(), c.store);
        EXPECT_EQ(p.Subject.toStdString(), c.subject);
    }
}

TEST_F(CertStoreTest, SearchesFindTheKeyedCertificateWithItsChain) {
    // Supplies the thumbprint for one of the searches below, which passes it in lower case to show
    // that the case of the hex digits does not matter.
    sr::platform::crypto::CertificateFacts leaf2;
    ASSERT_TRUE(sr::platform::crypto::DescribeCertificate(Der("leaf2"), leaf2));
    // Issuer searches take encoded names, not text. Each throwaway self-signed certificate is made
    // only to get its subject name in that form; the second has the same name as the intermediate
    // but a different key, so only the name can match. The dn files are overwritten on each pass.
    std::vector<Bytes> issuers;
    for (const char* subject : {"/CN=Nobody Here", "/O=Store Lab/CN=Store Intermediate"}) {
        sr::platform::crypto::CertificateFacts f;
        ASSERT_TRUE(
            OpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                     "-subj", subject, "-keyout", P("dn.key"), "-out", P("dn.crt"), "-outform", "DER"}));
        ASSERT_TRUE(sr::platform::crypto::DescribeCertificate(ToBytes(ReadAll(P("dn.crt"))), f));
        issuers.push_back(f.SubjectName);
    }
    struct Case {
        const char* name;
        CertStoreQuery query;
        std::vector<const char*> chain; // empty: nothing found
    };
    // Chains stop below the root: the first leaf brings the intermediate along, while the second,
    // signed by the root itself, comes alone. A certificate that matches but has no key counts as
    // nothing found.
    const std::vector<Case> cases = {
        {"any_of_the_user", CertStoreQuery::FromPath("CURRENT_USER"), {"leaf", "int"}},
        {"subject_text_any_case", CertStoreQuery::FromPath("store leaf two"), {"leaf2"}},
        {"thumbprint",
         CertStoreQuery::FromPath(QString::fromStdString(leaf2.Thumbprint).toLower()),
         {"leaf2"}},
        {"store_below_a_location",
         CertStoreQuery::FromPath("LOCAL_MACHINE\\Web\\Sites\\Leaf Two"),
         {"leaf2"}},
        {"matches_without_a_key", CertStoreQuery::FromPath("Store No Key"), {}},
        {"no_match", CertStoreQuery::FromPath("CURRENT_USER\\MY\\nothing like it"), {}},
        {"store_outside_the_folder", CertStoreQuery::FromPath("CURRENT_USER\\..\\..\\MY\\Leaf"), {}},
        {"second_issuer_name", CertStoreQuery::FromIssuers(issuers), {"leaf", "int"}},
        {"issuer_name_of_no_one", CertStoreQuery::FromIssuers({issuers[0]}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsCollection certs, keys;
        PkiError error;
        // Without a chooser the first match that has a key is taken, which is why a search of the
        // whole user location gives the first leaf although the second one is there too.
        const bool found = pvPkiSystemStoreImportCertificate(c.query, nullptr, certs, keys, error);
        ASSERT_EQ(found, !c.chain.empty()) << error.Description.toStdString();
        if (!found) {
            EXPECT_EQ(error.Number, 0) << "nothing found is recorded by the caller";
            continue;
        }
        ASSERT_EQ(certs.Count(), static_cast<int>(c.chain.size()));
        for (size_t i = 0; i < c.chain.size(); ++i)
            EXPECT_EQ(Item(certs, static_cast<int>(i)), Der(QString::fromLatin1(c.chain[i]))) << i;
        ASSERT_EQ(keys.Count(), 1);
        // The single key must belong to the certificate at index 0, not to an issuer further down
        // the chain.
        EXPECT_TRUE(sr::platform::crypto::PrivateKeyMatches(Item(keys, 0), Item(certs, 0)));
    }
}

TEST_F(CertStoreTest, TheHostChoosesAmongCertificatesWithAKey) {
    QStringList offered;
    // 1 picks the second entry offered, which is the second leaf; -1 declines, and the import then
    // reports nothing found.
    for (int pick : {1, -1}) {
        SCOPED_TRACE(pick);
        // Keeps the offered descriptions for the checks below and answers with an index into that
        // list.
        const CertificateChooser chooser = [&](const QStringList& descriptions) {
            offered = descriptions;
            return pick;
        };
        TlsCollection certs, keys;
        PkiError error;
        const bool found = pvPkiSystemStoreImportCertificate(CertStoreQuery::FromPath("CURRENT_USER\\MY\\"),
                                                             &chooser, certs, keys, error);
        ASSERT_EQ(offered.size(), 2) << "the certificate without a key is not offered";
        EXPECT_TRUE(offered[0].startsWith("CN=Store Leaf One (")) << offered[0].toStdString();
        EXPECT_EQ(found, pick >= 0);
        if (found) {
            EXPECT_EQ(Item(certs, 0), Der("leaf2"));
        }
    }
}

TEST_F(CertStoreTest, KeysComeOutInTheEngineForms) {
    // RSA: the PKCS#8 form openssl writes; EC: SEC 1 with its named curve and no public key.
    ASSERT_TRUE(OpenSsl(
        {"pkcs8", "-topk8", "-nocrypt", "-in", P("leaf.key"), "-outform", "DER", "-out", P("leaf.p8")}));
    ASSERT_TRUE(
        OpenSsl({"ec", "-in", P("leaf2.key"), "-no_public", "-outform", "DER", "-out", P("leaf2.sec1")}));
    struct Case {
        const char* key;
        const char* expected;
    };
    // One row for each key type, since RSA and EC keys leave the export in different encodings.
    for (const Case& c : {Case{"leaf.key", "leaf.p8"}, Case{"leaf2.key", "leaf2.sec1"}}) {
        SCOPED_TRACE(c.key);
        Bytes der;
        // The export takes DER, so the PEM key is converted first; key.der is reused by both rows.
        ASSERT_TRUE(OpenSsl({"pkey", "-in", P(c.key), "-outform", "DER", "-out", P("key.der")}));
        ASSERT_TRUE(sr::platform::crypto::ExportPrivateKey(ToBytes(ReadAll(P("key.der"))), der));
        EXPECT_EQ(der, ToBytes(ReadAll(P(c.expected))));
    }
    sr::platform::crypto::EcPrivateKey ec;
    const Bytes sec1 = ToBytes(ReadAll(P("leaf2.sec1")));
    ASSERT_TRUE(sr::platform::crypto::DecodeEcPrivateKey(sec1.data(), sec1.size(), ec));
    // This is the identifier of the P-384 curve, whose private keys take 384 / 8 = 48 bytes.
    EXPECT_EQ(ec.curveOid, "1.3.132.0.34");
    EXPECT_EQ(ec.privateKey.size(), 48u);

    // The append step: the keyed certificate goes first whichever order the appends came in; one without a
    // key is appended and says so.
    TlsCollection certs, keys;
    PkiError error;
    // An empty key makes the call return false, yet the certificate stays in the collection, as
    // the count of 2 below shows.
    EXPECT_FALSE(pvPkiAppendCertContext(Der("int"), {}, certs, keys, error));
    EXPECT_EQ(error.Source.toStdString(), "cTlsSocket::pvPkiExportPrivateKey (online/pki/cert_store.cpp)");
    ASSERT_TRUE(OpenSsl({"pkey", "-in", P("leaf.key"), "-outform", "DER", "-out", P("leaf.key.der")}));
    // The certificate with a key moves in front of the intermediate appended before it, so the
    // leaf ends at index 0 and the intermediate at 1.
    EXPECT_TRUE(pvPkiAppendCertContext(Der("leaf"), ToBytes(ReadAll(P("leaf.key.der"))), certs, keys, error));
    ASSERT_EQ(certs.Count(), 2);
    EXPECT_EQ(Item(certs, 0), Der("leaf"));
    EXPECT_EQ(Item(certs, 1), Der("int"));
    ASSERT_EQ(keys.Count(), 1);
    EXPECT_EQ(Item(keys, 0), ToBytes(ReadAll(P("leaf.p8"))));
}

} // namespace
