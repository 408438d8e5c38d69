#include "online/http/http_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sr::online {

std::int32_t HttpMemoryStream::Read(void* buffer, std::int64_t length, std::int64_t& read) {
    read = 0;
    if (length <= 0 || m_pos >= m_data.size())
        return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), m_data.size() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    read = static_cast<std::int64_t>(n);
    return 0;
}

std::int32_t HttpMemoryStream::Write(const void* buffer, std::int64_t length) {
    if (length <= 0)
        return 0;
    const auto n = static_cast<std::size_t>(length);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    try {
        if (m_pos == m_data.size()) { // appending: no zero fill before the copy
            m_data.insert(m_data.end(), bytes, bytes + n);
            m_pos += n;
            return 0;
        }
        if (m_pos + n > m_data.size())
            m_data.resize(m_pos + n);
    } catch (const std::bad_alloc&) {
        return kStreamOutOfMemory;
    } catch (const std::length_error&) {
        return kStreamOutOfMemory;
    }
    std::memcpy(m_data.data() + m_pos, buffer, n);
    m_pos += n;
    return 0;
}

std::int32_t HttpMemoryStream::Seek(std::int64_t offset, Origin origin, std::int64_t& position) {
    const std::int64_t base = origin == Begin     ? 0
                              : origin == Current ? static_cast<std::int64_t>(m_pos)
                                                  : static_cast<std::int64_t>(m_data.size());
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
