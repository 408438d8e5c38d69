#pragma once
// Path and entry-name helpers of the ZIP component.
#include <string>
#include <string_view>
#include <vector>

#include "core/text_replace.h"

namespace sr::zip {

// Joins with one "\" only when both are non-empty and the folder does not already end with a separator.
std::string pathJoin(std::string_view folder, std::string_view name);
// The same with "/" for file-system paths.
std::string nativeJoin(std::string_view folder, std::string_view name);
// The part after the last "\" or "/" (the whole text when it holds none).
std::string afterLastSeparator(std::string_view path);
bool endsWithSeparator(std::string_view s);

// The cleaned name of an archive entry: "/" becomes "\", and in every part control characters and
// " < > | : * ? are replaced by "_".
std::string cleanEntryName(std::string_view decoded);

// Splits a relative output name at "\" and "/" into parts that stay below the output folder.
// Empty and "." parts are skipped; a ".." part or an empty name makes it fail (false). A name ending
// in a separator or a "." part gives an empty last part (a folder); {""} is the output folder itself.
bool safeRelativeParts(std::string_view name, std::vector<std::string>& parts);

} // namespace sr::zip
