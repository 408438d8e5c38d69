#pragma once
// Test helpers: UTF-8 literals to reader text and back, for readable expectations and messages.
#include <string>
#include <string_view>

#include "online/json/utf_text.h"

namespace sr::json::test {

inline std::u16string T(std::string_view utf8) {
    return utf8ToText(utf8);
}
inline std::string U8(std::u16string_view text) {
    return textToUtf8(text);
}

} // namespace sr::json::test
