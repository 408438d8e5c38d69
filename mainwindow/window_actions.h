#pragma once
// What the main window's keys and palette commands reach in windows that other parts of the program
// build (settings dialog, shortcut list, search window, editing tools, window modes, console). The
// program binds every member once at start. UI thread only.
#include <functional>
#include <string>

namespace sr::mainwindow {

struct WindowActions {
    std::function<void()> ShowShortcutList;           // F1: modeless, owned by the main window, focused
    std::function<void()> OpenSettings;               // F2, the settings button
    std::function<void()> JingSearch, CloseSearchBox; // F3, the search button
    std::function<void()> btMinimalView_Click;        // F9: the settings dialog's minimal-view step
    std::function<void(int index)> showHotJinglesPos; // F10: the settings dialog's hot-jingle position list
    std::function<void(const std::string& drawType)> FormDraw;
    std::function<void()> ChangeWindowMode;          // F11
    std::function<void(int value)> setFullScreenBox; // the settings dialog's full-screen box, by F11
    std::function<void()> DeleteObj;                 // Delete: the jingle, or the palette on the Palettes tab
    std::function<void()> ShowConsole;               // Alt+X
    std::function<void()> ckAutoRepTog, ckTouchTog, ckAutoMixTog; // R, T, M
    std::function<void()> ckFXITog, ckLoopITog;                   // F, L
    std::function<void()> CopyAllJings;                           // Ctrl+C
    std::function<void()> ErrClick; // the status icon's action, run by the autosave timer
};
WindowActions& windowActions();

} // namespace sr::mainwindow
