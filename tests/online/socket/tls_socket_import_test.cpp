// Certificates and keys imported from files into the TLS socket: the import frame (a failure keeps what the
// socket held and words it), and an imported chain and key presented to openssl s_server that insists on a
// client certificate.
#include "tls_peer_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

class TlsSocketImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        s_certs = new CertFactory;
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        ASSERT_TRUE(s_certs->MakeLeaf("server", "ca", "ec", "DNS:localhost"));
        ASSERT_TRUE(s_certs->MakeLeaf("client", "ca", "rsa", "DNS:localhost", 30,
                                      QStringLiteral("extendedKeyUsage=clientAuth")));
        ASSERT_TRUE(RunTool("openssl", {"pkcs12", "-export", "-in", P("client.crt"), "-inkey", P("client.key"), "-certfile",
                                        P("ca.crt"), "-passout", "pass:bundle-pass", "-out", P("client.p12")}));
        ASSERT_TRUE(RunTool("openssl", {"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", P("client.key"), "-passout",
                                        "pass:key-pass", "-out", P("client.enc.key")}));
    }
    static void TearDownTestSuite()
    {
        delete s_certs;
        s_certs = nullptr;
    }
    static QString P(const QString& name) { return s_certs->path(name); }
    static CertFactory* s_certs;
};

CertFactory* TlsSocketImportTest::s_certs = nullptr;

TEST_F(TlsSocketImportTest, FailedImportKeepsTheHeldChainAndSaysWhy)
{
    cTlsSocket socket;
    ASSERT_TRUE(socket.ImportPkcs12Certificates(P("client.p12"), "bundle-pass"))
        << socket.LastError().Description.toStdString();
    ASSERT_EQ(socket.LocalCertificates().Count(), 2);
    const sr::tls::TlsCollection held = socket.LocalCertificates();

    struct Case {
        const char* name;
        std::function<bool()> import;
        const char* source;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"pem_without_key", [&] { return socket.ImportPemCertificates(P("client.crt") + "|" + P("ca.crt"), ""); },
         "cTlsSocket.ImportPemCertificates", "No certificate is available"},
        {"missing_pkcs12", [&] { return socket.ImportPkcs12Certificates(P("none.p12"), ""); },
         "cTlsSocket.ImportPkcs12Certificates", "No certificate is available"},
        {"wrong_key_password",
         [&] { return socket.ImportPemCertificates(P("client.crt") + "|" + P("client.enc.key"), "nope"); },
         "cTlsSocket.pvPkiPemDecryptPrivateKey", "Incorrect password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.import());
        EXPECT_EQ(socket.LastError().Number, kTlsSocketError);
        EXPECT_EQ(socket.LastError().Source.toStdString(), c.source);
        EXPECT_EQ(socket.LastError().Description.toStdString(), c.text);
        ASSERT_EQ(socket.LocalCertificates().Count(), held.Count());
        EXPECT_EQ(*sr::tls::ValueBytes(*socket.LocalCertificates().ItemAt(0)), *sr::tls::ValueBytes(*held.ItemAt(0)));
    }
}

// The owner imports on the server's request; the peer refuses the handshake without a certificate it trusts.
TEST_F(TlsSocketImportTest, ImportedChainAndKeySatisfyAPeerThatRequiresOne)
{
    class Importer : public TlsRecorder {
    public:
        using TlsRecorder::TlsRecorder;
        std::function<bool()> import;
        bool imported = false;
        void OnCertificate(sr::tls::TlsCollection& issuers, bool& confirmed) override
        {
            TlsRecorder::OnCertificate(issuers, confirmed);
            imported = import();
            confirmed = imported;
        }
    };
    struct Case {
        const char* version;
        bool pkcs12;
    };
    for (const Case& c : {Case{"-tls1_3", true}, Case{"-tls1_2", true}, Case{"-tls1_3", false}, Case{"-tls1_2", false}}) {
        SCOPED_TRACE(std::string(c.version) + (c.pkcs12 ? " pkcs12" : " encrypted pem"));
        TlsPeer peer = TlsPeer::OpenSsl({"-cert", P("server.crt"), "-key", P("server.key"), c.version, "-Verify", "1",
                                         "-verify_return_error", "-CAfile", P("ca.crt")});
        auto socket = std::make_shared<cTlsSocket>();
        Importer importer(socket.get());
        importer.import = [&] {
            return c.pkcs12 ? socket->ImportPkcs12Certificates(P("client.p12"), "bundle-pass")
                            : socket->ImportPemCertificates(P("client.crt") + "|" + P("client.enc.key"), "key-pass");
        };
        socket->SetEventHandler(&importer);
        ASSERT_TRUE(socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(socket->Create());
        ASSERT_TRUE(socket->Connect("localhost", peer.port(), true, kTlsFeatureNoRevocationCheck));
        ASSERT_TRUE(runUntil([&] { return importer.has("Connect") || importer.hasError(); }, 10000));
        EXPECT_TRUE(importer.imported) << socket->LastError().Description.toStdString();
        ASSERT_TRUE(importer.has("Connect")) << importer.lastError.Description.toStdString();
        ASSERT_TRUE(socket->SendArray(ByteArray{'h', 'i', '\n'}));
        EXPECT_TRUE(runUntil([&] { return peer.Output().contains("hi"); }, 5000)) << peer.Output().toStdString();
        EXPECT_FALSE(importer.hasError());
    }
}

} // namespace
