#pragma once
// The grid's links for tests without the subsystems around it: the edits, menus, time announcement, search
// window and settings dialog do nothing; the announcement reads its toggle, the external source the grid's
// flag, and the clipboard text is kept. A test derives to watch or route the calls it needs.
#include <cstdint>
#include <string>

#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "tests/support/installing.h"

namespace sr::testing {

struct TestGridLinks : Holding<mainwindow::GridLinks, mainwindow::GridState, mainwindow::InstalledGridState,
                               &mainwindow::GridState::links> {
    void clAssign(int) override {}
    void clLoopSet(int) override {}
    void clSeqSet(int) override {}
    void clAutoRepSet(int) override {}
    void clTouchSet(int) override {}
    void clPlayStopSet(int) override {}
    void clNoStopSet(int) override {}
    void preclColorSet(int) override {}
    void clFXSet(int) override {}
    void clReloc(int) override {}
    void clRename(int) override {}
    void clMove(int, const std::string&) override {}
    void DelJing(int, bool) override {}
    void openContextMenu(int, bool) override {}
    void midiControlMenu(const std::string&) override {}
    void ResetOption() override {}
    void CkAssignTog() override {}
    void HideSelectors() override {}
    void ResetJingles(int) override {}
    bool isLocked(int) override { return false; }
    void clTmAn(int, bool) override {}
    void CkTmAnnTog() override {}
    void b_tmAnJinTog() override {}
    void TmAnnFormat() override {}
    void StopPlayStream(bool) override {}
    bool timeAnnounceOn() override {
        return theme && mainwindow::ToggleOn(*theme, mainwindow::GridControls(mainwindow::grid()).ckTmAnn);
    }
    bool liveSourceOn() override { return mainwindow::grid().LiveStreamOn != 0; }
    void settingsOK() override {}
    bool settingsOpen() override { return false; }
    void markSettingsClosed() override {}
    void hideMinimalViewEditor() override {}
    void hideSearchWindow() override {}
    void GetWindowPos() override {}
    void CloseMidiInDevice() override {}
    void CloseMidiOutDevice(std::int32_t) override {}
    void setClipboardText(const std::string& text) override { clipboard = text; }

    std::string clipboard;
    // The theme the toggles are painted against (the fixture's); none reads the announcement as off.
    const mainwindow::ThemeState* theme = nullptr;
};

} // namespace sr::testing
