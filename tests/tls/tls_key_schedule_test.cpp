// The key schedule against the RFC 8448 "Simple 1-RTT" trace, RFC 5869 HKDF, the TLS 1.2 PRF vector and the
// TLS 1.2 key block layout.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Ascii;
using test::Hex;

// RFC 8448 section 3: the ClientHello and ServerHello handshake messages and the client's ephemeral key.
const char* kClientHello = "010000c00303cb34ecb1e78163ba1c38c6dacb196a6dffa21a8d9912ec18a2ef6283024dece700000"
                           "6130113031302010000910000000b"
                           "0009000006736572766572ff01000100000a00140012001d001700180019010001010102010301040"
                           "0230000003300260024001d0020"
                           "99381de560e4bd43d23d8e435a7dbafeb3c06e51c13cae4d5413691e529aaf2c002b0003020304000"
                           "d0020001e0403050306030203"
                           "08040805080604010501060102010402050206020202002d00020101001c00024001";
const char* kServerHello = "020000560303a6af06a4121860dc5e6e60249cd34c95930c8ac5cb1434dac155772ed3e2692800130"
                           "100002e00330024001d0020c982"
                           "8876112095fe66762bdbf7c672e156d6cc253b833df1dd69b1b04e751f0f002b00020304";
const char* kClientPrivate = "49af42ba7f7994852d713ef2784bcbcaa7911de26adc5642cb634540e7ea5005";
// The same 32 bytes stand in the key share inside kServerHello. The test hands them to the context
// directly, because it never parses the message.
const char* kServerPublic = "c9828876112095fe66762bdbf7c672e156d6cc253b833df1dd69b1b04e751f0f";

// A failed CryptoInit is a fatal assertion in SetUp, so GoogleTest skips the test body and no key
// derivation runs without the crypto library.
class TlsKeySchedule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CryptoInit()); }
};

// Plays the client side of the trace in handshake order. Each stage leaves its results in ctx for
// the next one: key pair, suite, transcript, handshake secrets, then application secrets. Moving a
// step up would take away its input.
TEST_F(TlsKeySchedule, ReproducesTheRfc8448SimpleOneRttTrace) {
    TlsContext ctx; // a client
    {
        // The scripted bytes become the X25519 private key, which makes the key pair reproducible.
        // The inner block ends the script right after the key is made.
        test::ScriptedRandom random(Hex(kClientPrivate));
        pvTlsSetupExchGroup(ctx, kGroupX25519);
    }
    // This public key also appears in the key share of kClientHello, which ties the generated pair
    // to the transcript hashed below.
    EXPECT_EQ(ctx.LocalExchangePublic,
              Hex("99381de560e4bd43d23d8e435a7dbafeb3c06e51c13cae4d5413691e529aaf2c"));
    ctx.RemoteExchangePublic = Hex(kServerPublic);
    pvTlsSetupCipherSuite(ctx, 0x1301);
    const Bytes ch = Hex(kClientHello), sh = Hex(kServerHello);
    // Order matters: the hash runs over ClientHello followed by ServerHello, handshake headers
    // included and record headers left out.
    pvTlsAppendHandshake(ctx, ch, 0, static_cast<int32_t>(ch.size()));
    pvTlsAppendHandshake(ctx, sh, 0, static_cast<int32_t>(sh.size()));
    Bytes h;
    pvTlsHandshakeHash(ctx, h);
    EXPECT_EQ(h, Hex("860c06edc07858ee8e78f0e7428c58edd6b43f2ca3e6e95f02ed063cf0e1cad8"));

    // A non-zero start value makes the check for zero further down prove that deriving new keys
    // restarts the record counter.
    ctx.LocalSequence = 5;
    pvTlsDeriveHandshakeSecrets(ctx);
    EXPECT_EQ(ctx.HandshakeSecret, Hex("1dc5e52bcb060486164940bdc47d66a9be4c19b60d299f366ce82b5904c87aca"));
    // For a client, Remote is the server's direction and Local its own, so this is the server
    // handshake traffic secret and the next one the client's.
    EXPECT_EQ(ctx.RemoteTrafficSecret,
              Hex("b67b7d690cc16c4e75e54213cb2d37b4e9c912bcded9105d42befd59d391ad38"));
    EXPECT_EQ(ctx.LocalTrafficSecret,
              Hex("b3eddb126e067f35a780b3abf45e2d8f3b1a950738f52e9600746a0e27a55a21"));
    // Suite 0x1301 takes 16-byte keys and 12-byte IVs, both expanded from the traffic secret of
    // the same direction.
    EXPECT_EQ(ctx.RemoteKey, Hex("3fce516009c21727d0f2e4e86ee403bc"));
    EXPECT_EQ(ctx.RemoteIV, Hex("5d313eb2671276ee13000b30"));
    EXPECT_EQ(ctx.LocalKey, Hex("dbfaa693d1762c5b666af5d950258d01"));
    EXPECT_EQ(ctx.LocalIV, Hex("5bd3c71b836e0b76bb73265f"));
    EXPECT_EQ(ctx.LocalSequence, 0u);

    Bytes finishedKey;
    // The Finished key comes from the sender's handshake traffic secret. It has to be computed
    // here, because the application secrets below overwrite RemoteTrafficSecret.
    pvTlsHkdfExpandLabel(finishedKey, ctx.HashAlgo, ctx.RemoteTrafficSecret, "finished", Bytes{},
                         ctx.HashSize);
    EXPECT_EQ(finishedKey, Hex("008d3b66f816ea559f96b537e885c31fc068bf492c652f01f288a1d8cdc19fc8"));

    // The transcript through the server's Finished, as the trace gives it.
    pvTlsDeriveApplicationSecrets(ctx,
                                  Hex("9608102a0f1ccc6db6250b7b7e417b1a000eaada3daae4777a7686c9ff83df13"));
    EXPECT_EQ(ctx.MasterSecret, Hex("18db1a5f662e4b5596f1c8aa5c2255d93cab033c884b66108ec42da368962069"));
    EXPECT_EQ(ctx.RemoteTrafficSecret,
              Hex("a11af9f05531f856ad47116b45a950328204b4f44bfb6b3a4b4f1f3fcb631643"));
    EXPECT_EQ(ctx.LocalTrafficSecret,
              Hex("9e40646ce79a7f9dc05af8889bce6552875afa0b06df0087f792ebb7c17504a5"));
    EXPECT_EQ(ctx.RemoteKey, Hex("9f02283b6c9c07efc26bb9f2ac92e356"));
    EXPECT_EQ(ctx.RemoteIV, Hex("cf782b88dd83549aadf1e984"));
    EXPECT_EQ(ctx.LocalKey, Hex("17422dda596ed5d9acd890e3c63f5051"));
    EXPECT_EQ(ctx.LocalIV, Hex("5b78923dee08579033e523d9"));
}

// Uses the same handshake secret and transcript hash as the client trace, so the same values must
// come out with the directions swapped: the client's RemoteTrafficSecret is LocalTrafficSecret
// here, and the client's LocalKey is RemoteKey.
TEST_F(TlsKeySchedule, ServerTakesTheOppositeRoleLetters) {
    TlsContext ctx;
    ctx.IsServer = true;
    pvTlsSetupCipherSuite(ctx, 0x1301);
    // Setting the secret directly stands in for the key exchange and the handshake stage, which
    // this test leaves out.
    ctx.HandshakeSecret = Hex("1dc5e52bcb060486164940bdc47d66a9be4c19b60d299f366ce82b5904c87aca");
    const Bytes ch = Hex(kClientHello);
    // Deriving application secrets raises "Missing handshake messages" on an empty transcript, so
    // one message has to be there even though the hash is given as an argument.
    pvTlsAppendHandshake(ctx, ch, 0, static_cast<int32_t>(ch.size()));
    pvTlsDeriveApplicationSecrets(ctx,
                                  Hex("9608102a0f1ccc6db6250b7b7e417b1a000eaada3daae4777a7686c9ff83df13"));
    EXPECT_EQ(ctx.LocalTrafficSecret,
              Hex("a11af9f05531f856ad47116b45a950328204b4f44bfb6b3a4b4f1f3fcb631643"));
    EXPECT_EQ(ctx.RemoteKey, Hex("17422dda596ed5d9acd890e3c63f5051"));
}

TEST_F(TlsKeySchedule, KeyUpdateAdvancesOnlyTheRequestedDirections) {
    TlsContext ctx;
    pvTlsSetupCipherSuite(ctx, 0x1303);
    // Distinct fill bytes for the two secrets and the key show which direction a call touched. The
    // sequence numbers start at non-zero values for the same reason.
    ctx.RemoteTrafficSecret = Bytes(32, 1);
    ctx.LocalTrafficSecret = Bytes(32, 2);
    ctx.LocalKey = Bytes(32, 3);
    ctx.LocalSequence = 9;
    ctx.RemoteSequence = 4;
    // With false the receiving side moves on alone: the local key and its sequence number 9 must
    // survive, or records already being sent under that key would stop decrypting at the peer.
    pvTlsDeriveKeyUpdate(ctx, false);
    Bytes next;
    // RFC 8446 derives the next secret from the current one with the label "traffic upd" and an
    // empty context, so the expected value starts from the old secret of 32 bytes of 1.
    pvTlsHkdfExpandLabel(next, ctx.HashAlgo, Bytes(32, 1), "traffic upd", Bytes{}, 32);
    EXPECT_EQ(ctx.RemoteTrafficSecret, next);
    EXPECT_EQ(ctx.RemoteSequence, 0u);
    EXPECT_EQ(ctx.RemoteKey.size(), 32u);
    EXPECT_EQ(ctx.LocalKey, Bytes(32, 3));
    EXPECT_EQ(ctx.LocalSequence, 9u);
    pvTlsDeriveKeyUpdate(ctx, true);
    // The 3-filled key was never derived from a secret, so a changed value is enough to show that
    // the sending key was replaced.
    EXPECT_NE(ctx.LocalKey, Bytes(32, 3));
    EXPECT_EQ(ctx.LocalSequence, 0u);
}

TEST_F(TlsKeySchedule, MissingInputsRaiseTheirErrors) {
    struct Case {
        const char* description;
        // A plain function pointer, so the lambdas in the table cannot capture and must work on
        // the context they are given.
        void (*run)(TlsContext&);
    };
    // The descriptions are compared for exact equality, so rewording an error message in the key
    // schedule breaks this table.
    const Case cases[] = {
        {"Missing handshake messages", [](TlsContext& c) { pvTlsDeriveHandshakeSecrets(c); }},
        {"Missing handshake messages", [](TlsContext& c) { pvTlsDeriveApplicationSecrets(c, Bytes(32)); }},
        {"Missing previous RemoteTrafficSecret", [](TlsContext& c) { pvTlsDeriveKeyUpdate(c, true); }},
        {"Missing remote random", [](TlsContext& c) { pvTlsDeriveLegacySecrets(c); }},
        {"Unsupported hash type 22",
         [](TlsContext&) {
             // 22 is the MacAlgo that suite 0xC014 sets, yet as a plain hash type it is refused.
             // The number must show up in the message.
             Bytes d;
             pvTlsGetHash(d, 22, Bytes{});
         }},
        {"Unsupported HMAC type 26",
         [](TlsContext&) {
             Bytes d;
             pvTlsGetHmac(d, 26, Bytes{}, Bytes{});
         }},
    };
    for (const Case& c : cases) {
        TlsContext ctx;
        // A fresh context with nothing but a suite leaves the input named by the case as the one
        // that is missing.
        pvTlsSetupCipherSuite(ctx, 0x1301);
        try {
            c.run(ctx);
            // ADD_FAILURE does not end the test, so the remaining cases still run after one that
            // raises nothing.
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const TlsError& e) {
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.number(), kTlsErrorNumber);
        }
    }
}

TEST_F(TlsKeySchedule, HkdfExtractMatchesRfc5869AndExpandLabelUsesCounterBlocks) {
    Bytes prk;
    // Test case 1 of RFC 5869. The salt comes before the input key material in the argument list,
    // and 24 selects SHA-256.
    pvTlsHkdfExtract(prk, 24, Hex("000102030405060708090a0b0c"), Bytes(22, 0x0b));
    EXPECT_EQ(prk, Hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));

    // 48 bytes under SHA-256 take two blocks: T(1) = HMAC(info || 1), T(2) = HMAC(T(1) || info || 2).
    Bytes out, t1, t2;
    pvTlsHkdfExpandLabel(out, 24, prk, "key", Bytes{}, 48);
    // HkdfLabel by hand: 0030 is the output length 48, 09 the length of "tls13 key" with its
    // prefix, then the label itself, and 00 the length of the empty context.
    const Bytes info = Hex("0030 09 746c73313320 6b6579 00");
    Bytes in1 = info;
    in1.push_back(1);
    pvTlsGetHmac(t1, 24, prk, in1);
    // The second block chains on the first: T(1) goes in front of info, and the counter byte rises
    // to 2.
    Bytes in2 = t1;
    in2.insert(in2.end(), info.begin(), info.end());
    in2.push_back(2);
    pvTlsGetHmac(t2, 24, prk, in2);
    // 48 bytes are the 32 of T(1) and the first 16 of T(2); the rest of the last block is dropped.
    t1.insert(t1.end(), t2.begin(), t2.begin() + 16);
    EXPECT_EQ(out, t1);

    Bytes twelve;
    // Less than one block must be cut to size. Its bytes are not a prefix of out, because the
    // requested length is itself part of info, so only the size is checked.
    pvTlsHkdfExpandLabel(twelve, 24, prk, "key", Bytes{}, 12);
    EXPECT_EQ(twelve.size(), 12u);
}

TEST_F(TlsKeySchedule, PrfMatchesThePublishedSha256Vector) {
    Bytes out;
    // 100 bytes need four SHA-256 blocks: three whole ones make 96, and the fourth gives its first
    // 4 bytes.
    pvTlsPrf(out, 24, Hex("9bbe436ba940f017b17652849a71db35"), "test label",
             Hex("a0ba9f936cda311827a6f796ffd5198c"), 100);
    EXPECT_EQ(out, Hex("e3f229ba727be17b8d122620557cd453c2aab21d07c3d495329b52d4e61edb5a"
                       "6b301791e90d35c9c9a46b4e14baf9af0fa022f7077def17abfd3797c0564bab"
                       "4fbc91666e9def9b97fce34f796789baa48082d122ee42c5a72e5a5110fff701"
                       "87347b66"));
}

// blockSize counts the full IvSize for both directions, while fixedIv is what the layout really
// reads, so the block can be longer than the part used: 56 against 2 x (16 + 4) = 40 for
// AES-128-GCM.
struct LegacyCase {
    int32_t suite;
    int32_t blockSize;
    int32_t macSize;
    int32_t keySize;
    int32_t fixedIv; // IV bytes taken from the key block
};

TEST_F(TlsKeySchedule, Tls12KeyBlockFillsThePendingKeysInOrder) {
    const LegacyCase cases[] = {
        {0xC02F, 56, 0, 16, 4},   // AES-128-GCM: 2 x (16 + 0 + 12), 40 bytes used
        {0xC014, 136, 20, 32, 0}, // AES-256-CBC: 2 x (32 + 20 + 16), 104 bytes used
        {0xCCA8, 88, 0, 32, 12},  // ChaCha20-Poly1305: the whole IV from the key block
    };
    for (const LegacyCase& c : cases) {
        TlsContext ctx;
        ctx.ProtocolVersion = kTls12;
        pvTlsSetupCipherSuite(ctx, c.suite);
        // With RSA key exchange LocalExchangePrivate holds the premaster secret itself, so no peer
        // key or shared secret computation is needed.
        ctx.ExchangeAlgo = kExchRsa;
        ctx.LocalExchangePrivate = Bytes(48, 0x33);
        ctx.LocalRandom = Bytes(32, 0xC1);
        ctx.RemoteRandom = Bytes(32, 0x5E);
        pvTlsDeriveLegacySecrets(ctx);

        // The context is a client, so LocalRandom is the client random. The master secret takes
        // client then server random.
        Bytes master, seed = ctx.LocalRandom, block;
        seed.insert(seed.end(), ctx.RemoteRandom.begin(), ctx.RemoteRandom.end());
        pvTlsPrf(master, 24, ctx.LocalExchangePrivate, "master secret", seed, 48);
        EXPECT_EQ(ctx.MasterSecret, master);
        // Key expansion turns the order round, server random first. Keeping the first order would
        // give a valid-looking block with wrong keys.
        seed = ctx.RemoteRandom;
        seed.insert(seed.end(), ctx.LocalRandom.begin(), ctx.LocalRandom.end());
        // Asking for more PRF output leaves the earlier bytes unchanged, so one generous length
        // serves all three suites.
        pvTlsPrf(block, 24, master, "key expansion", seed, 1000);
        EXPECT_EQ(2 * (ctx.KeySize + ctx.MacSize + ctx.IvSize), c.blockSize);

        auto at = [&](int32_t offset, int32_t n) {
            return Bytes(block.begin() + offset, block.begin() + offset + n);
        };
        // p walks the block in RFC 5246 order: both MAC keys, both keys, both IVs, client first.
        // For 0xC014 the MAC keys start at 0 and 20 and the keys at 40 and 72, ending at 104.
        int32_t p = 0;
        EXPECT_EQ(ctx.PendingLocalMacKey, at(p, c.macSize));
        p += c.macSize;
        EXPECT_EQ(ctx.PendingRemoteMacKey, at(p, c.macSize));
        p += c.macSize;
        EXPECT_EQ(ctx.PendingLocalKey, at(p, c.keySize));
        p += c.keySize;
        EXPECT_EQ(ctx.PendingRemoteKey, at(p, c.keySize));
        p += c.keySize;
        // Fatal on purpose: the next line builds a range from this vector and would run past its
        // end if the IV were too short. The vector has the full IvSize even where the block
        // supplies 4 bytes or none.
        ASSERT_EQ(static_cast<int32_t>(ctx.PendingLocalIV.size()), ctx.IvSize);
        EXPECT_EQ(Bytes(ctx.PendingLocalIV.begin(), ctx.PendingLocalIV.begin() + c.fixedIv),
                  at(p, c.fixedIv));
        p += c.fixedIv;
        EXPECT_EQ(Bytes(ctx.PendingRemoteIV.begin(), ctx.PendingRemoteIV.begin() + c.fixedIv),
                  at(p, c.fixedIv));
        EXPECT_TRUE(ctx.LocalKey.empty()); // nothing is active before change_cipher_spec
    }
}

TEST_F(TlsKeySchedule, ExtendedMasterSecretDependsOnTheTranscriptNotTheRandoms) {
    // Runs one whole TLS 1.2 derivation with a fixed premaster, so the randoms and the transcript
    // are the two inputs that vary.
    auto master = [](uint8_t randomByte, const char* transcript) {
        TlsContext ctx;
        ctx.ProtocolVersion = kTls12;
        pvTlsSetupCipherSuite(ctx, 0xC02F);
        ctx.ExchangeAlgo = kExchRsa;
        ctx.LocalExchangePrivate = Bytes(48, 0x33);
        ctx.LocalRandom = Bytes(32, randomByte);
        ctx.RemoteRandom = Bytes(32, randomByte);
        // Extension 23 is extended_master_secret (RFC 7627). With it from the peer, the master
        // secret is bound to the transcript hash in place of the two randoms.
        ctx.RemoteExtensions.Add(int64_t{23}, "#23");
        const Bytes t = Ascii(transcript);
        pvTlsAppendHandshake(ctx, t, 0, static_cast<int32_t>(t.size()));
        pvTlsDeriveLegacySecrets(ctx);
        return ctx.MasterSecret;
    };
    // Different randoms with the same transcript agree, while one changed letter in the transcript
    // gives another secret.
    EXPECT_EQ(master(1, "hello"), master(2, "hello"));
    EXPECT_NE(master(1, "hello"), master(1, "hellO"));
}

TEST_F(TlsKeySchedule, RandomBytesAndTheHelloRetryMarker) {
    // Starts non-empty so that a request for zero bytes has to clear the output, not merely leave
    // it alone.
    Bytes r = {1};
    {
        test::ScriptedRandom random(Bytes{}); // would hand out zeros if asked
        pvTlsGetRandom(r, 0);
    }
    EXPECT_TRUE(r.empty());
    pvTlsGetRandom(r, 32);
    EXPECT_EQ(r.size(), 32u);

    Bytes marker, digest;
    // RFC 8446 marks a HelloRetryRequest by this fixed ServerHello random, the SHA-256 of its
    // name. A wrong value would make peers read the retry as an ordinary ServerHello.
    pvTlsHelloRetryRandom(marker);
    ASSERT_TRUE(CryptoHashSha256(digest, Ascii("HelloRetryRequest")));
    EXPECT_EQ(marker, digest);
}

TEST_F(TlsKeySchedule, ResetEmptiesTheTranscript) {
    TlsContext ctx;
    const Bytes m = Ascii("message");
    pvTlsAppendHandshake(ctx, m, 0, 7);
    pvTlsResetHandshake(ctx);
    // Size is kept apart from the storage in Data, so both have to be reset.
    EXPECT_EQ(ctx.HandshakeMessages.Size, 0);
    EXPECT_TRUE(ctx.HandshakeMessages.Data.empty());
}

} // namespace
} // namespace sr::tls
