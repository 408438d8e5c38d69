// The client engine's hello and state machine against a server written here from the engine's own record
// layer and key schedule, so that each server message can be left out, reordered or altered.
#include "tls_test_util.h"

#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_record.h"
#include "tls/tls_signature.h"

#include <gtest/gtest.h>

#include <map>

namespace sr::tls {
namespace {

using test::Fixture;

// The parts of a ClientHello record.
struct Hello {
    Bytes message; // handshake message, type byte to end
    Bytes sessionId;
    std::vector<int32_t> suites;
    // Kept apart from the map, which sorts by type and would lose the order on the wire. A
    // repeated extension would also show up here twice, while the map keeps only its last body.
    std::vector<int32_t> extensionOrder;
    std::map<int32_t, Bytes> extensions;
};

// Reads a big-endian number of up to 4 bytes: 01 02 gives 258. The at() call throws on a short
// message, so a bad length ends the test instead of reading past the array.
uint32_t Be(const Bytes& b, size_t pos, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | b.at(pos + static_cast<size_t>(i));
    return v;
}

// Walks the hello field by field with one position p. The checks are EXPECT and not ASSERT because
// ASSERT returns without a value and cannot be used in a function that returns one.
Hello ParseClientHello(const Bytes& record) {
    Hello h;
    EXPECT_EQ(record.at(0), 22);
    const size_t recordLength = Be(record, 3, 2);
    EXPECT_EQ(recordLength + 5, record.size()) << "one record";
    h.message.assign(record.begin() + 5, record.end());
    const Bytes& m = h.message;
    EXPECT_EQ(m.at(0), 1);
    // The session id length is at offset 38, after 4 bytes of message header, 2 of version and 32
    // of random.
    size_t p = 4 + 2 + 32;
    const size_t sid = m.at(p++);
    h.sessionId.assign(m.begin() + static_cast<long>(p), m.begin() + static_cast<long>(p + sid));
    p += sid;
    const size_t suites = Be(m, p, 2);
    p += 2;
    // The length counts bytes, not suites, and each suite takes two: a length of 6 means three
    // suites.
    for (size_t i = 0; i < suites; i += 2)
        h.suites.push_back(static_cast<int32_t>(Be(m, p + i, 2)));
    p += suites;
    // Steps over the compression methods, a length byte and as many bytes as it says.
    p += 1 + m.at(p);
    const size_t extEnd = p + 2 + Be(m, p, 2);
    p += 2;
    while (p < extEnd) {
        const auto type = static_cast<int32_t>(Be(m, p, 2));
        const size_t len = Be(m, p + 2, 2);
        h.extensionOrder.push_back(type);
        h.extensions[type].assign(m.begin() + static_cast<long>(p + 4),
                                  m.begin() + static_cast<long>(p + 4 + len));
        p += 4 + len;
    }
    // The extensions must end exactly with the message; bytes left over or a wrong inner length
    // show up here.
    EXPECT_EQ(p, m.size());
    return h;
}

// Puts the type and a 3-byte length before the body: a body of 300 bytes gives 00 01 2C.
Bytes Message(int type, const Bytes& body) {
    Bytes m = {static_cast<uint8_t>(type), static_cast<uint8_t>(body.size() >> 16),
               static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

void Put(Bytes& b, uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes the length in the given width, then the content: "abc" with width 2 becomes 00 03 61 62
// 63. The content must fit the width, as higher length bytes are dropped silently.
void PutBlock(Bytes& b, const Bytes& content, int width) {
    Put(b, static_cast<uint32_t>(content.size()), width);
    b.insert(b.end(), content.begin(), content.end());
}

Bytes Extension(int type, const Bytes& body) {
    Bytes e;
    Put(e, static_cast<uint32_t>(type), 2);
    PutBlock(e, body, 2);
    return e;
}

Bytes PlainRecord(const Bytes& message) {
    Bytes r = {22, 3, 3};
    PutBlock(r, message, 2);
    return r;
}

class Client {
public:
    explicit Client(int32_t features) {
        // The constructor takes the client as far as its first flight. The handshake call has no
        // input, so the output is the ClientHello alone, and the servers below are built from its
        // parsed form.
        EXPECT_TRUE(TlsClientInit(ctx, "localhost", features, nullptr, ""));
        int32_t pos = 0;
        EXPECT_TRUE(TlsHandshake(ctx, Bytes{}, 0, output, pos));
        hello = ParseClientHello(output);
    }
    // Feeds server bytes; the output (client flight, alert) replaces the last one.
    bool Feed(const Bytes& bytes) {
        // The engine writes at pos, so the old output is cleared and pos starts again at 0. The -1
        // passes the whole of bytes.
        output.clear();
        int32_t pos = 0;
        return TlsHandshake(ctx, bytes, -1, output, pos);
    }
    TlsContext ctx;
    Bytes output;
    Hello hello;
};

// A TLS 1.3 server flight made with the engine's own pieces, for the hello the client sent.
class Tls13Server {
public:
    explicit Tls13Server(const Hello& clientHello, int32_t suite = 0x1301) {
        srv.IsServer = true;
        pvTlsSetupCipherSuite(srv, suite);
        srv.ProtocolVersion = kTls13;
        // The extension holds a 2-byte list length, then the group at 2, the key length at 4 and
        // the key from 6 on. Only the first share is read, so the server takes the group the
        // client put first.
        const Bytes& share = clientHello.extensions.at(51);
        group = static_cast<int32_t>(Be(share, 2, 2));
        pvTlsSetupExchGroup(srv, group);
        srv.RemoteExchangePublic.assign(share.begin() + 6, share.begin() + 6 + Be(share, 4, 2));
        // The client's hello has to be the first message in the transcript, ahead of everything
        // the methods below add, or the two sides would hash different data.
        pvTlsAppendHandshake(srv, clientHello.message, 0, static_cast<int32_t>(clientHello.message.size()));
        leaf = Fixture("rsa2048.crt.der");
        key = Fixture("rsa2048.key.der");
    }

    // Must be called before the other messages, because it derives the keys that Protected
    // encrypts with. It is itself sent in the clear.
    Bytes ServerHello(const std::vector<Bytes>& extraExtensions = {}) {
        Bytes body;
        Put(body, 0x0303, 2);
        Bytes random(32, 0x5A);
        body.insert(body.end(), random.begin(), random.end());
        // The empty session id echoes a client that offers TLS 1.3 alone; one that offers both
        // versions sends 32 bytes.
        PutBlock(body, Bytes{}, 1);
        Put(body, static_cast<uint32_t>(srv.CipherSuite), 2);
        body.push_back(0);
        Bytes ext = Extension(43, {0x03, 0x04});
        Bytes share;
        Put(share, static_cast<uint32_t>(group), 2);
        PutBlock(share, srv.LocalExchangePublic, 2);
        const Bytes ks = Extension(51, share);
        ext.insert(ext.end(), ks.begin(), ks.end());
        for (const Bytes& e : extraExtensions)
            ext.insert(ext.end(), e.begin(), e.end());
        PutBlock(body, ext, 2);
        const Bytes m = Message(2, body);
        // The handshake secrets cover the transcript up to and including this hello, so it is
        // added before they are derived.
        pvTlsAppendHandshake(srv, m, 0, static_cast<int32_t>(m.size()));
        pvTlsDeriveHandshakeSecrets(srv);
        return PlainRecord(m);
    }

    // The two zero bytes are the length of an empty extension list.
    Bytes EncryptedExtensions() { return Protected(Message(8, {0, 0})); }
    Bytes Certificate() {
        // An entry is the certificate with a 3-byte length and an empty extension block. The zero
        // that starts the body is the length of an empty request context.
        Bytes entry;
        PutBlock(entry, leaf, 3);
        Put(entry, 0, 2);
        Bytes body = {0};
        PutBlock(body, entry, 3);
        return Protected(Message(11, body));
    }
    Bytes CertificateVerify() {
        Bytes hash;
        // The hash covers the messages up to Certificate. It is taken before Protected adds this
        // message, as a signature cannot cover itself.
        pvTlsHandshakeHash(srv, hash);
        // The signed content is 64 spaces, the label, a zero byte and the transcript hash, as TLS
        // 1.3 lays it down. The client builds the same bytes, so a change in any part makes the
        // signature fail.
        Bytes content(64, 0x20);
        const std::string label = "TLS 1.3, server CertificateVerify";
        content.insert(content.end(), label.begin(), label.end());
        content.push_back(0);
        content.insert(content.end(), hash.begin(), hash.end());
        TlsCollection certs, keys;
        certs.Add(leaf);
        keys.Add(key);
        Bytes signature;
        pvTlsSignatureSign(signature, certs, keys, 0x0804, content);
        Bytes body;
        Put(body, 0x0804, 2);
        PutBlock(body, signature, 2);
        return Protected(Message(15, body));
    }
    // The finished key is expanded from the server's traffic secret, and the HMAC runs over the
    // transcript so far. A call made out of order gives a different value.
    Bytes Finished() {
        Bytes hash, finishedKey, verify;
        pvTlsHandshakeHash(srv, hash);
        pvTlsHkdfExpandLabel(finishedKey, srv.HashAlgo, srv.LocalTrafficSecret, "finished", Bytes{},
                             srv.HashSize);
        pvTlsGetHmac(verify, srv.HashAlgo, finishedKey, hash);
        return Protected(Message(20, verify));
    }

    TlsContext srv;
    int32_t group = 0;
    Bytes leaf, key;

private:
    // The transcript gets the plain message, without the type byte. On the wire the real type, 22,
    // follows the message inside the encryption, while the record header shows 23.
    Bytes Protected(const Bytes& message) {
        pvTlsAppendHandshake(srv, message, 0, static_cast<int32_t>(message.size()));
        TlsBuffer out;
        pvBufferWriteRecordStart(out, 23, srv);
        pvBufferWriteArray(out, message);
        pvBufferWriteLong(out, 22, 1);
        pvBufferWriteRecordEnd(out, srv);
        return Bytes(out.Data.begin(), out.Data.begin() + out.Size);
    }
};

// The elements of a braced list are evaluated from left to right. Callers depend on this, since
// each server method changes the transcript that the next one hashes.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(TlsClientHello, BothVersionsAndTls13OnlyOfferWhatEachAllows) {
    const Client both(kFeatureTls12 | kFeatureTls13);
    // Compared as a list because the order counts too. Without TLS 1.2 the types 11, 23, 22,
    // 0xFF01 and 35 drop out and the rest keep their order.
    EXPECT_EQ(both.hello.extensionOrder,
              (std::vector<int32_t>{0, 10, 5, 11, 23, 22, 0xFF01, 35, 13, 49, 51, 43}));
    EXPECT_EQ(both.hello.suites.size(), 17u);
    EXPECT_EQ(both.hello.suites.front(), 0x1301);
    EXPECT_EQ(both.hello.sessionId.size(), 32u);
    // One length byte, then the versions with the preferred one first: 0304 before 0303.
    EXPECT_EQ(both.hello.extensions.at(43), (Bytes{4, 0x03, 0x04, 0x03, 0x03}));
    // The list length 6 covers three groups of two bytes: 29, 23 and 24.
    EXPECT_EQ(both.hello.extensions.at(10), (Bytes{0, 6, 0, 29, 0, 23, 0, 24}));
    EXPECT_EQ(both.hello.extensions.at(0xFF01), (Bytes{0}));
    EXPECT_EQ(both.ctx.State, kStateExpectServerHello);

    const Client only13(kFeatureTls13);
    EXPECT_EQ(only13.hello.extensionOrder, (std::vector<int32_t>{0, 10, 5, 13, 49, 51, 43}));
    EXPECT_EQ(only13.hello.suites, (std::vector<int32_t>{0x1301, 0x1302, 0x1303}));
    EXPECT_TRUE(only13.hello.sessionId.empty());
    EXPECT_EQ(only13.hello.extensions.at(43), (Bytes{2, 0x03, 0x04}));
    // The server name as sent: list length, host_name type, name length, name.
    EXPECT_EQ(only13.hello.extensions.at(0),
              (Bytes{0, 12, 0, 0, 9, 'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't'}));
}

TEST(TlsClientHandshake, OurOwnServerFlightCompletesTheHandshake) {
    Client c(kFeatureTls13);
    Tls13Server s(c.hello);
    ASSERT_TRUE(c.Feed(Cat(
        {s.ServerHello(), s.EncryptedExtensions(), s.Certificate(), s.CertificateVerify(), s.Finished()})))
        << c.ctx.LastErrDesc;
    EXPECT_EQ(c.ctx.State, kStatePostHandshake);
    // The client's flight: the compatibility change_cipher_spec, then its protected Finished.
    ASSERT_GE(c.output.size(), 6u + 5u);
    // The change_cipher_spec record is 6 bytes long, so the next record's type is at index 6. It
    // reads 23 because TLS 1.3 hides the Finished type.
    EXPECT_EQ(Bytes(c.output.begin(), c.output.begin() + 6), (Bytes{0x14, 3, 3, 0, 1, 1}));
    EXPECT_EQ(c.output[6], 23);
}

struct FlightFault {
    const char* name;
    // Which of: 0 EncryptedExtensions, 1 Certificate, 2 CertificateVerify, 3 Finished, in sending order.
    std::vector<int> order;
    const char* text;
};

// A server that does not prove its key, or sends its flight out of order, never gets a connection.
TEST(TlsClientHandshake, AServerFlightThatSkipsOrReordersMessagesIsRefused) {
    // The texts name ExpectExtensions even when EncryptedExtensions or Certificate has already
    // been taken. The engine stays in that state through the flight, so the state alone does not
    // tell which message is due.
    const FlightFault faults[] = {
        {"no CertificateVerify",
         {0, 1, 3},
         "Unexpected message type for ExpectExtensions state (finished (20))"},
        {"no Certificate",
         {0, 2},
         "Unexpected message type for ExpectExtensions state (certificate_verify (15))"},
        {"no EncryptedExtensions",
         {1},
         "Unexpected message type for ExpectExtensions state (certificate (11))"},
        {"Finished first", {3}, "Unexpected message type for ExpectExtensions state (finished (20))"},
        {"Certificate twice",
         {0, 1, 1},
         "Unexpected message type for ExpectExtensions state (certificate (11))"},
    };
    for (const FlightFault& f : faults) {
        SCOPED_TRACE(f.name);
        Client c(kFeatureTls13);
        Tls13Server s(c.hello);
        // Comes first in each case, since the later messages need the keys it derives.
        Bytes flight = s.ServerHello();
        for (int step : f.order) {
            // Only the chosen builder runs, so the transcript holds just what was sent and the
            // hashes fit the faulty flight. The refusal then comes from the order and not from a
            // wrong hash.
            const Bytes part = step == 0   ? s.EncryptedExtensions()
                               : step == 1 ? s.Certificate()
                               : step == 2 ? s.CertificateVerify()
                                           : s.Finished();
            flight.insert(flight.end(), part.begin(), part.end());
        }
        EXPECT_FALSE(c.Feed(flight));
        EXPECT_EQ(c.ctx.LastErrDesc, f.text);
        EXPECT_EQ(c.ctx.LastAlertCode, 10);
        EXPECT_EQ(c.ctx.State, kStateClosed);
        EXPECT_FALSE(c.output.empty()) << "the alert goes to the server";
    }
}

TEST(TlsClientHandshake, AForgedCertificateVerifyIsRefused) {
    Client c(kFeatureTls13);
    Tls13Server s(c.hello);
    Bytes flight = Cat({s.ServerHello(), s.EncryptedExtensions(), s.Certificate()});
    // The swap has to follow the Certificate call above: the client has been given the rsa2048
    // certificate, and only the signature comes from the other key.
    s.leaf = Fixture("rsa2049.crt.der"); // signs with a key that is not the certificate's
    s.key = Fixture("rsa2049.key.der");
    flight = Cat({flight, s.CertificateVerify()});
    EXPECT_FALSE(c.Feed(flight));
    EXPECT_EQ(c.ctx.LastErrDesc, "Invalid certificate signature");
    EXPECT_EQ(c.ctx.State, kStateClosed);
}

// One altered ServerHello together with the error text and alert code the client must end with.
struct HelloFault {
    const char* name;
    int32_t features;
    std::function<void(Bytes& body)> edit; // the ServerHello body, from legacy_version on
    const char* text;
    int32_t alert;
};

// A TLS 1.2 or 1.3 ServerHello body: version, random, session id, suite, compression, extensions.
Bytes HelloBody(uint32_t suite, const std::vector<Bytes>& extensions, uint8_t randomFill = 0x33) {
    Bytes body;
    Put(body, 0x0303, 2);
    body.insert(body.end(), 32, randomFill);
    PutBlock(body, Bytes(32, 7), 1);
    Put(body, suite, 2);
    body.push_back(0);
    Bytes ext;
    for (const Bytes& e : extensions)
        ext.insert(ext.end(), e.begin(), e.end());
    PutBlock(body, ext, 2);
    return body;
}

TEST(TlsClientHandshake, ServerHelloFaultsAreRefusedWithTheirTexts) {
    const Bytes x25519Share = [] {
        // A share entry: group 29, key length 32, then 32 filler bytes. These cases are refused
        // before the key's value matters.
        Bytes s = {0, 29, 0, 32};
        s.insert(s.end(), 32, 9);
        return s;
    }();
    const int32_t both = kFeatureTls12 | kFeatureTls13;
    // HelloBody writes 0303 as its version, so a hello without supported_versions counts as TLS
    // 1.2. Suite 0x1301 is then refused by a client that offers both versions, while a client that
    // offers only TLS 1.3 already refuses the version.
    const HelloFault faults[] = {
        {"TLS 1.2 hello with key_share", both,
         [&](Bytes& b) { b = HelloBody(0xC02F, {Extension(51, x25519Share)}); },
         "Unexpected extension (key_share (51))", 47},
        {"cookie outside a retry", kFeatureTls13,
         [&](Bytes& b) {
             b = HelloBody(0x1301,
                           {Extension(43, {3, 4}), Extension(51, x25519Share), Extension(44, {0, 1, 1})});
         },
         "Unexpected extension (cookie (44))", 47},
        {"supported_versions 1.1", both,
         [&](Bytes& b) {
             b = HelloBody(0x1301, {Extension(43, {3, 2})});
         },
         "Invalid protocol version (&H302)", 47},
        {"suite not offered", both, [&](Bytes& b) { b = HelloBody(0xC028, {}); },
         "Unsupported cipher suite (ECDHE-RSA-AES256-SHA384)", 47},
        {"TLS 1.3 suite in a TLS 1.2 hello", both, [&](Bytes& b) { b = HelloBody(0x1301, {}); },
         "Unsupported cipher suite (TLS_AES_128_GCM_SHA256)", 47},
        {"downgrade sentinel", both,
         [&](Bytes& b) {
             b = HelloBody(0xC02F, {});
             const uint8_t mark[8] = {0x44, 0x4F, 0x57, 0x4E, 0x47, 0x52, 0x44, 0x01};
             // The random starts at offset 2 of the body and the mark takes its last 8 bytes, so
             // it goes to offsets 26 to 33.
             std::copy(mark, mark + 8, b.begin() + 2 + 24);
         },
         "Protocol downgrade detected", 47},
        {"TLS 1.2 refused by a 1.3-only client", kFeatureTls13, [&](Bytes& b) { b = HelloBody(0x1301, {}); },
         "Invalid protocol version (&H303)", 70},
        {"TLS 1.3 hello without key_share", kFeatureTls13,
         [&](Bytes& b) {
             b = HelloBody(0x1301, {Extension(43, {3, 4})});
         },
         "Missing extension (key_share (51))", 109},
        {"key share for a group not sent", kFeatureTls13,
         [&](Bytes& b) {
             // Group 23 with a 65-byte key: the leading 4 and 64 more bytes. The form is right, so
             // the refusal is about the group, for which the client sent no share.
             Bytes share = {0, 23, 0, 65, 4};
             share.insert(share.end(), 64, 1);
             b = HelloBody(0x1301, {Extension(43, {3, 4}), Extension(51, share)});
         },
         "Unsupported exchange group (secp256r1)", 47},
        {"extension length beyond the block", both,
         [&](Bytes& b) {
             b = HelloBody(0xC02F, {Extension(0xFF01, {0})});
             // The body ends in FF 01, 00 01, 00, so the byte before the last is the low byte of
             // the extension's length. It now claims 9 bytes where one is left.
             b[b.size() - 1 - 1] = 9; // renegotiation_info claims 9 bytes
         },
         "Invalid data size for renegotiation_info (65281)", 50},
    };
    for (const HelloFault& f : faults) {
        SCOPED_TRACE(f.name);
        // Each case needs a new client, since a refusal leaves the engine closed.
        Client c(f.features);
        Bytes body;
        // The body is empty at this point; each edit assigns a complete one.
        f.edit(body);
        EXPECT_FALSE(c.Feed(PlainRecord(Message(2, body))));
        EXPECT_EQ(c.ctx.LastErrDesc, f.text);
        EXPECT_EQ(c.ctx.LastAlertCode, f.alert);
        EXPECT_EQ(c.ctx.State, kStateClosed);
    }
}

TEST(TlsClientHandshake, HelloRetryRequestAsksAgainWithTheNamedGroupAndCookie) {
    Client c(kFeatureTls12 | kFeatureTls13);
    Bytes marker;
    pvTlsHelloRetryRandom(marker);
    Bytes body =
        HelloBody(0x1301, {Extension(43, {3, 4}), Extension(51, {0, 23}), Extension(44, {0, 2, 0xAB, 0xCD})});
    // A retry has the same message type as a ServerHello and is told apart only by this fixed
    // random, which starts after the 2 version bytes.
    std::copy(marker.begin(), marker.end(), body.begin() + 2);
    ASSERT_TRUE(c.Feed(PlainRecord(Message(2, body)))) << c.ctx.LastErrDesc;
    EXPECT_EQ(c.ctx.State, kStateExpectServerHello);
    const Hello second = ParseClientHello(c.output);
    // The second hello offers only the group the retry named: list length 2, group 23.
    EXPECT_EQ(second.extensions.at(10), (Bytes{0, 2, 0, 23}));
    EXPECT_EQ(Be(second.extensions.at(51), 2, 2), 23u);
    // 2 bytes of list length, 4 of group and key length, and the 65-byte point.
    EXPECT_EQ(second.extensions.at(51).size(), 2u + 4u + 65u);
    EXPECT_EQ(second.extensions.at(44), (Bytes{0, 2, 0xAB, 0xCD}));
    EXPECT_NE(Bytes(second.message.begin() + 6, second.message.begin() + 38),
              Bytes(c.hello.message.begin() + 6, c.hello.message.begin() + 38))
        << "a fresh random";

    // The answer to the retry must keep the suite the retry named.
    Bytes share = {0, 23, 0, 65};
    // The client's own public key serves as the server's share. It is a valid point of the right
    // group, which leaves the changed suite as the only fault.
    share.insert(share.end(), c.ctx.LocalExchangePublic.begin(), c.ctx.LocalExchangePublic.end());
    EXPECT_FALSE(
        c.Feed(PlainRecord(Message(2, HelloBody(0x1302, {Extension(43, {3, 4}), Extension(51, share)})))));
    EXPECT_EQ(c.ctx.LastErrDesc, "Unsupported cipher suite (TLS_AES_256_GCM_SHA384)");
}

// A TLS 1.2 server with RSA key transport and no renegotiation_info, made from the engine's pieces.
class Tls12RsaServer {
public:
    explicit Tls12RsaServer(const Hello& clientHello) {
        srv.IsServer = true;
        srv.ProtocolVersion = kTls12;
        srv.RemoteLegacyVersion = kTls12;
        pvTlsSetupCipherSuite(srv, 0x009C);
        srv.LocalCertificates.Add(Fixture("rsa2048.crt.der"));
        srv.LocalPrivateKey.Add(Fixture("rsa2048.key.der"));
        // The client's random is at offsets 6 to 37 of the message, after the header and the
        // version. The key derivation needs it together with LocalRandom, which Flight fills.
        srv.RemoteRandom.assign(clientHello.message.begin() + 6, clientHello.message.begin() + 38);
        Append(clientHello.message);
    }
    // ServerHello, Certificate, ServerHelloDone in one plain record.
    Bytes Flight() {
        Bytes body;
        Put(body, 0x0303, 2);
        pvTlsGetRandom(srv.LocalRandom, 32);
        body.insert(body.end(), srv.LocalRandom.begin(), srv.LocalRandom.end());
        PutBlock(body, Bytes(32, 1), 1);
        Put(body, 0x009C, 2);
        // The body ends after the compression byte. With no extension block there is no
        // renegotiation_info, and that is what the renegotiation test depends on.
        body.push_back(0);
        const Bytes hello = Message(2, body);
        // Unlike the TLS 1.3 form, the list has no request context before it and no extensions
        // after each certificate.
        Bytes entry;
        PutBlock(entry, Fixture("rsa2048.crt.der"), 3);
        Bytes list;
        PutBlock(list, entry, 3);
        const Bytes certificate = Message(11, list);
        const Bytes done = Message(14, {});
        Bytes messages = Cat({hello, certificate, done});
        Append(messages);
        return PlainRecord(messages);
    }
    // Reads the client's key exchange from its flight and answers with change_cipher_spec and Finished.
    Bytes Finish(const Bytes& clientFlight) {
        const size_t kx = 5; // the first record holds the ClientKeyExchange alone
        const size_t length = Be(clientFlight, kx + 1, 3);
        const Bytes keyExchange(clientFlight.begin() + kx,
                                clientFlight.begin() + static_cast<long>(kx + 4 + length));
        Append(keyExchange);
        // Skips the 4-byte message header and the 2-byte length before the encrypted secret.
        const Bytes encrypted(keyExchange.begin() + 6, keyExchange.end());
        pvTlsSetupExchRsaPreMasterSecret(srv, encrypted);
        pvTlsDeriveLegacySecrets(srv);
        Bytes hash, verify;
        pvTlsHandshakeHash(srv, hash);
        // The client's Finished is computed here instead of being decrypted from its flight. The
        // server's own Finished covers it, so it must join the transcript before the hash is taken
        // again.
        pvTlsPrf(verify, srv.HashAlgo, srv.MasterSecret, "client finished", hash, 12);
        Append(Message(20, verify));
        pvTlsHandshakeHash(srv, hash);
        pvTlsPrf(verify, srv.HashAlgo, srv.MasterSecret, "server finished", hash, 12);
        // The derived keys are only pending until change_cipher_spec. They become active here,
        // with the sequence at 0, because the Finished built in the next statement is the first
        // record encrypted with them.
        srv.LocalKey = srv.PendingLocalKey;
        srv.LocalIV = srv.PendingLocalIV;
        srv.LocalSequence = 0;
        return Cat({Bytes{20, 3, 3, 0, 1, 1}, Protected(Message(20, verify))});
    }
    // The record header keeps the real type 22, with no inner type byte, and the message is not
    // added to the transcript.
    Bytes Protected(const Bytes& message) {
        TlsBuffer out;
        pvBufferWriteRecordStart(out, 22, srv);
        pvBufferWriteArray(out, message);
        pvBufferWriteRecordEnd(out, srv);
        return Bytes(out.Data.begin(), out.Data.begin() + out.Size);
    }
    TlsContext srv;

private:
    void Append(const Bytes& m) { pvTlsAppendHandshake(srv, m, 0, static_cast<int32_t>(m.size())); }
};

TEST(TlsClientHandshake, RenegotiationIsRefusedWhenTheServerNeverOfferedTheSecureKind) {
    Client c(kFeatureTls12 | kFeatureTls13);
    Tls12RsaServer s(c.hello);
    ASSERT_TRUE(c.Feed(s.Flight())) << c.ctx.LastErrDesc;
    EXPECT_EQ(c.ctx.State, kStateExpectServerFinished);
    ASSERT_TRUE(c.Feed(s.Finish(c.output))) << c.ctx.LastErrDesc;
    ASSERT_EQ(c.ctx.State, kStatePostHandshake);

    // The client takes the request without error and answers with a warning, so the feed succeeds
    // and the connection stays open.
    ASSERT_TRUE(c.Feed(s.Protected(Message(0, {})))) << c.ctx.LastErrDesc; // hello_request
    EXPECT_EQ(c.ctx.State, kStatePostHandshake) << "no new hello";
    // One protected warning alert: type 21, explicit nonce 8, level and code 2, tag 16.
    ASSERT_EQ(c.output.size(), 5u + 8 + 2 + 16);
    EXPECT_EQ(c.output[0], 21);
}

TEST(TlsEngineTexts, LastErrorTextAndTables) {
    TlsContext ctx;
    ctx.LastErrDesc = "Handshake verification failed";
    ctx.LastAlertCode = 51;
    ctx.LastErrNumber = kTlsErrorNumber;
    EXPECT_EQ(TlsLastErrorText(ctx), "Handshake verification failed. Decrypt error.");
    // Without a description only the alert's text remains. A code outside the table keeps its
    // number in the text.
    ctx.LastErrDesc.clear();
    ctx.LastAlertCode = 200;
    EXPECT_EQ(TlsLastErrorText(ctx), "Unknown (200).");
    ctx.LastAlertCode = 100;
    // Starting at -1 shows that the call really writes the number.
    int32_t number = -1;
    std::string source;
    EXPECT_EQ(TlsLastErrorText(ctx, number, source), "No renegotiation.");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(pvTlsExtensionText(65281), "renegotiation_info (65281)");
    EXPECT_EQ(pvTlsExtensionText(46), "Unknown (46)");
    EXPECT_EQ(pvTlsMessageTypeText(254), "message_hash (254)");
    EXPECT_EQ(pvTlsStateText(11), "Unknown (11)");
}

TEST(TlsEngineEntryPoints, SendSlicesAndRefusals) {
    Client c(kFeatureTls13);
    Bytes out;
    int32_t pos = 0;
    EXPECT_FALSE(TlsSend(c.ctx, Bytes(10, 1), -1, out, pos)) << "nothing goes out before the handshake";
    EXPECT_TRUE(out.empty());
    Tls13Server s(c.hello);
    ASSERT_TRUE(c.Feed(Cat(
        {s.ServerHello(), s.EncryptedExtensions(), s.Certificate(), s.CertificateVerify(), s.Finished()})));
    // The ten bytes already in out check that sending starts at pos and leaves what is before it
    // untouched.
    out.assign(10, 0xEE);
    pos = 10;
    ASSERT_TRUE(TlsSend(c.ctx, Bytes(40000, 'x'), -1, out, pos));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(10, 0xEE));
    // Three records of 16384, 16384 and 7232 bytes, each with its type byte and tag.
    std::vector<size_t> lengths;
    // Steps from record to record: the length is at offset 3 of the 5-byte header. The 17 added to
    // each payload are 1 type byte and 16 of tag.
    for (size_t p = 10; p + 5 <= out.size(); p += 5 + Be(out, p + 3, 2))
        lengths.push_back(Be(out, p + 3, 2));
    EXPECT_EQ(lengths, (std::vector<size_t>{16384 + 17, 16384 + 17, 7232 + 17}));
    EXPECT_EQ(static_cast<size_t>(pos), out.size());
    TlsSessionClose(c.ctx);
    out.clear();
    pos = 0;
    // After the close, sending fails with its own text and writes nothing, although the handshake
    // had been completed.
    EXPECT_FALSE(TlsSend(c.ctx, Bytes(3, 1), -1, out, pos));
    EXPECT_EQ(c.ctx.LastErrDesc, "Connection closed");
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace sr::tls
