#pragma once
// The two name patterns of the ZIP component. Any thread.
#include <string_view>

namespace sr::zip {

// Case-sensitive wildcard match: "?" one character, "*" any run, "#" one digit, "[abc]" / "[a-z]" one
// character of the set, "[!abc]" one character not in it.
bool likeMatch(std::string_view text, std::string_view pattern);

// Case-blind file-name pattern: "*" any run, "?" one character; "*.*" matches every name, also one
// without a dot.
bool fileSpecMatch(std::string_view name, std::string_view mask);

} // namespace sr::zip
