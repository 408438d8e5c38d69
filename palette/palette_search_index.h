#pragma once
// The jingle search index: one entry per button that holds a file in any saved palette, with the
// palette's name and the button's caption in upper case with accents folded. The search window
// searches it instead of reading palette.ini while the user types.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace sr::config {
struct Settings;
}

namespace sr::palette {

struct PaletteFileState;

// The index (PaletteFileState's JingleIndex) is never empty: without a jingle it holds one entry of three
// empty texts.
struct JingleIndexEntry {
    std::string palette;
    std::string caption;
    std::string button; // 0 to 95 as decimal text
};

// Appends an entry; the first one fills the empty entry.
void AddJing(std::vector<JingleIndexEntry>& index, const std::string& palette, const std::string& caption,
             std::int16_t button);

// Rebuilds the index of `files` from palette.ini: the palettes in the file order that the palette list's last
// refresh found (PaletteIni's section names), buttons 0 to the settings' MaxJID in ascending order.
// Errors end the rebuild silently; the entries added until then stay.
void ListAllJing(PaletteFileState& files, const config::Settings& settings);

} // namespace sr::palette
