#pragma once
// A text assembled from many pieces without copying the whole text for every piece. The buffer grows in
// whole chunks; Length, Capacity and ChunkSize read back in characters (UTF-16 code units).
// Any thread, one builder per user.
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::json {

class cStringBuilder {
public:
    static constexpr int32_t kDefaultChunkSize = 8192;

    int32_t Length() const noexcept { return m_length; }
    int32_t Capacity() const noexcept { return m_capacity; }
    int32_t ChunkSize() const noexcept { return m_chunkSize; }
    void ChunkSize(int32_t iChunkSize) noexcept { m_chunkSize = iChunkSize; }

    std::u16string toString() const { return m_buffer.substr(0, static_cast<size_t>(m_length)); }
    std::u16string_view view() const noexcept { return std::u16string_view(m_buffer).substr(0, m_length); }
    // Replaces the whole content; an empty text empties the builder as Clear does.
    void TheString(std::u16string_view sThis);

    void Clear();
    void AppendNL(std::u16string_view sThis);
    void Append(std::u16string_view sThis);
    void Append(char16_t c);
    void AppendByVal(std::u16string sThis) { Append(std::u16string_view(sThis)); }
    // Raises error 9 when iIndex lies outside 0..Length.
    void Insert(int32_t iIndex, std::u16string_view sThis);
    void InsertByVal(int32_t iIndex, std::u16string sThis) { Insert(iIndex, std::u16string_view(sThis)); }
    // Raises error 9 when the range iIndex..iIndex+lLen leaves the built text.
    void Remove(int32_t iIndex, int32_t lLen);
    // 1-based position of the first occurrence at or after the 1-based lStartIndex (the start when 0 or
    // less), 0 when none lies within the built text. compare 0 is exact, 1 ignores case.
    int32_t Find(std::u16string_view sToFind, int32_t lStartIndex = 0, int compare = 0) const;
    // Gives back whole spare chunks, leaving at most one chunk spare.
    void HeapMinimize();

private:
    void ensureCapacity(int64_t needed);

    std::u16string m_buffer; // m_capacity characters, blanks beyond m_length
    int32_t m_length = 0;
    int32_t m_capacity = 0;
    int32_t m_chunkSize = kDefaultChunkSize;
};

} // namespace sr::json
