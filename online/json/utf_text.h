#pragma once
// UTF-8 bytes to and from the UTF-16 text the JSON reader works on. Bytes that are no valid UTF-8 become
// U+FFFD each, as the system's UTF-8 code-page conversion does; unpaired surrogates are written as U+FFFD.
#include <string>
#include <string_view>

namespace sr::json {

std::u16string utf8ToText(std::string_view bytes);
std::string textToUtf8(std::u16string_view text);

} // namespace sr::json
