// The main window's shortcuts: every key of the table through the window's key preview (real key
// events, the modifier poll on the manual clock), the repeat guard of PgUp/PgDn, Space and its
// release, and keys that must never reach the focused control.
#include <QCoreApplication>
#include <QKeyEvent>

#include "core/config/run_state.h"
#include "mainwindow/key_table.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "palette/palette_links.h"
#include "platform/ui/check_box.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/mainwindow/grid/test_window_actions.h"
#include "tests/platform/ini/ini_test_util.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

// Collects what a key causes in one log, whether it arrives through the window actions or through
// the grid's links, so a test compares the effects and their order in one go.
class GridKeys : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        paletteState->PaletteIni.SetFileName(sr::testing::runState().PaletteIniPath);
        // Both log pointers are null until these two lines, so no key may be pressed earlier in
        // the set-up.
        actions.shared = &log;
        links.log = &log;
        // 0 means that no page key is being guarded; a value left over could swallow the first
        // PgUp or PgDn of a test as a repeat.
        freshMainValues.LastPalKey = 0;
        // -1 stands for no jingle played yet, in which case Space does nothing. Tests of Space set
        // a slot number first.
        sr::testing::TestEngine().state.LastPlayedJID = -1;
        sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.ShiftDown =
            sr::testing::TestEngine().state.AltDown = 0;
        ui::InputState::setModifiers(Qt::NoModifier);
    }
    void TearDown() override {
        // The held modifiers are static as well and would otherwise reach the next test.
        ui::InputState::reset();
        timers.TimerKeyModifiers.setEnabled(false);
        timers.TimerPgUpDnPalLst.setEnabled(false);
        GridFixture::TearDown();
    }

    // The keys held as the poll sees them.
    void Hold(Qt::KeyboardModifiers m) {
        // Sets the modifiers and then lets time pass, because the program learns of them from a
        // timer's poll. Without the Step a key pressed next would still meet the former CtrlDown,
        // ShiftDown and AltDown.
        ui::InputState::setModifiers(m);
        Step(90);
    }
    // A key pressed and released on the focused palette list; `mods` go with the event itself.
    void Press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The events go to the list and not to the form, so a shortcut works only if the window's
        // key preview sees the key before the focused control does.
        QWidget* target = paletteListView();
        // Space carries its character as a real keyboard event would; the other keys are sent
        // without text.
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, qtKey == Qt::Key_Space ? " " : "");
        // sendEvent delivers at once and returns when the key has been handled, so the caller can
        // read the log straight after Press, and the event may live on the stack.
        QCoreApplication::sendEvent(target, &down);
        // The release follows with no time in between. It does not clear the page-key guard, which
        // waits for its timer.
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods);
        QCoreApplication::sendEvent(target, &up);
    }
    void Palettes(const std::vector<std::string>& names) {
        // Each name becomes a palette by having one key written under it. The file is missing on
        // purpose, as these tests need the list entries and no sound.
        for (const std::string& n : names)
            Key(0, "Path_", dir.file("missing.wav"), n);
        mainwindow::lstPalRefresh(*paletteState, *freshGrid);
    }

    std::vector<std::string> log;
    // The actions write into the one log with the grid's links and the tab changes.
    struct Actions : TestWindowActions {
        void called(const std::string& name) override { shared->push_back(name); }
        std::vector<std::string>* shared = nullptr;
    } actions;
    // The grid's links write into it too; a stop all asks whether the announcement is on.
    struct Watched : TestGridLinks {
        void CkAssignTog() override { log->push_back("assign"); }
        void CkTmAnnTog() override { log->push_back("time announce"); }
        void b_tmAnJinTog() override { log->push_back("announce jingle"); }
        // The question is the trace: a stop all asks it, so the entry shows that the stop was
        // begun. The answer false lets the stop go on as if no announcement were on.
        bool timeAnnounceOn() override {
            log->push_back("stop all");
            return false;
        }
        // Kept apart from the log, with slot and mode run together: slot 3 and mode "cut" give
        // "3cut".
        void clMove(int slot, const std::string& mode) override {
            moves.push_back(std::to_string(slot) + mode);
        }
        std::vector<std::string>* log = nullptr;
        std::vector<std::string> moves;
    } links;
};

using Log = std::vector<std::string>;

// Presses each key once in the same window and compares the whole log, so an extra effect fails a
// row as surely as a missing one. An empty list means the key must do nothing.
TEST_F(GridKeys, TheKeyTable) {
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers event; // modifiers of the key event itself
        Qt::KeyboardModifiers held;  // modifiers the poll saw
        Log expected;
    };
    // Event and held modifiers are separate columns because the program has two sources for them.
    // Alt+F9 has Alt in the event alone, so that row passes only if F9 looks at the event and not
    // at the poll.
    const Row rows[] = {
        {"F1", Qt::Key_F1, {}, {}, {"shortcuts"}},
        {"F2", Qt::Key_F2, {}, {}, {"settings"}},
        {"F3 without the search window", Qt::Key_F3, {}, {}, {"search"}},
        {"F4 without Alt", Qt::Key_F4, {}, {}, {}},
        {"F5", Qt::Key_F5, {}, {}, {"tab 0"}},
        {"F6", Qt::Key_F6, {}, {}, {"tab 1"}},
        {"F7", Qt::Key_F7, {}, {}, {"tab 2"}},
        {"F8", Qt::Key_F8, {}, {}, {"tab 3"}},
        {"F9", Qt::Key_F9, {}, {}, {"minimal view"}},
        {"Alt+F9 changes the spacing, not the view", Qt::Key_F9, Qt::AltModifier, {}, {"draw "}},
        {"F10", Qt::Key_F10, {}, {}, {"draw init"}},
        {"F11", Qt::Key_F11, {}, {}, {"window mode"}},
        {"Delete", Qt::Key_Delete, {}, {}, {"delete"}},
        {"Esc", Qt::Key_Escape, {}, {}, {"stop all"}},
        {"X", Qt::Key_X, {}, {}, {}},
        {"Alt+X", Qt::Key_X, Qt::AltModifier, Qt::AltModifier, {"console"}},
        {"R", Qt::Key_R, {}, {}, {"auto repeat"}},
        {"Ctrl+R acts as R", Qt::Key_R, Qt::ControlModifier, Qt::ControlModifier, {"auto repeat"}},
        {"T", Qt::Key_T, {}, {}, {"touch"}},
        {"M", Qt::Key_M, {}, {}, {"auto mix"}},
        {"A", Qt::Key_A, {}, {}, {"assign"}},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Qt::ControlModifier, {}},
        {"S", Qt::Key_S, {}, {}, {"tab 0"}},
        {"F", Qt::Key_F, {}, {}, {"tab 3", "fx tool"}},
        {"L", Qt::Key_L, {}, {}, {"tab 3", "loop tool"}},
        {"N", Qt::Key_N, {}, {}, {"tab 1", "time announce"}},
        {"C", Qt::Key_C, {}, {}, {"tab 1", "announce jingle"}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, Qt::ControlModifier, {"copy all"}},
        {"Alt+C without a script", Qt::Key_C, Qt::AltModifier, Qt::AltModifier, {}},
        {"Ctrl+Alt+C",
         Qt::Key_C,
         Qt::ControlModifier | Qt::AltModifier,
         Qt::ControlModifier | Qt::AltModifier,
         {}},
        {"Space before any jingle played", Qt::Key_Space, {}, {}, {}},
        {"Home", Qt::Key_Home, {}, {}, {}},
        {"Enter", Qt::Key_Return, {}, {}, {}},
        {"Q", Qt::Key_Q, {}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Hold(r.held);
        // All rows share one window, so each starts again from tab 0 and outside naming mode. The
        // S row opens that mode, which ends the key preview; left on, it would keep the following
        // keys from the table.
        mainwindow::ChangeTab(sr::testing::TestSettings(), *freshGrid, 0);
        mainwindow::NotSavePal(sr::testing::TestSettings(), theme, *freshGrid);
        // Cleared after the reset above, so that entries caused by the reset are not counted for
        // the key.
        log.clear();
        // A tab switch shows as the tab the window switched to, before what the key did next.
        sr::testing::TestSettings().ActiveTab = 9;
        Press(r.key, r.event);
        // 9 is none of the tabs the rows switch to, so even a switch to tab 0 from tab 0 is
        // noticed. For F the tab becomes 3 and "tab 3" goes in front of "fx tool"; for F1 the 9
        // stays and nothing is added.
        if (sr::testing::TestSettings().ActiveTab != 9)
            log.insert(log.begin(), "tab " + std::to_string(sr::testing::TestSettings().ActiveTab));
        EXPECT_EQ(log, r.expected);
    }
    ui::InputState::setModifiers(Qt::NoModifier);
    Step(90);
    // F3 with the search window open closes it.
    mainwindow::grid().SearchBoxOpen = 1;
    log.clear();
    Press(Qt::Key_F3);
    EXPECT_EQ(log, Log{"close search"});
    mainwindow::grid().SearchBoxOpen = 0;
    // S opens naming mode; the window stops previewing keys so typing reaches the name box.
    Press(Qt::Key_S);
    EXPECT_TRUE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
    EXPECT_FALSE(form->KeyPreview());
    // Leaving naming mode has to give the key preview back, or the shortcuts would stay dead after
    // a palette was named.
    mainwindow::NotSavePal(sr::testing::TestSettings(), theme, *freshGrid);
    EXPECT_TRUE(form->KeyPreview());
}

// Presses each cycling key until its cycle closes and checks the stops on the way: F10 has three
// positions, Alt+F9 has two.
TEST_F(GridKeys, FunctionKeyCyclesReturnToWhereTheyStarted) {
    config::Settings& s = sr::testing::TestSettings();
    s.HotJinglesPos = 0;
    std::vector<int> seen;
    for (int k = 0; k < 3; ++k) {
        Press(Qt::Key_F10);
        seen.push_back(s.HotJinglesPos);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    s.JoinedJButtons = 0;
    s.HotJinglesGap = 0;
    // A gap other than 0, so that the second Alt+F9 has something to bring back: 120 goes to 0
    // when the buttons are joined and returns to 120.
    freshMainValues.ButtonGap = 120;
    Press(Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(s.JoinedJButtons, 1);
    EXPECT_EQ(s.HotJinglesGap, 60);
    EXPECT_EQ(freshMainValues.ButtonGap, 0);
    Press(Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(s.JoinedJButtons, 0);
    EXPECT_EQ(s.HotJinglesGap, 0);
    EXPECT_EQ(freshMainValues.ButtonGap, 120);
    // Alt+F9 must not also count as a plain F9, which is the key for the minimal view.
    EXPECT_EQ(s.MinimalView, 0);
}

TEST_F(GridKeys, ArrowsAndHomeNeverMoveTheFocusedList) {
    Palettes({"alpha", "Mike", "Zulu"});
    // The middle entry is chosen so that a step either way would change the text; on the first or
    // last one a move could go unnoticed.
    mainwindow::SelectPalette(*freshGrid, "Mike");
    // With the focus on it the list would handle arrows, Home and End by itself, so the window has
    // to take those keys before they arrive.
    paletteListView()->setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Left})
        Press(key);
    EXPECT_EQ(paletteListView()->Text(), "Mike");
}

TEST_F(GridKeys, PageKeysStepOncePerPressUntilTheGuardClears) {
    Palettes({"a", "b", "c", "d"});
    mainwindow::SelectPalette(*freshGrid, "a");
    // A held key repeats before the 10 ms guard has ticked: one step.
    Press(Qt::Key_PageDown);
    // The guard compares with the key pressed last, and no time has passed since, so this press is
    // taken for a repeat: the list goes from "a" to "b" and not to "c".
    Press(Qt::Key_PageDown);
    EXPECT_EQ(paletteListView()->Text(), "b");
    // Two strides of 10 ms, enough for the guard's timer to tick and forget the key.
    Step(20);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(paletteListView()->Text(), "c");
    // Another key is no repeat: PgDn at once followed by PgUp steps twice.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(paletteListView()->Text(), "b");
    // The step also stores the new palette's name in the settings, so the selection and the
    // setting have to change together.
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "b");
    // A disabled list only moves the focus.
    Step(20);
    paletteListView()->setEnabled(false);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(paletteListView()->Text(), "b");
    // The press on the disabled list did not arm the guard; it still has the 0 that the Step
    // before it left.
    EXPECT_EQ(freshMainValues.LastPalKey, 0);
}

// Calls the play routine directly for the table of settings, then presses the real key once for
// the path with Ctrl held.
TEST_F(GridKeys, SpacePlaysTheLastJingleThroughTheDispatcher) {
    LoadTone(3, 5);
    sr::testing::TestEngine().state.LastPlayedJID = 3;
    config::Settings& s = sr::testing::TestSettings();
    struct Row {
        const char* what;
        int touch, inhibit;
        bool playing;
        bool plays;
    };
    // Touch 0 plays unless the space bar is inhibited. Touch 1 plays only while the jingle is
    // idle, since a held key repeats and would restart it again and again. The 2 stands for the
    // values outside these two.
    const Row rows[] = {
        {"normal", 0, 0, false, true},
        {"space bar switched off", 0, 1, false, false},
        {"touch play, idle", 1, 0, false, true},
        {"touch play, already playing: a key repeat does not restart it", 1, 0, true, false},
        {"any other touch value", 2, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        s.Touch = std::uint8_t(r.touch);
        s.InhibSpBar = std::uint8_t(r.inhibit);
        // The flag alone is set and no audio is started, which is enough for the choice tested
        // here.
        J(3).setPlaying(r.playing ? audio::kTrue : audio::kFalse);
        // The dispatcher leaves the name of the button it acted for, "b_Jingle-3", in this field.
        // It is emptied in each round, or a row that must not play would find the name from the
        // row before.
        mainwindow::grid().edits.LastCtrlName.clear();
        mainwindow::PlayJing(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi, 3);
        EXPECT_EQ(mainwindow::grid().edits.LastCtrlName == "b_Jingle-3", r.plays);
    }
    // Through the key: a held Ctrl makes Space do the edit action (the clipboard gets the caption).
    s.Touch = 0;
    s.InhibSpBar = 0;
    J(3).setPlaying(audio::kFalse);
    // The edit action depends on the polled modifier, so Ctrl goes through Hold; the key event
    // itself carries none.
    Hold(Qt::ControlModifier);
    Press(Qt::Key_Space);
    EXPECT_EQ(links.moves, std::vector<std::string>{"3cut"});
}

// Calls the release handler twice for slot 2, with PlayMod 2 and then 0, and expects the first
// call alone to play.
TEST_F(GridKeys, SpaceReleasedReplaysATouchJingle) {
    LoadTone(2, 5);
    sr::testing::TestEngine().state.LastPlayedJID = 2;
    int clicks = 0;
    J(2).PlayMod = 2;
    mainwindow::grid().edits.LastCtrlName.clear();
    int code = ui::vbKeySpace;
    mainwindow::frmMain_KeyUp(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi, code,
                              0);
    // The handler takes the key code by reference and sets it to 0 to say that the key is used up,
    // in the Visual Basic manner.
    EXPECT_EQ(code, 0);
    clicks += mainwindow::grid().edits.LastCtrlName == "b_Jingle-2";
    J(2).PlayMod = 0;
    mainwindow::grid().edits.LastCtrlName.clear();
    // Has to be set again, because the call above left 0 in it and the second one would otherwise
    // see no Space.
    code = ui::vbKeySpace;
    mainwindow::frmMain_KeyUp(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi, code,
                              0);
    clicks += mainwindow::grid().edits.LastCtrlName == "b_Jingle-2";
    EXPECT_EQ(clicks, 1) << "only a touch jingle is played again on release";
}

TEST_F(GridKeys, AltCRunsOnlyAScriptOfThisUserLongerThanThreeBytes) {
    const std::string script = dir.file("myscript.bat");
    struct Row {
        const char* what;
        std::string body;
        QFileDevice::Permissions mode;
        bool runs;
    };
    const auto own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Each refused row breaks one condition only: "ls\n" is exactly three bytes with the owner's
    // permissions, and the last row is long enough but writable by others. So the length limit and
    // the permission test are proved separately.
    const Row rows[] = {
        {"a script of this user", "echo on air\n", own, true},
        {"three bytes only", "ls\n", own, false},
        {"writable by others", "echo on air\n", own | QFileDevice::WriteOther, false},
    };
    Hold(Qt::AltModifier);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WriteBytes(script, r.body);
        // The same file serves all rows and keeps its mode when rewritten, so the mode is set in
        // each round, after the content.
        QFile::setPermissions(QString::fromStdString(script), r.mode);
        ui::ShellRecorder::clear();
        Press(Qt::Key_C, Qt::AltModifier);
        // An assertion that ends the test, since the lines below index the first request and must
        // not do so on an empty list.
        ASSERT_EQ(ui::ShellRecorder::requests().size(), r.runs ? 1u : 0u);
        if (r.runs) {
            EXPECT_EQ(ui::ShellRecorder::requests()[0].target, "/bin/sh");
            EXPECT_EQ(ui::ShellRecorder::requests()[0].args, QStringList{QString::fromStdString(script)});
        }
    }
}

} // namespace
} // namespace sr::testing
