/*
 * Keeps archive bytes in memory behind the stream interface, as a position and a logical size over
 * a block of bytes. cMemoryStream enlarges its block when a write needs it, while cBufferStream
 * takes only what fits the block given to Init. Both leave seeking to movedPosition, which may put
 * the position beyond the size without touching a byte. The gap is zero-filled later, by the next
 * write that stores something or by setting the end of file.
 */
#include "backup/zip/zip_streams.h"

#include <algorithm>
#include <cstring>

#include "backup/zip/zip_error.h"

namespace sr::zip {

namespace {

// The new position for a move; it must fit a 32-bit signed value and may not lie before the start.
std::int32_t movedPosition(std::int64_t offset, std::int32_t method, std::int32_t position,
                           std::int32_t size) {
    std::int64_t base;
    // Methods 0, 1 and 2 count from the start, the current position and the end; with another
    // value the offset is ignored and the position stays.
    if (method == 0)
        base = 0;
    else if (method == 1)
        base = position;
    else if (method == 2)
        base = size;
    else
        return position;
    std::int64_t pos;
    // The sum is checked in 64 bits before it is narrowed. With size 100 and method 2, offset -20
    // gives 80, while -101 gives -1 and is refused below.
    if (__builtin_add_overflow(base, offset, &pos) || pos > INT32_MAX)
        throw ZipFail("VfsSetFilePointer", "Overflow");
    if (pos < 0)
        throw ZipFail("VfsSetFilePointer", "Invalid seek position");
    return static_cast<std::int32_t>(pos);
}

} // namespace

std::vector<std::uint8_t> cMemoryStream::Contents() const {
    if (m_size <= 0)
        return {};
    // The array's length is its capacity, so only the first m_size bytes are content.
    return {m_buffer.begin(),
            m_buffer.begin() + std::min<std::size_t>(static_cast<std::size_t>(m_size), m_buffer.size())};
}

void cMemoryStream::SetContents(const std::vector<std::uint8_t>& baValue) {
    if (baValue.size() > static_cast<std::size_t>(INT32_MAX))
        throw ZipFail("Contents", "Overflow");
    m_buffer = baValue;
    m_position = 0;
    m_size = static_cast<std::int32_t>(baValue.size());
}

std::int64_t cMemoryStream::VfsSetFilePointer(std::int64_t cPosition, std::int32_t lMoveMethod) {
    m_position = movedPosition(cPosition, lMoveMethod, m_position, m_size);
    return m_position;
}

std::int32_t cMemoryStream::VfsReadFile(std::uint8_t* lPtr, std::int32_t lSize) {
    const std::int64_t left = static_cast<std::int64_t>(m_size) - m_position;
    // With the position beyond the end, left is negative; the max turns that, like a negative
    // lSize, into a read of 0 bytes.
    const std::int32_t n =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(lSize, left)));
    if (n > 0)
        std::memcpy(lPtr, m_buffer.data() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int32_t cMemoryStream::VfsWriteFile(const std::uint8_t* lPtr, std::int32_t lSize) {
    // An empty write returns before the gap is filled, so it does not extend the stream even when
    // the position lies beyond the end.
    if (lSize <= 0)
        return lSize;
    const std::int64_t end = static_cast<std::int64_t>(m_position) + lSize;
    if (end > INT32_MAX)
        throw ZipFail("VfsWriteFile", "Overflow");
    // Room must be made first: fillGap writes up to m_position, which may lie beyond the present
    // array, and resizing may move the data.
    reserve(static_cast<std::size_t>(end));
    fillGap();
    std::memcpy(m_buffer.data() + m_position, lPtr, static_cast<std::size_t>(lSize));
    m_position = static_cast<std::int32_t>(end);
    m_size = std::max(m_size, m_position);
    return lSize;
}

void cMemoryStream::VfsSetEndOfFile(const std::string&) {
    // The end moves both ways: with size 100, position 40 cuts to 40 bytes and position 150 adds
    // 50 zeros. The capacity does not shrink.
    reserve(static_cast<std::size_t>(m_position));
    fillGap();
    m_size = m_position;
}

void cMemoryStream::reserve(std::size_t end) {
    if (end <= m_buffer.size())
        return;
    // Doubling keeps the number of reallocations low over many small writes: from an empty array,
    // an end of 1500 gives 512, 1024, then 2048.
    std::size_t cap = std::max<std::size_t>(512, m_buffer.size());
    while (cap < end)
        cap *= 2;
    m_buffer.resize(cap);
}

// Bytes between the end and a position beyond it read as zeros, not as bytes cut off earlier.
void cMemoryStream::fillGap() {
    if (m_position > m_size)
        std::memset(m_buffer.data() + m_size, 0, static_cast<std::size_t>(m_position - m_size));
}

void cBufferStream::Init(std::uint8_t* lBufferPtr, std::int32_t lBufferSize) {
    m_buffer = lBufferPtr;
    // The block stays the user's property; a null pointer or a negative size gives a stream with
    // no room.
    m_bufferSize = lBufferPtr ? std::max(lBufferSize, 0) : 0;
    m_position = 0;
    m_size = 0;
}

std::int64_t cBufferStream::VfsSetFilePointer(std::int64_t cPosition, std::int32_t lMoveMethod) {
    m_position = movedPosition(cPosition, lMoveMethod, m_position, m_size);
    return m_position;
}

std::int32_t cBufferStream::VfsReadFile(std::uint8_t* lPtr, std::int32_t lSize) {
    const std::int64_t left = static_cast<std::int64_t>(std::min(m_size, m_bufferSize)) - m_position;
    const std::int32_t n =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(lSize, left)));
    if (n > 0)
        std::memcpy(lPtr, m_buffer + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int32_t cBufferStream::VfsWriteFile(const std::uint8_t* lPtr, std::int32_t lSize) {
    if (lSize <= 0)
        return lSize;
    // Only what fits the user's block is taken; the caller sees the short count.
    const std::int64_t room = static_cast<std::int64_t>(m_bufferSize) - m_position;
    // With a block of 100 bytes and position 95, a write of 10 stores 5 and returns 5.
    const std::int32_t n =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(lSize, room)));
    if (n > 0) {
        fillGap(m_position);
        std::memcpy(m_buffer + m_position, lPtr, static_cast<std::size_t>(n));
    }
    m_position += n;
    m_size = std::max(m_size, m_position);
    return n;
}

void cBufferStream::VfsSetEndOfFile(const std::string&) {
    // The end is held to the block, so the zero fill cannot run past it.
    const std::int32_t end = std::min(m_position, m_bufferSize);
    fillGap(end);
    m_size = end;
}

void cBufferStream::fillGap(std::int32_t upTo) {
    if (upTo > m_size)
        std::memset(m_buffer + m_size, 0, static_cast<std::size_t>(upTo - m_size));
}

} // namespace sr::zip
