#include "online/json/string_builder.h"

#include <algorithm>
#include <limits>

#include "platform/error/vb_error.h"

namespace sr::json {

namespace {

constexpr int kOutOfMemory = 7;

// Simple case folding for the scripts a studio's texts use (Latin, Greek, Cyrillic); good enough for a
// case-blind search, which no caller relies on for other scripts.
char16_t foldCase(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 &&
        c != 0x17F) {
        // Latin Extended-A pairs: even/odd except the block 0x139..0x148 and 0x179..0x17E (odd/even).
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    return c;
}

// True when piece points into text: growing text would invalidate the piece.
bool overlaps(std::u16string_view piece, const std::u16string& text) noexcept {
    const char16_t* begin = text.data();
    return !piece.empty() && piece.data() >= begin && piece.data() < begin + text.size();
}

} // namespace

void cStringBuilder::ensureCapacity(int64_t needed) {
    if (needed <= m_capacity)
        return;
    if (needed > std::numeric_limits<int32_t>::max())
        throw VbError(kOutOfMemory, "Out of memory");
    int64_t capacity = m_capacity;
    if (m_chunkSize > 0) {
        const int64_t chunks = (needed - capacity + m_chunkSize - 1) / m_chunkSize;
        capacity += chunks * m_chunkSize;
        if (capacity > std::numeric_limits<int32_t>::max())
            capacity = needed; // the last chunk would not fit a 32-bit length: take just what is needed
    } else {
        capacity = needed; // no usable chunk size: grow to exactly the size needed
    }
    m_buffer.resize(static_cast<size_t>(capacity), u' ');
    m_capacity = static_cast<int32_t>(capacity);
}

void cStringBuilder::TheString(std::u16string_view sThis) {
    if (overlaps(sThis, m_buffer)) { // a piece of our own text: copy it before the buffer moves
        const std::u16string copy(sThis);
        TheString(copy);
        return;
    }
    if (sThis.empty()) {
        Clear();
        return;
    }
    ensureCapacity(static_cast<int64_t>(sThis.size()));
    std::copy(sThis.begin(), sThis.end(), m_buffer.begin());
    if (static_cast<size_t>(m_length) > sThis.size()) // keep the spare part blank
        std::fill(m_buffer.begin() + static_cast<ptrdiff_t>(sThis.size()), m_buffer.begin() + m_length, u' ');
    m_length = static_cast<int32_t>(sThis.size());
}

void cStringBuilder::Clear() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_length = 0;
    m_capacity = 0;
}

void cStringBuilder::AppendNL(std::u16string_view sThis) {
    Append(sThis);
    Append(u"\r\n");
}

void cStringBuilder::Append(std::u16string_view sThis) {
    if (overlaps(sThis, m_buffer)) { // a piece of our own text: copy it before the buffer moves
        const std::u16string copy(sThis);
        Append(copy);
        return;
    }
    if (sThis.empty())
        return;
    ensureCapacity(static_cast<int64_t>(m_length) + static_cast<int64_t>(sThis.size()));
    std::copy(sThis.begin(), sThis.end(), m_buffer.begin() + m_length);
    m_length += static_cast<int32_t>(sThis.size());
}

void cStringBuilder::Append(char16_t c) {
    ensureCapacity(static_cast<int64_t>(m_length) + 1);
    m_buffer[static_cast<size_t>(m_length)] = c;
    ++m_length;
}

void cStringBuilder::Insert(int32_t iIndex, std::u16string_view sThis) {
    if (overlaps(sThis, m_buffer)) { // a piece of our own text: copy it before the buffer moves
        const std::u16string copy(sThis);
        Insert(iIndex, copy);
        return;
    }
    if (iIndex < 0 || iIndex > m_length)
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    if (sThis.empty())
        return;
    const auto count = static_cast<int32_t>(sThis.size());
    ensureCapacity(static_cast<int64_t>(m_length) + count);
    auto at = m_buffer.begin() + iIndex;
    std::move_backward(at, m_buffer.begin() + m_length, m_buffer.begin() + m_length + count);
    std::copy(sThis.begin(), sThis.end(), at);
    m_length += count;
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen) {
    if (iIndex < 0 || lLen < 0 || iIndex > m_length || static_cast<int64_t>(iIndex) + lLen > m_length)
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    if (lLen == 0)
        return;
    std::move(m_buffer.begin() + iIndex + lLen, m_buffer.begin() + m_length, m_buffer.begin() + iIndex);
    std::fill(m_buffer.begin() + m_length - lLen, m_buffer.begin() + m_length, u' ');
    m_length -= lLen;
}

int32_t cStringBuilder::Find(std::u16string_view sToFind, int32_t lStartIndex, int compare) const {
    const int32_t start = lStartIndex <= 0 ? 1 : lStartIndex;
    const std::u16string_view text = view();
    if (start > m_length)
        return 0;
    if (sToFind.empty())
        return start;
    if (sToFind.size() > text.size())
        return 0;
    const size_t last = text.size() - sToFind.size();
    for (size_t i = static_cast<size_t>(start - 1); i <= last; ++i) {
        bool match = true;
        for (size_t j = 0; j < sToFind.size(); ++j) {
            const char16_t a = text[i + j];
            const char16_t b = sToFind[j];
            if (compare == 1 ? foldCase(a) != foldCase(b) : a != b) {
                match = false;
                break;
            }
        }
        if (match)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

void cStringBuilder::HeapMinimize() {
    if (m_chunkSize <= 0) {
        m_capacity = m_length;
    } else {
        while (m_capacity - m_length > m_chunkSize)
            m_capacity -= m_chunkSize;
    }
    std::u16string trimmed;
    trimmed.reserve(static_cast<size_t>(m_capacity));
    trimmed.assign(m_buffer, 0, static_cast<size_t>(m_capacity));
    m_buffer.swap(trimmed);
}

} // namespace sr::json
