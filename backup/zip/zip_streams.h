#pragma once
// Two stream objects for archives in memory: cMemoryStream keeps its bytes in a growable array of its
// own; cBufferStream works on a memory block its user hands over and never writes beyond it.
// One thread at a time per object.
#include <cstdint>
#include <string>
#include <vector>

#include "backup/zip/zip_stream.h"

namespace sr::zip {

class cMemoryStream : public IVfsStream {
public:
    std::vector<std::uint8_t> Contents() const;
    void SetContents(const std::vector<std::uint8_t>& baValue);
    std::size_t capacity() const { return m_buffer.size(); }

    std::int64_t VfsSetFilePointer(std::int64_t cPosition, std::int32_t lMoveMethod) override;
    std::int32_t VfsReadFile(std::uint8_t* lPtr, std::int32_t lSize) override;
    std::int32_t VfsWriteFile(const std::uint8_t* lPtr, std::int32_t lSize) override;
    void VfsSetEndOfFile(const std::string& sMetaData) override;

private:
    void reserve(std::size_t end);
    void fillGap();

    std::vector<std::uint8_t> m_buffer; // its length is the capacity
    std::int32_t m_position = 0;
    std::int32_t m_size = 0;
};

class cBufferStream : public IVfsStream {
public:
    void Init(std::uint8_t* lBufferPtr, std::int32_t lBufferSize);
    std::int32_t Size() const { return m_size; }

    std::int64_t VfsSetFilePointer(std::int64_t cPosition, std::int32_t lMoveMethod) override;
    std::int32_t VfsReadFile(std::uint8_t* lPtr, std::int32_t lSize) override;
    std::int32_t VfsWriteFile(const std::uint8_t* lPtr, std::int32_t lSize) override;
    void VfsSetEndOfFile(const std::string& sMetaData) override;

private:
    void fillGap(std::int32_t upTo);

    std::uint8_t* m_buffer = nullptr;
    std::int32_t m_bufferSize = 0;
    std::int32_t m_position = 0;
    std::int32_t m_size = 0;
};

} // namespace sr::zip
