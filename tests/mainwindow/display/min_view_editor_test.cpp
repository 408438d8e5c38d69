// The minimal-view element editor: its gap arithmetic as tables, then drags, clicks and reset on the real
// window, with the settings they store and the redraws they ask for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "mainwindow/main_values.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/min_view_order.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

using namespace mainwindow;

TEST(MinViewOrder, GapsAlongTheRow) {
    struct Case {
        int x;
        std::optional<int> gap;
    } cases[] = {{0, 1},
                 {359, 1},
                 {360, std::nullopt},
                 {630, std::nullopt},
                 {631, 2},
                 {1199, 2},
                 {1200, std::nullopt},
                 {3151, 5},
                 {3719, 5},
                 {5671, 8},
                 {6239, 8},
                 {6240, std::nullopt},
                 {6600, std::nullopt},
                 {6601, 9},
                 {9000, 9},
                 {-1, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(MVGapAt(c.x), c.gap) << c.x;
    EXPECT_EQ(MVPointerX(300, 120), 435);
    EXPECT_EQ(MVSlotOfLeft(2640), 4);
    EXPECT_EQ(MVSlotOfLeft(2641), 0);
    EXPECT_FALSE(MVMarkerWanted(4, 4));
    EXPECT_FALSE(MVMarkerWanted(5, 4));
    EXPECT_TRUE(MVMarkerWanted(6, 4));
}

TEST(MinViewOrder, DropOrdersAndHiddenBits) {
    struct Case {
        int element, from, gap;
        const char* order;
    } cases[] = {
        {1, 1, 5, "2,4,8,1,16,32,64,128"},
        {8, 4, 1, "8,1,2,4,16,32,64,128"},
        {2, 2, 9, "1,4,8,16,32,64,128,2"},
        {128, 8, 1, "128,1,2,4,8,16,32,64"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVDropOrder(kMVDefaultOrder, c.element, c.from, c.gap), c.order)
            << c.element << "->" << c.gap;
    EXPECT_EQ(MVDropOrder("1,2,4", 1, 1, 5), "") << "a short order is left alone";
    EXPECT_EQ(MVHiddenBits(36), (std::vector<int>{32, 4}));
    EXPECT_EQ(MVHiddenBits(255).size(), 8u);
    EXPECT_TRUE(MVHiddenBits(0).empty());
    EXPECT_EQ(MVOrderBits("2,4,x,8"), (std::vector<int>{2, 4}));
}

class MinViewEditorTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        startupCalls.formDraw = [this](const std::string& kind) { draws.push_back(kind); };
        MVElmtsEditing = true;
        frmMinViewElmts& f = MinViewElmts(sr::testing::TestSettings(), values);
        f.btReset_Click();
        draws.clear();
    }
    void TearDown() override {
        MVElmtsEditing = false;
        GridFixture::TearDown();
    }
    // Presses element `bit`, moves the pointer to the row place x (twips) and releases it.
    void Drag(int bit, int x) {
        frmMinViewElmts& f = MinViewElmts(sr::testing::TestSettings(), values);
        ui::lvButtons_H* b = f.element(bit);
        b->MouseDown.raise(1, 0, 10, 10);
        b->MouseMove.raise(1, 0, float(x - b->Left() - 15), 10);
        b->MouseUp.raise(1, 0, float(x - b->Left() - 15), 10);
    }
    std::string ButtonOrder() { return MinViewElmts(sr::testing::TestSettings(), values).MVPos2Order(); }
    MainValues values; // the main window's, whose hidden list the editor rebuilds
    std::vector<std::string> draws;
};

TEST_F(MinViewEditorTest, DraggingIntoAGapReordersTheRowAndTheSetting) {
    config::Settings& s = sr::testing::TestSettings();
    Drag(1, 3400); // gap 5
    EXPECT_EQ(s.MVElmtsOrder, "2,4,8,1,16,32,64,128");
    EXPECT_EQ(ButtonOrder(), s.MVElmtsOrder);
    EXPECT_EQ(draws, std::vector<std::string>{""});
    EXPECT_EQ(MinViewElmts(sr::testing::TestSettings(), values).Shape1->Top(), kMVMarkerParked);

    MinViewElmts(sr::testing::TestSettings(), values).btReset_Click();
    Drag(8, 100); // element 8 stands in slot 4; gap 1
    EXPECT_EQ(s.MVElmtsOrder, "8,1,2,4,16,32,64,128");
    EXPECT_EQ(ButtonOrder(), s.MVElmtsOrder);

    // Next to its own slot nothing moves, and the release counts as a click.
    Drag(1, 1000); // element 1 now in slot 2, gap 2 is just before it
    EXPECT_EQ(s.MVElmtsOrder, "8,1,2,4,16,32,64,128");
    EXPECT_TRUE(MinViewElmts(sr::testing::TestSettings(), values).TimerReleaseButton.Enabled());

    // Once the settings dialog was confirmed, dragging does not move a button.
    MVElmtsEditing = false;
    Drag(2, 6700);
    EXPECT_EQ(s.MVElmtsOrder, "8,1,2,4,16,32,64,128");
}

TEST_F(MinViewEditorTest, ClickingElementsOffStoresTheMaskAndResetBringsAllBack) {
    config::Settings& s = sr::testing::TestSettings();
    frmMinViewElmts& f = MinViewElmts(sr::testing::TestSettings(), values);
    for (int bit : {4, 32}) {
        f.element(bit)->simulateClick(1);
        EXPECT_FALSE(f.element(bit)->Value());
    }
    EXPECT_EQ(s.MVHideElmts, 0) << "the mask follows 100 ms after the click";
    ui::ManualTime::advance(100);
    EXPECT_EQ(s.MVHideElmts, 36);
    EXPECT_EQ(values.MVHiddenList, (std::vector<int>{32, 4}));
    EXPECT_FALSE(MVElementOn(sr::testing::TestSettings(), values, 4));
    EXPECT_EQ(MVWantedMask(sr::testing::TestSettings(), values), 255 - 36);
    EXPECT_FALSE(draws.empty());

    Drag(16, 100);
    f.btReset_Click();
    EXPECT_EQ(s.MVHideElmts, 0);
    EXPECT_EQ(s.MVElmtsOrder, kMVDefaultOrder);
    EXPECT_EQ(ButtonOrder(), kMVDefaultOrder);
    EXPECT_EQ(MVWantedMask(sr::testing::TestSettings(), values), 255);
}

// The keyboard alone: Tab reaches the elements and Space switches the focused one off as a click does.
TEST_F(MinViewEditorTest, SpaceOnTheFocusedElementSwitchesItOff) {
    config::Settings& s = sr::testing::TestSettings();
    frmMinViewElmts& f = MinViewElmts(sr::testing::TestSettings(), values);
    f.Show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.element(1)->setFocus();
    QTest::keyClick(f.element(1), Qt::Key_Tab);
    ASSERT_TRUE(f.element(2)->hasFocus());
    QTest::keyClick(f.element(2), Qt::Key_Space);
    EXPECT_FALSE(f.element(2)->Value());
    ui::ManualTime::advance(100);
    EXPECT_EQ(s.MVHideElmts, 2);
    f.Hide();
}

TEST_F(MinViewEditorTest, TheSavedStateComesBackOnTheButtons) {
    config::Settings& s = sr::testing::TestSettings();
    s.MVHideElmts = 130; // 128 + 2
    frmMinViewElmts& f = MinViewElmts(sr::testing::TestSettings(), values);
    f.MVHideElmts2Array();
    f.SetOrder("128,64,32,16,8,4,2,1");
    EXPECT_FALSE(f.element(128)->Value());
    EXPECT_FALSE(f.element(2)->Value());
    EXPECT_TRUE(f.element(1)->Value());
    EXPECT_EQ(f.MVElmtPos(128), 1);
    // An order with a stranger stops there: the rest keep their places.
    f.SetOrder("1,2,99,4");
    EXPECT_EQ(f.MVElmtPos(1), 1);
    EXPECT_EQ(f.MVElmtPos(2), 2);
    EXPECT_EQ(f.MVElmtPos(4), 6);
}

} // namespace
} // namespace sr::testing
