/*
 * Turns typed text into a list of palettes that hold a matching caption, then opens the chosen
 * palette and blinks the matching buttons on the grid, or hands one jingle to the playlist editor.
 * A text change starts a short delay, after which SearchJing fills the palette list from the
 * index; SelectPal then reads that palette's buttons and SelectJing narrows them to one caption.
 * The handlers share the window's state and its settings and edit pointers, so LoadSearchWindow or
 * JingSearch must set these before a handler runs. A countdown, restarted by user actions, closes
 * the window when it runs out.
 */
#include "editing/search_window.h"

#include <QApplication>
#include <cmath>
#include <utility>

#include "audio/engine_links.h"
#include "audio/slot_captions.h"
#include "core/accents.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/program_folder.h"
#include "core/startup/console_window.h"
#include "core/status_icon.h"
#include "core/widgets/window_utils.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/playlist_editor.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/private_fonts.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "palette/palette_search_index.h"
#include "palette/slot_looks.h"
#include "peakbar/glowbar.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/clock.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"
#include "platform/ui/timer.h"

namespace sr::editing {
using namespace mainwindow;
namespace {

// Three rows of 10, 10 and 7 keys. Index 19, the last of the second row, has no letter by default,
// which keeps Z at index 20 as the start of the third row.
constexpr int kLetterKeys = 27;
// Level of a full countdown bar. The remaining time is scaled to it, so the bar moves smoothly
// whatever number of seconds is set.
constexpr int kFullScale = 10000;
const char* const kDesignLetters[kLetterKeys] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O",
                                                 "P", "A", "S", "D", "F", "G", "H", "J", "K",
                                                 "L", "",  "Z", "X", "C", "V", "B", "N", "M"};

frmSearchJing& W() {
    return SearchWindow();
}
ui::TextBox* text() {
    return W().txtJSearch;
}
ui::ListBox* pals() {
    return W().lstPalRes;
}
// The pointer is set by LoadSearchWindow and JingSearch, not by the constructor, so handlers that
// read settings depend on one of them having run.
config::Settings& windowSettings() {
    return Handed(W().settings);
}
const EditContext& windowEdit() {
    return Handed(W().edit);
}
ui::ListBox* jings() {
    return W().lstJingRes;
}
peakbar::Glowbar* bar() {
    return W().VUSearchDelay;
}

bool filling = false;   // the window changes its own lists: their selection changes choose nothing
bool rewriting = false; // the text is being rewritten in its folded form

// The caption as the index holds it: accents folded, upper case.
std::string folded(const std::string& path) { // of a path: its caption
    // The accents are folded in the path, before the caption is made from it. The captions shown
    // in the jingle list come from the unfolded path, so the two forms must not be compared with
    // each other.
    const std::string caption = audio::btCaption(windowSettings(), SansAccents(path));
    return QString::fromStdString(caption).toUpper().toStdString();
}

// Already folded and in upper case, because txtJSearch_Change writes that form back into the box.
// It can therefore be compared directly with folded() and the index captions.
std::string searchText() {
    return text()->Text().toStdString();
}

// A path starting with a slash is used as it is; others are taken relative to the program folder.
// An empty path would also be turned into a folder path, so callers test for empty first.
std::string onDisk(const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : InProgramFolder(path);
}

// The flag is dropped by SelectJing once a jingle has been handed to the playlist editor.
bool playlistMode() {
    return W().state.SearchForPlaylist == 1;
}

// Moves the start of the countdown to now. It neither starts the timer nor redraws the bar: a
// running timer picks up the new start on its next tick.
void resetCountdown() {
    SearchState& st = W().state;
    st.AutoClJSearchLeft = windowSettings().AutoClJSearchSec;
    st.countdownFrom = ui::Clock::tickCount();
}

void fillBar() {
    if (auto* b = bar())
        b->setLevel(kFullScale);
}

bool modifierHeld() {
    const audio::EngineState& l = windowEdit().engine;
    return l.CtrlDown != 0 || l.ShiftDown != 0 || l.AltDown != 0;
}

// Leaves the cut jingles and a save in progress, as any choice in the window does. Removals that unsaved
// pastes paid for stay with them: a switch of palettes saves or drops both.
void beforeChoice() {
    // With Ctrl, Shift or Alt held the cut list survives the choice, so the cut jingles can still
    // be used in the palette opened next.
    if (!modifierHeld() && !ButtonEditsUnsaved()) {
        palette::PaletteFileState& files = windowEdit().paletteFiles;
        files.lstSection.clear();
        files.lstJID.clear();
    }
    NotSavePal(windowSettings(), windowEdit().theme, windowEdit().grid);
}

// The key is made from the button number: button 12 is read from "Path_12" of the given palette.
// Callers take an empty result as a button without a jingle.
std::string pathOf(const std::string& palette, int button) {
    return palette::paletteIni(windowEdit().paletteFiles)
        .ReadValue("Path_" + std::to_string(button), 0, palette, "");
}

// Callers put the button numbers in FindJinglesList first; this only opens the palette and starts
// the blinking. When the unsaved edits are not settled it leaves before anything is switched, and
// the search window stays open.
void openAndBlink() {
    if (!SettleUnsavedBeforeSwitch(windowEdit().paletteFiles, windowSettings(), windowEdit().theme,
                                   windowEdit().grid, windowEdit().mainValues))
        return;
    const std::string palette = pals()->Text().toStdString();
    SelectPalette(windowEdit().grid, palette);
    windowSettings().PaletteIndex = palette;
    std::string name = palette;
    palette::OpenFile(windowEdit().paletteFiles, windowSettings(), name);
    GridState& g = windowEdit().grid;
    // The blink count is set again for each opening, because TimerFindJingles_Timer counts it down
    // to zero.
    g.FindJinglesBlinks = windowSettings().BlinksJSearch;
    CloseSearchBox(g);
    if (!g.FindJinglesList.empty())
        TimerFindJingles().setEnabled(true);
}

// Stops at both ends instead of wrapping: in a list of 5, a step of 1 from index 4 stays at 4.
// Without a selection, a step down lands on the first entry and a step up on the last. An empty
// list is left alone, as clamping to n - 1 would have no valid range.
void moveSelection(ui::ListBox* l, int by) {
    const int n = l->ListCount();
    if (n == 0)
        return;
    int i = l->ListIndex();
    if (i < 0)
        i = by < 0 ? n - 1 : 0;
    else
        i = std::clamp(i + by, 0, n - 1);
    l->setListIndex(i);
}

bool jingleListShown() {
    return !jings()->isHidden();
}

// L in the key table: the jingle list is shown and list mode or the playlist editor applies.
bool listState() {
    return jingleListShown() && (windowSettings().ResultsInSearch == 1 || playlistMode());
}

void clearText() {
    resetCountdown();
    fillBar();
    text()->setText(QString());
    pals()->Clear();
    // Must come after the text is emptied: that change runs txtJSearch_Change, which stops this
    // timer, and SearchJing leaves on an empty text before starting it again. Without this line a
    // cleared window would no longer close by itself.
    if (windowSettings().AutoClJSearchSec != 0)
        TimerAutoClJSearch().setEnabled(true);
}

// Adds the source file to the site name for the error report. A return inside the passed function
// leaves only that function, so code after the trap still runs.
template <class F> void trap(const char* site, F f) {
    Trap(std::string(site) + " (editing/search_window.cpp)", [&] { f(); });
}

// In list mode this takes two presses: the first lists the palette's jingles and hides the
// keyboard, the second chooses from that list. Outside list mode SelectPal opens the palette at
// once, except for the playlist editor, where it stops after listing.
void btKbGo() {
    if (pals()->ListCount() == 0)
        return;
    if (playlistMode() && jingleListShown())
        return SelectJing();
    if (windowSettings().ResultsInSearch != 1)
        return SelectPal("gopal");
    if (jingleListShown())
        return SelectJing();
    SelectPal("");
    ShowHideKb("hide");
}

// Moves the jingle selection without choosing. The flag is dropped afterwards: at either end of the list
// nothing moves, and the next click must still choose.
void moveJingle(void (*move)()) {
    W().state.SkipJingClick = true;
    move();
    W().state.SkipJingClick = false;
}

void btKbUp() {
    resetCountdown();
    if (listState())
        return moveJingle(evbtKbUpJing);
    // Tested here although evbtKbUp tests it too: at the first palette evbtKbUp would not move,
    // but would still read the whole palette again through SelectPal.
    if (pals()->ListIndex() > 0)
        evbtKbUp();
}

void btKbDn() {
    if (listState())
        return moveJingle(evbtKbDnJing);
    if (pals()->ListIndex() < pals()->ListCount() - 1)
        evbtKbDn();
}

// Clears the whole text when backspace is held for 500 ms. Pressing the key starts it and
// releasing the key stops it, so a short press removes one character only. It switches itself off
// on its first tick, otherwise it would go on clearing every half second.
ui::Timer& timerClear() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 500, false);
        timer->Tick = [] {
            trap("TimerClear_Timer", [] {
                timerClear().setEnabled(false);
                text()->setText(QString());
            });
        };
        return timer;
    }();
    return *t;
}

} // namespace

frmSearchJing& SearchWindow() {
    return ui::form<frmSearchJing>();
}

// Builds the controls and connects their events. The handlers fetch settings and edit when they
// run, not here, so the window can be made before either is set.
frmSearchJing::frmSearchJing() : ui::Form(QStringLiteral("frmSearchJing")) {
    setFixedToolWindow();
    setCaption(QStringLiteral(" Search a jingle"));
    auto* box = txtJSearch = add<ui::TextBox>(QStringLiteral("txtJSearch"));
    box->Move(120, 120, 8295, 495);
    QFont big = box->font();
    big.setPointSizeF(18);
    box->setFont(big);
    box->setAccessibleName(QStringLiteral("Search a jingle"));
    auto* palList = lstPalRes = add<ui::ListBox>(QStringLiteral("lstPalRes"));
    palList->Move(8520, 120, 3135, 4335);
    // The list sorts itself, so index 0 is the first palette in sorted order and not the first one
    // found in the index.
    palList->setSorted(true);
    palList->setAccessibleName(QStringLiteral("Palettes"));
    auto* jingList = lstJingRes = add<ui::ListBox>(QStringLiteral("lstJingRes"));
    jingList->Move(9480, 600, 2055, 4335);
    jingList->setSorted(true);
    jingList->setAccessibleName(QStringLiteral("Jingles"));
    jingList->hide();
    for (int i = 0; i < kLetterKeys; ++i) {
        auto* b = btKb[std::size_t(i)] = add<ui::lvButtons_H>(QStringLiteral("btKb"), i);
        // Example: key 12 falls in row 1 at position 2, so its left edge is 120 + 840 * 2 = 1800
        // and its top 720 + 960 = 1680.
        const int row = i < 10 ? 0 : (i < 20 ? 1 : 2);
        const int pos = i - (row == 0 ? 0 : (row == 1 ? 10 : 20));
        b->Move(120 + 840 * pos, 720 + 960 * row, 735, 855);
        b->setCaption(QString::fromLatin1(kDesignLetters[i]));
        // The index is captured by value, because the loop variable is gone by the time the key is
        // pressed.
        b->MouseDown = [i](int, int, float, float) { KeyPressed(i); };
    }
    // One row for each special key. The member is held as a pointer to the window's own pointer,
    // so the loop below can create the control and store it in the right field in one step.
    struct Key {
        ui::lvButtons_H** member;
        const char* name;
        double l, t, w, h;
        const char* caption;
        bool icon;
    };
    const Key keys[] = {
        {&btKbBack, "btKbBack", 6000, 2640, 2430, 855, "T", true},
        {&btKbSp, "btKbSp", 120, 3600, 5790, 855, "", false},
        {&btKbEsc, "btKbEsc", 6000, 3600, 2430, 855, "ESC", false},
        {&btKbUp, "btKbUp", 11760, 120, 750, 1455, "p", true},
        {&btKbGo, "btKbGo", 11760, 1680, 750, 1215, "Z", true},
        {&btKbDn, "btKbDn", 11760, 3000, 750, 1455, "q", true},
        {&btKbUpPal, "btKbUpPal", 120, 120, 750, 1455, "p", true},
        {&btKbRestore, "btKbRestore", 120, 1680, 750, 1215, "T", true},
        {&btKbDnPal, "btKbDnPal", 120, 3000, 750, 1455, "q", true},
    };
    for (const Key& k : keys) {
        auto* b = *k.member = add<ui::lvButtons_H>(QString::fromLatin1(k.name));
        b->Move(k.l, k.t, k.w, k.h);
        b->setCaption(QString::fromLatin1(k.caption));
        // For these keys the caption letter only selects a glyph of the icon font; in a normal
        // font they would show plain letters such as p or q.
        if (k.icon) {
            QFont f = b->font();
            f.setFamily(kIconFace);
            f.setPointSizeF(20);
            b->setFont(f);
        }
    }
    // The symbol keys draw glyphs of the icon font: screen readers read these names.
    for (auto [b, spoken] :
         {std::pair{btKbBack, "Backspace"}, std::pair{btKbSp, "Space"}, std::pair{btKbUp, "Up"},
          std::pair{btKbGo, "Play"}, std::pair{btKbDn, "Down"}, std::pair{btKbUpPal, "Previous palette"},
          std::pair{btKbRestore, "Restore"}, std::pair{btKbDnPal, "Next palette"}})
        b->setAccessibleName(QString::fromLatin1(spoken));
    // These three take the place of the keyboard while the jingle list is shown. ShowHideKb reads
    // the hidden state of btKbRestore to tell which layout is on, so it has to start hidden, in
    // step with the visible keyboard.
    for (ui::lvButtons_H* hidden : {btKbUpPal, btKbRestore, btKbDnPal})
        hidden->hide();
    auto* countdown = VUSearchDelay = new peakbar::Glowbar(this);
    countdown->setObjectName(QStringLiteral("VUSearchDelay"));
    countdown->setAccessibleDescription(QStringLiteral("VUSearchDelay"));
    countdown->setMaxLevel(kFullScale);
    countdown->setHorizontal(true);
    // setGeometry takes pixels while Move takes form units, 15 to the pixel: 12615 / 15 gives a
    // bar 841 pixels wide. JingSearch resizes it when the window's width changes.
    countdown->setGeometry(0, 0, int(12615 / 15), 2);
    countdown->setShowPeak(false);
    countdown->setSolid(true);
    countdown->setBorder(false);
    // All three zones get the same colour, so the bar does not change colour as it runs down.
    for (auto set :
         {&peakbar::Glowbar::setLowColor, &peakbar::Glowbar::setMidColor, &peakbar::Glowbar::setHiColor})
        (countdown->*set)(16744448);
    countdown->setLevel(kFullScale);

    box->Change = [] { trap("txtJSearch_Change", [] { txtJSearch_Change(); }); };
    box->DblClick = [] { trap("txtJSearch_DblClick", clearText); };
    // Setting the shortened text runs txtJSearch_Change and so a new search. On an empty text chop
    // removes nothing. The timer started last turns a long press into clearing everything.
    btKbBack->MouseDown = [](int, int, float, float) {
        trap("btKbBack_MouseDown", [] {
            QString t = text()->Text();
            t.chop(1);
            text()->setText(t);
            timerClear().setEnabled(true);
        });
    };
    btKbBack->MouseUp = [](int, int, float, float) { timerClear().setEnabled(false); };
    btKbEsc->MouseDown = [](int, int, float, float) {
        trap("btKbEsc_MouseDown", [] { CloseSearchBox(windowEdit().grid); });
    };
    btKbRestore->MouseDown = [](int, int, float, float) {
        trap("btKbRestore_MouseDown", [] { ShowHideKb("show"); });
    };
    btKbGo->MouseDown = [](int, int, float, float) { trap("btKbGo_MouseDown", editing::btKbGo); };
    btKbUp->MouseDown = [](int, int, float, float) { trap("btKbUp_MouseDown", editing::btKbUp); };
    btKbDn->MouseDown = [](int, int, float, float) { trap("btKbDn_MouseDown", editing::btKbDn); };
    // Steps through the palettes while the jingle list is shown, when btKbUp and btKbDn move
    // within the jingles instead.
    btKbUpPal->MouseDown = [](int, int, float, float) {
        trap("btKbUpPal_MouseDown", [] {
            if (pals()->ListIndex() > 0)
                evbtKbUp();
        });
    };
    btKbDnPal->MouseDown = [](int, int, float, float) {
        trap("btKbDnPal_MouseDown", [] {
            if (pals()->ListIndex() < pals()->ListCount() - 1)
                evbtKbDn();
        });
    };
    // Acts on the mouse release, so selections made in code, such as the one SearchJing sets, do
    // not open a palette. In list mode or for the playlist editor the jingles are shown for a
    // further choice; otherwise the palette is opened directly.
    palList->MouseUp = [](int, int, float, float) {
        trap("lstPalRes_MouseUp", [] {
            if (windowSettings().ResultsInSearch == 1 || playlistMode()) {
                if (pals()->ListCount() == 0)
                    return;
                ShowHideKb("hide");
                return SelectPal("");
            }
            SelectPal("gopal");
        });
    };
    palList->KeyDown = [](int&, int) { resetCountdown(); };
    // A selection set in code arrives here like a click. Two flags hold it back: filling while
    // SelectPal rebuilds the list, and SkipJingClick for a move by arrow, which is used up by the
    // one click it covers.
    jingList->Click = [] {
        trap("lstJingRes_Click", [] {
            if (filling)
                return;
            if (W().state.SkipJingClick) {
                W().state.SkipJingClick = false;
                return;
            }
            SelectJing();
        });
    };
    // Lets the form see each key before the focused control does; Form_KeyDown relies on this to
    // take the arrows and Return away from the lists.
    setKeyPreview(true);
    Move(0, 0, 12630, 4575);
}

// The captions are filled in first, because the loop at the end asks which letter keys are empty,
// and that can differ between languages.
void frmSearchJing::Form_Load() {
    trap("Form_Load", [this] {
        // The letters (and so the keyboard's layout) come with the interface language.
        FillOwnTexts("frmSearchJing");
        reachByKeyboard();
        // A key without a letter types nothing: a screen reader is not offered it.
        for (int i = 0; i < kLetterKeys; ++i)
            ui::leaveOffTheBus(btKb[std::size_t(i)], btKb[std::size_t(i)]->Caption().isEmpty());
    });
}

// Setting keyCode to 0 consumes the key, so that the focused control does not act on it too. The
// returns leave the trapped function with keyCode as it then stands.
void frmSearchJing::Form_KeyDown(int& keyCode, int shift) {
    trap("Form_KeyDown", [&] {
        // The arrows and Return do what the on-screen keys do, in the window's place of the lists: the lists
        // do not move on their own as well, and a jingle reached with the arrows is not yet chosen.
        const bool caretAtEnd = !text()->isVisible() || text()->SelStart() >= text()->Text().size();
        const bool plain = shift == 0;
        switch (keyCode) {
        case ui::vbKeyEscape:
            return CloseSearchBox(windowEdit().grid);
        case ui::vbKeyPageUp:
            return evbtKbUp();
        case ui::vbKeyPageDown:
            return evbtKbDn();
        case ui::vbKeyReturn:
            // With the focus on an on-screen key, Return has to press that key; consuming it here
            // would run Go instead.
            if (dynamic_cast<ui::lvButtons_H*>(focusWidget()))
                return; // the keyboard presses the key it reached
            keyCode = 0;
            return editing::btKbGo();
        case ui::vbKeyUp:
        case ui::vbKeyDown:
            if (!plain)
                return;
            // Consumes the key and compares its old value in one step, so the direction is still
            // known after keyCode has become 0.
            return std::exchange(keyCode, 0) == ui::vbKeyUp ? editing::btKbUp() : editing::btKbDn();
        case ui::vbKeyRight:
            // Into the chosen palette's jingles, once the caret has passed the text.
            if (!plain || !caretAtEnd || jingleListShown() ||
                (windowSettings().ResultsInSearch != 1 && !playlistMode()) || pals()->ListCount() == 0)
                return;
            // The order matters: SelectPal fills the list, ShowHideKb makes it visible, the move
            // selects its first entry since a refilled list has no selection, and only then can
            // the list take the focus, which a hidden control cannot.
            keyCode = 0;
            SelectPal("");
            ShowHideKb("hide");
            moveJingle(evbtKbDnJing); // at the first jingle, which a screen reader then reads
            return jings()->setFocus();
        case ui::vbKeyLeft:
            // Back from the jingles to the text and the keyboard.
            if (!plain || !jingleListShown() || !W().btKbRestore->isVisible())
                return;
            keyCode = 0;
            ShowHideKb("show");
            return text()->setFocus();
        // The F key codes are consecutive, so this is F3. It does the same as a double click on
        // the text.
        case ui::vbKeyF1 + 2:
            return clearText();
        default:
            return;
        }
    });
}

// Hands the window its settings and edit pointers, then colours its buttons from the theme. The
// pointers are stored, not copied from, so both objects must outlive the window's use of them.
void LoadSearchWindow(const EditContext& ed, config::Settings& settings) {
    trap("Form_Load", [&ed, &settings] {
        frmSearchJing& w = SearchWindow();
        w.settings = &settings;
        w.edit = &ed;
        const std::int32_t back = ed.theme.ThemeBackColor, fore = ed.theme.ThemeForeColor;
        w.setStyleSheet(QString());
        for (QWidget* c : w.controls())
            if (auto* b = dynamic_cast<ui::lvButtons_H*>(c)) {
                b->setBackColor(back);
                b->setForeColor(fore);
            }
        hb_sleep(50);
        palette::ListAllJing(ed.paletteFiles, settings);
    });
}

void ColourSearchLists(std::int32_t back, std::int32_t fore) {
    trap("ColourSearchLists", [&] {
        frmSearchJing& w = SearchWindow();
        w.txtJSearch->setBackColor(back);
        w.txtJSearch->setForeColor(fore);
        for (ui::ListBox* l : {w.lstPalRes, w.lstJingRes}) {
            l->setBackColor(back);
            l->setForeColor(fore);
        }
    });
}

// Fits the window to the main window's palette list, centres it over the main window and shows it.
// The pointers are set before playlistMode, bar or the timers come into play, since the handlers
// reach the settings through them.
void JingSearch(const EditContext& ed, config::Settings& settings) {
    Trap("frmMain.JingSearch", [&] {
        // An open settings window is confirmed first, so the search starts with the values entered
        // there.
        if (gridLinks(ed.grid).settingsOpen())
            gridLinks(ed.grid).settingsOK();
        frmSearchJing& w = SearchWindow();
        w.settings = &settings;
        w.edit = &ed;
        QWidget* main = GridForm(ed.grid);
        double listWidth = 3135;
        if (auto* l = GridControls(ed.grid).lstPal)
            listWidth = l->Width();
        pals()->setWidth(listWidth);
        // Example with a list 3135 wide and keys 750 wide: the window becomes 3135 + 8535 + 750 +
        // 270 = 12690 wide, and the key column starts at 3135 + 8535 + 75 = 11745.
        const double width = listWidth + 8535 + W().btKbUp->Width() + 270;
        w.setWidth(width);
        for (ui::lvButtons_H* k : {w.btKbUp, w.btKbGo, w.btKbDn})
            k->setLeft(listWidth + 8535 + 75);
        if (auto* b = bar())
            b->resize(w.width(), b->height());
        if (main) {
            const QRect inner = main->geometry();
            w.move(inner.left() + (inner.width() - w.width()) / 2,
                   inner.top() + (inner.height() - w.height()) / 2);
        }
        ed.grid.SearchBoxOpen = 1;
        const config::Settings& s = settings;
        if (s.AutoClJSearchSec != 0) {
            bar()->show();
            bar()->setBackColor(ed.theme.ThemeBackColor);
            // The start time is renewed before the timer is enabled. Otherwise the first tick
            // would measure from the last use of the window and could close it at once.
            resetCountdown();
            fillBar();
            TimerAutoClJSearch().setEnabled(true);
        } else {
            bar()->hide();
        }
        // For the playlist editor the window is modal, so it comes up in front of the editor and
        // blocks it; for the grid it is modeless and the main window stays usable.
        if (playlistMode()) {
            w.Show(ui::vbModal);
        } else {
            w.Show(ui::vbModeless, main);
        }
        SetTopMostWindow(&w, s.AlwaysOnTop);
        if (!playlistMode()) {
            if (startup::ConsoleOpen())
                if (QWidget* console = startup::consoleWindow())
                    SetTopMostWindow(console, 1);
            w.activateWindow();
            text()->setFocus();
        }
        hb_sleep(100);
        palette::ListAllJing(ed.paletteFiles, settings);
    });
}

// Hides the window without destroying it, so text, lists and state are still there for code that
// runs after the call, as in SelectJing. Both timers are stopped first; a pending search or
// countdown would otherwise run on behind the hidden window. The grid is passed in, so this does
// not depend on the window's edit pointer.
void CloseSearchBox(GridState& grid) {
    trap("CloseSearchBox", [&grid] {
        TimerSearch().setEnabled(false);
        TimerAutoClJSearch().setEnabled(false);
        if (ui::formLoaded<frmSearchJing>())
            SearchWindow().Hide();
        grid.SearchBoxOpen = 0;
        if (QWidget* main = GridForm(grid))
            main->activateWindow();
    });
}

// Only hides the window: the timers, SearchBoxOpen and the active window stay as they are, unlike
// in CloseSearchBox.
void HideSearchWindow() {
    if (ui::formLoaded<frmSearchJing>())
        SearchWindow().Hide();
}

// Appends the key's current caption at the end of the text, wherever the caret is, and the text
// change starts the search. A key without a letter adds nothing. k must be a valid index into
// btKb, 0 to 26.
void KeyPressed(int k) {
    trap("btKb_MouseDown", [k] {
        ui::TextBox* t = text();
        t->setText(t->Text() + W().btKb[std::size_t(k)]->Caption());
    });
}

// Folds the text to the form of the index and restarts the search delay, so the search runs once
// after the last keystroke. " été" becomes "ETE": accents and leading spaces go, the rest is put
// in upper case. The countdown timer rests until SearchJing has finished.
void txtJSearch_Change() {
    if (rewriting)
        return;
    const config::Settings& s = windowSettings();
    if (s.AutoClJSearchSec != 0)
        TimerAutoClJSearch().setEnabled(false);
    resetCountdown();
    fillBar();
    ui::TextBox* t = text();
    QString folded = QString::fromStdString(SansAccents(t->Text().toStdString())).toUpper();
    while (folded.startsWith(' '))
        folded.remove(0, 1);
    // Written back only when it differs. The flag keeps the change event of this setText from
    // entering the handler again.
    if (folded != t->Text()) {
        rewriting = true;
        t->setText(folded);
        rewriting = false;
    }
    // Rewriting the text can move the caret, so it is put at the end, where typing continues.
    t->setSelStart(int(folded.size()));
    if (t->isVisible())
        t->setFocus();
    W().state.SearchTicks = 0;
    TimerSearch().setEnabled(true);
}

// Lists each palette with at least one index caption that contains the text; "ROC" finds "ROCK
// INTRO". An empty text clears the list and leaves before the countdown timer is started.
void SearchJing() {
    trap("SearchJing", [] {
        ui::ListBox* l = pals();
        l->Clear();
        const std::string find = searchText();
        if (find.empty())
            return;
        std::vector<std::string> found;
        std::string last;
        bool any = false;
        for (const palette::JingleIndexEntry& e : windowEdit().paletteFiles.JingleIndex) {
            // Only the palette found last is compared, so a palette is listed once as long as its
            // entries stand together in the index.
            if ((any && e.palette == last) || e.caption.find(find) == std::string::npos || e.palette.empty())
                continue;
            found.push_back(e.palette);
            last = e.palette;
            any = true;
        }
        for (const std::string& p : found)
            l->AddItem(QString::fromStdString(p));
        if (l->ListCount() > 0)
            l->setListIndex(0);
        if (windowSettings().AutoClJSearchSec != 0)
            TimerAutoClJSearch().setEnabled(true);
    });
}

// Reads the selected palette's buttons, collects the matching ones in PalMatches and fills the
// jingle list. Mode "gopal" also opens the palette, if ResultsInSearch is 0 and no playlist is
// being edited; other modes only list. A button counts when it has a path, its folded caption
// contains the text and its file exists.
void SelectPal(const std::string& mode) {
    trap("SelectPal", [&mode] {
        SearchState& st = W().state;
        resetCountdown();
        beforeChoice();
        if (pals()->ListCount() == 0 || pals()->ListIndex() < 0)
            return;
        const std::string palette = pals()->Text().toStdString();
        const std::string find = searchText();
        st.PalMatches.clear();
        // Raised before the list is cleared, because changes to the list reach lstJingRes as
        // clicks and would choose a jingle halfway through.
        filling = true;
        jings()->Clear();
        const int last = windowSettings().MaxJID;
        for (int i = 0; i <= last; ++i) {
            const std::string path = pathOf(palette, i);
            if (path.empty() || folded(path).find(find) == std::string::npos || !FileExists(onDisk(path)))
                continue;
            // Each number is added with a comma in front and the first comma is removed after the
            // loop: ",3,7" becomes "3,7".
            st.PalMatches += "," + std::to_string(i);
            const QString caption = QString::fromStdString(audio::btCaption(windowSettings(), path));
            if (playlistMode()) {
                // The button number keeps equal captions apart, since the playlist editor needs
                // one particular button.
                jings()->AddItem(caption + " (" + QString::number(i) + ")");
                continue;
            }
            // Equal captions are listed once, but PalMatches keeps every button. If buttons 3 and
            // 7 are both "Intro", the list shows one "Intro", and choosing it makes SelectJing
            // find both again.
            bool there = false;
            for (int k = 0; k < jings()->ListCount() && !there; ++k)
                there = jings()->List(k) == caption;
            if (!there)
                jings()->AddItem(caption);
        }
        filling = false;
        if (!st.PalMatches.empty())
            st.PalMatches.erase(0, 1);
        if (playlistMode() || mode != "gopal" || windowSettings().ResultsInSearch != 0)
            return;
        windowEdit().grid.FindJinglesList = st.PalMatches;
        openAndBlink();
    });
    // Repeated outside the trap: if an error ended the fill early, the flag would stay up and
    // clicks on a jingle would no longer choose anything.
    filling = false;
}

// For the playlist editor, passes on the palette and the selected entry, and does nothing without
// one. For the grid, gathers the buttons to blink and opens the palette; without a selected jingle
// all matches of the last SelectPal blink.
void SelectJing() {
    trap("SelectJing", [] {
        SearchState& st = W().state;
        beforeChoice();
        const std::string e = jings()->ListIndex() >= 0 ? jings()->Text().toStdString() : std::string();
        const std::string palette = pals()->Text().toStdString();
        if (playlistMode()) {
            if (e.empty())
                return;
            CloseSearchBox(windowEdit().grid);
            // The playlist editor's list takes the palette and its entry "caption (button)".
            PlaylistEditor().AddPicked(palette, e);
            st.SearchForPlaylist = 0;
            return;
        }
        if (pals()->ListIndex() < 0)
            return;
        std::string list;
        if (!e.empty()) {
            // Looks for buttons by the exact caption shown in the list, so both sides must come
            // from btCaption on the unfolded path. Two buttons with that caption give a list such
            // as "3,7", and both blink.
            for (int i = 0; i <= windowSettings().MaxJID; ++i) {
                const std::string path = pathOf(palette, i);
                if (!path.empty() && FileExists(onDisk(path)) &&
                    audio::btCaption(windowSettings(), path) == e)
                    list += (list.empty() ? "" : ",") + std::to_string(i);
            }
        } else {
            list = st.PalMatches;
        }
        windowEdit().grid.FindJinglesList = list;
        openAndBlink();
    });
}

// Switches between the keyboard and the jingle list; an action other than "show" hides the
// keyboard.
void ShowHideKb(const std::string& action) {
    const bool v = action == "show";
    frmSearchJing& w = SearchWindow();
    // btKbRestore is hidden exactly while the keyboard is shown, so equality means the wanted
    // layout is already on. isHidden is asked rather than isVisible, as it also answers correctly
    // while the window itself is not displayed.
    if (W().btKbRestore->isHidden() == v)
        return;
    text()->setVisible(v);
    for (int i = 0; i < kLetterKeys; ++i)
        W().btKb[std::size_t(i)]->setVisible(v);
    for (ui::lvButtons_H* k : {w.btKbBack, w.btKbSp, w.btKbEsc})
        k->setVisible(v);
    for (ui::lvButtons_H* k : {w.btKbRestore, w.btKbUpPal, w.btKbDnPal})
        k->setVisible(!v);
    if (v) {
        pals()->setLeft(8520);
        jings()->hide();
        return;
    }
    ui::lvButtons_H* restore = W().btKbRestore;
    // Places the lists from left to right. With the restore key at 120 and 750 wide, the palettes
    // start at 990; with a palette list 3135 wide, the jingles start at 4245. In a window 12690
    // wide that leaves them 12690 - 4245 - 750 - 360 = 7335.
    pals()->setLeft(restore->Left() + restore->Width() + 120);
    jings()->setLeft(pals()->Left() + pals()->Width() + 120);
    jings()->setTop(pals()->Top());
    jings()->setWidth(std::max(0.0, w.Width() - jings()->Left() - W().btKbGo->Width() - 360));
    jings()->show();
}

// Reads the palette again even when the selection could not move, so the jingle list and
// PalMatches match the selected palette afterwards.
void evbtKbUp() {
    trap("evbtKbUp", [] {
        resetCountdown();
        if (pals()->ListIndex() > 0)
            pals()->setListIndex(pals()->ListIndex() - 1);
        SelectPal("");
    });
}

void evbtKbDn() {
    trap("evbtKbDn", [] {
        resetCountdown();
        if (pals()->ListIndex() < pals()->ListCount() - 1)
            pals()->setListIndex(pals()->ListIndex() + 1);
        SelectPal("");
    });
}

// Changing the selection also raises the list's click, which would choose the jingle. Callers go
// through moveJingle, which raises SkipJingClick around the move.
void evbtKbUpJing() {
    trap("evbtKbUpJing", [] {
        resetCountdown();
        moveSelection(jings(), -1);
    });
}

void evbtKbDnJing() {
    trap("evbtKbDnJing", [] {
        resetCountdown();
        moveSelection(jings(), 1);
    });
}

// Made on first use and kept for the rest of the run. openAndBlink starts it and its own tick
// stops it.
ui::Timer& TimerFindJingles() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 200, false);
        timer->Tick = [] { TimerFindJingles_Timer(); };
        return timer;
    }();
    return *t;
}

// Swaps the face and text colours of the listed buttons on each tick. One blink is two ticks,
// since the count drops only in phase 0: 5 blinks take 10 ticks of 200 ms, about 2 seconds, and
// the tick after that stops the timer and empties the list.
void TimerFindJingles_Timer() {
    Trap("frmMain.TimerFindJingles_Timer", [&] {
        GridState& g = windowEdit().grid;
        SearchState& st = W().state;
        if (g.FindJinglesBlinks == 0) {
            TimerFindJingles().setEnabled(false);
            g.FindJinglesList.clear();
            return;
        }
        st.FindJinglesPhase = st.FindJinglesPhase == 0 ? 1 : 0;
        const QStringList numbers = QString::fromStdString(g.FindJinglesList).split(',', Qt::SkipEmptyParts);
        for (const QString& n : numbers) {
            const int i = n.toInt();
            auto* b = GridSlot(g, i).b_jingle;
            if (!b || i < 0 || i >= audio::kSlotCount)
                continue;
            // The colours come from the palette's looks and not from the button, so swapping them
            // repeatedly cannot lose the originals.
            const palette::SlotLook& look = windowEdit().paletteFiles.looks[i];
            if (st.FindJinglesPhase == 1) {
                b->setBackColor(look.FaceColor);
                b->setForeColor(look.TextColor);
            } else {
                b->setBackColor(look.TextColor);
                b->setForeColor(look.FaceColor);
            }
        }
        if (st.FindJinglesPhase == 0)
            --g.FindJinglesBlinks;
    });
}

ui::Timer& TimerSearch() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 10, false);
        timer->Tick = [] { TimerSearch_Timer(); };
        return timer;
    }();
    return *t;
}

// Waits for ten ticks of 10 ms, about 100 ms, before searching. Each text change sets SearchTicks
// back to 0, so fast typing leads to a single search.
void TimerSearch_Timer() {
    trap("TimerSearch_Timer", [] {
        if (++W().state.SearchTicks < 10)
            return;
        TimerSearch().setEnabled(false);
        SearchJing();
    });
}

ui::Timer& TimerAutoClJSearch() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 10, false);
        timer->Tick = [] { TimerAutoClJSearch_Timer(); };
        return timer;
    }();
    return *t;
}

// Shows the remaining time on the bar and closes the window at zero. With 20 seconds set and 5
// elapsed, 15 are left and the level is 10000 * 15 / 20 = 7500.
void TimerAutoClJSearch_Timer() {
    trap("TimerAutoClJSearch_Timer", [] {
        const int seconds = windowSettings().AutoClJSearchSec;
        // Zero means no automatic closing; leaving here also keeps the division below from
        // dividing by zero.
        if (seconds == 0)
            return;
        SearchState& st = W().state;
        // Elapsed time, not ticks: a late or dropped tick does not stretch the countdown.
        const double elapsed = double(ui::Clock::tickCount() - st.countdownFrom) / 1000.0;
        st.AutoClJSearchLeft = std::max(0.0, double(seconds) - elapsed);
        if (auto* b = bar())
            b->setLevel(int(std::nearbyint(kFullScale * st.AutoClJSearchLeft / seconds)));
        if (st.AutoClJSearchLeft <= 0) {
            st.AutoClJSearchLeft = 0;
            // Stopped before the window is closed, so no further tick finds the countdown at zero
            // and closes it again.
            TimerAutoClJSearch().setEnabled(false);
            CloseSearchBox(windowEdit().grid);
        }
    });
}

} // namespace sr::editing
