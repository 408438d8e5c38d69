// Host names and name constraints against openssl s_server with certificates made by the test: a certificate
// whose names do not cover the host the socket was asked for is refused with the reason, told to the server
// as a fatal alert, and the forms the rules allow still connect and carry data.
#include "tls_peer_support.h"

#include "platform/crypto/public_suffix.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

constexpr const char* kNoName = "No certificate subject name matches target host name";
constexpr const char* kConstrained = "The certificate has an invalid name. The name is not included in the "
                                     "permitted list or is explicitly excluded.";

class TlsSocketNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        s_certs = new CertFactory;
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        const std::pair<const char*, const char*> leaves[] = {
            {"star", "DNS:*"},
            {"startop", "DNS:*.com"},
            {"starsuffix", "DNS:*.co.uk"},
            {"partial", "DNS:f*.example.test"},
            {"wild", "DNS:*.example.test"},
            {"dnsaddress", "DNS:127.0.0.1,DNS:8.8.8.8"},
            {"ipv4", "IP:127.0.0.1"},
            {"ipv6", "IP:::1"},
            {"otheraddress", "IP:127.0.0.2,DNS:localhost"},
        };
        for (const auto& [name, sans] : leaves)
            ASSERT_TRUE(s_certs->MakeLeaf(name, "ca", "ec", sans)) << name;
        ASSERT_TRUE(s_certs->MakeIntermediate("excluding", "ca", "excluded;DNS:bar.example.test"));
        ASSERT_TRUE(s_certs->MakeLeaf("excluded", "excluding", "ec", "DNS:*.example.test"));
        ASSERT_TRUE(s_certs->MakeIntermediate("permitting", "ca", "permitted;DNS:example.test"));
        ASSERT_TRUE(s_certs->MakeLeaf("permitted", "permitting", "ec", "DNS:*.example.test"));
        // The rules of the Public Suffix List that the cases need, in its own form.
        QFile list(s_certs->path("suffixes.dat"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("// suffixes of the test\ncom\nuk\nco.uk\n");
        list.close();
        sr::platform::crypto::testing::UsePublicSuffixList(s_certs->path("suffixes.dat").toStdString());
    }
    static void TearDownTestSuite() {
        sr::platform::crypto::testing::UsePublicSuffixList({});
        delete s_certs;
        s_certs = nullptr;
    }
    void SetUp() override {
        if (!OpenSslOffersSuite(QStringLiteral("TLS_AES_128_GCM_SHA256")))
            GTEST_SKIP() << OpenSslVersion().toStdString() << " offers no TLS_AES_128_GCM_SHA256";
    }

    static CertFactory* s_certs;
};

CertFactory* TlsSocketNamesTest::s_certs = nullptr;

struct NameCase {
    const char* name;
    const char* certificate;
    const char* intermediate; // sent behind the leaf, or empty
    const char* host;
    const char* refusal; // the validation's text, or null when the connection must be made
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class TlsSocketNameRuleTest : public TlsSocketNamesTest, public ::testing::WithParamInterface<NameCase> {};

// The socket reaches the peer over 127.0.0.1 and then starts TLS for the host of the case, so that names no
// resolver knows can be asked for.
TEST_P(TlsSocketNameRuleTest, RefusedWithItsReasonOrConnected) {
    const NameCase& c = GetParam();
    // -msg: the peer logs each record it reads, the alert among them.
    QStringList args{"-msg",  "-tls1_3",
                     "-cert", s_certs->path(QString::fromLatin1(c.certificate) + ".crt"),
                     "-key",  s_certs->path(QString::fromLatin1(c.certificate) + ".key")};
    if (*c.intermediate)
        args += {"-cert_chain", s_certs->path(QString::fromLatin1(c.intermediate) + ".crt")};
    TlsPeer peer = TlsPeer::OpenSsl(args);
    ASSERT_GT(peer.port(), 0) << peer.Output().toStdString();

    auto socket = std::make_shared<cTlsSocket>();
    TlsRecorder recorder(socket.get());
    socket->SetEventHandler(&recorder);
    ASSERT_TRUE(socket->ImportPemRootCaCertStore(s_certs->path("ca.crt")));
    ASSERT_TRUE(socket->Create());
    bool started = false;
    recorder.onConnect = [&] {
        if (!started) {
            started = true;
            EXPECT_TRUE(socket->StartTls(QString::fromLatin1(c.host),
                                         kTlsFeatureTls13 | kTlsFeatureNoRevocationCheck));
        }
    };
    ASSERT_TRUE(socket->Connect(QStringLiteral("127.0.0.1"), peer.port(), false));
    const auto secured = [&] {
        return std::count(recorder.events.begin(), recorder.events.end(), "Connect") == 2;
    };
    ASSERT_TRUE(runUntil([&] { return secured() || recorder.hasError() || recorder.has("Close"); }, 10000));
    if (c.refusal) {
        EXPECT_FALSE(secured());
        ASSERT_TRUE(recorder.has("Error(" + std::to_string(kTlsSocketError) + ",1)"));
        EXPECT_EQ(recorder.lastError.Description.toStdString(), c.refusal);
        EXPECT_EQ(recorder.lastError.Source.toStdString(),
                  "cTlsSocket::pvPkiCertValidate (online/socket/tls_socket.cpp)");
        // Told to the server before the connection goes, as a fatal bad_certificate alert.
        EXPECT_TRUE(runUntil(
            [&] { return peer.Output().contains("Alert [length 0002], fatal bad_certificate"); }, 5000))
            << peer.Output().toStdString();
        return;
    }
    ASSERT_TRUE(secured()) << recorder.lastError.Description.toStdString();
    ASSERT_TRUE(socket->SendArray(ByteArray{'p', 'i', 'n', 'g', '\n'}));
    EXPECT_TRUE(runUntil([&] { return peer.Output().contains("ping"); }, 5000))
        << peer.Output().toStdString();
    EXPECT_FALSE(recorder.hasError()) << recorder.lastError.Description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OpenSslServer, TlsSocketNameRuleTest,
    ::testing::Values(
        // A wildcard only as the whole left-most label, one label deep, over a registered domain.
        NameCase{"LoneStar", "star", "", "com", kNoName},
        NameCase{"StarOverATopLevelName", "startop", "", "example.com", kNoName},
        NameCase{"StarOverAPublicSuffix", "starsuffix", "", "example.co.uk", kNoName},
        NameCase{"StarInsideALabel", "partial", "", "foo.example.test", kNoName},
        NameCase{"StarForTwoLabels", "wild", "", "a.foo.example.test", kNoName},
        NameCase{"StarForNoLabel", "wild", "", "example.test", kNoName},
        NameCase{"StarForOneLabel", "wild", "", "www.example.test", nullptr},
        // An address is named only by an address entry.
        NameCase{"AddressAsADnsName", "dnsaddress", "", "8.8.8.8", kNoName},
        NameCase{"LoopbackAsADnsName", "dnsaddress", "", "127.0.0.1", kNoName},
        NameCase{"AnotherAddress", "otheraddress", "", "127.0.0.1", kNoName},
        NameCase{"AddressEntryForANameHost", "ipv4", "", "localhost", kNoName},
        NameCase{"Ipv4AddressEntry", "ipv4", "", "127.0.0.1", nullptr},
        NameCase{"Ipv6AddressEntry", "ipv6", "", "::1", nullptr},
        NameCase{"BracketedIpv6AddressEntry", "ipv6", "", "[::1]", nullptr},
        NameCase{"NameBesideAnAddressEntry", "otheraddress", "", "localhost", nullptr},
        // The host a wildcard stands for lies within the issuers' name constraints.
        NameCase{"WildcardForAnExcludedName", "excluded", "excluding", "bar.example.test", kConstrained},
        NameCase{"WildcardBesideAnExcludedName", "excluded", "excluding", "foo.example.test", nullptr},
        NameCase{"WildcardWithinAPermittedTree", "permitted", "permitting", "foo.example.test", nullptr}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
