#pragma once
// The engine's message buffer: a growable byte array with a read position, a write position and a stack of
// open length blocks, with big-endian writers and readers and the byte-array primitives beneath them. One
// thread at a time; readers never look past the end of Data, whatever the positions say.
#include "tls/tls_bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr::tls {

struct TlsOpenBlock {
    enum class Kind { WriteLength, Record, Read };
    Kind kind = Kind::WriteLength;
    int32_t pos = 0;     // length field position, record start, or end of a read block
    int32_t payload = 0; // record: where the protected payload starts
};

struct TlsBuffer {
    Bytes Data;       // capacity is Data.size(); only the first Size bytes are written content
    int32_t Pos = 0;  // read position
    int32_t Size = 0; // write position
    std::vector<TlsOpenBlock> OpenBlocks; // newest at the back
};

// Writers: all append at Size.
void pvBufferWriteLong(TlsBuffer& buf, uint32_t value, int width = 1);
void pvBufferWriteArray(TlsBuffer& buf, const Bytes& bytes);
// Copies count bytes from source; with no source the bytes are only reserved.
void pvBufferWriteBlob(TlsBuffer& buf, const uint8_t* source, int32_t count);
void pvBufferWriteString(TlsBuffer& buf, std::string_view text);
void pvBufferWriteBlockStart(TlsBuffer& buf, int width);
void pvBufferWriteBlockEnd(TlsBuffer& buf);
// Cuts Data to exactly Size bytes and starts the next write at 0.
void pvBufferWriteEOF(TlsBuffer& buf);

// Readers: all read at Pos and advance it, also past the end (missing bytes read as zero).
void pvBufferReadLong(TlsBuffer& buf, uint32_t& value, int width = 1);
// A negative count reads to the end of Data.
void pvBufferReadArray(TlsBuffer& buf, Bytes& out, int32_t count);
void pvBufferReadBlockStart(TlsBuffer& buf, int width, uint32_t& length);
void pvBufferReadBlockEnd(TlsBuffer& buf);

// Byte-array primitives.
int32_t pvArrayWriteBlob(Bytes& array, int32_t pos, const uint8_t* source, int32_t count);
void pvArrayWriteEOF(Bytes& array, int32_t length);
// The record nonce: the IV with the counter XORed into its last bytes, big-endian.
void pvArrayXor(Bytes& out, const Bytes& iv, uint32_t counter);
void pvArraySwap(Bytes& a, int32_t& sizeA, Bytes& b, int32_t& sizeB);

// Grows Data so that it holds at least needed bytes: the first allocation is at least 256 bytes, later ones
// exactly what is needed.
void pvBufferReserve(TlsBuffer& buf, int64_t needed);

} // namespace sr::tls
