#pragma once
// The jingle search window: a text typed on the keyboard or the on-screen keys (accents folded, upper
// case) lists the saved palettes holding a matching button caption; choosing one opens it and blinks the
// matches (or, with ResultsInSearch, lists the palette's matching jingles first and blinks the chosen
// one). An optional countdown bar closes the window after AutoClJSearchSec seconds without input. The
// playlist editor picks one jingle through it (playlist mode). UI thread only.
#include <cstdint>
#include <string>

#include <array>

#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"

namespace sr::ui {
class Timer;
}
namespace peakbar {
class Glowbar;
}

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {
struct GridState;
}

namespace sr::editing {

struct EditContext;

// What the search is at: for whom it picks, its countdown, the blink phase, the ticks since the last
// change and the palettes matched.
struct SearchState {
    std::uint8_t SearchForPlaylist = 0;
    double AutoClJSearchLeft = 0;   // seconds left of the countdown
    std::int64_t countdownFrom = 0; // the monotonic time the countdown last started from
    std::uint8_t FindJinglesPhase = 0;
    int SearchTicks = 0;
    bool SkipJingClick = false;
    std::string PalMatches;
};

class frmSearchJing : public ui::Form {
public:
    frmSearchJing();

    // The controls, made by the constructor: the letter keys btKb(0 to 26) in the keyboard's order.
    ui::TextBox* txtJSearch = nullptr;
    ui::ListBox *lstPalRes = nullptr, *lstJingRes = nullptr;
    std::array<ui::lvButtons_H*, 27> btKb{};
    ui::lvButtons_H *btKbBack = nullptr, *btKbSp = nullptr, *btKbEsc = nullptr, *btKbUp = nullptr,
                    *btKbGo = nullptr, *btKbDn = nullptr, *btKbUpPal = nullptr, *btKbRestore = nullptr,
                    *btKbDnPal = nullptr;
    ::peakbar::Glowbar* VUSearchDelay = nullptr;

    // The settings the window acts on (its countdown, the results shown, the palette it opens), kept
    // from the load at start-up or the search that opened it.
    config::Settings* settings = nullptr;
    // The grid it blinks and aims at, the index it searches and the cut removals a choice leaves; kept
    // from the same load or search.
    const EditContext* edit = nullptr;
    SearchState state;

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
};

frmSearchJing& SearchWindow();
// Loads the window at start-up: theme colours and, after a short wait, the search index.
void LoadSearchWindow(const EditContext& ed, config::Settings& settings);
void JingSearch(const EditContext& ed, config::Settings& settings);
// Hides the window and stops its timers; the grid no longer counts it open.
void CloseSearchBox(mainwindow::GridState& grid);
// Hides the window as other windows do (its timers keep running).
void HideSearchWindow();
// The search box and both result lists take the palette list's colours (the settings dialog's list boxes).
void ColourSearchLists(std::int32_t back, std::int32_t fore);
void SearchJing();
void SelectPal(const std::string& mode);
void SelectJing();
void ShowHideKb(const std::string& action);
void evbtKbUp();
void evbtKbDn();
void evbtKbUpJing();
void evbtKbDnJing();
// A letter of the on-screen keyboard, the back space, the text as the user changed it.
void KeyPressed(int key);
void txtJSearch_Change();

// The main window's blink of the found buttons (200 ms) and the window's own timers.
ui::Timer& TimerFindJingles();
void TimerFindJingles_Timer();
ui::Timer& TimerSearch();
ui::Timer& TimerAutoClJSearch();
void TimerSearch_Timer();
void TimerAutoClJSearch_Timer();

} // namespace sr::editing
