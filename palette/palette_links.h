#pragma once
// What the palette files need of the main window: the palette list, the two hidden lists of pending cut
// removals, the current palette name on the display, the status icon's glyph, the selector boxes, the
// label-font list, notices and the event pump.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/cimpulse.h"
#include "palette/palette_search_index.h"
#include "palette/slot_looks.h"

namespace sr::config {
struct RunState;
}
namespace sr::audio {
struct EngineShared;
}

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

class PaletteLinks;

// What the palette files keep between calls, whichever window serves them, and the window's links and
// palette list. app/ builds the program's one.
struct PaletteFileState {
    // Pending cut removals (`lstSection`, `lstJID`): the i-th entries form one pair, palette name and
    // button number as decimal text, in the order in which the jingles were cut.
    std::vector<std::string> lstSection, lstJID;
    std::string displayPaletteName; // txtDisPal's text
    // The label-font list of the settings window (`cmbJLblFont`, sorted).
    std::vector<std::string> labelFonts;
    PaletteListView* paletteList = nullptr;
    PaletteLinks* links = nullptr;
    // The data files' paths start-up recorded (app/ points it at the program's run state).
    const config::RunState* run = nullptr;
    // The engine whose slots the palette's buttons fill (app/ points it at the program's engine).
    audio::EngineShared* engine = nullptr;
    // The opens running now (OpenFile and OpenFileHotJingles; the second count only OpenFile's) and the
    // palette commands held back until the outermost one returns (`RunOrDefer`).
    int openDepth = 0, paletteOpenDepth = 0;
    std::deque<std::function<void()>> deferred;
    // The palette the last OpenFile loaded (the main window's background loader sets it too), and how
    // many opens have run: a save held back during an open runs only for the palette the slots then hold.
    std::string OpenedPalette;
    std::uint32_t PaletteOpenCount = 0;
    // -1 (255) once the open palette was edited since it was opened or saved; each start sets it back.
    std::uint8_t PaletteChanged = 0;
    // The jingle search index, never empty.
    std::vector<JingleIndexEntry> JingleIndex = std::vector<JingleIndexEntry>(1);
    // palette.ini (callers name the palette's section; the palette list's refresh loads the section
    // names the search index walks) and HotJingles.ini.
    cImpulse PaletteIni, HotJinglesIni;
    // Each button's look: the save writes its key, the windows paint it.
    SlotLooks looks;
};

// The main window implements it and puts it, with its palette list, into the palette files' state when
// its grid attaches, before the first palette opens. A call while there is none is a fault
// (core/installed.h).
class PaletteLinks {
public:
    virtual ~PaletteLinks() = default;

    // The status icon's glyph as shown (`lblErr`); setting "" hides it.
    virtual std::string StatusGlyph() = 0;
    virtual void ShowStatusGlyph(const std::string& glyph) = 0;

    virtual void SetDisplayPaletteName(const std::string& name) = 0; // txtDisPal
    virtual void HideSelectors() = 0;
    virtual void DoEvents() = 0; // processes pending window events

    // A notice to the user (a failed save).
    virtual void ShowNotice(const std::string& text) = 0;
    // Interface texts; the English texts below stand in for keys the language file lacks.
    virtual std::string Text(const std::string& key) = 0;

    // Adds to the label-font list; the screen's font names.
    virtual void AddLabelFont(const std::string& name) = 0;
    virtual std::vector<std::string> ScreenFonts() = 0;
};

// The state's links and palette list.
PaletteLinks& paletteLinks(const PaletteFileState& files);
// The state's palette.ini and HotJingles.ini objects, bound to the paths start-up recorded.
cImpulse& paletteIni(PaletteFileState& files);
cImpulse& hotJinglesIni(PaletteFileState& files);
PaletteListView& paletteListView(const PaletteFileState& files);

// The language file's text of a key, or the built-in English one.
std::string PaletteText(const std::string& key);
// Inserts a font name into the label-font list at its sorted place.
void InsertLabelFont(std::vector<std::string>& fonts, const std::string& name);

// Appends a pending removal (the paste of a cut jingle).
void AddPendingRemoval(PaletteFileState& files, const std::string& palette, int button);

// The built-in English text of a palette-file language key ("" for other keys).
std::string PaletteEnglishText(const std::string& key);

// Scrolls the palette list so that its selection sits in the middle (the CenterLstPal rule).
void CenterPaletteListSelection(const PaletteFileState& files);

} // namespace sr::palette
