#pragma once
// The stream-object protocol: anything that answers these four calls can stand for an archive, a
// source or a target of the archive object. Called on the archive's thread.
#include <cstdint>
#include <string>

namespace sr::zip {

class IVfsStream {
public:
    virtual ~IVfsStream() = default;
    // lMoveMethod: 0 from the start, 1 from the current position, 2 from the end. Returns the position.
    virtual std::int64_t VfsSetFilePointer(std::int64_t cPosition, std::int32_t lMoveMethod) = 0;
    // Returns the bytes copied to lPtr; 0 at the end.
    virtual std::int32_t VfsReadFile(std::uint8_t* lPtr, std::int32_t lSize) = 0;
    // Returns the bytes taken from lPtr.
    virtual std::int32_t VfsWriteFile(const std::uint8_t* lPtr, std::int32_t lSize) = 0;
    // The stream ends at its current position. sMetaData is "[output_archive]" after an archive
    // was completed, or the entry name after an entry was extracted.
    virtual void VfsSetEndOfFile(const std::string& sMetaData) = 0;
};

} // namespace sr::zip
