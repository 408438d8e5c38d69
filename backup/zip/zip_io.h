#pragma once
// What an archive, a source or a target of the archive object can be: a path, a byte array of the
// caller (by reference: it can be written and resized), a copy of a byte array, or a stream object.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "backup/zip/zip_stream.h"

namespace sr::zip {

using ByteArray = std::vector<std::uint8_t>;

class ZipIo {
public:
    ZipIo() = default;
    ZipIo(std::string path) : m_v(std::move(path)) {}
    ZipIo(const char* path) : m_v(std::string(path)) {}
    // The caller's own array: sources are read from it, targets are written into it and resized.
    ZipIo(ByteArray* byReference) : m_v(byReference) {}
    // A private copy of the bytes (a source only).
    static ZipIo copyOf(const ByteArray& bytes) {
        ZipIo io;
        io.m_v = std::make_shared<const ByteArray>(bytes);
        return io;
    }
    template <class Stream, std::enable_if_t<std::is_base_of_v<IVfsStream, Stream>, int> = 0>
    ZipIo(std::shared_ptr<Stream> stream) : m_v(std::shared_ptr<IVfsStream>(std::move(stream))) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_v); }
    const std::string* path() const { return std::get_if<std::string>(&m_v); }
    ByteArray* arrayRef() const {
        auto p = std::get_if<ByteArray*>(&m_v);
        return p ? *p : nullptr;
    }
    const ByteArray* arrayCopy() const {
        auto p = std::get_if<std::shared_ptr<const ByteArray>>(&m_v);
        return p ? p->get() : nullptr;
    }
    std::shared_ptr<IVfsStream> stream() const {
        auto p = std::get_if<std::shared_ptr<IVfsStream>>(&m_v);
        return p ? *p : nullptr;
    }

private:
    std::variant<std::monostate, std::string, ByteArray*, std::shared_ptr<const ByteArray>,
                 std::shared_ptr<IVfsStream>>
        m_v;
};

} // namespace sr::zip
