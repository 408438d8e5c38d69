/*
 * Reads a variant as text or as a number without changing which of the two it holds.
 */
#include "core/config/setting_variant.h"

#include "core/config/number_text.h"

namespace sr::config {

std::string SettingVariant::toText() const {
    return isNumber ? numberText(number) : text;
}

double SettingVariant::toNumber() const {
    if (isNumber)
        return number;
    return parseNumber(text).value_or(0);
}

} // namespace sr::config
