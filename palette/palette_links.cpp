#include "palette/palette_links.h"

#include <QStringList>
#include <algorithm>

#include "core/accents.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/state_owner.h"
#include "core/vb_convert.h"
#include "platform/os/screen_fonts.h"

namespace sr::palette {
namespace {

PlainPaletteLinks plainLinks;
PaletteLinks* g_links = nullptr;
StateOwner<PaletteFileState>& owner() {
    static StateOwner<PaletteFileState> o;
    return o;
}

// An unbound palette list: empty, and it takes nothing.
class NoPaletteList : public PaletteListView {
public:
    std::string Text() const override { return {}; }
    void SetText(const std::string&) override {}
    int ListIndex() const override { return -1; }
    int ListCount() const override { return 0; }
    std::string List(int) const override { return {}; }
    std::int32_t Height() const override { return 0; }
    std::int32_t ItemHeight() const override { return 0; }
    void SetTopIndex(int) override {}
    void Refresh() override {}
};
NoPaletteList noPaletteList;

} // namespace

std::string PlainPaletteLinks::StatusGlyph() {
    return paletteFileState().plainStatusGlyph;
}
void PlainPaletteLinks::ShowStatusGlyph(const std::string& glyph) {
    paletteFileState().plainStatusGlyph = glyph;
}
void PlainPaletteLinks::SetDisplayPaletteName(const std::string& name) {
    paletteFileState().displayPaletteName = name;
}
void PlainPaletteLinks::DoEvents() {
    PumpEvents();
}
void PlainPaletteLinks::ShowNotice(const std::string& text) {
    ErrLog(text, "modMain.CloseFile", true);
}
std::string PlainPaletteLinks::Text(const std::string& key) {
    return PaletteText(key);
}
void PlainPaletteLinks::AddLabelFont(const std::string& name) {
    InsertLabelFont(paletteFileState().labelFonts, name);
}
std::vector<std::string> PlainPaletteLinks::ScreenFonts() {
    return os::ScreenFontNames();
}

void InstallPaletteLinks(PaletteLinks* links) {
    g_links = links;
}

PaletteLinks& paletteLinks() {
    return g_links ? *g_links : plainLinks;
}

void InstallPaletteFileState(PaletteFileState* state) {
    owner().install(state);
}
PaletteFileState* InstalledPaletteFileState() {
    return owner().installed();
}
PaletteFileState& paletteFileState() {
    return owner().get();
}

PaletteListView& paletteListView() {
    auto* v = paletteFileState().paletteList;
    return v ? *v : noPaletteList;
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
