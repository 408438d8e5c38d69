#include "online/http/http_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace sr::online {

namespace {

// From this size on the bytes get a mapping of their own.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;
constexpr std::size_t kHuge = std::size_t{2} << 20;

// A fresh mapping of bytes (a multiple of kHuge) starting on a huge-page boundary, so that the kernel
// can back it with huge pages; nullptr when none can be had.
void* alignedMapping(std::size_t bytes) {
    const std::size_t span = bytes + kHuge;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHuge - 1) & ~(kHuge - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = start + span - (aligned + bytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* p = reinterpret_cast<void*>(aligned);
    // Huge pages where the kernel has them: a large body costs a fault per 2 MiB instead of per 4 KiB.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

} // namespace

HttpMemoryStream::HttpMemoryStream(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty() && Reserve(bytes.size())) {
        std::memcpy(m_data, bytes.data(), bytes.size());
        m_size = bytes.size();
    }
}

HttpMemoryStream::~HttpMemoryStream() {
    if (m_mapped)
        ::munmap(m_data, m_capacity);
    else
        std::free(m_data);
}

bool HttpMemoryStream::Reserve(std::size_t size) {
    if (size <= m_capacity)
        return true;
    if (size < kMapFrom) {
        void* p = std::realloc(m_data, size);
        if (!p)
            return false;
        m_data = static_cast<std::uint8_t*>(p);
        m_capacity = size;
        return true;
    }
    if (size > SIZE_MAX - 2 * kHuge)
        return false;
    const std::size_t bytes = (size + kHuge - 1) / kHuge * kHuge;
    void* p = alignedMapping(bytes);
    if (!p)
        return false;
    if (m_mapped) {
        // The pages written so far move to the new place without a copy.
        if (::mremap(m_data, m_capacity, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            ::munmap(p, bytes);
            return false;
        }
    } else {
        if (m_size > 0)
            std::memcpy(p, m_data, m_size);
        std::free(m_data);
        m_mapped = true;
    }
    m_data = static_cast<std::uint8_t*>(p);
    m_capacity = bytes;
    return true;
}

std::uint8_t* HttpMemoryStream::AppendRoom(std::size_t count) {
    if (count > SIZE_MAX / 2 - m_size)
        return nullptr;
    const std::size_t needed = m_size + count;
    // Doubling costs nothing once mapped: the pages not yet written are not backed by memory.
    if (needed > m_capacity && !Reserve(std::max({needed, m_capacity * 2, std::size_t{4096}})))
        return nullptr;
    return m_data + m_size;
}

std::int32_t HttpMemoryStream::Read(void* buffer, std::int64_t length, std::int64_t& read) {
    read = 0;
    if (length <= 0 || m_pos >= m_size)
        return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), m_size - m_pos);
    std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    read = static_cast<std::int64_t>(n);
    return 0;
}

std::int32_t HttpMemoryStream::Write(const void* buffer, std::int64_t length) {
    if (length <= 0)
        return 0;
    const auto n = static_cast<std::size_t>(length);
    if (m_pos == m_size) {
        std::uint8_t* room = AppendRoom(n);
        if (!room)
            return kStreamOutOfMemory;
        std::memcpy(room, buffer, n);
        Append(n);
        return 0;
    }
    if (n > SIZE_MAX / 2 - m_pos)
        return kStreamOutOfMemory;
    const std::size_t end = m_pos + n;
    if (end > m_size) {
        if (end > m_capacity && !Reserve(std::max(end, m_capacity * 2)))
            return kStreamOutOfMemory;
        if (m_pos > m_size) // a write past the end after a seek: the gap reads as zeros
            std::memset(m_data + m_size, 0, m_pos - m_size);
    }
    std::memcpy(m_data + m_pos, buffer, n);
    m_pos = end;
    m_size = std::max(m_size, end);
    return 0;
}

std::int32_t HttpMemoryStream::Seek(std::int64_t offset, Origin origin, std::int64_t& position) {
    const std::int64_t base = origin == Begin     ? 0
                              : origin == Current ? static_cast<std::int64_t>(m_pos)
                                                  : static_cast<std::int64_t>(m_size);
    const std::int64_t target = base + offset;
    if (target < 0)
        return kStreamInvalidSeek;
    m_pos = static_cast<std::size_t>(target);
    position = target;
    return 0;
}

std::int64_t HttpStreamSize(HttpStream& stream, std::int32_t& error) {
    std::int64_t size = 0;
    std::int64_t start = 0;
    error = stream.Seek(0, HttpStream::End, size);
    if (error == 0)
        error = stream.Seek(0, HttpStream::Begin, start);
    return error == 0 ? size : -1;
}

} // namespace sr::online
