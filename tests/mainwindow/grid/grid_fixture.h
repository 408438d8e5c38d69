/*
 * Lets a test work the grid as a user would and read back what the window shows, without waiting
 * for real time. SetUp switches the toolkit to its manual clock, scripted message boxes and
 * recorded shell requests, builds controls for the slots in use and attaches them to the grid
 * together with state held in the fixture's members. From then on Step drives audio and window
 * timers together, and a test reads the controls or changes that state directly. TearDown goes the
 * other way: timers off, grid detached, form deleted, then the engine. A derived fixture calls the
 * base SetUp first and the base TearDown last.
 */
#pragma once
// Test fixture for the live grid: the engine fixture's silent device on the manual clock, the toolkit's
// manual time, and a window of its own with a jingle button group per slot in use and the operation
// controls, attached to the grid as the program attaches frmMain.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/engine_links.h"
#include "audio/slot_play.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main_design.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/live_grid_wiring.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/refresh_tick.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "palette/slot_looks.h"
#include "platform/ui/clock.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/shell.h"
#include "tests/audio/engine_fixture.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/mainwindow/display/test_display_links.h"
#include "tests/mainwindow/grid/test_grid_links.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/look_reading_buttons.h"
#include "tests/support/test_startup_hooks.h"

namespace sr::testing {

class GridFixture : public EngineFixture {
protected:
    void SetUp() override {
        // The engine part comes first, since the lines below write into its links, its state and
        // the test settings.
        EngineFixture::SetUp();
        lookButtons.Bind();
        // Has to be on before the window is built and attached, so that timers started from there
        // on wait for Step instead of the real clock.
        ui::ManualTime::enable();
        ui::MsgBoxScript::enable();
        // Script and recorder are static and outlast a test, so answers, calls and requests left
        // by an earlier one are thrown away here.
        ui::MsgBoxScript::clear();
        ui::ShellRecorder::enable();
        ui::ShellRecorder::clear();
        timers.refreshTick = {}; // each test's tick starts with nothing cached
        sr::testing::runState().StartupDone = -1;
        // Messages are kept in the order they were sent, each with its port; Sent counts them by
        // text. The lambda holds this fixture, which is why it is set anew for each test.
        engineLinks.midiOut = [this](const std::string& m, std::int32_t port) { midi.emplace_back(m, port); };
        // Set before BuildWindow attaches the grid. The buttons start in the same kTheme, so an
        // idle button can be told from a painted one by its back colour.
        theme.ThemeBackColor = kTheme;
        theme.ThemeForeColor = 0;
        gridLinks.theme = &theme;
        config::Settings& s = sr::testing::TestSettings();
        s.JRemLevPos = 1;
        BuildWindow();
        StartGraph();
    }
    // Undoes SetUp from the window inwards. Nothing that can still fire or paint may be left when
    // the form is deleted.
    void TearDown() override {
        mainwindow::GridTimers& t = timers;
        // The timers are members and outlive the form, so one left running could tick into deleted
        // controls. A timer added to GridTimers belongs in this list too.
        for (ui::Timer* timer : {&t.TimerDispAndJButtons, &t.TimerWarnBlink, &t.TimerControlFlash,
                                 &t.TimerFadeOutLED, &t.TimerNotif, &t.TimerIdleClock, &t.TimerLoadPal,
                                 &t.Timerlstpaltop, &t.Timerlstpalbot, &t.TimerShutDown, &t.TimerMainPos,
                                 &t.TimerVU, &t.TimerKeyModifiers, &t.TimerPgUpDnPalLst, &t.SaveTimer})
            timer->setEnabled(false);
        // The grid lets go of the form and its controls before the delete, so it is not left with
        // pointers to freed ones.
        mainwindow::setGridForm(*freshGrid, nullptr, nullptr);
        delete form;
        form = nullptr;
        ui::ShellRecorder::disable();
        ui::MsgBoxScript::disable();
        ui::ManualTime::disable();
        lookButtons.Unbind();
        EngineFixture::TearDown();
    }

    // Makes the window and hands it to the grid. The form is a plain pointer owned by the fixture
    // and is freed in TearDown.
    void BuildWindow() {
        form = new ui::Form(QStringLiteral("frmMain"));
        for (int i = 0; i < audio::kSlotCount; ++i) {
            // A slot that the settings do not use gets no controls and is marked as having no
            // button, so the engine's table agrees with the window. Button and Bar are meant for
            // slots in use only.
            if (!mainwindow::InUseSlot(sr::testing::TestSettings(), i)) {
                sr::testing::TestEngine().slotTable.arrays.JButtonExists[std::size_t(i)] = 0;
                continue;
            }
            auto* b = form->add<ui::lvButtons_H>("b_jingle", i);
            // Sizes are in twips, 15 to a pixel: 104 by 49 pixels. The remaining bar's full width
            // of 1500 in the tests follows from this 1560.
            b->Move(0, 0, 1560, 735);
            b->setBackColor(kTheme);
            for (const char* n :
                 {"JRemLev", "lp_Jingle", "sq_Jingle", "fx_Jingle", "picPlaylist", "picbtnumber"})
                form->add<ui::PictureBox>(n, i);
            form->add<ui::Label>("lblPlaylist", i)->setCaption("P");
            form->add<ui::Label>("lblbtnumber", i);
        }
        // The design creates the operation controls, so it has to run before the loop below looks
        // them up by name and uses them without a null check.
        controls = mainwindow::BuildControlDesign(*form);
        for (const char* n : {"ckTmAnn", "b_tmAnJin", "ckAssign", "ckAutoRepI", "ckTouchI", "ckPlayStopI",
                              "ckNoStopI", "ckColorI", "ckFXI", "ckLoopI", "ckPlayStream", "ckMixByTa"})
            form->get<ui::lvButtons_H>(n)->setBackColor(kTheme);
        // Comes last, when all controls exist. The grid is handed the fixture's own timers, values
        // and theme, so a test can inspect or change those members and meet the grid's state.
        mainwindow::AttachGrid(*form, controls, sr::testing::TestSettings(), sr::testing::runState(),
                               *engineShared, {display, modifiers, *paletteState, theme, *freshGrid}, timers,
                               freshMainValues, gridMidi, saveHooks);
    }

    // Moves both clocks on: the audio renders and the window's timers fire.
    void Step(double ms) {
        // Time goes in strides of 10 ms, rounded up: Step(25) runs three rounds and moves 30 ms.
        // Short strides keep both clocks within 10 ms of each other, where one long jump would let
        // timers fire against audio far ahead.
        for (double done = 0; done < ms; done += 10) {
            // The audio goes first, so a timer firing in the same stride sees the position just
            // rendered.
            Render(10);
            ui::ManualTime::advance(10);
        }
    }

    ui::lvButtons_H* Button(int i) { return form->get<ui::lvButtons_H>("b_jingle", i); }
    ui::PictureBox* Bar(int i) { return form->get<ui::PictureBox>("JRemLev", i); }
    ui::Label* L(const char* name) { return form->get<ui::Label>(name); }
    ui::ListBox* paletteListView() { return form->get<ui::ListBox>("lstPal"); }
    // Joins the captions of the visible digit labels from left to right. With the hundreds, tens
    // and last digit hidden, the captions 2, :, 0, 5, . and 5 read "2:05.5"; a hidden label adds
    // nothing even if it still has an old caption.
    std::string Digits() {
        std::string out;
        for (const char* n : {"lblPosMinC", "lblPosMinD", "lblPosMin", "sepms", "lblPosSecD", "lblPosSecU",
                              "sepsd", "lblPosMisD", "lblPosMisC"})
            if (auto* l = L(n); l && l->Visible())
                out += l->Caption().toStdString();
        return out;
    }
    // Stops everything and lets the tick see it.
    void EvStopAndSettle() {
        // Stops the channels in BASS itself, past the grid, so the window learns of the stop only
        // from its own timers during the Step below.
        for (auto& j : sr::testing::TestEngine().slotTable.jingles)
            BASS_ChannelStop(j.play());
        Step(100);
    }
    // Compares the text alone; the same message sent to two ports counts twice.
    int Sent(const std::string& message) const {
        int n = 0;
        for (const auto& m : midi)
            n += m.first == message;
        return n;
    }

    // All three channels are equal, so the value reads the same whichever end red is stored at.
    static constexpr std::int32_t kTheme = 0xF0F0F0;
    ui::Form* form = nullptr;
    mainwindow::MainControls controls;
    std::vector<std::pair<std::string, std::int32_t>> midi;
    // Declared before lookButtons, whose initialiser reads the looks out of it; members are built
    // in this order and destroyed in reverse.
    FreshPaletteFiles paletteState;
    LookReadingButtons lookButtons{paletteState->looks};
    Fresh<mainwindow::GridState, mainwindow::InstallGridState, mainwindow::InstalledGridState> freshGrid;
    mainwindow::GridMidi gridMidi; // the MIDI texts the grid is handed
    // The timers the grid is handed.
    mainwindow::GridTimers timers;
    // The window's values the grid is handed.
    mainwindow::MainValues freshMainValues;
    // The window's own state, handed to the grid as the program hands frmMain's.
    mainwindow::DisplayState display;
    mainwindow::ModifierState modifiers;
    mainwindow::ThemeState theme;
    TestDisplayLinks displayLinks;
    TestSaveHooks saveHooks;
    TestStartupHooks startupCalls;
    TestGridLinks gridLinks; // a fixture that watches the grid's calls installs its own over it
};

} // namespace sr::testing
