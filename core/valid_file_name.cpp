/*
 * Builds a file name in stages: replace bad characters, split at the last dot, shorten both parts,
 * avoid device names, fill in the default, fit the byte limit and join again. The work is done on
 * 32-bit characters, so a cut cannot fall inside a UTF-8 sequence; only the Linux limit is
 * measured in UTF-8 bytes.
 */
#include "core/valid_file_name.h"

#include <QString>
#include <array>

#include "core/error_trap.h"
#include "core/vb_strings.h"
#include "platform/error/vb_error.h"

namespace sr {
namespace {

constexpr std::size_t kLinuxNameMax = 255; // bytes

// Compares the whole name without regard to case: "com1" is reserved, "COM0" and "COM10" are not.
// The caller passes the part before the last dot, so "con.txt" is caught too.
bool IsReservedDeviceName(const std::u32string& name) {
    const std::string upper = UCase(FromU32(name));
    static const std::array<const char*, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    for (const char* p : plain)
        if (upper == p)
            return true;
    if (upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1' &&
        upper[3] <= '9')
        return true;
    return false;
}

void TrimTrailing(std::u32string& s, std::u32string_view chars) {
    while (!s.empty() && chars.find(s.back()) != std::u32string_view::npos)
        s.pop_back();
}

std::size_t Utf8Size(const std::u32string& s) {
    return FromU32(s).size();
}

} // namespace

bool IsFileNameChar(char32_t c, bool shortName) {
    if (c < 0x20)
        return false;
    static constexpr std::u32string_view never = U"\"*/:<>?\\|";
    if (never.find(c) != std::u32string_view::npos)
        return false;
    if (shortName) {
        static constexpr std::u32string_view notShort = U" +,;=[]";
        if (notShort.find(c) != std::u32string_view::npos)
            return false;
    }
    return true;
}

std::string ValidFileName(const std::string& RawName, const std::string& ReplacementChar,
                          const std::string& DefaultName, bool ShortName, bool KeepExtension,
                          bool& ExtensionKept) {
    return TrapOr("ValidFileName (core/valid_file_name.cpp)", {}, [&] {
        const std::u32string replacement = ToU32(ReplacementChar);
        // An empty replacement is allowed and simply drops bad characters: "a?b" becomes "ab".
        if (!replacement.empty() && !IsFileNameChar(replacement[0], ShortName))
            throw VbError(err::kBadReplacementChar, "ReplacementChar is not valid.");

        // Double quotes become two apostrophes before the filter runs; afterwards they would
        // already have been replaced as bad characters.
        std::u32string text = ToU32(Replace(Trim(RawName), "\"", "''"));
        std::u32string clean;
        for (char32_t c : text) {
            if (IsFileNameChar(c, ShortName))
                clean += c;
            else
                clean += replacement;
        }
        // Must come before the split: with no dot at the end, a dot found below has a non-empty
        // extension behind it.
        TrimTrailing(clean, U" .");

        std::u32string name = clean, ext;
        const auto dot = clean.rfind(U'.');
        const bool hasDot = dot != std::u32string::npos;
        if (hasDot) {
            name = clean.substr(0, dot);
            ext = clean.substr(dot + 1);
        }
        // Blanks can lead again once a bad character before them was dropped. A name part of
        // blanks only is erased whole.
        name.erase(0, name.find_first_not_of(U' ') == std::u32string::npos ? name.size()
                                                                           : name.find_first_not_of(U' '));

        if (ShortName) {
            if (name.size() > 8)
                name.resize(8);
            if (ext.size() >= 4)
                ext.resize(3);
        } else if (!ext.empty()) {
            // 258 characters leave room for the dot and at least one character of extension within
            // 260, so 259 - name.size() cannot fall below 1. A name of 250 with an extension of 20
            // keeps 9 of it.
            if (name.size() > 258)
                name.resize(258);
            if (name.size() + ext.size() + 1 > 260)
                ext.resize(259 - name.size());
        }

        if (IsReservedDeviceName(name))
            name += replacement.empty() ? std::u32string(U"_") : replacement;
        // Reached for a text such as ".txt", whose part before the dot is empty.
        if (name.empty())
            name = ToU32(DefaultName);

        const bool keep = hasDot && KeepExtension;
        // Linux takes at most 255 bytes per name: shorten the name part first, then the extension.
        auto fits = [&] { return Utf8Size(name) + (keep ? 1 + Utf8Size(ext) : 0) <= kLinuxNameMax; };
        if (!fits()) {
            // The name gives way down to one character before the extension is touched. Without an
            // extension, 100 characters of 3 bytes each are cut to 85, which is 255 bytes.
            while (!fits() && name.size() > 1)
                name.pop_back();
            while (!fits() && !ext.empty())
                ext.pop_back();
            TrimTrailing(name, U" ."); // a cut must not leave a name ending in a blank or dot
            if (name.empty()) {
                // GCC 12 sees an impossible overlap in the inlined string copy.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
                name = U"_";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            }
        }

        if (keep) {
            ExtensionKept = true;
            return FromU32(name) + "." + FromU32(ext);
        }
        return FromU32(name);
    });
}

} // namespace sr
