#include "palette/palette_search_index.h"

#include <QString>

#include "audio/engine_links.h"
#include "audio/slot_captions.h"
#include "core/accents.h"
#include "core/config/settings_values.h"
#include "palette/palette_links.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"

namespace sr::palette {

void AddJing(std::vector<JingleIndexEntry>& index, const std::string& palette, const std::string& caption,
             std::int16_t button) {
    try {
        if (index.empty())
            index.resize(1);
        if (!index.front().palette.empty() || !index.front().caption.empty())
            index.emplace_back();
        index.back() = {palette, caption, std::to_string(button)};
    } catch (...) {
    }
}

namespace {

// The "Path_<n>" values of a palette for n from 0 to last, each empty when missing; the first of a key
// given twice counts, as a read of that key finds it.
void sectionPaths(const std::string& file, const std::string& palette, int last,
                  std::vector<std::string>& paths) {
    paths.assign(std::size_t(last) + 1, std::string());
    std::vector<bool> seen(std::size_t(last) + 1, false);
    for (const std::string& entry : ini::GetPrivateProfileSection(palette, file)) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = ini::FoldName(ini::Trim(std::string_view(entry).substr(0, eq)));
        if (key.size() < 6 || key.compare(0, 5, "path_") != 0 ||
            key.find_first_not_of("0123456789", 5) != std::string::npos || key.size() > 8 ||
            (key[5] == '0' && key.size() > 6))
            continue;
        const int n = std::stoi(key.substr(5));
        if (n > last || seen[std::size_t(n)])
            continue;
        seen[std::size_t(n)] = true;
        paths[std::size_t(n)] = std::string(ini::Trim(std::string_view(entry).substr(eq + 1)));
    }
}

} // namespace

void ListAllJing(PaletteFileState& files, const config::Settings& settings) {
    auto& index = files.JingleIndex;
    index.assign(1, JingleIndexEntry{});
    try {
        const int last = int(settings.MaxJID);
        std::vector<std::string> paths;
        const cImpulse& ini = paletteIni(files);
        for (std::int32_t i = 1; i <= ini.SectionCount(); ++i) {
            const std::string& palette = ini.SectionName(i);
            // One look at the file per palette, not one per button: thousands of palettes are indexed
            // while the start-up, and a session end waiting on it, go on.
            sectionPaths(ini.FileName(), palette, last, paths);
            for (int n = 0; n <= last; ++n) {
                const std::string& path = paths[std::size_t(n)];
                if (path.empty())
                    continue;
                const std::string caption = audio::btCaption(settings, SansAccents(path));
                AddJing(index, palette, QString::fromStdString(caption).toUpper().toStdString(),
                        std::int16_t(n));
            }
        }
    } catch (...) {
        // The search keeps what was indexed so far.
    }
}

} // namespace sr::palette
