/*
 * Stands in for the main window's commands and keeps what was asked for, so a test can check it
 * afterwards. Commands pass through called(), which appends their short names to log in the order
 * they arrive. The two position setters bypass it and overwrite their own field, so they leave no
 * trace in log.
 */
#pragma once
// The main window's actions for tests without the windows around it: each call recorded by a short name
// ("shortcuts", "settings", "draw init" ...); the hot-jingle position and the full-screen box by value.
#include <string>
#include <vector>

#include "mainwindow/grid_state.h"
#include "mainwindow/window_actions.h"
#include "tests/support/installing.h"

namespace sr::testing {

struct TestWindowActions : Holding<mainwindow::WindowActions, mainwindow::GridState,
                                   mainwindow::InstalledGridState, &mainwindow::GridState::actions> {
    void ShowShortcutList() override { called("shortcuts"); }
    void OpenSettings() override { called("settings"); }
    void JingSearch() override { called("search"); }
    void CloseSearchBox() override { called("close search"); }
    void btMinimalView_Click() override { called("minimal view"); }
    void showHotJinglesPos(int index) override { hotJinglesPos = index; }
    // The draw type becomes part of the entry, so "init" is logged as "draw init".
    void FormDraw(const std::string& drawType) override { called("draw " + drawType); }
    void ChangeWindowMode() override { called("window mode"); }
    void setFullScreenBox(int value) override { fullScreenBox = value; }
    void DeleteObj() override { called("delete"); }
    void ShowConsole() override { called("console"); }
    void ckAutoRepTog() override { called("auto repeat"); }
    void ckTouchTog() override { called("touch"); }
    void ckAutoMixTog() override { called("auto mix"); }
    void ckFXITog() override { called("fx tool"); }
    void ckLoopITog() override { called("loop tool"); }
    void CopyAllJings() override { called("copy all"); }
    void ErrClick() override { called("error click"); }

    std::vector<std::string> log;
    // -1 until the first call; later calls replace the value.
    int hotJinglesPos = -1, fullScreenBox = -1;

protected:
    // The one point the named commands go through. An override that still wants the log must call
    // this version.
    virtual void called(const std::string& name) { log.push_back(name); }
};

} // namespace sr::testing
