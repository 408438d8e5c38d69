#pragma once
// The byte streams of the HTTP client: a request body is read from one, a response body is written to
// one. HttpStream is what a caller's own stream provides; HttpMemoryStream is the in-memory kind the
// client makes itself. Results are 0 on success or an error number.
#include <QMetaType>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sr::online {

inline constexpr std::int32_t kStreamOutOfMemory = static_cast<std::int32_t>(0x80030008u);
inline constexpr std::int32_t kStreamInvalidSeek = static_cast<std::int32_t>(0x80030019u);

class HttpStream {
public:
    enum Origin { Begin = 0, Current = 1, End = 2 };
    virtual ~HttpStream() = default;
    virtual std::int32_t Read(void* buffer, std::int64_t length, std::int64_t& read) = 0;
    virtual std::int32_t Write(const void* buffer, std::int64_t length) = 0;
    virtual std::int32_t Seek(std::int64_t offset, Origin origin, std::int64_t& position) = 0;
};

// The body bytes as they stand: valid until the stream is written to again or goes.
using HttpBytesView = std::span<const std::uint8_t>;

// Bytes in memory. Large contents live in a mapping of their own that grows in place (mremap), so a
// body of unknown length is never copied as it grows and room not yet written takes no memory.
class HttpMemoryStream : public HttpStream {
public:
    HttpMemoryStream() = default;
    explicit HttpMemoryStream(const std::vector<std::uint8_t>& bytes);
    ~HttpMemoryStream() override;
    HttpMemoryStream(const HttpMemoryStream&) = delete;
    HttpMemoryStream& operator=(const HttpMemoryStream&) = delete;

    std::int32_t Read(void* buffer, std::int64_t length, std::int64_t& read) override;
    std::int32_t Write(const void* buffer, std::int64_t length) override;
    std::int32_t Seek(std::int64_t offset, Origin origin, std::int64_t& position) override;
    // Room for size bytes in all, so that a body of announced length is not moved as it grows.
    bool Reserve(std::size_t size);
    // Room for count bytes at the end, written by the caller (a socket receive) and kept with Append:
    // nullptr when memory runs out.
    std::uint8_t* AppendRoom(std::size_t count);
    void Append(std::size_t count) {
        m_size += count;
        m_pos = m_size;
    }
    HttpBytesView Data() const { return {m_data, m_size}; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
    std::size_t m_pos = 0;
};

using HttpStreamPtr = std::shared_ptr<HttpStream>;

// The stream's size, found by seeking to its end and back to its start; -1 with error set on failure.
std::int64_t HttpStreamSize(HttpStream& stream, std::int32_t& error);

} // namespace sr::online

Q_DECLARE_METATYPE(sr::online::HttpStreamPtr)
