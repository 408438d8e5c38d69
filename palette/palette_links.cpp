/*
 * Turns the pointers in PaletteFileState into the window's links and palette list, and binds the
 * two ini objects to their files. The other functions are small helpers around the same state:
 * interface texts, the sorted font list, pending removals and the list's scroll position.
 */
#include "palette/palette_links.h"

#include <algorithm>

#include "core/accents.h"
#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/vb_convert.h"

namespace sr::palette {
cImpulse& paletteIni(PaletteFileState& files) {
    cImpulse& ini = files.PaletteIni;
    // Set at each call, so the object follows the path the run state holds now.
    ini.SetFileName(Handed(files.run).PaletteIniPath);
    return ini;
}
cImpulse& hotJinglesIni(PaletteFileState& files) {
    cImpulse& ini = files.HotJinglesIni;
    ini.SetFileName(Handed(files.run).HotJinglesIniPath);
    return ini;
}

PaletteLinks& paletteLinks(const PaletteFileState& files) {
    return Installed(files.links);
}
PaletteListView& paletteListView(const PaletteFileState& files) {
    return Installed(files.paletteList);
}

std::string PaletteText(const std::string& key) {
    std::string text = LanguageIniText(key);
    return text.empty() ? PaletteEnglishText(key) : text;
}

void InsertLabelFont(std::vector<std::string>& fonts, const std::string& name) {
    const auto key = SortKey(name);
    // The list must already be in SortKey order. An equal key goes behind those present, so
    // duplicates are kept.
    auto at = std::upper_bound(fonts.begin(), fonts.end(), key,
                               [](const std::u16string& k, const std::string& e) { return k < SortKey(e); });
    fonts.insert(at, name);
}

void AddPendingRemoval(PaletteFileState& files, const std::string& palette, int button) {
    files.lstSection.push_back(palette);
    files.lstJID.push_back(std::to_string(button));
}

std::string PaletteEnglishText(const std::string& key) {
    if (key == "mMslockedFile1")
        return "Stingrack could not write the file";
    if (key == "mMslockedFile2")
        return "Another program may hold it open, or the folder may be read-only. Your changes are not saved "
               "yet: "
               "close that program and save again.";
    return {};
}

void CenterPaletteListSelection(const PaletteFileState& files) {
    auto& list = paletteListView(files);
    const std::int32_t item = list.ItemHeight();
    if (item <= 0)
        return; // GetListBoxItemHeight has reported its failure
    const double visible = RoundHalfEven(double(list.Height()) / item);
    // With 15 visible rows and row 20 selected, 20 - 7.4 = 12.6 gives top row 13, and row 20 is
    // the middle of 13 to 27. Without the 0.1 an odd row count would end in a tie, which rounds
    // now up, now down. No selection (-1) ends at 0.
    double first = RoundHalfEven(list.ListIndex() - (visible / 2 - 0.1));
    if (first < 0)
        first = 0;
    list.SetTopIndex(int(first));
}

} // namespace sr::palette
