#include "mainwindow/size_grips.h"

#include "mainwindow/main_values.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/support/installing.h"

namespace sr::mainwindow {
namespace {

using GripsTest = testing::WindowTest;

TEST(SizeGrips, EdgesAndRectanglesAlongTheClientArea) {
    // Lengths are in twips. Corners are 480 square and strips 120 thick, so in a 15000 by 9000
    // area grip 3 starts at 15000 - 480 = 14520 and 9000 - 480 = 8520. Strips run the full side
    // and overlap the corners. Indexes outside 0 to 7 give no edges and an empty rectangle.
    struct Case {
        int index;
        Qt::Edges edges;
        QRectF rect;
    } cases[] = {
        {0, Qt::TopEdge, {0, 0, 15000, 120}},
        {1, Qt::TopEdge | Qt::RightEdge, {14520, 0, 480, 480}},
        {2, Qt::RightEdge, {14880, 0, 120, 9000}},
        {3, Qt::BottomEdge | Qt::RightEdge, {14520, 8520, 480, 480}},
        {4, Qt::BottomEdge, {0, 8880, 15000, 120}},
        {5, Qt::BottomEdge | Qt::LeftEdge, {0, 8520, 480, 480}},
        {6, Qt::LeftEdge, {0, 0, 120, 9000}},
        {7, Qt::TopEdge | Qt::LeftEdge, {0, 0, 480, 480}},
        {8, Qt::Edges(), {}},
        {-1, Qt::Edges(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GripEdges(c.index), c.edges) << c.index;
        EXPECT_EQ(GripRect(c.index, 15000, 9000), c.rect) << c.index;
    }
}

TEST_F(GripsTest, OnlyTheLeftButtonDragsAndAGripHandsOverItsEdgesWithTheGripsHidden) {
    frmMain& f = MainForm();
    f.show();
    struct Loops : sr::testing::HeldIn<FrameLoops, MainValues, &MainValues::frameLoops> {
        using HeldIn::HeldIn;
        bool startMove(QWidget* w) override {
            moves.push_back(w == window);
            return true;
        }
        bool startResize(QWidget*, Qt::Edges e) override {
            resizes.push_back(e);
            // Sampled during the call, because the grips are visible again once the handler
            // returns.
            gripShownDuringResize.push_back(window->picture("picSizeGrip", 3)->isVisible());
            return true;
        }
        frmMain* window = nullptr;
        std::vector<int> moves;
        std::vector<Qt::Edges> resizes;
        std::vector<bool> gripShownDuringResize;
    } loops{values};
    loops.window = &f;
    std::vector<int>& moves = loops.moves;
    std::vector<Qt::Edges>& resizes = loops.resizes;
    std::vector<bool>& gripShownDuringResize = loops.gripShownDuringResize;
    // Button 3 contains the bit of 1 but still must not start a move.
    for (int button : {2, 3, 4, 0})
        Form_MouseMove(button);
    EXPECT_TRUE(moves.empty());
    Form_MouseMove(1);
    EXPECT_EQ(moves, std::vector<int>{1});

    for (int i = 0; i < 8; ++i)
        f.picture("picSizeGrip", i)->show();
    picSizeGrip_MouseDown(3);
    picSizeGrip_MouseDown(9);
    // Index 9 still reaches startResize, with no edges.
    EXPECT_EQ(resizes, (std::vector<Qt::Edges>{Qt::BottomEdge | Qt::RightEdge, Qt::Edges()}));
    EXPECT_EQ(gripShownDuringResize, (std::vector<bool>{false, false}));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(f.picture("picSizeGrip", i)->isVisible()) << i;
}

TEST_F(GripsTest, EverySizeChangeMovesTheGripsToTheEdges) {
    frmMain& f = MainForm();
    f.show();
    f.resize(900, 700);
    const double cw = f.ScaleWidth(), ch = f.ScaleHeight();
    for (int i = 0; i < 8; ++i) {
        const ui::PictureBox* g = f.picture("picSizeGrip", i);
        const QRectF r = GripRect(i, cw, ch);
        // One pixel is 15 twips at the fixture's 96 dpi, so each side may be off by a pixel's
        // rounding.
        EXPECT_NEAR(g->Left(), r.left(), 15) << i;
        EXPECT_NEAR(g->Top(), r.top(), 15) << i;
        EXPECT_NEAR(g->Width(), r.width(), 15) << i;
        EXPECT_NEAR(g->Height(), r.height(), 15) << i;
    }
}

} // namespace
} // namespace sr::mainwindow
