/*
 * Passes the screen's font names to the main window, one AddLabelFont call each; the empty test
 * precedes front(), which needs at least one character.
 */
#include "palette/palette_fonts.h"

#include "core/error_trap.h"
#include "palette/palette_links.h"

namespace sr::palette {

void ListFonts(const PaletteFileState& files) {
    Trap("ListFonts (palette/palette_fonts.cpp)", [&] {
        auto& links = paletteLinks(files);
        for (const std::string& name : links.ScreenFonts()) {
            if (!name.empty() && name.front() == '@')
                continue; // vertical-writing variants
            links.AddLabelFont(name);
        }
    });
}

} // namespace sr::palette
