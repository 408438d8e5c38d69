// The press road: the click dispatcher over modifier combinations and slot states, touch-mode
// releases, the LEDs of a press, drops, and STOP ALL for palette and hot jingles.
#include "core/config/run_state.h"
#include "mainwindow/press_road.h"
#include "mainwindow/stop_tabs.h"
#include "platform/ui/data_object.h"
#include "tests/mainwindow/grid/grid_fixture.h"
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

// Fixture for presses on jingle buttons. Tests go in either through Click, which calls the
// dispatcher directly, or through simulatePress and simulateRelease on the control, where the two
// halves of a click can be checked apart. Slot edits end up in calls as a name plus the slot
// number, such as "cut1".
class GridPress : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The overrides in Watched dereference this pointer without a check, so it has to be set
        // before the first press.
        links.calls = &calls;
    }
    // The road is built anew for each click, so a test may change settings, theme or modifiers
    // between two clicks.
    void Click(int slot) {
        mainwindow::btClic(
            mainwindow::pressRoad(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi),
            slot);
    }
    // Held keys are stored as -1 and released ones as 0. They stay as set until the next call, so
    // a test that goes on to a plain click must clear them.
    void Modifiers(bool ctrl, bool shift, bool alt) {
        sr::testing::TestEngine().state.CtrlDown = ctrl ? -1 : 0;
        sr::testing::TestEngine().state.ShiftDown = shift ? -1 : 0;
        sr::testing::TestEngine().state.AltDown = alt ? -1 : 0;
    }
    // Only BASS_ACTIVE_PLAYING counts; a paused or stalled channel reads as not playing.
    bool Plays(int slot) { return BASS_ChannelIsActive(J(slot).play()) == BASS_ACTIVE_PLAYING; }
    // Hot slots start at 96 while their ini keys start at 0, so slot 96 is stored as Path_0. The
    // tone and its key are written first, so both exist when the names and then the stream are
    // opened.
    void LoadHot(int slot, double seconds) {
        const std::string path = dir.file("hot" + std::to_string(slot) + ".wav");
        WriteTone(path, seconds);
        cImpulse(sr::testing::runState().HotJinglesIniPath)
            .WriteValue("Path_" + std::to_string(slot - 96), 0, "HotJingles", "", path);
        audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot), "HotJingles",
                         -1);
        audio::openStreams(sr::testing::TestEngine(), std::int16_t(slot));
    }

    std::vector<std::string> calls;
    // Records the edits without carrying them out: after "cut0" or "del0" slot 0 is still loaded,
    // which lets one test run many cases on the same slot.
    struct Watched : TestGridLinks {
        void clMove(int slot, const std::string& mode) override {
            calls->push_back(mode + std::to_string(slot));
        }
        void DelJing(int slot, bool file) override {
            calls->push_back((file ? "delfile" : "del") + std::to_string(slot));
        }
        void clRename(int slot) override { calls->push_back("rename" + std::to_string(slot)); }
        void clReloc(int slot) override { calls->push_back("reloc" + std::to_string(slot)); }
        void clAssign(int slot) override { calls->push_back("assign" + std::to_string(slot)); }
        void clAutoRepSet(int slot) override { calls->push_back("autorep" + std::to_string(slot)); }
        std::vector<std::string>* calls = nullptr;
    } links;
    // A reference into links, so it shows the latest text the dispatcher has put there.
    const std::string& clipboard = links.clipboard;
};

// Each row clicks one slot with one set of modifiers and names the single edit expected, or none,
// and whether the slot plays afterwards. Alt alone deletes, Ctrl+Alt deletes the file too, while
// Shift+Alt and all three keys together do nothing.
TEST_F(GridPress, ClickDispatcherOverModifiersAndSlotStates) {
    sr::testing::TestSettings().OpenReloc = 1;
    LoadTone(0, 5, "loaded.wav");
    // The path is stored but no such file is written, so loading marks slot 2 as missing. Slot 1
    // gets no path at all and stands for the empty button.
    Key(2, "Path_", dir.file("lost.wav"));
    Load(2);
    ASSERT_EQ(J(2).FileMissing, audio::kTrue);
    const int loaded = 0, empty = 1, lost = 2;
    struct Case {
        bool ctrl, shift, alt;
        int slot;
        const char* call; // "" for none
        bool plays;
    } cases[] = {
        {false, false, false, loaded, "", true},        {false, false, false, empty, "", false},
        {false, false, false, lost, "reloc2", false},   {true, false, false, empty, "cut1", false},
        {true, false, false, loaded, "cut0", false},    {true, true, false, loaded, "copy0", false},
        {false, true, false, loaded, "rename0", false}, {false, false, true, loaded, "del0", false},
        {true, false, true, loaded, "delfile0", false}, {false, true, true, loaded, "", false},
        {true, true, true, loaded, "", false},          {false, false, true, lost, "del2", false},
    };
    for (const Case& c : cases) {
        calls.clear();
        Modifiers(c.ctrl, c.shift, c.alt);
        Click(c.slot);
        EXPECT_EQ(calls.empty() ? std::string() : calls.front(), c.call)
            << c.ctrl << c.shift << c.alt << " slot " << c.slot;
        EXPECT_LE(calls.size(), 1u);
        EXPECT_EQ(Plays(c.slot), c.plays) << c.ctrl << c.shift << c.alt << " slot " << c.slot;
        // The name is noted even when the click leads to no edit: the plain click on the empty
        // slot still leaves "b_Jingle-1".
        EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "b_Jingle-" + std::to_string(c.slot));
        // The first row starts the 5-second tone in slot 0. Without this stop it could still be
        // sounding when later rows expect the same slot to be silent.
        BASS_ChannelStop(J(c.slot).play());
    }
    EXPECT_EQ(clipboard, "loaded") << "a cut or copy puts the button's caption on the clipboard";

    // A pending clip turns Ctrl and Ctrl+Shift into a paste.
    mainwindow::grid().edits.ClipSource = 5;
    // The clip source is set by hand because the recorded cuts leave none behind: the row after
    // "cut0" still gives "copy0", not a paste.
    for (bool shift : {false, true}) {
        calls.clear();
        Modifiers(true, shift, false);
        Click(loaded);
        EXPECT_EQ(calls, std::vector<std::string>{"paste0"});
    }
    // In global touch play a lost file's click does nothing, even with OpenReloc.
    sr::testing::TestSettings().Touch = 1;
    calls.clear();
    Modifiers(false, false, false);
    Click(lost);
    EXPECT_TRUE(calls.empty());
}

// A tool is armed here by painting its toggle in a colour other than the theme's, and disarmed by
// painting it kTheme again. With the assign tool armed, Ctrl and a click on empty slot 1 give
// "assign1", where the same click otherwise gives "cut1".
TEST_F(GridPress, ArmedToolsTakeTheClickBeforeModifiers) {
    LoadTone(0, 5, "loaded.wav");
    Button(0)->setCaption("loaded");
    form->get<ui::lvButtons_H>("ckAssign")->setBackColor(0xFFC0FF);
    Modifiers(true, false, false);
    Click(1); // the assign tool takes empty buttons too
    EXPECT_EQ(calls, std::vector<std::string>{"assign1"});
    form->get<ui::lvButtons_H>("ckAssign")->setBackColor(kTheme);

    form->get<ui::lvButtons_H>("ckAutoRepI")->setBackColor(0x80FFFF);
    Modifiers(false, false, false);
    calls.clear();
    Click(1); // no caption: the play-mode tools pass over it, and it is empty: nothing
    Click(0);
    EXPECT_EQ(calls, std::vector<std::string>{"autorep0"});
    // Slot 1 was clicked first but passed over, so it is not in the selection either.
    EXPECT_EQ(mainwindow::grid().SelectedJings, std::vector<int>{0});
    J(0).Seq = 1;
    calls.clear();
    Click(0);
    EXPECT_TRUE(calls.empty()) << "a sequential jingle is not changed by a play-mode tool";
    // The armed tool still uses up the click: the sequential jingle is neither changed nor
    // started.
    EXPECT_FALSE(Plays(0));
}

// Runs a press and a release on a second GridState, then checks that the installed one still holds
// its initial values. Code that reached for mainwindow::grid() instead of the road's grid would
// show up in the last three checks.
TEST_F(GridPress, APressChangesTheObjectsItIsHandedAndNoOthers) {
    LoadTone(0, 5, "loaded.wav");
    Button(0)->setCaption("loaded");
    form->get<ui::lvButtons_H>("ckAutoRepI")->setBackColor(0x80FFFF);
    mainwindow::GridState grid;
    mainwindow::setGridForm(grid, form, &controls); // the window comes with the state the press is handed
    const mainwindow::PressRoad installed =
        mainwindow::pressRoad(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi);
    // Everything but the grid is taken from the installed road, so any difference in the outcome
    // comes from the state handed in.
    const mainwindow::PressRoad road{grid,
                                     installed.midi,
                                     installed.engine,
                                     installed.engineLinks,
                                     installed.jingles,
                                     installed.arrays,
                                     installed.settings,
                                     installed.theme,
                                     installed.links,
                                     installed.shared};
    mainwindow::b_jingle_MouseDown(road, 0, 1, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"autorep0"});
    EXPECT_EQ(grid.SelectedJings, std::vector<int>{0});
    mainwindow::b_jingle_MouseUp(road, 1, 2, 0); // right release: the context menu of slot 1
    EXPECT_EQ(grid.DeleteTargetSlot, 1);
    EXPECT_EQ(grid.edits.EditJID, 1);
    // The right release leaves the bare control name, without the "-1" that a click on slot 1
    // would add.
    EXPECT_EQ(grid.edits.LastCtrlName, "b_Jingle");
    EXPECT_TRUE(mainwindow::grid().SelectedJings.empty());
    EXPECT_EQ(mainwindow::grid().DeleteTargetSlot, -1);
    EXPECT_TRUE(mainwindow::grid().edits.LastCtrlName.empty());
}

// Uses the control's own press and release because each half has its own message and its own
// effect on Pressed. A loaded slot starts on the press; a missing file asks for its new place only
// on the release.
TEST_F(GridPress, PressSendsItsLedsAndAMissingFileWaitsForTheRelease) {
    sr::testing::TestSettings().OpenReloc = 1;
    LoadTone(0, 5, "loaded.wav");
    mainwindow::GridMidi::SlotTexts down{}, play{};
    down[0] = "903C7F";
    play[0] = "903C40";
    gridMidi.OutJingleDown.bind(&down);
    gridMidi.OutJinglePlay.bind(&play);
    Button(0)->simulatePress(1);
    EXPECT_EQ(J(0).Pressed, 1);
    EXPECT_EQ(Sent("903C7F"), 1);
    EXPECT_TRUE(Plays(0));
    Button(0)->simulateRelease(1);
    EXPECT_EQ(J(0).Pressed, 0);
    EXPECT_EQ(Sent("903C40"), 1);
    // The last message sent is also remembered per slot, here the one from the release.
    EXPECT_EQ(sr::testing::TestEngine().slotTable.arrays.OutJingleLast[0], "903C40");
    EXPECT_EQ(mainwindow::grid().DeleteTargetSlot, 0);

    Button(0)->simulatePress(2);
    Button(0)->simulatePress(4);
    EXPECT_EQ(Sent("903C7F"), 1) << "right and middle presses do nothing";

    // Pressed stays 0 and nothing is recorded until the button is let go.
    Key(3, "Path_", dir.file("lost.wav"));
    Load(3);
    Button(3)->simulatePress(1);
    EXPECT_EQ(J(3).Pressed, 0);
    EXPECT_TRUE(calls.empty());
    Button(3)->simulateRelease(1);
    EXPECT_EQ(calls, std::vector<std::string>{"reloc3"});
    EXPECT_EQ(mainwindow::grid().DeleteTargetSlot, 3);
}

// With global touch on, slots 0 to 4 take play modes 0 to 4, and each is pressed and released
// once.
TEST_F(GridPress, TouchReleaseStopsModesZeroAndTwoOnly) {
    sr::testing::TestSettings().Touch = 1;
    for (int mode = 0; mode <= 4; ++mode) {
        LoadTone(mode, 5, "t" + std::to_string(mode) + ".wav");
        J(mode).PlayMod = std::uint8_t(mode);
    }
    for (int mode = 0; mode <= 4; ++mode) {
        Button(mode)->simulatePress(1);
        Button(mode)->simulateRelease(1);
    }
    // The tones last 5 s, so a slot that is silent after 600 ms was stopped by its release and did
    // not run out.
    Step(600);
    for (int mode = 0; mode <= 4; ++mode) {
        const bool stopped = mode == 0 || mode == 2;
        EXPECT_EQ(Plays(mode), !stopped) << "play mode " << mode;
    }
}

// Play mode 2 stops on release by itself, with the global setting left alone. The stop is gradual:
// the state is kPlayStopping right after the release, and the channel is silent by 600 ms.
TEST_F(GridPress, TouchModeOfAJingleStopsOnReleaseWithoutGlobalTouch) {
    LoadTone(0, 5, "t.wav");
    J(0).PlayMod = 2;
    Button(0)->simulatePress(1);
    Step(100);
    EXPECT_TRUE(Plays(0));
    Button(0)->simulateRelease(1);
    EXPECT_EQ(J(0).state(), audio::kPlayStopping);
    Step(600);
    EXPECT_FALSE(Plays(0));
}

// The checks follow the press with no Step between, so a stop that faded out over time would fail
// them.
TEST_F(GridPress, StopAllSilencesPaletteAndHotJinglesAtOnce) {
    LoadTone(0, 5, "p.wav");
    LoadHot(96, 5);
    Click(0);
    Click(96);
    ASSERT_TRUE(Plays(0));
    ASSERT_TRUE(Plays(96));
    form->get<ui::lvButtons_H>("btStop")->simulatePress(1);
    EXPECT_FALSE(Plays(0));
    EXPECT_FALSE(Plays(96));
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "evStop");
    // Gives the refresh tick time to paint the stopped button in the theme colour again.
    Step(50);
    EXPECT_EQ(Button(0)->BackColor(), kTheme);
    // Stopped slots play again on their next click.
    Click(0);
    EXPECT_TRUE(Plays(0));
}

// The extension is compared without regard to case, and a drop of two files is refused even when
// both are audio.
TEST_F(GridPress, DroppedFilesAreAssignedByTheirExtension) {
    struct Case {
        QStringList files;
        bool assigned;
    } cases[] = {
        {{"/music/a.mp3"}, true},  {{"/music/a.MP3"}, true},
        {{"/music/a.aiff"}, true}, {{"/music/a.exit"}, false}, // holds "xi" but is no audio extension
        {{"/music/a.txt"}, false}, {{"/music/a.mp3", "/music/b.mp3"}, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        // The assignment is only recorded, so slot 4 is in the same condition for each drop.
        Button(4)->simulateDrop(ui::DataObject::fromFiles(c.files));
        EXPECT_EQ(!calls.empty(), c.assigned) << c.files.join(",").toStdString();
    }
    EXPECT_EQ(sr::testing::TestSettings().LastcmDlgDir, "/music/");
}

// Arms a tool both by its colour and by ToolArmed, then presses tab 2: both must be reset, and of
// the four frames only number 2 may be left showing.
TEST_F(GridPress, TabsShowOneFrameAndDisarmTools) {
    form->get<ui::lvButtons_H>("ckFXI")->setBackColor(0xFFFF80);
    mainwindow::grid().ToolArmed = -1;
    form->get<ui::lvButtons_H>("ckTab", 2)->simulatePress(1);
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(form->get<ui::lvButtons_H>("ckFXI")->BackColor(), kTheme);
    for (int n = 0; n < 4; ++n) {
        // isHidden reads the frame's own flag, so the check holds even if the window around it is
        // not on screen; isVisible would depend on the parents too.
        EXPECT_EQ(form->get<QWidget>("fraTab", n)->isHidden(), n != 2) << n;
        EXPECT_EQ(form->get<ui::lvButtons_H>("ckTab", n)->FontStyle(), n == 2 ? 2 : 0);
    }
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "TabCt-2");
    EXPECT_EQ(sr::testing::TestSettings().ActiveTab, 2);
}

} // namespace
} // namespace sr::testing
