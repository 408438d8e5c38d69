/*
 * Runs one damaged-input trial and aborts the process when a refusal has no text or a checked
 * buffer's Size leaves its array. The first byte modulo 9 picks the target: 0 to 3 the record
 * reader, 4 to 7 the DER and signature functions, 8 the server's reading of a hello. A record
 * trial keys a writer and a reader alike, damages what the writer built and feeds it to the reader
 * in two pieces. The handshake parser is shared by the contexts, so BoundedParser is installed
 * before the first trial and again after each server init, which replaces it.
 */
#include "tests/tls/tls_fuzz_harness.h"

#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_asn1.h"
#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_record.h"
#include "tls/tls_signature.h"

#include <algorithm>
#include <cstdlib>

namespace sr::tls::fuzz {
namespace {

// Reads whole handshake messages and fails on type 0xFF, as a strict parser would.
bool BoundedParser(TlsContext&, TlsBuffer& buf, int32_t end, int32_t, std::string& text, int32_t& alert) {
    while (buf.Pos + 4 <= end) {
        const int32_t start = buf.Pos;
        uint32_t type = 0, length = 0;
        pvBufferReadLong(buf, type, 1);
        pvBufferReadLong(buf, length, 3);
        if (type == 0xFF) {
            text = "Unexpected message";
            alert = 10;
            return false;
        }
        // The length has 24 bits and comes from the input, so the sum is made in 64 bits. An
        // incomplete message is no error: Pos goes back to its type byte, and the message can be
        // read again once more bytes have come.
        if (buf.Pos + static_cast<int64_t>(length) > end) {
            buf.Pos = start;
            return true;
        }
        Bytes body;
        pvBufferReadArray(buf, body, static_cast<int32_t>(length));
    }
    return true;
}

// A suite of 0 means that no cipher is set up and the records stay in the clear.
struct Family {
    int32_t suite;
    int32_t version;
    bool etm;
};

constexpr Family kFamilies[] = {
    {0, 0, false}, // records in the clear
    {0x1301, kTls13, false}, {0x1303, kTls13, false}, {0xC02F, kTls12, false},
    {0xCCA8, kTls12, false}, {0xC013, kTls12, false}, {0xC014, kTls12, true},
};

void Setup(const Family& f, TlsContext& writer, TlsContext& reader) {
    reader.State = kStateExpectExtensions;
    if (f.suite == 0)
        return;
    // The suite must be set up first, because KeySize, IvSize and MacSize below are read from the
    // writer's context. The writer's local secrets then equal the reader's remote ones, which lets
    // undamaged records decrypt.
    for (TlsContext* c : {&writer, &reader}) {
        c->ProtocolVersion = f.version;
        pvTlsSetupCipherSuite(*c, f.suite);
    }
    // Fixed keys: the trials must be reproducible.
    writer.LocalKey = reader.RemoteKey = Bytes(static_cast<size_t>(writer.KeySize), 0x4B);
    writer.LocalIV = reader.RemoteIV = Bytes(static_cast<size_t>(writer.IvSize), 0x1F);
    writer.LocalMacKey = reader.RemoteMacKey = Bytes(static_cast<size_t>(writer.MacSize), 0x3C);
    writer.LocalEncryptThenMac = reader.RemoteEncryptThenMac = f.etm;
}

// Splitting the stream makes the reader keep a partial record between two calls. A cut beyond the
// end is limited to the stream's size and leaves the second piece empty.
void Feed(TlsContext& reader, const Bytes& stream, size_t cut) {
    std::string text;
    int32_t alert = 0;
    cut = std::min(cut, stream.size());
    const Bytes first(stream.begin(), stream.begin() + static_cast<long>(cut));
    const Bytes second(stream.begin() + static_cast<long>(cut), stream.end());
    bool ok = pvTlsReceiveBytes(reader, first, static_cast<int32_t>(first.size()), text, alert);
    if (ok)
        ok = pvTlsReceiveBytes(reader, second, static_cast<int32_t>(second.size()), text, alert);
    // A refusal must say why.
    if (!ok && text.empty())
        std::abort();
    if (reader.ReceiveBuffer.Size < 0 ||
        reader.ReceiveBuffer.Size > static_cast<int32_t>(reader.ReceiveBuffer.Data.size()))
        std::abort();
}

void RecordTrial(const uint8_t* data, size_t size) {
    // Bytes 0 to 7 are the recipe: mode, family, flags, cut, two bytes of flip position, flip mask
    // and kept length. The payload starts at byte 8.
    if (size < 8)
        return;
    const Family& f = kFamilies[data[1] % std::size(kFamilies)];
    const bool raw = (data[2] & 1) != 0;
    const size_t cut = data[3] * 7u;
    const size_t flipAt = static_cast<size_t>(data[4]) << 8 | data[5];
    const uint8_t flip = data[6];
    // A step of 13 reaches 255 * 13 = 3315 bytes, enough to cut in a later record and not just in
    // the first.
    const size_t keep = static_cast<size_t>(data[7]) * 13u;
    const Bytes rest(data + 8, data + size);

    TlsContext writer, reader;
    Setup(f, writer, reader);
    if (raw) {
        Feed(reader, rest, cut);
        return;
    }
    // Valid records of the family with the rest as payload, then one flipped byte and a truncation.
    TlsBuffer out;
    const int32_t type = (data[2] & 2) ? 22 : 23;
    size_t offset = 0;
    // An empty payload still gives one empty record, and the break on n == 0 then ends the loop. A
    // payload of 2500 bytes gives records of 1000, 1000 and 500.
    while (offset < rest.size() || offset == 0) {
        const size_t n = std::min<size_t>(rest.size() - offset, 1000);
        if (f.suite == 0) {
            pvBufferWriteRecordStart(out, type, writer);
            pvBufferWriteBlob(out, rest.data() + offset, static_cast<int32_t>(n));
            pvBufferWriteRecordEnd(out, writer);
        } else {
            pvTlsBuildApplicationData(writer, out, rest, static_cast<int32_t>(offset),
                                      static_cast<int32_t>(n), type);
        }
        offset += n;
        if (n == 0)
            break;
    }
    Bytes stream(out.Data.begin(), out.Data.begin() + out.Size);
    if (!stream.empty() && flip != 0)
        stream[flipAt % stream.size()] ^= flip;
    // Zero means no truncation. The flip comes first, so the damaged byte may itself be cut away.
    if (keep > 0 && keep < stream.size())
        stream.resize(keep);
    Feed(reader, stream, cut);
}

void DerTrial(uint8_t target, const uint8_t* data, size_t size) {
    const Bytes der(data, data + size);
    KeyInfo key;
    try {
        switch (target) {
        case 0:
            Asn1DecodeCertificate(der, key);
            break;
        case 1: {
            TlsCollection k;
            k.Add(der);
            Asn1DecodePrivateKey(TlsCollection{}, k, key);
            break;
        }
        case 2: {
            Bytes rs;
            // The same input is tried for both number sizes. If the first call throws, the second
            // is skipped and the trial ends as a clear error.
            Asn1DecodeEcdsaSignature(rs, der, 32);
            Asn1DecodeEcdsaSignature(rs, der, 48);
            break;
        }
        default: {
            std::string text;
            int32_t alert = 0;
            // The same bytes serve as all three byte arguments. A false result is accepted as long
            // as it comes with a text.
            for (int32_t scheme : {0x0401, 0x0804, 0x0403, 0x0503})
                if (!pvTlsSignatureVerify(der, scheme, der, der, text, alert) && text.empty())
                    std::abort();
            break;
        }
        }
    } catch (const TlsError&) {
        // A clear error is a valid answer to damaged input.
    }
}

// A server record with a P-256 key (the certificate is never parsed before the flights are signed).
TlsContext ServerRecord(int32_t features) {
    // Made once, on the first call, and then reused, since each hello trial builds a new server
    // context.
    static const Bytes key = [] {
        Bytes scalar, point;
        if (!CryptoEcdhSecp256r1MakeKey(scalar, point))
            std::abort();
        // SEC 1: version 1, the scalar, the named curve P-256.
        const uint8_t head[] = {0x30, 0x31, 0x02, 0x01, 0x01, 0x04, 0x20};
        // The outer length 0x31 in the head is 49: 3 bytes of version, 2 + 32 of scalar and these
        // 12. It holds only for a scalar of 32 bytes.
        const uint8_t curve[] = {0xA0, 0x0A, 0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
        Bytes der;
        der.reserve(sizeof head + scalar.size() + sizeof curve);
        for (uint8_t b : head)
            der.push_back(b);
        for (uint8_t b : scalar)
            der.push_back(b);
        for (uint8_t b : curve)
            der.push_back(b);
        return der;
    }();
    TlsCollection certificates, privateKey;
    certificates.Add(Bytes{0x30, 0x00});
    privateKey.Add(key);
    TlsContext ctx;
    TlsServerInit(ctx, "", certificates, privateKey, "h2|x", features);
    pvTlsSetHandshakeParser(BoundedParser); // the init installs the real one; the record trials keep theirs
    return ctx;
}

// A client's valid hello with bytes of it flipped, read by the server's state machine. Either way the server
// answers with its flight or refuses with a reason.
void ServerHelloTrial(const uint8_t* data, size_t size) {
    if (size < 4)
        return;
    TlsContext client;
    const int32_t features = (data[1] & 1 ? kFeatureTls12 : 0) | (data[1] & 2 ? kFeatureTls13 : 0);
    // With neither version bit set there would be nothing to offer, so such an input offers both.
    client.LocalFeatures = features == 0 ? kFeatureTls12 | kFeatureTls13 : features;
    client.RemoteHostName = (data[1] & 4) ? "host.example" : "";
    client.AlpnProtocols = (data[1] & 8) ? "x|h2" : "";
    TlsBuffer hello;
    pvTlsBuildClientHello(client, hello);
    // The state machine takes handshake messages without the 5-byte record header.
    Bytes message(hello.Data.begin() + 5, hello.Data.begin() + hello.Size);
    // The input from byte 2 on is read as pairs of position and mask. The factor 3 lets one byte
    // reach offsets up to 765, and the modulo keeps them inside the message.
    for (size_t i = 2; i + 1 < size; i += 2) {
        const size_t at = (static_cast<size_t>(data[i]) * 3) % message.size();
        message[at] ^= data[i + 1];
    }
    // The remainder is less than the size, so at least one byte stays.
    if (data[1] & 16)
        message.resize(message.size() - (data[2] % message.size()));
    TlsContext server = ServerRecord(kFeatureTls12 | kFeatureTls13);
    TlsBuffer in;
    in.Data = message;
    in.Size = static_cast<int32_t>(message.size());
    std::string text;
    int32_t alert = 0;
    if (!pvTlsParseHandshake(server, in, in.Size, kTls12, text, alert) && text.empty())
        std::abort();
    if (server.SendBuffer.Size < 0 ||
        server.SendBuffer.Size > static_cast<int32_t>(server.SendBuffer.Data.size()))
        std::abort();
}

} // namespace

void TlsFuzzOne(const uint8_t* data, size_t size) {
    // A function-local static runs its initialiser once, on the first call, so no trial starts
    // without the crypto setup and the parser.
    static const bool ready = [] {
        CryptoInit();
        pvTlsSetHandshakeParser(BoundedParser);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return;
    // Modes 4 to 7 become DER targets 0 to 3 and lose the mode byte. The other two trials get the
    // whole input and count their fields from data[1].
    const uint8_t mode = data[0] % 9;
    if (mode < 4)
        RecordTrial(data, size);
    else if (mode < 8)
        DerTrial(static_cast<uint8_t>(mode - 4), data + 1, size - 1);
    else
        ServerHelloTrial(data, size);
}

} // namespace sr::tls::fuzz
