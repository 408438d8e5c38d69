#include "palette/palette_search_index.h"

#include <QString>

#include "audio/engine_links.h"
#include "audio/slot_captions.h"
#include "core/accents.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"

namespace sr::palette {

std::vector<JingleIndexEntry>& JingleIndex() {
    static std::vector<JingleIndexEntry> index(1);
    return index;
}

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

void ListAllJing() {
    auto& index = JingleIndex();
    index.assign(1, JingleIndexEntry{});
    try {
        const int last = int(config::settings().MaxJID);
        for (std::int32_t i = 1; i <= PaletteIni.SectionCount(); ++i) {
            const std::string palette = PaletteIni.SectionName(i);
            for (int n = 0; n <= last; ++n) {
                const std::string path = PaletteIni.ReadValue("Path_" + std::to_string(n), 0, palette, "");
                if (path.empty())
                    continue;
                const std::string caption = audio::btCaption(SansAccents(path));
                AddJing(index, palette, QString::fromStdString(caption).toUpper().toStdString(),
                        std::int16_t(n));
            }
        }
    } catch (...) {
        // The search keeps what was indexed so far.
    }
}

} // namespace sr::palette
