// Suites, groups, key checks, RSA key transport and which schemes a key can sign with.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_error.h"
#include "tls/tls_negotiation.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Fixture;
using test::Hex;

class TlsNegotiation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }

    // Runs the call on a fresh context and turns the outcome into text, so a call that raises
    // nothing fails the comparison with "no error". Exceptions other than TlsError pass through
    // and fail the test.
    static std::string RaisedText(void (*run)(TlsContext&)) {
        TlsContext ctx;
        try {
            run(ctx);
        } catch (const TlsError& e) {
            return e.description();
        }
        return "no error";
    }
};

TEST_F(TlsNegotiation, OfferedSuitesForEachVersionMix) {
    // Vector equality also compares order, so these lists fix the order of the offer as well as
    // its contents.
    const std::vector<int32_t> tls13 = {0x1301, 0x1302, 0x1303};
    const std::vector<int32_t> tls12 = {0xC02B, 0xC02F, 0xC02C, 0xC030, 0xCCA9, 0xCCA8, 0xC009,
                                        0xC013, 0xC00A, 0xC014, 0x009C, 0x009D, 0x002F, 0x0035};
    std::vector<int32_t> both = tls13;
    both.insert(both.end(), tls12.begin(), tls12.end());
    EXPECT_EQ(pvTlsOfferedCipherSuites(kFeatureTls13, ""), tls13);
    EXPECT_EQ(pvTlsOfferedCipherSuites(kFeatureTls12, ""), tls12);
    // With both versions enabled the TLS 1.3 suites go in front of the TLS 1.2 ones.
    EXPECT_EQ(pvTlsOfferedCipherSuites(kFeatureTls12 | kFeatureTls13, ""), both);
    EXPECT_TRUE(pvTlsOfferedCipherSuites(kFeatureTls10 | kFeatureTls11, "").empty());
}

TEST_F(TlsNegotiation, ServerKeyTypeFiltersTheTls12Suites) {
    // The key type splits the 14 suites into 5 for EC and 9 for RSA keys with no overlap, and each
    // part keeps the order of the full list.
    EXPECT_EQ(pvTlsOfferedCipherSuites(kFeatureTls12, kOidEcPublicKey),
              (std::vector<int32_t>{0xC02B, 0xC02C, 0xCCA9, 0xC009, 0xC00A}));
    EXPECT_EQ(pvTlsOfferedCipherSuites(kFeatureTls12, kOidRsaEncryption),
              (std::vector<int32_t>{0xC02F, 0xC030, 0xCCA8, 0xC013, 0xC014, 0x009C, 0x009D, 0x002F, 0x0035}));
}

TEST_F(TlsNegotiation, SuiteSetupFillsTheRecordParameters) {
    TlsContext a;
    pvTlsSetupCipherSuite(a, 0x1302);
    // TLS 1.3 derives the nonce from the IV and the sequence number, so no IV bytes travel in the
    // record. TLS 1.2 GCM below sends 8, which complete the 4 from the key block.
    EXPECT_EQ(a.RecordIvSize, 0);
    // Choosing a TLS 1.3 suite also sets the version, which this context never had. The TLS 1.2
    // suite below leaves the preset version as it is.
    EXPECT_EQ(a.ProtocolVersion, kTls13);
    EXPECT_EQ(a.HashSize, 48);
    TlsContext b;
    b.ProtocolVersion = kTls12;
    pvTlsSetupCipherSuite(b, 0x009D);
    EXPECT_EQ(b.RecordIvSize, 8);
    EXPECT_TRUE(b.RsaKeyExchange);
    EXPECT_EQ(b.ProtocolVersion, kTls12);
    TlsContext c;
    pvTlsSetupCipherSuite(c, 0xC014);
    // A CBC suite has two separate algorithms: the record MAC with 20-byte keys, and the hash 24
    // for the PRF and transcript.
    EXPECT_EQ(c.MacAlgo, 22);
    EXPECT_EQ(c.MacSize, 20);
    EXPECT_EQ(c.KeySize, 32);
    EXPECT_EQ(c.HashAlgo, 24);
}

TEST_F(TlsNegotiation, UnknownSuitesAndGroupsRaiseWithTheirNames) {
    // Having a name is not the same as being supported: 0xC023 is known to the name table and
    // still refused. An unlisted number is printed in hex without leading zeros, so 0x00FF gives
    // 0xFF.
    EXPECT_EQ(RaisedText([](TlsContext& c) { pvTlsSetupCipherSuite(c, 0xC023); }),
              "Unsupported cipher suite (ECDHE-ECDSA-AES128-SHA256)");
    EXPECT_EQ(RaisedText([](TlsContext& c) { pvTlsSetupCipherSuite(c, 0x00FF); }),
              "Unsupported cipher suite (Unknown (0xFF))");
    EXPECT_EQ(RaisedText([](TlsContext& c) { pvTlsSetupExchGroup(c, 25); }),
              "Unsupported exchange group (secp521r1)");
    EXPECT_EQ(RaisedText([](TlsContext&) {
                  Bytes s;
                  pvTlsGetSharedSecret(s, 7, Bytes{}, Bytes{});
              }),
              "Unsupported exchange 7");
    EXPECT_EQ(pvTlsGroupName(29), "X25519");
    EXPECT_EQ(pvTlsGroupName(0x1234), "Unknown (0x1234)");
}

TEST_F(TlsNegotiation, GroupSetupMakesAKeyPairOnceAndAgreesWithThePeer) {
    for (int32_t group : {kGroupSecp256r1, kGroupSecp384r1, kGroupX25519}) {
        TlsContext a, b;
        pvTlsSetupExchGroup(a, group);
        pvTlsSetupExchGroup(b, group);
        const Bytes first = a.LocalExchangePublic;
        pvTlsSetupExchGroup(a, group); // a repeated hello keeps the pair
        EXPECT_EQ(a.LocalExchangePublic, first);
        EXPECT_TRUE(pvTlsCheckRemoteKey(group, b.LocalExchangePublic));
        Bytes ab, ba;
        // Each side combines its own private key with the other's public key, and equal results
        // show that the pairs fit the group.
        pvTlsGetSharedSecret(ab, a.ExchangeAlgo, a.LocalExchangePrivate, b.LocalExchangePublic);
        pvTlsGetSharedSecret(ba, b.ExchangeAlgo, b.LocalExchangePrivate, a.LocalExchangePublic);
        EXPECT_EQ(ab, ba);
    }
}

TEST_F(TlsNegotiation, PeerKeysAreCheckedBeforeUse) {
    TlsContext a;
    pvTlsSetupExchGroup(a, kGroupSecp256r1);
    Bytes offCurve = a.LocalExchangePublic;
    // An uncompressed P-256 point is 04, X and Y, 65 bytes in all. Index 64 is the last byte of Y,
    // so flipping one bit there leaves the length and format right but moves the point off the
    // curve.
    offCurve[64] ^= 1;
    EXPECT_FALSE(pvTlsCheckRemoteKey(kGroupSecp256r1, offCurve));
    // 33 bytes are the 04 prefix and X without Y.
    EXPECT_FALSE(pvTlsCheckRemoteKey(
        kGroupSecp256r1, Bytes(a.LocalExchangePublic.begin(), a.LocalExchangePublic.begin() + 33)));
    EXPECT_FALSE(pvTlsCheckRemoteKey(kGroupSecp384r1, a.LocalExchangePublic));
    EXPECT_FALSE(pvTlsCheckRemoteKey(kGroupX25519, Bytes(32, 0)));
    Bytes one(32, 0);
    // X25519 values are little-endian, so this is the number 1, which has small order like the
    // zero above and gives an all-zero shared secret.
    one[0] = 1;
    EXPECT_FALSE(pvTlsCheckRemoteKey(kGroupX25519, one));
    EXPECT_FALSE(pvTlsCheckRemoteKey(kGroupX25519, Bytes(31, 9)));
    EXPECT_TRUE(pvTlsCheckRemoteKey(kGroupX448, Bytes(3, 1)));
}

TEST_F(TlsNegotiation, SmallOrderX25519PeerGivesInvalidRemoteKeyAlert47) {
    TlsContext a;
    pvTlsSetupExchGroup(a, kGroupX25519);
    // A point of order 8 (RFC 7748 section 6.1 asks to refuse the all-zero result it produces).
    const Bytes smallOrder = Hex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
    EXPECT_TRUE(pvTlsCheckRemoteKey(kGroupX25519, smallOrder)); // the cheap check does not catch it
    Bytes secret;
    try {
        // The refusal comes from the computed result, not from the earlier key check, so callers
        // must be ready for this call to raise. Alert 47 is illegal_parameter.
        pvTlsGetSharedSecret(secret, kExchX25519, a.LocalExchangePrivate, smallOrder);
        FAIL() << "no error";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.description(), "Invalid remote key");
        EXPECT_EQ(e.alert(), 47);
    }
}

TEST_F(TlsNegotiation, RsaKeyTransportDeliversThePremasterSecret) {
    TlsContext client;
    pvTlsSetupExchRsaCertificate(client, Fixture("rsa2048.crt.der"));
    EXPECT_EQ(client.ExchangeAlgo, kExchRsa);
    ASSERT_EQ(client.LocalExchangePrivate.size(), 48u);
    // The premaster opens with the client's version, 03 03, followed by 46 random bytes. Encrypted
    // with a 2048-bit key it fills 256 bytes.
    EXPECT_EQ(client.LocalExchangePrivate[0], 0x03);
    EXPECT_EQ(client.LocalExchangePrivate[1], 0x03);
    EXPECT_EQ(client.EncryptedPremaster.size(), 256u);

    TlsContext server;
    server.IsServer = true;
    server.LocalPrivateKey.Add(Fixture("rsa2048.key.der"));
    // The version from the ClientHello, which the first two premaster bytes have to match.
    server.RemoteLegacyVersion = 0x0303;
    pvTlsSetupExchRsaPreMasterSecret(server, client.EncryptedPremaster);
    EXPECT_EQ(server.LocalExchangePrivate, client.LocalExchangePrivate);

    // A premaster naming another version continues with a random secret and no error.
    server.RemoteLegacyVersion = 0x0302;
    pvTlsSetupExchRsaPreMasterSecret(server, client.EncryptedPremaster);
    EXPECT_EQ(server.LocalExchangePrivate.size(), 48u);
    EXPECT_NE(server.LocalExchangePrivate, client.LocalExchangePrivate);
    pvTlsSetupExchRsaPreMasterSecret(server, Bytes(12, 1)); // wrong length: the same
    EXPECT_EQ(server.LocalExchangePrivate.size(), 48u);

    EXPECT_EQ(RaisedText([](TlsContext& c) { pvTlsSetupExchRsaCertificate(c, Fixture("p256.crt.der")); }),
              "Unsupported certificate");
    // A fresh context has no private key. That is a local setup error and independent of the
    // ciphertext, so it may raise.
    EXPECT_EQ(RaisedText([](TlsContext& c) { pvTlsSetupExchRsaPreMasterSecret(c, Bytes(256)); }),
              "Unsupported private key");
}

TEST_F(TlsNegotiation, SchemeFitsTheKeyVersionAndSize) {
    TlsContext ctx;
    // ProtocolVersion is not set yet, so the enabled features decide and the schemes of both
    // versions are open.
    ctx.LocalFeatures = kFeatureTls12 | kFeatureTls13;
    KeyInfo rsa1024;
    rsa1024.AlgorithmOid = kOidRsaEncryption;
    rsa1024.KeyBits = 1024;
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0806, rsa1024)); // 2 * 64 + 2 is not below 128
    // The same PSS rule with SHA-256 needs 2 * 32 + 2 = 66 bytes, which a 128-byte modulus holds
    // easily.
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0804, rsa1024));
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0401, rsa1024));
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0201, rsa1024));
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0809, rsa1024)); // needs an RSASSA-PSS key
    // Once TLS 1.3 is settled, PKCS #1 v1.5 signatures (0x0401) drop out for the handshake, while
    // PSS with the same key stays.
    ctx.ProtocolVersion = kTls13;
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0401, rsa1024));
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0804, rsa1024));

    KeyInfo p256;
    // AlgorithmOid carries the curve here. TLS 1.3 ties each ECDSA scheme to one curve, so P-256
    // fits 0x0403 but not the P-384 scheme 0x0503.
    p256.AlgorithmOid = kOidSecp256r1;
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0403, p256));
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0503, p256));
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0203, p256)); // no SHA-1 under TLS 1.3
    KeyInfo anyCurve;
    // With the general EC OID the curve is not known, so the curve match cannot rule the scheme
    // out.
    anyCurve.AlgorithmOid = kOidEcPublicKey;
    EXPECT_TRUE(pvTlsSchemeFitsKey(ctx, 0x0503, anyCurve));
    KeyInfo p521;
    p521.AlgorithmOid = kOidSecp521r1;
    EXPECT_FALSE(pvTlsSchemeFitsKey(ctx, 0x0603, p521)); // secp521r1 is not supported
}

} // namespace
} // namespace sr::tls
