/*
 * Checks how DrawJButtons creates, hides and shows the control groups of the jingle slots as the
 * grid changes size. A group is a button with its satellites at one index, and slot 0 exists from
 * the start as the template. Groups are made once and kept: a smaller grid hides them, and a
 * larger one shows them again. The tests set the grid size in the shared settings before each call
 * and read the slot table and the window's control arrays afterwards.
 */
#include "mainwindow/jingle_buttons.h"

#include <gtest/gtest.h>

#include "core/config/run_state.h"
#include "mainwindow/form_draw.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/installing.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridState, sr::testing::FreshErrorTrap,
                                  sr::testing::FreshEngineShared>();
} // namespace

using namespace sr;
using namespace sr::mainwindow;
using sr::mainwindow::testing::WindowTest;

namespace {

// Keeps the total in step with the grid: the grid's buttons plus two hot rows as wide as the grid.
// For 6 x 5 that is 30 + 10 = 40. The total is held in one byte, so it must stay below 256; 8 x 12
// gives 120.
void setGrid(int rows, int cols) {
    auto& s = sr::testing::TestSettings();
    s.JinglesRows = std::uint8_t(rows);
    s.JinglesCols = std::uint8_t(cols);
    s.TotalJButtons = std::uint8_t(rows * cols + 2 * cols);
}

// Counts the elements that exist, hidden ones included, which is how the test tells hiding from
// destroying.
std::size_t groupsOf(const frmMain& f, const char* name) {
    return f.arrayIndexes(name).size();
}

} // namespace

TEST_F(WindowTest, MainwindowGroupsAreCreatedOnceAndHiddenWhenTheGridShrinks) {
    frmMain& f = MainForm();
    EXPECT_TRUE(HasIndex(f, "b_jingle", 0));
    EXPECT_FALSE(HasIndex(f, "b_jingle", 50));

    setGrid(6, 5);
    DrawJButtons(sr::testing::TestSettings(), 0);
    EXPECT_EQ(sr::testing::TestSettings().MaxJID, 29);
    for (int slot = 0; slot < audio::kSlotCount; ++slot) {
        // Grid slots run from 0 to MaxJID, and hot slots start at 96 whatever the grid size. Two
        // rows of five end at 105, and the range between the two stays unused.
        const bool expected = slot <= 29 || (slot >= 96 && slot <= 105);
        EXPECT_EQ(sr::testing::TestEngine().slotTable.arrays.JButtonExists[std::size_t(slot)],
                  expected ? 1 : 0)
            << slot;
        EXPECT_EQ(HasIndex(f, "b_jingle", std::int16_t(slot)), expected) << slot;
    }
    for (const char* name : kGroupArrays)
        EXPECT_EQ(groupsOf(f, name), 40u) << name;
    EXPECT_EQ(f.label("lblbtnumber", 17)->Caption(), "17");
    EXPECT_EQ(f.label("lblbtnumber", 96)->Caption(), "96");
    // Hot buttons belong to their own frame, so moving that frame moves them along.
    EXPECT_EQ(f.button(96)->parentWidget(), f.control("fraHotJingles"));
    EXPECT_EQ(f.button(29)->parentWidget(), f.control("fraJingles"));
    EXPECT_EQ(f.label("lblbtnumber", 17)->parentWidget(), f.picture("picbtnumber", 17));
    // New number boxes come out of the adjusted template.
    EXPECT_EQ(f.picture("picbtnumber", 17)->Height(), 120);
    EXPECT_EQ(f.label("lblbtnumber", 17)->Top(), -45);
    EXPECT_EQ(f.picture("picbtnumber", 17)->BorderStyle(), 0);
    EXPECT_FALSE(f.picture("JRemLev", 17)->Visible());
    EXPECT_TRUE(f.button(17)->Visible());

    // Stacking within a slot, from the bottom: the button, then its satellites.
    const auto children = f.control("fraJingles")->children();
    EXPECT_LT(children.indexOf(f.button(3)), children.indexOf(f.picture("JRemLev", 3)));
    EXPECT_LT(children.indexOf(f.picture("fx_Jingle", 3)), children.indexOf(f.picture("picbtnumber", 3)));

    setGrid(8, 12);
    DrawJButtons(sr::testing::TestSettings(), 0);
    // 96 grid slots and 24 hot slots, which fills the range from 0 to 119.
    EXPECT_EQ(groupsOf(f, "b_jingle"), 120u);

    setGrid(4, 4);
    sr::testing::TestEngine().slotTable.jingles[50].Path = "/x/kept.wav";
    DrawJButtons(sr::testing::TestSettings(), 0);
    EXPECT_EQ(groupsOf(f, "b_jingle"), 120u); // hidden, not destroyed
    // With 4 x 4 the slots in use are 0 to 15 and 96 to 103. These are slots just outside both
    // ranges, at the far ends and one in the middle.
    for (int slot : {16, 50, 95, 104, 119}) {
        EXPECT_EQ(sr::testing::TestEngine().slotTable.arrays.JButtonExists[std::size_t(slot)], 1);
        EXPECT_FALSE(f.button(slot)->Visible()) << slot;
        EXPECT_FALSE(f.label("lblbtnumber", slot)->Visible()) << slot;
    }
    EXPECT_TRUE(f.button(103)->Visible());
    EXPECT_EQ(sr::testing::TestEngine().slotTable.jingles[50].Path, "/x/kept.wav"); // the slot data stays

    // Growing back creates nothing; empty buttons get empty captions even without reading the slots.
    f.button(60)->setCaption("stale");
    f.button(60)->setToolTipText("stale");
    setGrid(8, 12);
    DrawJButtons(sr::testing::TestSettings(), 0);
    EXPECT_EQ(groupsOf(f, "b_jingle"), 120u);
    EXPECT_TRUE(f.button(50)->Visible());
    EXPECT_TRUE(f.label("lblbtnumber", 50)->Visible());
    EXPECT_EQ(f.button(60)->Caption(), "");
    EXPECT_EQ(f.button(60)->ToolTipText(), "");
}

// While the settings are being reset, the call updates MaxJID and adjusts the template's number
// box, but creates no groups: one button remains for a grid of 16.
TEST_F(WindowTest, MainwindowGroupsWhileSettingsAreResetOnlyRecount) {
    frmMain& f = MainForm();
    setGrid(4, 4);
    sr::testing::runState().ResettingSettings = 1;
    DrawJButtons(sr::testing::TestSettings(), 0);
    sr::testing::runState().ResettingSettings = 0;
    EXPECT_EQ(sr::testing::TestSettings().MaxJID, 15);
    EXPECT_EQ(groupsOf(f, "b_jingle"), 1u);
    EXPECT_EQ(f.picture("picbtnumber", 0)->Height(), 120);
}

// Asks for layout passes from inside the build, through the progress callback. They must not run
// on a half-built grid, and many requests must end in a single pass.
TEST_F(WindowTest, MainwindowPassesAskedForDuringTheBuildRunOnceAfterIt) {
    frmMain& f = MainForm();
    f.resize(900, 650);
    setGrid(6, 5);
    // A timer tick inside the build asks for passes; they wait and run once at its end.
    struct TickInsideTheBuild : GroupProgress {
        double percent = 0;
        void addSplashPercent(double step) override {
            // Called once for each new group, so the step adds up to the share of the splash bar
            // used by the build.
            percent += step;
            FormDraw(sr::testing::TestSettings(), "");
            TopLeds(sr::testing::TestSettings(), -1);
        }
    } tick;
    DrawJButtons(sr::testing::TestSettings(), 0, &tick);
    // The total is 40, so each step is 40 / 40 = 1, and slot 0 exists already: 39 steps give 39.
    EXPECT_DOUBLE_EQ(tick.percent, 39.0) << "40 / TotalJButtons for each of the 39 groups beside slot 0";
    EXPECT_EQ(dialog.gridWaitsEnded, 1); // every pass ends the settings dialog's grid wait
    EXPECT_EQ(f.updateLocks, 0);
    // The last button has the width computed by the pass, so the delayed pass did lay the finished
    // grid out.
    EXPECT_EQ(f.button(29)->Width(), f.pass.JButtonWidth);
}
