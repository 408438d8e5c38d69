#pragma once
// Replacing every occurrence of one text in another: one implementation for the program (`Replace`) and
// the ZIP component, which links nothing else of core.
#include <string>
#include <string_view>

namespace sr {

// `text` with every occurrence of `find`, left to right and not overlapping, replaced by `with`; an empty
// `find` leaves the text as it is.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view with);

} // namespace sr
