#pragma once
// A settings value that holds either a number or the key's text as read ("raw text" keys such as
// VUMid or CoefVolLive): users convert it where they need a number.
#include <string>

namespace sr::config {

struct SettingVariant {
    bool isNumber = false;
    double number = 0;
    std::string text;

    static SettingVariant fromText(std::string t) {
        SettingVariant v;
        v.text = std::move(t);
        return v;
    }
    static SettingVariant fromNumber(double n) {
        SettingVariant v;
        v.isNumber = true;
        v.number = n;
        return v;
    }
    // The text the value is written as.
    std::string toText() const;
    // The value as a number (text converted by the locale's rules; text that is no number gives 0).
    double toNumber() const;

    bool operator==(const SettingVariant&) const = default;
};

} // namespace sr::config
