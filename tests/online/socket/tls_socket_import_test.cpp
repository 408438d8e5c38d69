// Certificates and keys imported from files into the TLS socket: the import frame (a failure keeps what the
// socket held and words it), an imported chain and key presented to openssl s_server that insists on a client
// certificate, and the self-signed certificate a listener without one makes.
#include "tls_peer_support.h"

#include "online/pki/pki_import.h"

#include <QFile>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// One set of certificates serves the whole suite: a CA, an EC server leaf and an RSA client leaf.
// The client's identity exists both as a PKCS#12 bundle and as PEM files with an encrypted key, so
// both import paths can be tested with the same certificate and key. Tests that need more files
// add them under names of their own.
class TlsSocketImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        // Must come first, because P() goes through this pointer.
        s_certs = new CertFactory;
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        ASSERT_TRUE(s_certs->MakeLeaf("server", "ca", "ec", "DNS:localhost"));
        // The usage given here replaces MakeLeaf's default of serverAuth, as this leaf is
        // presented by a client.
        ASSERT_TRUE(s_certs->MakeLeaf("client", "ca", "rsa", "DNS:localhost", 30,
                                      QStringLiteral("extendedKeyUsage=clientAuth")));
        // The bundle holds the client's certificate, its key and the CA's certificate, hence the
        // two certificates expected after an import.
        ASSERT_TRUE(RunTool("openssl", {"pkcs12", "-export", "-in", P("client.crt"), "-inkey",
                                        P("client.key"), "-certfile", P("ca.crt"), "-passout",
                                        "pass:bundle-pass", "-out", P("client.p12")}));
        ASSERT_TRUE(RunTool("openssl", {"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", P("client.key"),
                                        "-passout", "pass:key-pass", "-out", P("client.enc.key")}));
    }
    static void TearDownTestSuite() {
        // Deleting the factory also removes its temporary folder, so no path from P() is usable
        // afterwards.
        delete s_certs;
        s_certs = nullptr;
    }
    static QString P(const QString& name) { return s_certs->path(name); }
    static CertFactory* s_certs;
};

CertFactory* TlsSocketImportTest::s_certs = nullptr;

TEST_F(TlsSocketImportTest, FailedImportKeepsTheHeldChainAndSaysWhy) {
    cTlsSocket socket;
    ASSERT_TRUE(socket.ImportPkcs12Certificates(P("client.p12"), "bundle-pass"))
        << socket.LastError().Description.toStdString();
    ASSERT_EQ(socket.LocalCertificates().Count(), 2);
    // An RSA key comes out as the PKCS#8 form openssl itself writes for it.
    ASSERT_TRUE(RunTool("openssl", {"pkcs8", "-topk8", "-nocrypt", "-in", P("client.key"), "-outform", "DER",
                                    "-out", P("client.p8")}));
    QFile p8(P("client.p8"));
    ASSERT_TRUE(p8.open(QIODevice::ReadOnly));
    const QByteArray p8Bytes = p8.readAll();
    ASSERT_EQ(socket.LocalPrivateKey().Count(), 1);
    EXPECT_EQ(*sr::tls::ValueBytes(*socket.LocalPrivateKey().ItemAt(0)),
              sr::tls::Bytes(p8Bytes.begin(), p8Bytes.end()));
    // The state every failed import below is measured against.
    const sr::tls::TlsCollection held = socket.LocalCertificates();

    // Besides the text, each case names the function expected as the error's source. A wrong key
    // password is reported by the decrypting step, the other two by the import method that was
    // called.
    struct Case {
        const char* name;
        std::function<bool()> import;
        const char* source;
        const char* text;
    };
    // PEM imports take several files joined with "|". The first case supplies two certificates but
    // no key, which counts as having no certificate at all.
    const std::vector<Case> cases = {
        {"pem_without_key",
         [&] { return socket.ImportPemCertificates(P("client.crt") + "|" + P("ca.crt"), ""); },
         "cTlsSocket::ImportPemCertificates (online/socket/tls_socket_import.cpp)",
         "No certificate is available"},
        {"missing_pkcs12", [&] { return socket.ImportPkcs12Certificates(P("none.p12"), ""); },
         "cTlsSocket::ImportPkcs12Certificates (online/socket/tls_socket_import.cpp)",
         "No certificate is available"},
        {"wrong_key_password",
         [&] { return socket.ImportPemCertificates(P("client.crt") + "|" + P("client.enc.key"), "nope"); },
         "cTlsSocket::pvPkiPemDecryptPrivateKey (online/pki/pki_import.cpp)", "Incorrect password"},
    };
    // The cases run in turn on the same socket, so each also starts from what the failure before
    // it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.import());
        EXPECT_EQ(socket.LastError().Number, kTlsSocketError);
        EXPECT_EQ(socket.LastError().Source.toStdString(), c.source);
        EXPECT_EQ(socket.LastError().Description.toStdString(), c.text);
        // The count is asserted first, since the comparison below reads the first item.
        ASSERT_EQ(socket.LocalCertificates().Count(), held.Count());
        EXPECT_EQ(*sr::tls::ValueBytes(*socket.LocalCertificates().ItemAt(0)),
                  *sr::tls::ValueBytes(*held.ItemAt(0)));
    }
}

// The owner imports on the server's request; the peer refuses the handshake without a certificate it trusts.
TEST_F(TlsSocketImportTest, ImportedChainAndKeySatisfyAPeerThatRequiresOne) {
    // Answers the server's certificate request by importing at that moment, and confirms only when
    // the import worked. The base class still counts the request.
    class Importer : public TlsRecorder {
    public:
        using TlsRecorder::TlsRecorder;
        std::function<bool()> import;
        bool imported = false;
        void OnCertificate(sr::tls::TlsCollection& issuers, bool& confirmed) override {
            TlsRecorder::OnCertificate(issuers, confirmed);
            imported = import();
            confirmed = imported;
        }
    };
    struct Case {
        const char* version;
        bool pkcs12;
    };
    // Each source of the client's identity is tried under both protocol versions, as the versions
    // request and send the client certificate differently.
    for (const Case& c :
         {Case{"-tls1_3", true}, Case{"-tls1_2", true}, Case{"-tls1_3", false}, Case{"-tls1_2", false}}) {
        SCOPED_TRACE(std::string(c.version) + (c.pkcs12 ? " pkcs12" : " encrypted pem"));
        // With -Verify the server demands a client certificate, where -verify would merely ask for
        // one; -verify_return_error makes a failed check end the handshake. The CA file is what
        // the client's chain is checked against.
        TlsPeer peer = TlsPeer::OpenSsl({"-cert", P("server.crt"), "-key", P("server.key"), c.version,
                                         "-Verify", "1", "-verify_return_error", "-CAfile", P("ca.crt")});
        auto socket = std::make_shared<cTlsSocket>();
        Importer importer(socket.get());
        // The lambda refers to the socket and the case of this round; it runs while the event loop
        // below is driven, when both still exist.
        importer.import = [&] {
            return c.pkcs12 ? socket->ImportPkcs12Certificates(P("client.p12"), "bundle-pass")
                            : socket->ImportPemCertificates(P("client.crt") + "|" + P("client.enc.key"),
                                                            "key-pass");
        };
        socket->SetEventHandler(&importer);
        // The server's leaf is signed by the test CA, so the socket has to be given that CA as a
        // root. The name "localhost" matches the leaf's DNS entry.
        ASSERT_TRUE(socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(socket->Create());
        ASSERT_TRUE(socket->Connect("localhost", peer.port(), true, kTlsFeatureNoRevocationCheck));
        // An error ends the wait too, so a refused handshake is reported at once and not after ten
        // seconds.
        ASSERT_TRUE(runUntil([&] { return importer.has("Connect") || importer.hasError(); }, 10000));
        EXPECT_TRUE(importer.imported) << socket->LastError().Description.toStdString();
        ASSERT_TRUE(importer.has("Connect")) << importer.lastError.Description.toStdString();
        // In TLS 1.3 the client finishes its side before the server has checked the client
        // certificate, so Connect alone does not prove acceptance. The peer printing the received
        // text does.
        ASSERT_TRUE(socket->SendArray(ByteArray{'h', 'i', '\n'}));
        EXPECT_TRUE(runUntil([&] { return peer.Output().contains("hi"); }, 5000))
            << peer.Output().toStdString();
        EXPECT_FALSE(importer.hasError());
    }
}

struct SubjectCase {
    const char* name;
    QString subject;
    std::vector<std::pair<const char*, const char*>> env; // set for the case, null: unset
    std::string expected;                                 // the subject, one line per attribute
};

// Turns a DER certificate into text that can be compared in one step: one "name=value" line per
// attribute, in encoded order, such as "CN=pc1". An issuer that differs from the subject adds a
// marker, so a certificate that is not self-issued fails the comparison. rsaBits becomes 0 for
// other key types and is not written when parsing fails.
std::string SubjectLines(const sr::tls::Bytes& der, int* rsaBits) {
    // d2i_X509 moves the pointer it is given past what it read, so it gets a separate one.
    const unsigned char* p = der.data();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert)
        return "(no certificate)";
    std::string out;
    const X509_NAME* name = X509_get_subject_name(cert);
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        const ASN1_STRING* v = X509_NAME_ENTRY_get_data(e);
        out += std::string(OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(e)))) + "=" +
               std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v)), ASN1_STRING_length(v)) +
               "\n";
    }
    if (X509_NAME_cmp(name, X509_get_issuer_name(cert)) != 0)
        out += "(issuer differs)";
    // This key, like the name above, is borrowed from the certificate, so both must be used before
    // X509_free.
    EVP_PKEY* key = X509_get0_pubkey(cert);
    *rsaBits = key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? EVP_PKEY_get_bits(key) : 0;
    X509_free(cert);
    return out;
}

TEST(SelfSignedCertificate, SubjectNamesAndKey) {
    // PC1 with the domain X.Y gives pc1.x.y, and without a domain just pc1. Plain text such as say
    // "hi" becomes the common name as it stands. In a full name, quotes protect the comma and a
    // doubled quote stands for one, so "Lab, ""North""" is read as Lab, "North"; such a name gets
    // no added OU or O.
    const std::vector<SubjectCase> cases = {
        {"computer_and_domain",
         "",
         {{"COMPUTERNAME", "PC1"}, {"USERDNSDOMAIN", "X.Y"}, {"USERDOMAIN", "LAB"}, {"USERNAME", "ann"}},
         "CN=pc1.x.y\nOU=LAB\\ann\nO=Wendrel Self-Signed Certificate\n"},
        {"computer_only",
         "",
         {{"COMPUTERNAME", "PC1"}, {"USERDNSDOMAIN", nullptr}, {"USERDOMAIN", "LAB"}, {"USERNAME", "ann"}},
         "CN=pc1\nOU=LAB\\ann\nO=Wendrel Self-Signed Certificate\n"},
        {"quote_in_subject",
         "say \"hi\"",
         {{"USERDOMAIN", "LAB"}, {"USERNAME", "ann"}},
         "CN=say \"hi\"\nOU=LAB\\ann\nO=Wendrel Self-Signed Certificate\n"},
        {"whole_name", "CN=Test,O=\"Lab, \"\"North\"\"\"", {}, "CN=Test\nO=Lab, \"North\"\n"},
    };
    for (const SubjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These settings stay in the process after the case, so a new case has to set or unset
        // each variable its expected subject depends on.
        for (const auto& [name, value] : c.env) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        sr::tls::TlsCollection certs, keys;
        PkiError error;
        ASSERT_TRUE(pvPkiGenerSelfSignedCertificate(certs, keys, c.subject, error))
            << error.Description.toStdString();
        ASSERT_EQ(certs.Count(), 1);
        ASSERT_EQ(keys.Count(), 1);
        int bits = 0;
        EXPECT_EQ(SubjectLines(*sr::tls::ValueBytes(*certs.ItemAt(0)), &bits), c.expected);
        EXPECT_EQ(bits, 2048);
        // A copy of the key's bytes, which keeps them in place while the parser's pointer runs
        // through them.
        const sr::tls::Bytes key = *sr::tls::ValueBytes(*keys.ItemAt(0));
        const unsigned char* p = key.data();
        PKCS8_PRIV_KEY_INFO* p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(key.size()));
        EXPECT_NE(p8, nullptr) << "the key is one PKCS#8 item";
        // OpenSSL's free functions accept null, so this also holds after a failed parse.
        PKCS8_PRIV_KEY_INFO_free(p8);
    }
}

// The made certificate and key belong together: openssl s_server presents them and a handshake completes.
TEST_F(TlsSocketImportTest, SelfSignedCertificateServesAHandshake) {
    sr::tls::TlsCollection certs, keys;
    PkiError error;
    ASSERT_TRUE(pvPkiGenerSelfSignedCertificate(certs, keys, "CN=localhost", error));
    // The file is closed, and so flushed, when the lambda returns, before s_server opens it. A
    // failed assertion inside leaves only the lambda, not the test.
    auto write = [](const QString& path, const sr::tls::Bytes& b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
    };
    write(P("self.der"), *sr::tls::ValueBytes(*certs.ItemAt(0)));
    write(P("self.key.der"), *sr::tls::ValueBytes(*keys.ItemAt(0)));
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        SCOPED_TRACE(version);
        TlsPeer peer = TlsPeer::OpenSsl({"-cert", P("self.der"), "-certform", "DER", "-key",
                                         P("self.key.der"), "-keyform", "DER", version});
        // s_server checks that key and certificate match before it listens; a pair it rejects
        // shows up here as port 0 with its message.
        ASSERT_GT(peer.port(), 0) << peer.Output().toStdString();
        auto socket = std::make_shared<cTlsSocket>();
        TlsRecorder recorder(socket.get());
        socket->SetEventHandler(&recorder);
        ASSERT_TRUE(socket->ImportPemRootCaCertStore(QString()));
        ASSERT_TRUE(socket->Create());
        // No root vouches for a self-signed certificate, so the certificate check is switched off
        // and the handshake alone is tested.
        ASSERT_TRUE(socket->Connect("localhost", peer.port(), true,
                                    kTlsFeatureSkipCertificateCheck | kTlsFeatureNoRevocationCheck));
        ASSERT_TRUE(runUntil([&] { return recorder.has("Connect") || recorder.hasError(); }, 10000));
        EXPECT_TRUE(recorder.has("Connect")) << recorder.lastError.Description.toStdString();
        ASSERT_EQ(socket->RemoteCertificates().Count(), 1);
        // Byte equality shows that the peer presented the very certificate made above.
        EXPECT_EQ(*sr::tls::ValueBytes(*socket->RemoteCertificates().ItemAt(0)),
                  *sr::tls::ValueBytes(*certs.ItemAt(0)));
    }
}

} // namespace
