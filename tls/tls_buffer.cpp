/*
 * Writes and reads the byte arrays that TLS messages are built in and parsed from. The buffer
 * writers end in pvArrayWriteBlob, which grows the array and returns the next write position. A
 * length-prefixed block reserves its field first and fills it in when closed, with OpenBlocks
 * pairing starts and ends. Readers measure against Data.size(), not Size, so they also see spare
 * bytes until pvBufferWriteEOF cuts them off.
 */
#include "tls/tls_buffer.h"

#include "tls/tls_error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sr::tls {
namespace {

// Positions and sizes are int32_t, so an array must not outgrow what they can address.
constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

void Grow(Bytes& array, int64_t needed) {
    if (needed > kMaxSize)
        pvTlsRaiseError(kTlsErrorNumber, "pvArrayWriteBlob", "Buffer too large");
    if (array.empty())
        array.resize(static_cast<size_t>(std::max<int64_t>(needed, 256)));
    else if (needed > static_cast<int64_t>(array.size()))
        array.resize(static_cast<size_t>(needed));
}

// Copies the part of [pos, pos + count) that lies inside data; the rest of target is zeroed.
void BoundedCopy(const Bytes& data, int64_t pos, uint8_t* target, int64_t count) {
    // Clearing comes first, so a position outside data still leaves target defined.
    std::memset(target, 0, static_cast<size_t>(count));
    const int64_t size = static_cast<int64_t>(data.size());
    if (pos < 0 || pos >= size)
        return;
    const int64_t n = std::min(count, size - pos);
    std::memcpy(target, data.data() + pos, static_cast<size_t>(n));
}

// Saturates instead of wrapping: position 10 plus a claimed length of 0xFFFFFFFF stops at the
// int32_t maximum.
int32_t Advance(int32_t pos, int64_t by) {
    const int64_t next = static_cast<int64_t>(pos) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(next, 0, kMaxSize));
}

} // namespace

void pvBufferReserve(TlsBuffer& buf, int64_t needed) {
    Grow(buf.Data, needed);
}

void pvBufferWriteLong(TlsBuffer& buf, uint32_t value, int width) {
    width = std::clamp(width, 1, 4);
    uint8_t bytes[4];
    // 0x0102 in width 2 gives 01 02; bits above the width are dropped.
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    pvBufferWriteBlob(buf, bytes, width);
}

void pvBufferWriteArray(TlsBuffer& buf, const Bytes& bytes) {
    if (!bytes.empty())
        pvBufferWriteBlob(buf, bytes.data(), static_cast<int32_t>(bytes.size()));
}

void pvBufferWriteBlob(TlsBuffer& buf, const uint8_t* source, int32_t count) {
    buf.Size = pvArrayWriteBlob(buf.Data, buf.Size, source, count);
}

void pvBufferWriteString(TlsBuffer& buf, std::string_view text) {
    pvBufferWriteBlob(buf, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
}

void pvBufferWriteBlockStart(TlsBuffer& buf, int width) {
    width = std::clamp(width, 1, 3);
    buf.OpenBlocks.push_back(TlsOpenBlock{TlsOpenBlock::Kind::WriteLength, buf.Size, 0});
    pvBufferWriteBlob(buf, nullptr, width);
    // The field's first byte holds its own width until the block is closed, which is how
    // pvBufferWriteBlockEnd learns it.
    buf.Data[static_cast<size_t>(buf.Size - width)] = static_cast<uint8_t>(width);
}

void pvBufferWriteBlockEnd(TlsBuffer& buf) {
    if (buf.OpenBlocks.empty() || buf.OpenBlocks.back().kind != TlsOpenBlock::Kind::WriteLength)
        pvTlsRaiseError(kTlsErrorNumber, "pvBufferWriteBlockEnd", "No open length block");
    const int32_t p = buf.OpenBlocks.back().pos;
    buf.OpenBlocks.pop_back();
    const int width = buf.Data[static_cast<size_t>(p)];
    // With p = 10, width = 2 and Size = 17 the body is 5 bytes and the field becomes 00 05.
    const uint32_t length = static_cast<uint32_t>(buf.Size - p - width);
    for (int i = 0; i < width; ++i)
        buf.Data[static_cast<size_t>(p) + static_cast<size_t>(i)] =
            static_cast<uint8_t>(length >> (8 * (width - 1 - i)));
}

void pvBufferWriteEOF(TlsBuffer& buf) {
    pvArrayWriteEOF(buf.Data, buf.Size);
    // Data keeps the finished message, but the next write starts over its front, so it has to be
    // taken out before then.
    buf.Size = 0;
}

void pvBufferReadLong(TlsBuffer& buf, uint32_t& value, int width) {
    width = std::clamp(width, 1, 4);
    value = 0;
    const int64_t pos = buf.Pos;
    // All or nothing: with one byte left, a 2-byte read yields 0 rather than a partial value, and
    // Pos still moves by 2. The 64-bit pos keeps the sum from overflowing.
    if (pos >= 0 && pos + width <= static_cast<int64_t>(buf.Data.size())) {
        for (int i = 0; i < width; ++i)
            value = (value << 8) | buf.Data[static_cast<size_t>(pos + i)];
    }
    buf.Pos = Advance(buf.Pos, width);
}

void pvBufferReadArray(TlsBuffer& buf, Bytes& out, int32_t count) {
    int64_t n = count;
    if (n < 0)
        n = std::max<int64_t>(0, static_cast<int64_t>(buf.Data.size()) - buf.Pos);
    // out gets the requested length even when the data runs short; unlike in pvBufferReadLong, the
    // bytes that do exist are kept.
    out.assign(static_cast<size_t>(n), 0);
    if (n > 0)
        BoundedCopy(buf.Data, buf.Pos, out.data(), n);
    buf.Pos = Advance(buf.Pos, n);
}

void pvBufferReadBlockStart(TlsBuffer& buf, int width, uint32_t& length) {
    pvBufferReadLong(buf, length, width);
    // The recorded end does not limit reads, and closing the block does not move Pos.
    const int32_t end = Advance(buf.Pos, length);
    buf.OpenBlocks.push_back(TlsOpenBlock{TlsOpenBlock::Kind::Read, end, 0});
}

void pvBufferReadBlockEnd(TlsBuffer& buf) {
    // Without a read block on top this does nothing, whereas pvBufferWriteBlockEnd raises.
    if (!buf.OpenBlocks.empty() && buf.OpenBlocks.back().kind == TlsOpenBlock::Kind::Read)
        buf.OpenBlocks.pop_back();
}

int32_t pvArrayWriteBlob(Bytes& array, int32_t pos, const uint8_t* source, int32_t count) {
    if (pos < 0)
        pvTlsRaiseError(kTlsErrorNumber, "pvArrayWriteBlob", "Invalid position");
    if (count <= 0)
        return pos;
    const int64_t end = static_cast<int64_t>(pos) + count;
    // A source inside the array itself must survive the array's growth.
    const uint8_t* base = array.data();
    const bool inside = source != nullptr && !array.empty() && source >= base && source < base + array.size();
    const size_t offset = inside ? static_cast<size_t>(source - base) : 0;
    Grow(array, end);
    if (inside)
        source = array.data() + offset;
    // Source and target can overlap when source lies in the array, hence memmove. Without a
    // source, bytes already in the array keep their values.
    if (source != nullptr)
        std::memmove(array.data() + pos, source, static_cast<size_t>(count));
    return static_cast<int32_t>(end);
}

void pvArrayWriteEOF(Bytes& array, int32_t length) {
    // A negative length empties the array; one above its size extends it with zeros.
    const size_t n = static_cast<size_t>(std::max(length, 0));
    if (array.size() != n)
        array.resize(n);
}

void pvArrayXor(Bytes& out, const Bytes& iv, uint32_t counter) {
    out = iv;
    // Counter 0x0102 XORs 02 into the last byte and 01 into the one before; counter 0 leaves a
    // plain copy of the IV.
    for (size_t i = out.size(); i > 0 && counter != 0; --i) {
        out[i - 1] ^= static_cast<uint8_t>(counter & 0xFF);
        counter >>= 8;
    }
}

void pvArraySwap(Bytes& a, int32_t& sizeA, Bytes& b, int32_t& sizeB) {
    a.swap(b);
    std::swap(sizeA, sizeB);
}

} // namespace sr::tls
