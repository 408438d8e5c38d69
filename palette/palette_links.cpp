#include "palette/palette_links.h"

#include <QStringList>
#include <algorithm>
#include <memory>

#include "core/accents.h"
#include "core/config/run_state.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/ini_objects.h"
#include "core/unbound.h"
#include "core/vb_convert.h"
#include "platform/os/screen_fonts.h"

namespace sr::palette {
namespace {

std::unique_ptr<PaletteLinks>& linksPtr() {
    static std::unique_ptr<PaletteLinks> links;
    return links;
}

HeadlessPaletteList& headlessList() {
    static HeadlessPaletteList list;
    return list;
}

void bindDefaults(PaletteLinks& l) {
    l.StatusGlyph = [] { return PalLinks().statusGlyph; };
    l.ShowStatusGlyph = [](const std::string& glyph) { PalLinks().statusGlyph = glyph; };
    l.SetDisplayPaletteName = [](const std::string& name) { PalLinks().displayPaletteName = name; };
    SetUnbound(l.HideSelectors);
    l.DoEvents = [] { PumpEvents(); };
    l.ShowNotice = [](const std::string& text) { ErrLog(text, "modMain.CloseFile", true); };
    l.Text = [](const std::string& key) {
        std::string text = LanguageIniText(key);
        return text.empty() ? PaletteEnglishText(key) : text;
    };
    l.AddLabelFont = [](const std::string& name) {
        auto& fonts = PalLinks().labelFonts;
        const auto key = SortKey(name);
        auto at =
            std::upper_bound(fonts.begin(), fonts.end(), key,
                             [](const std::u16string& k, const std::string& e) { return k < SortKey(e); });
        fonts.insert(at, name);
    };
    l.ScreenFonts = [] { return os::ScreenFontNames(); };
}

} // namespace

std::string HeadlessPaletteList::Text() const {
    return List(selected);
}

void HeadlessPaletteList::SetText(const std::string& name) {
    selected = -1;
    for (int i = 0; i < ListCount(); ++i)
        if (entries[std::size_t(i)] == name) {
            selected = i;
            return;
        }
}

std::string HeadlessPaletteList::List(int index) const {
    return index >= 0 && index < ListCount() ? entries[std::size_t(index)] : std::string();
}

void HeadlessPaletteList::Refresh() {
    const std::string keep = Text();
    entries.clear();
    selected = -1;
    PaletteIni.SetFileName(config::runState().PaletteIniPath);
    PaletteIni.LoadSectionNames();
    for (std::int32_t i = 1; i <= PaletteIni.SectionCount(); ++i)
        entries.push_back(PaletteIni.SectionName(i));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
    SetText(keep);
}

PaletteLinks& PalLinks() {
    auto& p = linksPtr();
    if (!p) {
        p = std::make_unique<PaletteLinks>();
        bindDefaults(*p);
    }
    return *p;
}

PaletteListView& PaletteList() {
    auto* v = PalLinks().paletteList;
    return v ? *v : headlessList();
}

void ResetPaletteLinks() {
    linksPtr().reset();
    headlessList() = HeadlessPaletteList{};
}

void AddPendingRemoval(const std::string& palette, int button) {
    auto& l = PalLinks();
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
    auto& list = PaletteList();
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
