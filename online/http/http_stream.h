#pragma once
// The byte streams of the HTTP client: a request body is read from one, a response body is written to
// one. HttpStream is what a caller's own stream provides; HttpMemoryStream is the in-memory kind the
// client makes itself. Results are 0 on success or an error number.
#include <QMetaType>

#include <cstdint>
#include <memory>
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

class HttpMemoryStream : public HttpStream {
public:
    HttpMemoryStream() = default;
    explicit HttpMemoryStream(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}
    std::int32_t Read(void* buffer, std::int64_t length, std::int64_t& read) override;
    std::int32_t Write(const void* buffer, std::int64_t length) override;
    std::int32_t Seek(std::int64_t offset, Origin origin, std::int64_t& position) override;
    // Room for size bytes, so that a body of announced length is not copied as it grows.
    void Reserve(std::size_t size) { m_data.reserve(size); }
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::vector<std::uint8_t> Take() {
        m_pos = 0;
        return std::move(m_data);
    }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

using HttpStreamPtr = std::shared_ptr<HttpStream>;

// The stream's size, found by seeking to its end and back to its start; -1 with error set on failure.
std::int64_t HttpStreamSize(HttpStream& stream, std::int32_t& error);

} // namespace sr::online

Q_DECLARE_METATYPE(sr::online::HttpStreamPtr)
