#pragma once
// Conversions of settings texts to the settings' kinds, by the classic rules: a number in the user's
// number format, a fraction rounded half to even; text that is no number is a type mismatch (13), a
// number outside the kind's range an overflow (6).
#include <cstdint>
#include <optional>
#include <string>

#include "core/config/key_table.h"

namespace sr::config {

// The text as a number, or nothing when it is not one.
std::optional<double> parseNumber(const std::string& text);

// The text converted to `kind` (U8, I16, I32 or Dbl); throws VbError 13 or 6.
double convertToKind(const std::string& text, KeyKind kind);

// Decimal text of a number as the load reads it back ("500", "12.5").
std::string numberText(double value);

} // namespace sr::config
