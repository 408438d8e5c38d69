/*
 * Carries the main window from a close request to the end of the program. The Exit button, its
 * hold timer and ExitWithoutQuestion all lead to the window's close(). Form_QueryUnload then
 * decides through `cancel` (-1 keeps the window, 0 lets it go), and Form_Unload takes down MIDI,
 * timers, audio and windows before ending the event loop. PowerOffArmed and the grid's
 * ExitWithoutQuestion flag steer both steps, so they must be set before close() is called.
 */
#include "mainwindow/main_lifecycle.h"

#include <QApplication>
#include <QTime>
#include <QWidget>
#include <utility>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/exit_programs.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/idle_rest.h"
#include "mainwindow/main_values.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/window_place.h"
#include "palette/palette_save.h"
#include "platform/ui/clock.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/no_focus.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {
namespace {

std::string timeNow(const config::Settings& settings) {
    QString format = QString::fromStdString(settings.TimeFormat);
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    // Qt's time format writes this marker as AP: hh:mm AM/PM becomes hh:mm AP and gives 03:05 PM
    // at five past three in the afternoon.
    format.replace(QStringLiteral("AM/PM"), QStringLiteral("AP"));
    return ui::Clock::now().time().toString(format).toStdString();
}

// No is the default button, so a stray Enter does not agree; a result other than Yes counts as a
// refusal.
bool askYes(const std::string& key, const GridState& g) {
    return ui::MsgBox(QString::fromStdString(LangText(key)),
                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, QStringLiteral("Stingrack"),
                      GridForm(g)) == ui::vbYes;
}

bool unsavedButtons() {
    return ButtonEditsUnsaved();
}

// Writes the open palette and the hot jingles; false when the palette has no name yet (the hot jingles
// are written all the same).
bool saveButtons(palette::PaletteFileState& files, config::Settings& settings, const GridState& g) {
    const std::string& palette = settings.PaletteIndex;
    const auto* list = GridControls(g).lstPal;
    if (palette.empty() || !list || list->Text().isEmpty()) {
        palette::CloseFileHotJingles(files, settings);
        return false;
    }
    palette::SaveOpenPalette(files, settings, palette);
    return true;
}

} // namespace

void Form_QueryUnload(palette::PaletteFileState& files, config::Settings& s, const ThemeState& theme,
                      GridState& g, config::RunState& run, DisplayState& display, GridTimers& timers,
                      MainValues& values, config::SaveHooks& save, int& cancel) {
    Trap("frmMain.Form_QueryUnload", [&] {
        // Starts as a refusal, so each early return below leaves the window open.
        cancel = -1;
        gridLinks(g).settingsOK();
        g.SearchBoxOpen = 0;
        gridLinks(g).markSettingsClosed();
        g.MixerOpen = 0;
        // The exit's Yes named the palette first: this close is the one it asked for.
        bool confirmed = std::exchange(values.exitAfterNaming, false) && !unsavedButtons();
        if (unsavedButtons()) {
            if (g.ExitWithoutQuestion) {
                // Nobody is there to answer: keep the edits.
                if (!saveButtons(files, s, g))
                    ErrLog("The unnamed palette's buttons were not saved at the session end",
                           "frmMain.Form_QueryUnload");
            } else {
                // Yes saves, No drops the edits and lets the close go on, Cancel keeps the window.
                const int answer = ui::MsgBox(QString::fromStdString(LangText("mMsSaveAtExit")),
                                              ui::vbYesNoCancel | ui::vbExclamation,
                                              QStringLiteral("Stingrack"), GridForm(g));
                if (answer == ui::vbCancel) {
                    g.PowerOffArmed = false;
                    return;
                }
                // When Yes cannot save for lack of a name, a name already typed in naming mode is
                // tried. If that fails too, exitAfterNaming is set and this close is refused. Once
                // the palette is named and saved, the next close finds the flag set and nothing
                // unsaved, so it counts as confirmed and skips the quit question.
                if (answer == ui::vbYes && !saveButtons(files, s, g) &&
                    !(NamingMode(s, theme, g) && SaveUnderTypedName(files, s, theme, g, values) &&
                      !unsavedButtons())) {
                    // A palette without a name is named first; naming it ends the program.
                    values.exitAfterNaming = true;
                    if (NamingMode(s, theme, g)) {
                        if (auto* box = GridControls(g).txtSave)
                            box->setFocus();
                    } else {
                        ErrClick(files, s, run, theme, g, values, display, timers);
                    }
                    g.PowerOffArmed = false;
                    return;
                }
                confirmed = true;
            }
        }
        // The order matters: a close without questions wins over the rest, and a ready update asks
        // its own question even when the exit is confirmed or the power-off armed.
        if (g.ExitWithoutQuestion) {
            cancel = 0;
        } else if (g.UpdateReady == 1) {
            if (askYes("sCheckUpdateComplete", g))
                cancel = 0;
        } else if (s.ConfirmExit == 1 && !g.PowerOffArmed && !confirmed) {
            if (askYes("mMsquit", g))
                cancel = 0;
        } else {
            cancel = 0;
        }
        if (cancel == 0)
            config::SaveSRini(s, run, save);
        else
            g.PowerOffArmed = false; // the window stays: the hold's power-off does not outlive this close
    });
}

void Form_Unload(const config::Settings& s, GridState& g, config::RunState& run, GridTimers& t,
                 MainValues& values, const GridMidi& m, const audio::EngineShared& engine) {
    Trap("frmMain.Form_Unload", [&] {
        // The reset goes out while the output handle is still open; once the device is closed
        // there is nothing to send it through.
        SendMidi(Installed(engine.links), m.OutReset, engine.state.MidiOutHandle);
        gridLinks(g).CloseMidiInDevice();
        gridLinks(g).CloseMidiOutDevice(engine.state.MidiOutHandle);
        gridLinks(g).CloseMidiOutDevice(m.MidiOutFixedHandle);

        GridEdits& edits = g.edits;
        edits.ClipSource = edits.ClipTarget = -1;
        run.MainNotReady = 1;
        EndIdleRest(t.rest);                      // nothing wakes the timers below again
        t.TimerDispAndJButtons.setEnabled(false); // the tick must not run on a freed engine

        if (QWidget* w = GridForm(g))
            w->hide();
        startup::startupHooks().FreeBASS();
        RemoveMinSize(GridForm(g));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != GridForm(g) && w->isVisible())
                w->hide();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != GridForm(g))
                ui::RemCtrlFocus(w, "Unload");

        ErrLog("", "Program normal exit at " + timeNow(s), false);

        // A session that is ending (or an error stop) starts nothing more.
        if (!g.ExitWithoutQuestion && g.UpdateReady == 0 && (s.ShutdownOnQuit == 1 || g.PowerOffArmed))
            PowerOff();
        // Excludes the power-off above, which needs UpdateReady 0: with an update ready and
        // ShutdownOnQuit 1, the upgrader starts and PowerOff is not called.
        if (!g.ExitWithoutQuestion && g.UpdateReady == 1)
            StartUpgrader(run);
    });
    values.unloaded = true;
    // The main window was hidden above, so its close no longer counts as the last window's: end here.
    QCoreApplication::exit(0);
}

bool MainWindowUnloaded(const MainValues& values) {
    return values.unloaded;
}

void CloseMainWindow(const GridState& grid) {
    if (QWidget* w = GridForm(grid))
        w->close();
}

// True means close() was called; false means nothing was closed but perhaps a modal box, and the
// caller has to try again. With two nested boxes that each accept closing, two calls return false
// and the third reaches the window.
bool ExitWithoutQuestion(GridState& grid, const config::RunState& run) {
    QWidget* w = GridForm(grid);
    if (!w || run.StartupDone != -1)
        return false;
    // A question still open (the quit question itself, a dialog) runs its own event loop: dismiss it
    // first, and close once it has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return false;
    }
    grid.ExitWithoutQuestion = true;
    w->close();
    return true;
}

// The press closes nothing itself: it clears the mark of an earlier hold and, if the setting asks
// for it, starts the hold timer. Button 2 starts no hold.
void btExit_MouseDown(const config::Settings& settings, const GridState& grid, ui::Timer& shutDown,
                      MainValues& values, int button) {
    Trap("frmMain.btExit_MouseDown", [&] {
        gridLinks(grid).hideMinimalViewEditor();
        gridLinks(grid).settingsOK();
        values.exitHoldFired = false;
        if (button != 2 && settings.HoldExitToShutDown == 1)
            shutDown.setEnabled(true);
    });
}

// Stopping the timer first makes an early release an ordinary exit. After a fired hold, the
// timer's handler has already asked for the close, so the release must not ask again.
void btExit_MouseUp(const GridState& grid, ui::Timer& shutDown, const MainValues& values, int button) {
    Trap("frmMain.btExit_MouseUp", [&] {
        shutDown.setEnabled(false);
        if (button == 2 || values.exitHoldFired)
            return;
        CloseMainWindow(grid);
    });
}

// Stops itself first, so that one hold fires once even while a question opened by the close runs
// its own event loop. The armed power-off also makes Form_QueryUnload skip the quit question.
void TimerShutDown_Timer(ui::Timer& shutDown, MainValues& values, GridState& grid) {
    Trap("frmMain.TimerShutDown_Timer", [&] {
        shutDown.setEnabled(false);
        values.exitHoldFired = true;
        grid.PowerOffArmed = true;
        CloseMainWindow(grid);
    });
}

void TimerMainPos_Timer(const GridState& grid) {
    Trap("frmMain.TimerMainPos_Timer", [&] {
        QWidget* w = GridForm(grid);
        // A minimised, maximised or full-screen window is passed over, since its position is not
        // that of its normal state.
        if (w && !w->isMinimized() && !w->isMaximized() && !w->isFullScreen())
            gridLinks(grid).GetWindowPos();
    });
}

} // namespace sr::mainwindow
