// The record layer: framing and protection of every cipher family, the receive path's splitting of the byte
// stream, and its answers to damaged or out-of-place records.
#include "tests/tls/tls_test_util.h"
#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace sr::tls {
namespace {
using test::Hex;

// Handshake messages the recording parser saw, whole.
std::vector<Bytes> g_messages;

// Walks whole handshake messages from buf.Pos up to end, each a one-byte type and a three-byte
// length before its body, and copies them to g_messages. Bytes it can't use stay unconsumed: where
// Pos rests on return tells the record layer how much of a message is still incomplete. It never
// fails, so text and alert are left alone.
bool RecordingParser(TlsContext&, TlsBuffer& buf, int32_t end, int32_t, std::string&, int32_t&) {
    while (buf.Pos + 4 <= end) {
        const int32_t start = buf.Pos;
        uint32_t type = 0, length = 0;
        pvBufferReadLong(buf, type, 1);
        pvBufferReadLong(buf, length, 3);
        // The cast keeps the sum and the comparison signed and 64 bits wide; int32_t plus uint32_t
        // would otherwise be compared as unsigned.
        if (buf.Pos + static_cast<int64_t>(length) > end) {
            // Goes back over the header just read, so that the message is read again from its type
            // byte once the rest has come. An incomplete message is no error, hence true.
            buf.Pos = start;
            return true;
        }
        // Pos is already past the header, so the copy holds header and body: for 02000006
        // 414243444546, start is 0, Pos is 4 and the length 6, which makes 10 bytes.
        g_messages.emplace_back(buf.Data.begin() + start, buf.Data.begin() + buf.Pos + length);
        buf.Pos += static_cast<int32_t>(length);
    }
    return true;
}

// The handshake parser is a global hook and g_messages a global list, so each test sets both up
// afresh and removes the hook afterwards. A test may install another parser in its body; TearDown
// clears that one as well.
class TlsRecordLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without the crypto layer.
        ASSERT_TRUE(CryptoInit());
        g_messages.clear();
        pvTlsSetHandshakeParser(RecordingParser);
    }
    void TearDown() override { pvTlsSetHandshakeParser(nullptr); }

    // A writer and a reader that share the keys of one direction.
    static void Pair(int32_t suite, int32_t version, bool etm, TlsContext& writer, TlsContext& reader) {
        // The suite is set up before anything else because the key, IV and MAC sizes used below
        // are read from the writer afterwards.
        for (TlsContext* c : {&writer, &reader}) {
            c->ProtocolVersion = version;
            pvTlsSetupCipherSuite(*c, suite);
        }
        // The default reader is a server with its handshake done, ready for application data.
        // Tests that need a client or another state overwrite these two fields after calling Pair.
        reader.IsServer = true;
        reader.State = kStatePostHandshake;
        Bytes key, iv, mac;
        // The keys are new random bytes on every call, so tests built on Pair compare plaintexts,
        // sizes and errors, not fixed ciphertexts.
        pvTlsGetRandom(key, writer.KeySize);
        pvTlsGetRandom(iv, writer.IvSize);
        pvTlsGetRandom(mac, writer.MacSize);
        // Only the writer's local side and the reader's remote side are filled, so protected
        // records can go from writer to reader but not back.
        writer.LocalKey = reader.RemoteKey = key;
        writer.LocalIV = reader.RemoteIV = iv;
        writer.LocalMacKey = reader.RemoteMacKey = mac;
        writer.LocalEncryptThenMac = reader.RemoteEncryptThenMac = etm;
    }

    // Copies the first Size bytes, which are the buffer's content, and puts a new empty buffer in
    // its place, so that the next record built or received starts from nothing.
    static Bytes Take(TlsBuffer& b) {
        Bytes out(b.Data.begin(), b.Data.begin() + b.Size);
        b = TlsBuffer{};
        return out;
    }

    static bool Receive(TlsContext& ctx, const Bytes& bytes, std::string& text, int32_t& alert) {
        return pvTlsReceiveBytes(ctx, bytes, static_cast<int32_t>(bytes.size()), text, alert);
    }
};

// One client context plays both directions of the published trace: it seals with its local keys
// and opens the server's record with its remote ones. AES-GCM with a fixed key, nonce and input
// gives one result, so the sealed record can be compared whole. Its length field 0x0043 is 67: 50
// bytes of content, one inner type byte and a 16-byte tag.
TEST_F(TlsRecordLayer, ReproducesTheRfc8448ApplicationDataRecords) {
    const Bytes plain = [] {
        Bytes p(50);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<uint8_t>(i);
        return p;
    }();
    TlsContext client;
    pvTlsSetupCipherSuite(client, 0x1301);
    client.LocalKey = Hex("17422dda596ed5d9acd890e3c63f5051");
    client.LocalIV = Hex("5b78923dee08579033e523d9");
    TlsBuffer out;
    // The numbers after the data are the offset into it, the count of bytes to send and the
    // content type.
    pvTlsBuildApplicationData(client, out, plain, 0, 50, 23);
    EXPECT_EQ(Take(out), Hex("1703030043"
                             "a23f7054b62c94d0affafe8228ba55cbefacea42f914aa66bcab3f2b9819a8a5"
                             "b46b395bd54a9a20441e2b62974e1f5a6292a2977014bd1e3deae63aeebb2169"
                             "4915e4"));
    EXPECT_EQ(client.LocalSequence, 1u);

    // The server's record is its second protected one under these keys (sequence 1).
    client.RemoteKey = Hex("9f02283b6c9c07efc26bb9f2ac92e356");
    client.RemoteIV = Hex("cf782b88dd83549aadf1e984");
    // The nonce is the IV combined with the sequence number, so a reader left at 0 would compute
    // another nonce and the tag would not match.
    client.RemoteSequence = 1;
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(client,
                        Hex("1703030043"
                            "2e937e11ef4ac740e538ad36005fc4a46932fc3225d05f82aa1b36e30efaf97d"
                            "90e6dffc602dcb501a59a8fcc49c4bf2e5f0a21c0047c2abf332540dd032e167"
                            "c2955d"),
                        text, alert))
        << text;
    EXPECT_EQ(Take(client.AppDataBuffer), plain);
    EXPECT_EQ(client.LastAppRecordType, 23);
    EXPECT_EQ(client.RemoteSequence, 2u);
}

// Each family and size gets a new pair and sends two records, so the second one opens only if both
// sides advanced their sequence number alike. The CBC suites appear once with the MAC inside the
// encryption and once with encrypt-then-MAC.
TEST_F(TlsRecordLayer, EveryCipherFamilyRoundTrips) {
    struct Family {
        int32_t suite;
        int32_t version;
        bool etm;
    };
    const Family families[] = {
        {0x1301, kTls13, false}, {0x1302, kTls13, false}, {0x1303, kTls13, false}, {0xC02F, kTls12, false},
        {0xC030, kTls12, false}, {0xCCA8, kTls12, false}, {0xC013, kTls12, false}, {0xC014, kTls12, true},
    };
    // Payload sizes around the CBC block edges: 11 bytes + 20 MAC bytes take a single padding byte of value
    // 0.
    for (const Family& f : families) {
        // With the MAC inside, 12 + 20 = 32 already fills two blocks and forces a whole further
        // block of padding, while 27 + 20 + 1 = 48 again ends on a single byte. 0 tests an empty
        // record and 16384 the largest content a record may carry.
        for (int32_t size : {0, 1, 11, 12, 27, 16384}) {
            TlsContext writer, reader;
            Pair(f.suite, f.version, f.etm, writer, reader);
            Bytes payload(static_cast<size_t>(size));
            // 31 is odd, so the pattern runs through all 256 byte values before it repeats, and
            // shifted or swapped bytes show up in the comparison.
            for (int32_t i = 0; i < size; ++i)
                payload[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31 + 7);
            TlsBuffer out;
            for (int rec = 0; rec < 2; ++rec)
                pvTlsBuildApplicationData(writer, out, payload, 0, size, 23);
            std::string text;
            int32_t alert = 0;
            ASSERT_TRUE(Receive(reader, Take(out), text, alert))
                << std::hex << f.suite << " size " << std::dec << size << ": " << text;
            // The reader appends the content of both records to one buffer. For size 0 the
            // expected bytes are empty, and only the sequence check below shows that the two
            // records were taken in.
            Bytes expected = payload;
            expected.insert(expected.end(), payload.begin(), payload.end());
            EXPECT_EQ(Take(reader.AppDataBuffer), expected)
                << std::hex << f.suite << std::dec << " size " << size;
            EXPECT_EQ(reader.RemoteSequence, 2u);
        }
    }
}

// The smallest padding CBC allows: the length byte itself, with no padding bytes before it. The
// reader has to take off that one byte and still find the MAC right in front of it.
TEST_F(TlsRecordLayer, CbcRecordWithPaddingLengthZeroHasOneZeroByte) {
    TlsContext writer, reader;
    Pair(0xC013, kTls12, false, writer, reader);
    TlsBuffer out;
    pvTlsBuildApplicationData(writer, out, Bytes(11, 'a'), 0, 11, 23);
    // header 5 + explicit IV 16 + one block pair (11 content + 20 MAC + 1 padding byte = 32)
    EXPECT_EQ(out.Size, 5 + 16 + 32);
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(reader, Take(out), text, alert)) << text;
    EXPECT_EQ(Take(reader.AppDataBuffer), Bytes(11, 'a'));
}

// A CBC record made by hand: content, its MAC, the given padding bytes, encrypted under the pair's keys.
Bytes HandMadeCbcRecord(const TlsContext& writer, const Bytes& content, const Bytes& padding) {
    // The MAC input starts with the eight-byte sequence number, here 0, then type and version. A
    // record made this way therefore fits only a reader that has not yet opened one under these
    // keys.
    Bytes ad = Hex("00000000 00000000 17 0303");
    // The length under the MAC is that of the content alone, without MAC, padding or IV; the
    // length in the record header further down covers more.
    ad.push_back(static_cast<uint8_t>(content.size() >> 8));
    ad.push_back(static_cast<uint8_t>(content.size()));
    ad.insert(ad.end(), content.begin(), content.end());
    Bytes mac;
    pvTlsGetHmac(mac, writer.MacAlgo, writer.LocalMacKey, ad);
    Bytes plain = content;
    // The MAC is computed first and encrypted with the content, so the pair must not use
    // encrypt-then-MAC. The padding passed in includes its final length byte and must bring the
    // total to a multiple of 16.
    plain.insert(plain.end(), mac.begin(), mac.end());
    plain.insert(plain.end(), padding.begin(), padding.end());
    // The IV travels in the clear at the front of the record and the reader takes it from there,
    // so a constant does for a test.
    const Bytes iv(16, 0x42);
    // Encrypts in place: from here on, plain holds the ciphertext.
    EXPECT_TRUE(CryptoBulkAesCbcEncrypt(iv, writer.LocalKey, plain, 0, static_cast<int32_t>(plain.size())));
    Bytes record = {0x17, 0x03, 0x03};
    // The header's length counts the IV and the ciphertext, for example 16 + 32 = 48, sent as 00
    // 30.
    const size_t length = iv.size() + plain.size();
    record.push_back(static_cast<uint8_t>(length >> 8));
    record.push_back(static_cast<uint8_t>(length));
    record.insert(record.end(), iv.begin(), iv.end());
    record.insert(record.end(), plain.begin(), plain.end());
    return record;
}

// The MAC is correct in every case, so the padding alone decides the outcome. Each padding byte
// has to equal the length byte at the end.
TEST_F(TlsRecordLayer, CbcPaddingIsCheckedByteForByte) {
    const Bytes content(8, 'c'); // 8 + 20 = 28; three padding bytes and the length byte make 32
    struct Case {
        Bytes padding;
        bool ok;
    };
    // In the last row 0x0f claims 15 bytes plus the length byte, 16 of the 32. That would leave 16
    // bytes, fewer than the 20-byte MAC needs.
    const Case cases[] = {
        {Hex("03030303"), true},
        {Hex("03020303"), false}, // one padding byte differs from the padding length
        {Hex("0303030f"), false}, // padding length larger than the padding present
    };
    for (const Case& c : cases) {
        TlsContext writer, reader;
        // A new pair for each case, because the handmade record is only valid at sequence 0.
        Pair(0xC013, kTls12, false, writer, reader);
        std::string text;
        int32_t alert = 0;
        const bool ok = Receive(reader, HandMadeCbcRecord(writer, content, c.padding), text, alert);
        EXPECT_EQ(ok, c.ok) << test::ToHex(c.padding);
        if (c.ok) {
            EXPECT_EQ(Take(reader.AppDataBuffer), content);
        } else {
            // Bad padding gets the same text and alert as a bad MAC, so the answer doesn't tell
            // the sender which of the two checks failed.
            EXPECT_EQ(text, "MAC verification failed");
            EXPECT_EQ(alert, 20);
        }
    }
}

TEST_F(TlsRecordLayer, TamperedProtectedRecordsFail) {
    struct Case {
        int32_t suite;
        int32_t version;
        bool etm;
        const char* text;
    };
    const Case cases[] = {
        {0x1301, kTls13, false, "Decryption failed"},
        {0xC02B, kTls12, false, "Decryption failed"},
        {0xC013, kTls12, false, "MAC verification failed"},
        {0xC013, kTls12, true, "MAC verification failed"},
    };
    for (const Case& c : cases) {
        TlsContext writer, reader;
        Pair(c.suite, c.version, c.etm, writer, reader);
        TlsBuffer out;
        pvTlsBuildApplicationData(writer, out, Bytes(40, 'x'), 0, 40, 23);
        Bytes record = Take(out);
        // The last byte belongs to the tag in the AEAD cases and to the MAC with encrypt-then-MAC.
        // In the plain CBC case it lies in the last ciphertext block: 40 + 20 + 4 = 64 bytes, so
        // bytes 48 to 63, which are 12 MAC bytes and the padding, decrypt to something else.
        record[record.size() - 1] ^= 0x01;
        std::string text;
        int32_t alert = 0;
        EXPECT_FALSE(Receive(reader, record, text, alert)) << std::hex << c.suite;
        EXPECT_EQ(text, c.text) << std::hex << c.suite;
        EXPECT_EQ(alert, 20);
        // Content that failed its check must not reach the application, not even in part.
        EXPECT_EQ(reader.AppDataBuffer.Size, 0);
    }
}

TEST_F(TlsRecordLayer, Tls13InnerPlaintextOfOnlyZerosIsRefused) {
    TlsContext writer, reader;
    Pair(0x1301, kTls13, false, writer, reader);
    TlsBuffer out;
    // The record is put together by hand because pvTlsBuildApplicationData would add the inner
    // type byte that this test leaves out.
    pvBufferWriteRecordStart(out, 23, writer);
    pvBufferWriteBlob(out, Bytes(5, 0).data(), 5); // no content type byte, only padding
    pvBufferWriteRecordEnd(out, writer);
    std::string text;
    int32_t alert = 0;
    EXPECT_FALSE(Receive(reader, Take(out), text, alert));
    // After the zeros are stripped nothing is left to serve as a type, which is reported as type
    // 0.
    EXPECT_EQ(text, "Unexpected record type (0)");
    EXPECT_EQ(alert, 10);
}

TEST_F(TlsRecordLayer, Tls13StripsTrailingZerosToFindTheContentType) {
    TlsContext writer, reader;
    Pair(0x1303, kTls13, false, writer, reader);
    TlsBuffer out;
    // The inner plaintext becomes 68 69 17 followed by seven zeros. The reader looks from the end
    // for the first byte that isn't zero, takes 0x17 as the type and delivers the two bytes before
    // it.
    pvBufferWriteRecordStart(out, 23, writer);
    pvBufferWriteString(out, "hi");
    pvBufferWriteLong(out, 23);
    pvBufferWriteBlob(out, Bytes(7, 0).data(), 7);
    pvBufferWriteRecordEnd(out, writer);
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(reader, Take(out), text, alert)) << text;
    EXPECT_EQ(Take(reader.AppDataBuffer), test::Ascii("hi"));
}

TEST_F(TlsRecordLayer, SplitRecordsAndSeveralRecordsPerChunkAreAllRead) {
    TlsContext writer, reader;
    Pair(0xC02F, kTls12, false, writer, reader);
    TlsBuffer out;
    // Each record takes 5 header bytes, 8 of explicit nonce, the content and a 16-byte tag: 32, 32
    // and 34 bytes, 98 in all. The cuts below thus fall inside headers, nonces, contents and tags,
    // and at 32 and 64 exactly between records.
    for (const char* word : {"one", "two", "three"})
        pvTlsBuildApplicationData(writer, out, test::Ascii(word), 0, static_cast<int32_t>(strlen(word)), 23);
    const Bytes stream = Take(out);
    std::string text;
    int32_t alert = 0;

    // Three records in one chunk.
    {
        // Works on a copy, so that every attempt starts from the same keys, an empty receive
        // buffer and sequence 0. The one stream can then be received again and again.
        TlsContext r = reader;
        ASSERT_TRUE(Receive(r, stream, text, alert)) << text;
        EXPECT_EQ(Take(r.AppDataBuffer), test::Ascii("onetwothree"));
        EXPECT_EQ(r.ReceiveBuffer.Size, 0);
    }
    // Split at every position: the partial record waits at the front of the receive buffer.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        TlsContext r = reader;
        ASSERT_TRUE(Receive(r, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)), text, alert))
            << cut;
        EXPECT_EQ(r.ReceiveBuffer.Pos, 0);
        ASSERT_TRUE(Receive(r, Bytes(stream.begin() + static_cast<long>(cut), stream.end()), text, alert))
            << cut;
        EXPECT_EQ(Take(r.AppDataBuffer), test::Ascii("onetwothree")) << cut;
        EXPECT_EQ(r.ReceiveBuffer.Size, 0);
    }
}

TEST_F(TlsRecordLayer, Tls13HandshakeRecordAfterApplicationDataReachesTheParser) {
    TlsContext writer, reader;
    Pair(0x1301, kTls13, false, writer, reader);
    // The reader becomes the client here; Pair had made it a server.
    reader.IsServer = false;
    TlsBuffer out;
    pvTlsBuildApplicationData(writer, out, test::Ascii("page"), 0, 4, 23);
    // A KeyUpdate message: type 0x18, length 1, body 0. RecordingParser only stores it, so no keys
    // change.
    const Bytes keyUpdate = Hex("18000001 00");
    pvTlsBuildApplicationData(writer, out, keyUpdate, 0, 5, 22);
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(reader, Take(out), text, alert)) << text;
    // The handshake record came last and yet leaves this field at 23: it keeps the type of the
    // last application record, not of the last record.
    EXPECT_EQ(reader.LastAppRecordType, 23);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], keyUpdate);
}

// Refuses without moving buf.Pos, with a text and an alert that the record layer has to hand on
// unchanged.
bool FailingParser(TlsContext&, TlsBuffer&, int32_t, int32_t, std::string& text, int32_t& alert) {
    text = "Unexpected message";
    alert = 10;
    return false;
}

// There is no return statement because pvTlsRaiseError throws. The record layer must catch that
// error and turn it into a false result, as its callers expect a text and an alert.
bool RaisingParser(TlsContext&, TlsBuffer&, int32_t, int32_t, std::string&, int32_t&) {
    pvTlsRaiseError(kTlsErrorNumber, "pvTlsGetSharedSecret", "Call failed (CryptoEcdhSecp256r1SharedSecret)");
}

TEST_F(TlsRecordLayer, HandshakeParserFailuresComeBackWithTheirTextAndAlert) {
    std::string text;
    int32_t alert = 0;
    pvTlsSetHandshakeParser(FailingParser);
    TlsContext a;
    // Two complete records of 9 bytes each in one chunk: the first is refused, and the second must
    // not be read after it.
    EXPECT_FALSE(Receive(a, Hex("1603030004 0e000000 1603030004 0e000000"), text, alert));
    EXPECT_EQ(text, "Unexpected message");
    EXPECT_EQ(alert, 10);
    EXPECT_GT(a.ReceiveBuffer.Size, 0); // nothing after the failure is consumed

    pvTlsSetHandshakeParser(RaisingParser);
    // Needs its own context, since the first one still holds the bytes left over from its failure.
    TlsContext b;
    EXPECT_FALSE(Receive(b, Hex("1603030004 0e000000"), text, alert));
    // A raised error comes back as its description with the source in brackets, under alert 80,
    // internal_error.
    EXPECT_EQ(text, "Call failed (CryptoEcdhSecp256r1SharedSecret) [pvTlsGetSharedSecret]");
    EXPECT_EQ(alert, 80);
}

// A record header has five bytes, and with four the second length byte is still open. The layer
// keeps the bytes and reports success, since nothing is wrong yet.
TEST_F(TlsRecordLayer, FourBytesOrFewerWaitForMore) {
    TlsContext ctx;
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(ctx, Hex("16030300"), text, alert));
    EXPECT_EQ(ctx.ReceiveBuffer.Size, 4);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(TlsRecordLayer, HandshakeMessageSpanningThreeRecordsIsParsedOnceComplete) {
    TlsContext ctx;
    // A 10-byte message (type 2, length 6) cut into records of 3, 4 and 3 bytes, then a whole 4-byte message.
    const Bytes stream = Hex("1603030003 020000"
                             "1603030004 06 414243"
                             "1603030003 444546"
                             "1603030004 0e000000");
    std::string text;
    int32_t alert = 0;
    // 17 bytes are the first two records, 8 + 9, and carry 7 of the message's 10 bytes. The first
    // record alone doesn't complete the message header; after the second the header is there but
    // only three of six body bytes, so the parser goes back and waits.
    ASSERT_TRUE(Receive(ctx, Bytes(stream.begin(), stream.begin() + 17), text, alert));
    EXPECT_TRUE(g_messages.empty());
    // The incomplete message waits in FragmentBuffer, without its record headers, until later
    // records complete it.
    EXPECT_GT(ctx.FragmentBuffer.Size, 0);
    ASSERT_TRUE(Receive(ctx, Bytes(stream.begin() + 17, stream.end()), text, alert)) << text;
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0], Hex("02000006 414243444546"));
    EXPECT_EQ(g_messages[1], Hex("0e000000"));
    // The fragment buffer has to be emptied once its message is done, or the next message would be
    // joined to old bytes.
    EXPECT_EQ(ctx.FragmentBuffer.Size, 0);
    EXPECT_TRUE(ctx.FragmentBuffer.Data.empty());
}

TEST_F(TlsRecordLayer, OutOfPlaceAndMisshapenRecordsAreRefused) {
    struct Case {
        const char* name;
        int32_t state;
        int32_t version;
        const char* bytes;
        const char* text;
        int32_t alert;
    };
    // Alert 10 is unexpected_message and 22 record_overflow. The fatal alert's 40 comes from the
    // peer: its bytes are level 2 and description 0x28, and that description is handed back. The
    // TLS 1.2 change_cipher_spec fails although its state would allow one, because no pending keys
    // are there to switch to.
    const Case cases[] = {
        {"unknown type", kStateExpectServerHello, 0, "1803030001 00", "Unexpected record type (24)", 10},
        {"clear application data", kStateExpectServerHello, 0, "1703030001 00", "Unexpected record type (23)",
         10},
        {"long change_cipher_spec", kStateExpectServerHello, kTls13, "1403030002 0101", "Record size too big",
         10},
        {"change_cipher_spec after the handshake", kStatePostHandshake, kTls13, "1403030001 01",
         "Unexpected record type (20)", 10},
        {"TLS 1.2 change_cipher_spec without keys", kStateExpectServerFinished, kTls12, "1403030001 01",
         "Unexpected record type (20)", 10},
        {"short alert", kStateExpectServerHello, 0, "1503030001 02", "Record size too big", 10},
        {"fatal alert", kStateExpectServerHello, 0, "1503030002 0228", "Received fatal alert", 40},
        {"empty handshake record", kStateExpectServerHello, 0, "1603030000", "Record size too big", 10},
        {"content over 16384 bytes", kStateExpectServerHello, 0, nullptr, "Record size too big", 22},
    };
    for (const Case& c : cases) {
        TlsContext ctx;
        ctx.State = c.state;
        ctx.ProtocolVersion = c.version;
        Bytes bytes;
        if (c.bytes != nullptr) {
            bytes = Hex(c.bytes);
        } else {
            // The length 0x4001 is 16385, one byte over the limit. The body is filled in here, as
            // it is too long to write in the table.
            bytes = Hex("16030340 01");
            bytes.resize(5 + 16385, 0x01);
        }
        std::string text;
        int32_t alert = 0;
        EXPECT_FALSE(Receive(ctx, bytes, text, alert)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(alert, c.alert) << c.name;
    }
}

TEST_F(TlsRecordLayer, Tls13CompatibilityChangeCipherSpecIsIgnoredEvenUnderKeys) {
    TlsContext writer, reader;
    Pair(0x1301, kTls13, false, writer, reader);
    reader.State = kStateExpectExtensions;
    std::string text;
    int32_t alert = 0;
    EXPECT_TRUE(Receive(reader, Hex("1403030001 01"), text, alert)) << text;
    // The ignored record must not be counted: a sequence of 1 would give the next protected record
    // the wrong nonce.
    EXPECT_EQ(reader.RemoteSequence, 0u);
}

TEST_F(TlsRecordLayer, Tls12ChangeCipherSpecInstallsThePendingKeys) {
    TlsContext writer, reader;
    Pair(0xC013, kTls12, false, writer, reader);
    // Puts the reader where a handshake stands just before the switch: the new keys are ready but
    // only pending, and with RemoteKey empty it still reads in the clear.
    reader.PendingRemoteKey = reader.RemoteKey;
    reader.PendingRemoteIV = reader.RemoteIV;
    reader.PendingRemoteMacKey = reader.RemoteMacKey;
    reader.RemoteKey.clear();
    // Starts from a number other than 0 to show that the switch resets the count. Without the
    // reset the next record would be checked as number 7 and its MAC would fail.
    reader.RemoteSequence = 7;
    reader.State = kStateExpectServerFinished;
    reader.IsServer = false;
    // Extension 22 is encrypt_then_mac. Its presence on the remote side is what makes the switch
    // turn RemoteEncryptThenMac on, since Pair had set it to false.
    reader.RemoteExtensions.Add(int64_t{22}, "#22");
    // The writer has to use the same order of MAC and encryption that the reader will use after
    // the switch.
    writer.LocalEncryptThenMac = true;
    TlsBuffer out;
    pvTlsBuildApplicationData(writer, out, test::Ascii("after"), 0, 5, 23);
    Bytes stream = Hex("1403030001 01");
    const Bytes record = Take(out);
    // The switch and the first protected record arrive in one chunk, so the new keys must be in
    // force before the rest of the same chunk is read.
    stream.insert(stream.end(), record.begin(), record.end());
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(reader, stream, text, alert)) << text;
    EXPECT_TRUE(reader.PendingRemoteKey.empty());
    EXPECT_TRUE(reader.RemoteEncryptThenMac);
    EXPECT_EQ(reader.RemoteSequence, 1u);
    EXPECT_EQ(Take(reader.AppDataBuffer), test::Ascii("after"));
}

TEST_F(TlsRecordLayer, WarningCloseNotifyIsAnsweredAndClosesUnlessAlreadyShuttingDown) {
    std::string text;
    int32_t alert = -5;
    TlsContext open;
    open.State = kStatePostHandshake;
    // The two bytes are level 1, warning, and description 0, close_notify. An orderly close is no
    // failure, so the call returns true and the new state tells of it.
    ASSERT_TRUE(Receive(open, Hex("1503030002 0100"), text, alert));
    EXPECT_EQ(open.State, kStateClosed);
    EXPECT_EQ(Take(open.SendBuffer), Hex("1503030002 0100")); // our close_notify, level warning

    // This side has already begun to shut down, so the peer's close_notify gets no further answer
    // and changes nothing.
    TlsContext closing;
    closing.State = kStateShutdown;
    ASSERT_TRUE(Receive(closing, Hex("1503030002 0100"), text, alert));
    EXPECT_EQ(closing.State, kStateShutdown);
    EXPECT_EQ(closing.SendBuffer.Size, 0);
    EXPECT_EQ(closing.LastAlertCode, 0);
}

TEST_F(TlsRecordLayer, ProtectedRecordLimitsAndMinimumLengths) {
    TlsContext writer, reader;
    Pair(0xC02F, kTls12, false, writer, reader);
    // Copied before the reader is used, so the second check begins with an empty buffer and a
    // fresh sequence.
    TlsContext r2 = reader;
    std::string text;
    int32_t alert = 0;
    // One byte over the limit of 16648. The body is only zeros and couldn't pass the tag check
    // either, so alert 22 instead of 20 shows that the size is checked first.
    Bytes tooLong = Hex("1703034109"); // 16649 > 16640 + 0 + 8
    tooLong.resize(5 + 0x4109, 0);
    EXPECT_FALSE(Receive(reader, tooLong, text, alert));
    EXPECT_EQ(text, "Record size too big");
    EXPECT_EQ(alert, 22);

    // Nonce and tag take 8 + 16 = 24 bytes. With 23 the content length would come out as -1, so
    // the record has to be refused before that subtraction is used.
    Bytes tooShort = Hex("1703030017"); // 23 bytes: shorter than explicit nonce and tag
    tooShort.resize(5 + 23, 0);
    EXPECT_FALSE(Receive(r2, tooShort, text, alert));
    EXPECT_EQ(text, "MAC verification failed");
    EXPECT_EQ(alert, 20);
}

TEST_F(TlsRecordLayer, SequenceNumbersNeverWrapUnderOneKey) {
    TlsContext writer, reader;
    Pair(0x1301, kTls13, false, writer, reader);
    // 0xFFFFFFFE is the last number a record may use: the first call succeeds with it and the
    // second throws. A count that wrapped would repeat nonces under the same key.
    writer.LocalSequence = 0xFFFFFFFEu;
    TlsBuffer out;
    pvTlsBuildApplicationData(writer, out, Bytes(3, 'z'), 0, 3, 23);
    const int32_t written = out.Size;
    EXPECT_THROW(pvTlsBuildApplicationData(writer, out, Bytes(3, 'z'), 0, 3, 23), TlsError);
    EXPECT_EQ(out.Size, written); // no half record left behind

    // Matches the number the writer used, so that the record opens and the reader in turn reaches
    // its last count.
    reader.RemoteSequence = 0xFFFFFFFEu;
    std::string text;
    int32_t alert = 0;
    ASSERT_TRUE(Receive(reader, Take(out), text, alert)) << text;
    // The writer itself is used up and would throw, so a copy with the same keys and a lower count
    // makes the record.
    TlsContext second = writer;
    second.LocalSequence = 0; // any record: the reader refuses before opening it
    pvTlsBuildApplicationData(second, out, Bytes(3, 'z'), 0, 3, 23);
    EXPECT_FALSE(Receive(reader, Take(out), text, alert));
    // Alert 80, not 20, shows that the count was the reason and not a failed decryption.
    EXPECT_EQ(alert, 80);
}

TEST_F(TlsRecordLayer, FailedProtectionLeavesNoHalfRecord) {
    TlsContext ctx;
    ctx.ProtocolVersion = kTls13;
    // No cipher has this code, so protection must fail. The sizes and keys are set by hand because
    // no suite is set up.
    ctx.BulkAlgo = 99;
    ctx.TagSize = 16;
    ctx.LocalKey = Bytes(16, 1);
    ctx.LocalIV = Bytes(12, 2);
    TlsBuffer out;
    pvBufferWriteString(out, "earlier");
    EXPECT_THROW(pvTlsBuildApplicationData(ctx, out, Bytes(4, 'q'), 0, 4, 23), TlsError);
    // The buffer goes back to the 7 bytes of "earlier": a failed record is removed whole, and what
    // was written before it stays.
    EXPECT_EQ(out.Size, 7);
    EXPECT_TRUE(out.OpenBlocks.empty());
    // A record that was never finished must not use up a sequence number, or the peer would be one
    // behind.
    EXPECT_EQ(ctx.LocalSequence, 0u);
}

TEST_F(TlsRecordLayer, ClearRecordGetsOnlyItsLengthFilledIn) {
    // No keys are set, so the content goes out as it is and the length 0005 can only be filled in
    // at the end, when the content's size is known.
    TlsContext ctx;
    TlsBuffer out;
    pvBufferWriteRecordStart(out, 22, ctx);
    pvBufferWriteString(out, "hello");
    pvBufferWriteRecordEnd(out, ctx);
    EXPECT_EQ(Take(out), Hex("1603030005 68656c6c6f"));
}

TEST_F(TlsRecordLayer, UnknownBulkCodeRaisesWithItsSource) {
    Bytes data(32);
    // A try block instead of EXPECT_THROW, because both the description and the source of the
    // error are checked.
    try {
        pvTlsBulkEncrypt(99, Bytes(12), Bytes(16), Bytes{}, 0, 0, data, 0, 16);
        FAIL() << "no error";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.description(), "Unsupported bulk type 99");
        EXPECT_EQ(e.source(), "pvTlsBulkEncrypt");
    }
}

} // namespace
} // namespace sr::tls
