/*
 * Carries out STOP ALL and the change between the four panel tabs. A press on the stop button
 * sends the controller texts and goes on to evStop, which stops the slots and then whatever else
 * is running; the release sends the idle texts. A press on a tab button first disarms the tools
 * and then calls ChangeTab, which swaps the frames. The functions work on the settings and grid
 * they are given, reach the rest of the window through the grid's links, and note the last action
 * in LastCtrlName.
 */
#include "mainwindow/stop_tabs.h"

#include <QApplication>
#include <QWidget>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/tab_contents.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::mainwindow {
namespace {

// A frame hidden with the focus inside would hand it to the next control in the chain, often the stream
// address box, which takes every key for typing: the window takes it first, so its shortcuts stay live.
void keepFocusOutOfTabs(const GridState& grid) {
    QWidget* focus = QApplication::focusWidget();
    ui::Form* form = GridForm(grid);
    if (!focus || !form)
        return;
    // All four frames count, also the one about to be shown: with the focus inside tab 2, choosing
    // tab 2 again still moves it to the window.
    for (int k = 0; k <= 3; ++k)
        if (auto* f = GridControls(grid).fraTab[std::size_t(k)];
            f && (f == focus || f->isAncestorOf(focus))) {
            form->setFocus(Qt::OtherFocusReason);
            return;
        }
}

} // namespace

void evStop(const config::Settings& settings, const ThemeState& theme, GridState& grid,
            const audio::EngineState& engine,
            const std::array<audio::JingleSlot, audio::kSlotCount>& jingles) {
    Trap("frmMain.evStop", [&] {
        // Returns before LastCtrlName is written, so a stop during learning leaves no trace there.
        if (engine.MIDILearn == 1)
            return;
        grid.edits.LastCtrlName = "evStop";
        for (int i = 0; i < audio::kSlotCount; ++i)
            if (InUseSlot(settings, i))
                audio::StopStream(jingles[std::size_t(i)].play());
        GridLinks& l = gridLinks(grid);
        if (l.timeAnnounceOn())
            l.CkTmAnnTog();
        // Like the time announcement above, this is switched by a toggle, so it is called only
        // while on; an unguarded call would turn it on.
        if (ToggleOn(theme, GridControls(grid).b_tmAnJin))
            l.b_tmAnJinTog();
        if (l.liveSourceOn())
            l.StopPlayStream(false);
    });
}

void btStop_MouseDown(const config::Settings& settings, const ThemeState& theme, GridState& grid,
                      const audio::EngineShared& engine, const GridMidi& m, int button) {
    Trap("frmMain.btStop_MouseDown", [&] {
        // Button 2 never stops anything: it returns here whether or not the menu is offered.
        if (button == 2) {
            if (MidiMenuOffered(m, settings)) {
                grid.edits.LastCtrlName = "btStop";
                gridLinks(grid).midiControlMenu("btStop");
            }
            return;
        }
        // The pressed texts go to both MIDI outputs before the stop, and so also when evStop does
        // nothing because learning is on.
        SendMidi(Installed(engine.links), m.OutStopAllPressed, engine.state.MidiOutHandle);
        SendMidi(Installed(engine.links), m.MIDIOutFixedStopAllOn, m.MidiOutFixedHandle);
        evStop(settings, theme, grid, engine.state, engine.slotTable.jingles);
    });
}

void btStop_MouseUp(const audio::EngineShared& engine, const GridMidi& m, int) {
    Trap("frmMain.btStop_MouseUp", [&] {
        SendMidi(Installed(engine.links), m.OutStopAllIdle, engine.state.MidiOutHandle);
        SendMidi(Installed(engine.links), m.MIDIOutFixedStopAllOff, m.MidiOutFixedHandle);
    });
}

void ckTab_MouseDown(config::Settings& settings, const ThemeState& theme, GridState& grid, int n) {
    Trap("frmMain.ckTab_MouseDown", [&] {
        GridLinks& l = gridLinks(grid);
        // The assign tool is turned off through its own toggle; the seven others are disarmed
        // below by resetting their colours and the armed state.
        if (ToggleOn(theme, GridControls(grid).ckAssign))
            l.CkAssignTog();
        const MainControls& c = GridControls(grid);
        for (auto* b : {c.ckPlayStopI, c.ckAutoRepI, c.ckTouchI, c.ckNoStopI, c.ckLoopI, c.ckFXI, c.ckColorI})
            if (b) {
                b->setBackColor(theme.ThemeBackColor);
                b->setForeColor(theme.ThemeForeColor);
            }
        grid.ToolArmed = 0;
        l.ResetJingles(-1);
        grid.edits.LoopToolMode = 0;
        if (auto* loop = GridControls(grid).ckLoopI) {
            const std::string t = LangText("mckLoopI");
            // An empty language text leaves the caption as it stands.
            if (!t.empty())
                loop->setCaption(QString::fromStdString(t));
        }
        // ChangeTab returns early in minimal view, before it stores the tab, so the choice is
        // recorded here as well.
        settings.ActiveTab = std::uint8_t(n);
        ChangeTab(settings, grid, n);
    });
}

void ChangeTab(config::Settings& settings, GridState& grid, int n) {
    Trap("frmMain.ChangeTab", [&] {
        if (n < 0 || n > 3 || settings.MinimalView == 1)
            return;
        gridLinks(grid).ResetOption();
        settings.ActiveTab = std::uint8_t(n);
        // Has to come before the frames are hidden below, since hiding the one with the focus
        // would pass it on.
        keepFocusOutOfTabs(grid);
        TabDraw(settings, n);
        if (auto* t = GridControls(grid).ckTab[std::size_t(n)])
            t->setFontStyle(2);
        // The chosen frame is shown before the others are hidden, so the panel is not left without
        // a frame in between.
        if (auto* f = GridControls(grid).fraTab[std::size_t(n)])
            f->setVisible(true);
        for (int k = 0; k <= 3; ++k) {
            if (k == n)
                continue;
            if (auto* t = GridControls(grid).ckTab[std::size_t(k)])
                t->setFontStyle(0);
            if (auto* f = GridControls(grid).fraTab[std::size_t(k)])
                f->setVisible(false);
        }
        grid.edits.LastCtrlName = "TabCt-" + std::to_string(n);
    });
}

} // namespace sr::mainwindow
