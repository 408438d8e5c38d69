/*
 * Replaces matches left to right in one pass; inserted text is never searched again, so replacing
 * "a" with "aa" ends.
 */
#include "core/text_replace.h"

namespace sr {

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view with) {
    // An empty search text would match without advancing, looping forever.
    if (find.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(find, pos)) != std::string_view::npos; pos = at + find.size()) {
        out.append(text.substr(pos, at - pos));
        out.append(with);
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace sr
