#include "palette/palette_links.h"

#include <algorithm>

#include "core/accents.h"
#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/state_owner.h"
#include "core/vb_convert.h"

namespace sr::palette {
namespace {

StateOwner<PaletteFileState>& owner() {
    static StateOwner<PaletteFileState> o;
    return o;
}

} // namespace

void InstallPaletteFileState(PaletteFileState* state) {
    owner().install(state);
}
PaletteFileState* InstalledPaletteFileState() {
    return owner().installed();
}
PaletteFileState& paletteFileState() {
    return owner().get();
}

cImpulse& paletteIni() {
    cImpulse& ini = paletteFileState().PaletteIni;
    ini.SetFileName(Handed(paletteFileState().run).PaletteIniPath);
    return ini;
}
cImpulse& hotJinglesIni() {
    cImpulse& ini = paletteFileState().HotJinglesIni;
    ini.SetFileName(Handed(paletteFileState().run).HotJinglesIniPath);
    return ini;
}

PaletteLinks& paletteLinks() {
    return Installed(paletteFileState().links);
}
PaletteListView& paletteListView() {
    return Installed(paletteFileState().paletteList);
}

std::string PaletteText(const std::string& key) {
    std::string text = LanguageIniText(key);
    return text.empty() ? PaletteEnglishText(key) : text;
}

void InsertLabelFont(std::vector<std::string>& fonts, const std::string& name) {
    const auto key = SortKey(name);
    auto at = std::upper_bound(fonts.begin(), fonts.end(), key,
                               [](const std::u16string& k, const std::string& e) { return k < SortKey(e); });
    fonts.insert(at, name);
}

void AddPendingRemoval(const std::string& palette, int button) {
    auto& l = paletteFileState();
    l.lstSection.push_back(palette);
    l.lstJID.push_back(std::to_string(button));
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

void CenterPaletteListSelection() {
    auto& list = paletteListView();
    const std::int32_t item = list.ItemHeight();
    if (item <= 0)
        return; // GetListBoxItemHeight has reported its failure
    const double visible = RoundHalfEven(double(list.Height()) / item);
    double first = RoundHalfEven(list.ListIndex() - (visible / 2 - 0.1));
    if (first < 0)
        first = 0;
    list.SetTopIndex(int(first));
}

} // namespace sr::palette
