#pragma once
// The JSON reader: turns a JSON text, read leniently, into a JsonValue holding an object or an array.
// It never raises: every problem becomes a line of the error text (each line ends with CR LF), and a
// partly read object or array may come back together with those lines.
//
// Leniencies kept on purpose: comments, blanks, "(" and ")" between tokens; names and strings in single
// quotes; unquoted names; no commas needed between members or items; numbers read by the decimal
// conversion (leading zeros, "+", ".5"); backslashes in names taken literally; text after the outer
// closing bracket ignored.
//
// Any thread; each call works on its own state (the last error text is kept per thread).
#include <string>
#include <string_view>

#include "online/json/json_value.h"

namespace sr::json {

// Objects and arrays nested deeper than this stop the parse with an error line.
inline constexpr int kMaxJsonDepth = 512;

struct JsonParseResult {
    JsonValue value;       // an object, an array, or empty when the text starts with neither
    std::u16string errors; // empty when there was no problem
};

JsonParseResult parseJsonText(std::u16string_view text);

// The same, keeping the error text for JsonParseErrors.
JsonValue ParseJson(std::u16string_view text);
// UTF-8 bytes (a reply body) are turned into text first.
JsonValue ParseJson(std::string_view utf8);
// The error text of the last ParseJson on this thread.
const std::u16string& JsonParseErrors();

} // namespace sr::json
