#pragma once
// What the main window's keys and palette commands reach in windows that other parts of the program
// build (settings dialog, shortcut list, search window, editing tools, window modes, console); the
// program implements it. UI thread only.
#include <string>
#include <utility>

namespace sr::mainwindow {

class WindowActions {
public:
    virtual ~WindowActions() = default;
    virtual void ShowShortcutList() = 0; // F1: modeless, owned by the main window, focused
    virtual void OpenSettings() = 0;     // F2, the settings button
    virtual void JingSearch() = 0;       // F3, the search button
    virtual void CloseSearchBox() = 0;
    virtual void btMinimalView_Click() = 0;        // F9: the settings dialog's minimal-view step
    virtual void showHotJinglesPos(int index) = 0; // F10: the settings dialog's hot-jingle position list
    virtual void FormDraw(const std::string& drawType) = 0;
    virtual void ChangeWindowMode() = 0;          // F11
    virtual void setFullScreenBox(int value) = 0; // the settings dialog's full-screen box, by F11
    virtual void DeleteObj() = 0;                 // Delete: the jingle, or the palette on the Palettes tab
    virtual void ShowConsole() = 0;               // Alt+X
    virtual void ckAutoRepTog() = 0;              // R
    virtual void ckTouchTog() = 0;                // T
    virtual void ckAutoMixTog() = 0;              // M
    virtual void ckFXITog() = 0;                  // F
    virtual void ckLoopITog() = 0;                // L
    virtual void CopyAllJings() = 0;              // Ctrl+C
    virtual void ErrClick() = 0;                  // the status icon's action, run by the autosave timer
};
struct GridState;

// The grid state's actions (GridState::actions); nullptr when none are there.
WindowActions* GridActions(const GridState& grid);

// Runs one action of the grid's; the keys, the palette buttons and the window modes do nothing of it while
// it has none (the grid's tests run without the windows around it).
template <class... P, class... A>
void WindowAction(const GridState& grid, void (WindowActions::*action)(P...), A&&... args) {
    if (WindowActions* a = GridActions(grid))
        (a->*action)(std::forward<A>(args)...);
}

} // namespace sr::mainwindow
