#include "tests/tls/tls_fuzz_harness.h"

#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_asn1.h"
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
        if (buf.Pos + static_cast<int64_t>(length) > end) {
            buf.Pos = start;
            return true;
        }
        Bytes body;
        pvBufferReadArray(buf, body, static_cast<int32_t>(length));
    }
    return true;
}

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
    if (size < 8)
        return;
    const Family& f = kFamilies[data[1] % std::size(kFamilies)];
    const bool raw = (data[2] & 1) != 0;
    const size_t cut = data[3] * 7u;
    const size_t flipAt = static_cast<size_t>(data[4]) << 8 | data[5];
    const uint8_t flip = data[6];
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
            Asn1DecodeEcdsaSignature(rs, der, 32);
            Asn1DecodeEcdsaSignature(rs, der, 48);
            break;
        }
        default: {
            std::string text;
            int32_t alert = 0;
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

} // namespace

void TlsFuzzOne(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        CryptoInit();
        pvTlsSetHandshakeParser(BoundedParser);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return;
    const uint8_t mode = data[0] % 8;
    if (mode < 4)
        RecordTrial(data, size);
    else
        DerTrial(static_cast<uint8_t>(mode - 4), data + 1, size - 1);
}

} // namespace sr::tls::fuzz
