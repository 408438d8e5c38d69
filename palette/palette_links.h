#pragma once
// What the palette files need of the main window: the palette list, the two hidden lists of pending cut
// removals, the current palette name on the display, the status icon's glyph, the selector boxes, the
// label-font list, notices and the event pump. The window installs its own; until it does, plain defaults
// keep the texts in memory and the palette list is empty, so opening and saving run without a window.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sr::palette {

// The palette list box `lstPal` (sorted).
class PaletteListView {
public:
    virtual ~PaletteListView() = default;
    virtual std::string Text() const = 0;              // the selected palette's name, "" when none
    virtual void SetText(const std::string& name) = 0; // selects the entry with that text
    virtual int ListIndex() const = 0;                 // -1 when nothing is selected
    virtual int ListCount() const = 0;
    virtual std::string List(int index) const = 0; // "" at or past the end
    virtual std::int32_t Height() const = 0;       // twips
    virtual std::int32_t ItemHeight() const = 0;   // GetListBoxItemHeight, twips; 0 after an error
    virtual void SetTopIndex(int row) = 0;
    virtual void Refresh() = 0; // lstPalRefresh
};

struct PaletteLinks {
    // Pending cut removals (`lstSection`, `lstJID`): the i-th entries form one pair, palette name and
    // button number as decimal text, in the order in which the jingles were cut.
    std::vector<std::string> lstSection, lstJID;

    // The status icon's glyph as shown (`lblErr`); setting "" hides it.
    std::string statusGlyph;
    std::function<std::string()> StatusGlyph;
    std::function<void(const std::string& glyph)> ShowStatusGlyph;

    std::function<void(const std::string& name)> SetDisplayPaletteName; // txtDisPal
    std::string displayPaletteName;
    std::function<void()> HideSelectors;
    std::function<void()> DoEvents; // processes pending window events

    // A notice to the user (a failed save). Headless: written to Error.log.
    std::function<void(const std::string& text)> ShowNotice;
    // Interface texts; the English texts below stand in for keys the language file lacks.
    std::function<std::string(const std::string& key)> Text;

    // The label-font list of the settings window (`cmbJLblFont`, sorted) and the screen's font names.
    std::vector<std::string> labelFonts;
    std::function<void(const std::string& name)> AddLabelFont;
    std::function<std::vector<std::string>()> ScreenFonts;

    PaletteListView* paletteList = nullptr;
};

// The program's links; unset members fall back to the plain defaults on first use. PaletteList() is
// the bound list, or an empty one that takes nothing.
PaletteLinks& PalLinks();
PaletteListView& PaletteList();
void ResetPaletteLinks(); // tests

// Appends a pending removal (the paste of a cut jingle).
void AddPendingRemoval(const std::string& palette, int button);

// The built-in English text of a palette-file language key ("" for other keys).
std::string PaletteEnglishText(const std::string& key);

// Scrolls the palette list so that its selection sits in the middle (the CenterLstPal rule).
void CenterPaletteListSelection();

} // namespace sr::palette
