/*
 * Turns content into TLS records and received bytes back into content. Outgoing,
 * pvBufferWriteRecordStart writes the header and any explicit IV, the caller appends content, and
 * pvBufferWriteRecordEnd seals it through ProtectRecord; pvBufferWriteSealedRecord does the same
 * in one pass for TLS 1.3. Incoming, pvTlsReceiveBytes collects bytes, pvTlsParseRecord cuts them
 * into records, OpenRecord removes the protection, and the content goes on by its type. Both
 * directions take keys, IVs and sequence numbers from TlsContext. A sequence number moves only
 * after a record was sealed or opened, so records must be handled strictly in order.
 */
#include "tls/tls_record.h"
#include "tls/tls_wire_ids.h"

#include "tls/crypto_layer.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_last_error.h"
#include "tls/tls_negotiation.h"

#include <algorithm>
#include <cstring>

namespace sr::tls {
namespace {

constexpr int32_t kTypeChangeCipherSpec = 20;
constexpr int32_t kTypeAlert = 21;
constexpr int32_t kTypeHandshake = 22;
constexpr int32_t kTypeApplicationData = 23;
constexpr int32_t kMaxPlaintext = 16384;
// Reaching this value stops the connection's direction: no record is sealed or opened with it, so
// the 32-bit counter cannot wrap to 0 under the same key.
constexpr uint32_t kLastSequence = 0xFFFFFFFFu;

// One parser for the whole process, shared by all contexts.
TlsHandshakeParser g_handshakeParser = nullptr;

// Thrown inside the parser for a failure with its own text and alert; never leaves this file.
struct RecordFailure {
    std::string text;
    int32_t alert;
};

[[noreturn]] void Fail(std::string text, int32_t alert) {
    throw RecordFailure{std::move(text), alert};
}

[[noreturn]] void UnexpectedType(int32_t type) {
    Fail(pvTlsFormat("Unexpected record type (%1)", std::to_string(type)), kAlertUnexpectedMessage);
}

// The sequence number enters the MAC or AEAD input as 8 big-endian bytes. The counter has 32 bits,
// so the upper four bytes are always zero.
void PutSequence(Bytes& ad, uint32_t sequence) {
    ad.insert(ad.end(), {0, 0, 0, 0});
    for (int shift = 24; shift >= 0; shift -= 8)
        ad.push_back(static_cast<uint8_t>(sequence >> shift));
}

// Overwrites a two-byte big-endian placeholder, for lengths that are known only after the rest of
// the input was laid out.
void PutLength(Bytes& ad, size_t at, int64_t length) {
    ad[at] = static_cast<uint8_t>(length >> 8);
    ad[at + 1] = static_cast<uint8_t>(length);
}

// Constant-time helpers: all-ones when the condition holds, else zero.
uint32_t MaskGe(uint32_t a, uint32_t b) {
    // Both values stay far below 2^31, so the sign of a - b tells which is larger.
    return static_cast<uint32_t>(static_cast<int32_t>(~(a - b)) >> 31);
}

// The padding of a CBC plaintext [pos, end): the last byte P and the P bytes before it must all hold P, with
// room left for macSize bytes before them. Checked over the last 256 bytes whatever P is, so the time does
// not show where the padding went wrong. Returns the padding length when good (padLength + 1 bytes to cut).
bool CheckPadding(const Bytes& data, int32_t pos, int32_t end, int32_t macSize, uint32_t& padLength) {
    const uint32_t length = static_cast<uint32_t>(end - pos);
    // Reads the last byte, so the caller must make sure that end is above pos.
    const uint32_t p = data[static_cast<size_t>(end - 1)];
    // P padding bytes, the length byte itself and the MAC must all fit. With length 64, a 32-byte
    // MAC and P = 31 the sum is exactly 64 and passes; P = 32 fails.
    uint32_t good = MaskGe(length, p + 1 + static_cast<uint32_t>(macSize));
    const uint32_t toCheck = std::min<uint32_t>(256, length);
    for (uint32_t i = 1; i < toCheck; ++i) {
        // All ones while i is within the padding (i <= P), else zero, so bytes in front of the
        // padding are read as well but cannot change the result.
        const uint32_t inPadding = MaskGe(p, i);
        const uint32_t b = data[static_cast<size_t>(end - 1) - i];
        good &= ~(inPadding & (p ^ b));
    }
    // Fold every bit of good into its lowest byte.
    good &= good >> 16;
    good &= good >> 8;
    const bool ok = (good & 0xFF) == 0xFF;
    // A bad padding reports length 0, so the caller can still compute a MAC over a range inside
    // the record instead of stopping early.
    padLength = ok ? p : 0;
    return ok;
}

// In TLS 1.2 this is the moment the peer's new keys take effect: the pending set, filled
// beforehand, replaces the active one and the sequence restarts at 0. In other versions a
// well-formed message before the post-handshake state is accepted and changes nothing.
void HandleChangeCipherSpec(TlsContext& ctx, int32_t length) {
    if (length != 1)
        Fail("Record size too big", kAlertUnexpectedMessage);
    if (ctx.State == kStatePostHandshake)
        UnexpectedType(kTypeChangeCipherSpec);
    if (ctx.ProtocolVersion != kTls12)
        return; // TLS 1.3 middlebox compatibility record, or before any version was agreed
    // Either no keys were derived yet or an earlier ChangeCipherSpec already used them up;
    // switching now would install an empty key.
    if (ctx.PendingRemoteKey.empty())
        UnexpectedType(kTypeChangeCipherSpec);
    ctx.RemoteMacKey = std::move(ctx.PendingRemoteMacKey);
    ctx.RemoteKey = std::move(ctx.PendingRemoteKey);
    ctx.RemoteIV = std::move(ctx.PendingRemoteIV);
    // A moved-from container has no guaranteed content. Clearing it makes the emptiness check
    // above refuse a second ChangeCipherSpec.
    ctx.PendingRemoteMacKey.clear();
    ctx.PendingRemoteKey.clear();
    ctx.PendingRemoteIV.clear();
    ctx.RemoteSequence = 0;
    // Encrypt-then-MAC applies only to suites with a separate MAC; with MacSize 0 the extension
    // has no effect. It is fixed here because it must change together with the keys.
    ctx.RemoteEncryptThenMac = ctx.MacSize >= 1 && pvTlsHasRemoteExtension(ctx, kExtEncryptThenMac);
}

// Returns false (with text and alert) for a fatal alert.
bool HandleAlert(TlsContext& ctx, const TlsBuffer& buf, int32_t pos, int32_t length, std::string& text,
                 int32_t& alert) {
    if (length != 2)
        Fail("Record size too big", kAlertUnexpectedMessage);
    const uint8_t level = buf.Data[static_cast<size_t>(pos)];
    const uint8_t description = buf.Data[static_cast<size_t>(pos) + 1];
    // Level 2 ends parsing: the peer's own description is handed back as the alert code. Level 1
    // is only recorded, and other levels are ignored.
    if (level == 2) {
        text = "Received fatal alert";
        alert = description;
        return false;
    }
    if (level == 1) {
        ctx.LastAlertCode = description;
        if (description == 0 && ctx.State != kStateShutdown)
            pvTlsSetLastError(ctx, 0, "", "", 0); // answers with close_notify and closes
    }
    return true;
}

// Handshake messages need not line up with records. Complete ones are parsed straight from the
// record; an unfinished tail moves to FragmentBuffer and is completed by later records. With
// messages of 60 and 90 bytes and a first record of 100, the first is parsed and 40 bytes wait for
// the remaining 50.
bool HandleHandshake(TlsContext& ctx, TlsBuffer& buf, int32_t pos, int32_t end, int32_t version,
                     std::string& text, int32_t& alert) {
    if (end <= pos)
        Fail("Record size too big", kAlertUnexpectedMessage);
    // TLS 1.3 post-handshake messages (NewSessionTicket, KeyUpdate) may follow application data; whether a
    // message fits the connection's state is the handshake parser's decision.
    if (g_handshakeParser == nullptr)
        UnexpectedType(kTypeHandshake);
    TlsBuffer& frag = ctx.FragmentBuffer;
    // Earlier bytes are waiting, so the new content must go behind them to give the parser one
    // contiguous message.
    if (frag.Size > 0) {
        pvBufferWriteBlob(frag, buf.Data.data() + pos, end - pos);
        if (!g_handshakeParser(ctx, frag, frag.Size, version, text, alert))
            return false;
        // Only when everything was consumed is the buffer reset, which lets the next record be
        // parsed in place again. Otherwise its read position stays at the first incomplete
        // message.
        if (frag.Pos >= frag.Size)
            frag = TlsBuffer{};
        return true;
    }
    buf.Pos = pos;
    if (!g_handshakeParser(ctx, buf, end, version, text, alert))
        return false;
    if (buf.Pos < end) {
        // A message continues in the next record: keep its start.
        TlsBuffer rest;
        // The maximum keeps the copy inside this record's content even if the parser left the
        // position before it.
        pvBufferWriteBlob(rest, buf.Data.data() + std::max(buf.Pos, pos), end - std::max(buf.Pos, pos));
        frag = std::move(rest);
    }
    return true;
}

// Removes the protection of the record whose content starts at buf.Pos and is length bytes long; on return
// type is its content type and either [buf.Pos, end) is the plaintext content (placed -1), or the content
// was opened straight into the end of AppDataBuffer, placed bytes long, and is not counted there yet.
void OpenRecord(TlsContext& ctx, TlsBuffer& buf, int32_t start, int32_t length, int32_t& type, int32_t& end,
                int32_t& placed) {
    // A reference, not a copy: stepping over an explicit IV below also moves buf.Pos, from which
    // pvTlsParseRecord then takes the content start.
    int32_t& pos = buf.Pos;
    placed = -1;
    if (ctx.RemoteSequence == kLastSequence)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsParseRecord", "Record sequence number exhausted");
    TlsBuffer& app = ctx.AppDataBuffer;
    if (ctx.ProtocolVersion == kTls13) {
        // Under TLS 1.3 protection the outer type must be application data; the real type is
        // inside the encrypted content.
        if (type != kTypeApplicationData)
            UnexpectedType(type);
        Bytes& nonce = ctx.RecordNonce;
        pvArrayXor(nonce, ctx.RemoteIV, ctx.RemoteSequence);
        // Opened into the application data, where most records' content goes; the rare other content goes
        // back in place of its ciphertext below.
        const int32_t opened = length - 16;
        // Room must exist before decryption writes behind app.Size. Size itself stays put, so
        // content that fails a later check is never counted as application data.
        pvBufferReserve(app, static_cast<int64_t>(app.Size) + std::max(opened, 1));
        // The 5-byte record header as received is the additional data, so a changed header fails
        // authentication too.
        const bool ok = pvTlsBulkDecrypt(ctx.BulkAlgo, nonce, ctx.RemoteKey, buf.Data, start, 5, buf.Data,
                                         pos, length, &app.Data, app.Size);
        end = pos + opened;
        if (!ok)
            Fail("Decryption failed", kAlertBadRecordMac);
        ++ctx.RemoteSequence;
        // The limit is 16384 content bytes plus one for the inner type. Padding counts towards it,
        // because it is checked before the zeros are stripped.
        if (opened > kMaxPlaintext + 1)
            Fail("Record size too big", kAlertRecordOverflow);
        const uint8_t* plain = app.Data.data() + app.Size;
        int32_t n = opened;
        // The plaintext is content, one type byte, then any number of zeros, so the last non-zero
        // byte is the type. For 68 69 16 00 00 00 (hex), n drops from 6 to 3, the type is 0x16
        // (22) and the content is 2 bytes.
        while (n > 0 && plain[n - 1] == 0)
            --n;
        if (n == 0) {
            // Nothing but zeros means there is no type byte; type 0 is then refused by the switch
            // in pvTlsParseRecord.
            type = 0;
        } else {
            type = plain[n - 1];
            --n;
        }
        end = pos + n;
        if (type == kTypeApplicationData)
            placed = n;
        else if (n > 0)
            std::memcpy(buf.Data.data() + pos, plain, static_cast<size_t>(n));
        return;
    }

    // TLS 1.2
    Bytes& nonce = ctx.RecordNonce;
    pvArrayXor(nonce, ctx.RemoteIV, ctx.RemoteSequence);
    end = pos + length - ctx.TagSize;
    if (ctx.RecordIvSize > 0) {
        if (static_cast<int32_t>(nonce.size()) < ctx.RecordIvSize)
            pvTlsRaiseError(kTlsErrorNumber, "pvTlsParseRecord", "Invalid IV size");
        // The bytes sent with the record replace the end of the nonce. With a 12-byte nonce and
        // RecordIvSize 8, the first 4 bytes stay as derived; a CBC IV of full size replaces
        // everything.
        std::memcpy(nonce.data() + nonce.size() - ctx.RecordIvSize, buf.Data.data() + pos,
                    static_cast<size_t>(ctx.RecordIvSize));
        pos += ctx.RecordIvSize;
    }
    Bytes ad;
    PutSequence(ad, ctx.RemoteSequence);
    // Type and version come from the header, but its length does not, since that also counts IV,
    // tag, MAC and padding. The placeholder at offset 11 (8 + 3) gets the proper length for each
    // mode.
    ad.insert(ad.end(), buf.Data.begin() + start, buf.Data.begin() + start + 3);
    const size_t lengthAt = ad.size();
    ad.insert(ad.end(), {0, 0});
    Bytes receivedMac;
    const bool etm = ctx.RemoteEncryptThenMac && ctx.MacSize > 0;
    if (etm) {
        // The MAC lies unencrypted at the end, so it is cut off before decryption. The minimum
        // length checked in pvTlsParseRecord keeps end from falling below pos.
        end -= ctx.MacSize;
        receivedMac.assign(buf.Data.begin() + end, buf.Data.begin() + end + ctx.MacSize);
        PutLength(ad, lengthAt, end - pos + ctx.RecordIvSize);
        // The IV and ciphertext must be copied now: decryption works in place and would overwrite
        // the bytes this MAC covers.
        ad.insert(ad.end(), buf.Data.begin() + (pos - ctx.RecordIvSize), buf.Data.begin() + end);
    } else {
        PutLength(ad, lengthAt, end - pos);
    }
    const bool aead = ctx.MacSize == 0;
    // Application data is opened straight into the application data buffer.
    const bool direct = aead && type == kTypeApplicationData && end > pos;
    if (direct)
        pvBufferReserve(app, static_cast<int64_t>(app.Size) + (end - pos));
    // For an AEAD the size handed on includes the tag that end leaves out. CBC gets no additional
    // data, as its MAC is checked separately below.
    const bool ok =
        aead
            ? pvTlsBulkDecrypt(ctx.BulkAlgo, nonce, ctx.RemoteKey, ad, 0, static_cast<int32_t>(ad.size()),
                               buf.Data, pos, end - pos + ctx.TagSize, direct ? &app.Data : nullptr, app.Size)
            : pvTlsBulkDecrypt(ctx.BulkAlgo, nonce, ctx.RemoteKey, ad, 0, 0, buf.Data, pos, end - pos);
    if (!ok)
        Fail("Decryption failed", kAlertBadRecordMac);
    ++ctx.RemoteSequence;
    if (direct)
        placed = end - pos;
    if (aead)
        return;

    Bytes mac;
    if (etm) {
        pvTlsGetHmac(mac, ctx.MacAlgo, ctx.RemoteMacKey, ad);
        if (!(mac.size() == receivedMac.size() &&
              CryptoConstantTimeEqual(mac.data(), receivedMac.data(), mac.size())))
            Fail("MAC verification failed", kAlertBadRecordMac);
        uint32_t padLength = 0;
        // The MAC is already off the end, so no room for it is demanded. An empty plaintext is
        // caught first, because CheckPadding reads its last byte.
        if (end <= pos || !CheckPadding(buf.Data, pos, end, 0, padLength))
            Fail("MAC verification failed", kAlertBadRecordMac);
        // The extra one is the length byte: 5 content bytes in a 16-byte block have 11 bytes of
        // value 10 behind them, and all 11 go.
        end -= static_cast<int32_t>(padLength) + 1;
        return;
    }
    // MAC-then-encrypt: padding and MAC are judged together, so a bad padding and a bad MAC look alike.
    if (end - pos < ctx.MacSize + 1)
        Fail("MAC verification failed", kAlertBadRecordMac);
    uint32_t padLength = 0;
    const bool padOk = CheckPadding(buf.Data, pos, end, ctx.MacSize, padLength);
    // For a 64-byte plaintext with P = 11 and a 32-byte MAC this gives 64 - 11 - 1 - 32 = 20
    // content bytes. It cannot fall below pos: the size check above covers P = 0, and CheckPadding
    // covers larger values.
    const int32_t contentEnd = end - static_cast<int32_t>(padLength) - 1 - ctx.MacSize;
    PutLength(ad, lengthAt, contentEnd - pos);
    ad.insert(ad.end(), buf.Data.begin() + pos, buf.Data.begin() + contentEnd);
    pvTlsGetHmac(mac, ctx.MacAlgo, ctx.RemoteMacKey, ad);
    const bool macOk = static_cast<int32_t>(mac.size()) == ctx.MacSize &&
                       CryptoConstantTimeEqual(mac.data(), buf.Data.data() + contentEnd, mac.size());
    // The & combines both results without short-circuiting, and either failure gives the same text
    // and alert.
    if (!(padOk & macOk))
        Fail("MAC verification failed", kAlertBadRecordMac);
    end = contentEnd;
}

// The nonce of the record being closed: an AEAD record's follows from the sequence number, which moves only
// once the record is closed; a CBC record's is the random IV written in front of its payload.
const Bytes& RecordNonce(const TlsBuffer& buf, TlsContext& ctx, const TlsOpenBlock& record) {
    // The sequence number has not moved since pvBufferWriteRecordStart, so the result matches the
    // explicit nonce bytes which that call already wrote.
    if (ctx.MacSize == 0) {
        pvArrayXor(ctx.RecordNonce, ctx.LocalIV, ctx.LocalSequence);
    } else {
        const auto iv = buf.Data.begin() + (record.payload - ctx.RecordIvSize);
        ctx.RecordNonce.assign(iv, iv + ctx.RecordIvSize);
    }
    return ctx.RecordNonce;
}

// MAC, padding, length, encryption of the record whose context was just taken off the stack; with a source,
// the first sourceSize bytes of the content are only reserved and are sealed from there (AEAD only).
void ProtectRecord(TlsBuffer& buf, TlsContext& ctx, const TlsOpenBlock& record, const uint8_t* source,
                   int32_t sourceSize) {
    const int32_t start = record.pos;
    const int32_t payload = record.payload;
    int32_t contentSize = buf.Size - payload;
    // Space for the AEAD tag, added after contentSize was taken so that the tag is not counted as
    // content.
    pvBufferWriteBlob(buf, nullptr, ctx.TagSize);
    const bool tls13 = ctx.ProtocolVersion == kTls13;
    Bytes ad;
    if (!tls13) {
        PutSequence(ad, ctx.LocalSequence);
        ad.insert(ad.end(), buf.Data.begin() + start, buf.Data.begin() + start + 3);
        ad.push_back(static_cast<uint8_t>(contentSize >> 8));
        ad.push_back(static_cast<uint8_t>(contentSize));
    }
    const bool etm = ctx.LocalEncryptThenMac;
    // CBC needs the content in the buffer, both as MAC input and because pvTlsBulkEncrypt refuses
    // a source for it.
    if (source != nullptr && ctx.MacSize > 0) {
        std::memcpy(buf.Data.data() + payload, source, static_cast<size_t>(sourceSize));
        source = nullptr;
    }
    if (ctx.MacSize > 0) {
        if (!etm) {
            Bytes input = ad;
            input.insert(input.end(), buf.Data.begin() + payload, buf.Data.begin() + buf.Size);
            Bytes mac;
            pvTlsGetHmac(mac, ctx.MacAlgo, ctx.LocalMacKey, input);
            pvBufferWriteArray(buf, mac);
        }
        const int32_t block = std::max(ctx.IvSize, 1);
        // Between 1 and block bytes, never 0, because the length byte is always present. 52 bytes
        // with block 16 get 12 bytes of value 11; 48 bytes get a full 16 of value 15.
        const int32_t padLength = block - ((buf.Size - payload) % block);
        for (int32_t i = 0; i < padLength; ++i)
            pvBufferWriteLong(buf, static_cast<uint32_t>(padLength - 1));
        contentSize = buf.Size - payload;
        // The MAC can be computed only from the ciphertext, but its space must be there before the
        // length block is closed, so that the header counts it.
        if (etm)
            pvBufferWriteBlob(buf, nullptr, ctx.MacSize);
    }
    // Must come before encryption: TLS 1.3 authenticates the header, including the length
    // completed here.
    pvBufferWriteBlockEnd(buf);
    const Bytes& nonce = RecordNonce(buf, ctx, record);
    if (tls13)
        pvTlsBulkEncrypt(ctx.BulkAlgo, nonce, ctx.LocalKey, buf.Data, start, 5, buf.Data, payload,
                         contentSize, source, sourceSize);
    else
        pvTlsBulkEncrypt(ctx.BulkAlgo, nonce, ctx.LocalKey, ad, 0, static_cast<int32_t>(ad.size()), buf.Data,
                         payload, contentSize, source, sourceSize);
    if (ctx.MacSize > 0 && etm) {
        // Swaps the plaintext length for that of IV plus ciphertext, which is what
        // encrypt-then-MAC covers. OpenRecord builds the same input on the receiving side.
        ad.resize(ad.size() - 2);
        const int32_t covered = contentSize + ctx.RecordIvSize;
        ad.push_back(static_cast<uint8_t>(covered >> 8));
        ad.push_back(static_cast<uint8_t>(covered));
        ad.insert(ad.end(), buf.Data.begin() + (payload - ctx.RecordIvSize),
                  buf.Data.begin() + payload + contentSize);
        Bytes mac;
        pvTlsGetHmac(mac, ctx.MacAlgo, ctx.LocalMacKey, ad);
        // Steps back over the reserved space, so writing the real MAC leaves the record at the
        // size its header states.
        buf.Size -= ctx.MacSize;
        pvBufferWriteArray(buf, mac);
    }
}

} // namespace

void pvTlsSetHandshakeParser(TlsHandshakeParser parser) {
    g_handshakeParser = parser;
}

void pvBufferWriteRecordStart(TlsBuffer& buf, int32_t contentType, TlsContext& ctx) {
    // The 32-bit counter must not wrap under one key: a repeated nonce would expose the traffic. Checked
    // before anything is written, so the output holds no half record.
    if (!ctx.LocalKey.empty() && ctx.LocalSequence == kLastSequence)
        pvTlsRaiseError(kTlsErrorNumber, "pvBufferWriteRecordStart", "Record sequence number exhausted");
    const int32_t start = buf.Size;
    const uint8_t typeAndVersion[3] = {static_cast<uint8_t>(contentType), 3, 3};
    pvBufferWriteBlob(buf, typeAndVersion, 3);
    // Opened before the key check, so plain and protected records both have a length block; only
    // protected ones also get a Record block on top.
    pvBufferWriteBlockStart(buf, 2);
    if (ctx.LocalKey.empty())
        return;
    if (ctx.RecordIvSize > 0) {
        Bytes& nonce = ctx.RecordNonce;
        if (ctx.MacSize == 0)
            pvArrayXor(nonce, ctx.LocalIV, ctx.LocalSequence);
        else
            pvTlsGetRandom(nonce, ctx.RecordIvSize); // every CBC record gets a fresh, unpredictable IV
        if (static_cast<int32_t>(nonce.size()) < ctx.RecordIvSize)
            pvTlsRaiseError(kTlsErrorNumber, "pvBufferWriteRecordStart", "Invalid IV size");
        pvBufferWriteBlob(buf, nonce.data() + nonce.size() - ctx.RecordIvSize, ctx.RecordIvSize);
    }
    // Keeps the record's start and the position behind the explicit IV, which ProtectRecord needs
    // to find header, IV and payload.
    buf.OpenBlocks.push_back(TlsOpenBlock{TlsOpenBlock::Kind::Record, start, buf.Size});
}

void pvBufferWriteRecordEnd(TlsBuffer& buf, TlsContext& ctx, const uint8_t* source, int32_t sourceSize) {
    if (ctx.LocalKey.empty()) {
        // Without a key, the length block is on top of the stack and its position is that of the
        // two length bytes, so the content starts 2 further on.
        if (source != nullptr)
            std::memcpy(buf.Data.data() + buf.OpenBlocks.back().pos + 2, source,
                        static_cast<size_t>(sourceSize));
        pvBufferWriteBlockEnd(buf);
        return;
    }
    if (buf.OpenBlocks.empty() || buf.OpenBlocks.back().kind != TlsOpenBlock::Kind::Record)
        pvTlsRaiseError(kTlsErrorNumber, "pvBufferWriteRecordEnd", "No open record");
    const TlsOpenBlock record = buf.OpenBlocks.back();
    // Taken off first, so that the length block is on top when ProtectRecord closes it.
    buf.OpenBlocks.pop_back();
    try {
        ProtectRecord(buf, ctx, record, source, sourceSize);
    } catch (...) {
        // Leave no half-protected record in the output: cut it away with its length block.
        buf.Size = record.pos;
        // The position check limits this to the record's own length block; a block opened earlier
        // by the caller stays.
        if (!buf.OpenBlocks.empty() && buf.OpenBlocks.back().kind == TlsOpenBlock::Kind::WriteLength &&
            buf.OpenBlocks.back().pos >= record.pos)
            buf.OpenBlocks.pop_back();
        throw;
    }
    ++ctx.LocalSequence;
}

void pvBufferWriteSealedRecord(TlsBuffer& buf, TlsContext& ctx, int32_t contentType, const uint8_t* source,
                               int32_t size) {
    if (ctx.LocalSequence == kLastSequence)
        pvTlsRaiseError(kTlsErrorNumber, "pvBufferWriteSealedRecord", "Record sequence number exhausted");
    const int32_t start = buf.Size;
    const int32_t content = size + 1;
    const int32_t length = content + ctx.TagSize;
    // Reserved before the pointer below is taken, since growing the buffer may move its storage.
    // For size 100 and a 16-byte tag, content is 101, length 117 and the whole record 122 bytes.
    pvBufferReserve(buf, static_cast<int64_t>(start) + 5 + length);
    uint8_t* record = buf.Data.data() + start;
    const uint8_t header[5] = {kTypeApplicationData, 3, 3, static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length)};
    std::memcpy(record, header, sizeof header);
    // The inner type goes behind the space left for the source, which is filled only as the data
    // is sealed.
    record[5 + size] = static_cast<uint8_t>(contentType);
    pvArrayXor(ctx.RecordNonce, ctx.LocalIV, ctx.LocalSequence);
    pvTlsBulkEncrypt(ctx.BulkAlgo, ctx.RecordNonce, ctx.LocalKey, buf.Data, start, 5, buf.Data, start + 5,
                     content, source, size);
    // Size grows only after encryption succeeded; until then the bytes written lie beyond the
    // buffer's end and do not count.
    buf.Size = start + 5 + length;
    ++ctx.LocalSequence;
}

void pvTlsBulkEncrypt(int32_t bulkAlgo, const Bytes& nonce, const Bytes& key, const Bytes& ad, int32_t adPos,
                      int32_t adSize, Bytes& data, int32_t pos, int32_t size, const uint8_t* source,
                      int32_t sourceSize) {
    bool ok = false;
    switch (bulkAlgo) {
    case kBulkChacha20Poly1305:
        ok = CryptoBulkChacha20Poly1305Encrypt(nonce, key, ad, adPos, adSize, data, pos, size, source,
                                               sourceSize);
        break;
    case kBulkAes128Gcm:
    case kBulkAes256Gcm:
        ok = CryptoBulkAesGcmEncrypt(nonce, key, ad, adPos, adSize, data, pos, size, source, sourceSize);
        break;
    case kBulkAes128Cbc:
    case kBulkAes256Cbc:
        ok = source == nullptr && CryptoBulkAesCbcEncrypt(nonce, key, data, pos, size);
        break;
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsBulkEncrypt",
                        "Unsupported bulk type " + std::to_string(bulkAlgo));
    }
    if (!ok)
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsBulkEncrypt", "Encryption failed");
}

bool pvTlsBulkDecrypt(int32_t bulkAlgo, const Bytes& nonce, const Bytes& key, const Bytes& ad, int32_t adPos,
                      int32_t adSize, Bytes& data, int32_t pos, int32_t size, Bytes* out, int32_t outPos) {
    switch (bulkAlgo) {
    case kBulkChacha20Poly1305:
        return CryptoBulkChacha20Poly1305Decrypt(nonce, key, ad, adPos, adSize, data, pos, size, out, outPos);
    case kBulkAes128Gcm:
    case kBulkAes256Gcm:
        return CryptoBulkAesGcmDecrypt(nonce, key, ad, adPos, adSize, data, pos, size, out, outPos);
    case kBulkAes128Cbc:
    case kBulkAes256Cbc:
        // CBC works only in place, so a request for a separate output is reported as a failed
        // decryption.
        return out == nullptr && CryptoBulkAesCbcDecrypt(nonce, key, data, pos, size);
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsBulkDecrypt",
                        "Unsupported bulk type " + std::to_string(bulkAlgo));
    }
}

bool pvTlsReceiveBytes(TlsContext& ctx, const Bytes& data, int32_t count, std::string& errorText,
                       int32_t& alertCode) {
    if (count <= 0)
        return true;
    count = std::min<int32_t>(count, static_cast<int32_t>(data.size()));
    TlsBuffer& rb = ctx.ReceiveBuffer;
    try {
        pvBufferWriteBlob(rb, data.data(), count);
    } catch (const TlsError& e) {
        errorText = pvTlsErrorParserText(e);
        // A negative alert means that the error carries none of its own.
        alertCode = e.alert() >= 0 ? e.alert() : kAlertInternalError;
        return false;
    }
    if (!pvTlsParseRecord(ctx, rb, errorText, alertCode))
        return false;
    const int32_t rest = std::max(rb.Size - rb.Pos, 0);
    // Moves the start of an incomplete record to the front, so consumed records do not pile up. If
    // 300 bytes held one whole record of 200, the other 100 move to position 0. The ranges may
    // overlap, hence memmove.
    if (rest > 0 && rb.Pos > 0)
        std::memmove(rb.Data.data(), rb.Data.data() + rb.Pos, static_cast<size_t>(rest));
    rb.Pos = 0;
    rb.Size = rest;
    return true;
}

bool pvTlsParseRecord(TlsContext& ctx, TlsBuffer& buf, std::string& errorText, int32_t& alertCode) {
    // Remembered so that blocks left open when an exception interrupts a handler can be dropped at
    // the end.
    const size_t openBlocks = buf.OpenBlocks.size();
    try {
        while (buf.Pos + 4 < buf.Size) {
            const int32_t start = buf.Pos;
            // The loop's condition leaves the whole header inside the written bytes.
            const uint8_t* header = buf.Data.data() + start;
            int32_t type = header[0];
            if (type < kTypeChangeCipherSpec || type > kTypeApplicationData)
                UnexpectedType(type);
            const int32_t version = header[1] << 8 | header[2];
            const int32_t length = header[3] << 8 | header[4];
            // The body is not complete yet. buf.Pos still points at the header, so the next call
            // starts with this record again.
            if (static_cast<int64_t>(start) + 5 + length > buf.Size)
                return true;
            buf.Pos = start + 5;
            int32_t end = buf.Pos + length;
            int32_t placed = -1;
            if (!ctx.RemoteKey.empty()) {
                if (length > 16640 + ctx.MacSize + ctx.RecordIvSize)
                    Fail("Record size too big", kAlertRecordOverflow);
                // Too short to hold its IV, MAC and tag. The one exception is the one-byte
                // ChangeCipherSpec of TLS 1.3, which is sent unprotected and goes on unopened.
                if (length < ctx.MacSize + ctx.TagSize + ctx.RecordIvSize) {
                    if (!(ctx.ProtocolVersion == kTls13 && type == kTypeChangeCipherSpec))
                        Fail("MAC verification failed", kAlertBadRecordMac);
                } else {
                    OpenRecord(ctx, buf, start, length, type, end, placed);
                }
            }
            const int32_t contentPos = buf.Pos;
            if ((placed >= 0 ? placed : end - contentPos) > kMaxPlaintext)
                Fail("Record size too big", kAlertRecordOverflow);
            switch (type) {
            case kTypeChangeCipherSpec:
                HandleChangeCipherSpec(ctx, end - contentPos);
                break;
            case kTypeAlert:
                if (!HandleAlert(ctx, buf, contentPos, end - contentPos, errorText, alertCode))
                    return false;
                break;
            case kTypeHandshake:
                if (!HandleHandshake(ctx, buf, contentPos, end, version, errorText, alertCode))
                    return false;
                break;
            case kTypeApplicationData:
                // Application data is refused without a key, and on a server also until the
                // handshake has finished.
                if (ctx.RemoteKey.empty() || (ctx.IsServer && ctx.State < kStatePostHandshake))
                    UnexpectedType(kTypeApplicationData);
                // The bytes already lie behind the counted end of AppDataBuffer; raising Size is
                // what makes them visible.
                if (placed >= 0)
                    ctx.AppDataBuffer.Size += placed;
                else
                    pvBufferWriteBlob(ctx.AppDataBuffer, buf.Data.data() + contentPos, end - contentPos);
                ctx.LastAppRecordType = kTypeApplicationData;
                break;
            default:
                UnexpectedType(type); // a TLS 1.3 inner type of 0 or outside 20 to 23
            }
            // Set from the header, as OpenRecord and the handshake parser may have left the
            // position elsewhere within the record.
            buf.Pos = start + 5 + length;
        }
        return true;
    } catch (const RecordFailure& f) {
        errorText = f.text;
        alertCode = f.alert;
    } catch (const TlsError& e) {
        errorText = pvTlsErrorParserText(e);
        alertCode = e.alert() >= 0 ? e.alert() : kAlertInternalError;
    } catch (const std::exception& e) {
        errorText = std::string(e.what()) + " [pvTlsParseRecord]";
        alertCode = kAlertInternalError;
    }
    buf.OpenBlocks.resize(std::min(buf.OpenBlocks.size(), openBlocks));
    return false;
}

} // namespace sr::tls
