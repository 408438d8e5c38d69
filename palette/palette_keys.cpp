/*
 * Converts between the values the slots hold and the text the palette files store. ParseButtonKey
 * is also the test by which saves and removals tell button keys from foreign ones.
 */
#include "palette/palette_keys.h"

#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/text_utils.h"
#include "core/vb_convert.h"

namespace sr::palette {
namespace {} // namespace

bool ParseButtonKey(std::string_view key, int* number) {
    for (const char* stem : kButtonKeyStems) {
        const std::string_view s(stem);
        if (!StartsWithNoCase(key, s))
            continue;
        const std::string_view digits = key.substr(s.size());
        // Two digits at most keep n below 100, so it cannot overflow.
        if (digits.empty() || digits.size() > 2)
            continue;
        // "Path_07" is refused because ButtonKey writes "Path_7"; "Path_0" passes.
        if (digits.size() == 2 && digits[0] == '0')
            continue;
        bool allDigits = true;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                allDigits = false;
            n = n * 10 + (c - '0');
        }
        if (!allDigits || n >= kPaletteButtons)
            continue;
        if (number)
            *number = n;
        return true;
    }
    return false;
}

std::string StoredPath(const std::string& path) {
    const std::string folder = RPP(programFolder());
    // With "/" as the folder, the loop below would strip every separator from the path.
    if (folder.empty() || folder == "/")
        return path;
    std::string out = path;
    for (auto at = out.find(folder); at != std::string::npos; at = out.find(folder, at))
        out.erase(at, folder.size());
    return out;
}

double StoredLoopOut(double loopOut, std::int32_t sourceLength) {
    const double rounded = RoundHalfEven(loopOut);
    // 1000.4 with a length of 1000 rounds to 1000 and gives 0; 2.5 rounds to 2.
    return rounded == double(sourceLength) ? 0 : rounded;
}

bool HoldsSection(std::string_view fileText) {
    return fileText.find('[') != std::string_view::npos;
}

} // namespace sr::palette
