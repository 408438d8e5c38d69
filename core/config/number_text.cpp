/*
 * Thin layer over the classic conversion functions: parseNumber reports bad text as an empty
 * result, while convertToKind lets the error through.
 */
#include "core/config/number_text.h"

#include "core/vb_convert.h"

namespace sr::config {

std::optional<double> parseNumber(const std::string& text) {
    if (!IsNumeric(text))
        return std::nullopt;
    // A conversion error after the numeric test also becomes an empty result, so no VbError from
    // CDbl gets out.
    try {
        return CDbl(text);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

double convertToKind(const std::string& text, KeyKind kind) {
    switch (kind) {
    case KeyKind::U8:
        return CByte(text);
    case KeyKind::I16:
        return CInt(text);
    case KeyKind::I32:
        return CLng(text);
    // Dbl lands here; Text and Raw would too, so callers must handle those kinds themselves.
    default:
        return CDbl(text);
    }
}

std::string numberText(double value) {
    return CStr(value);
}

} // namespace sr::config
