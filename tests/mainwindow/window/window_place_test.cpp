/*
 * Checks where a stored window position ends up on the monitors that are present now, and how a
 * minimum size is put on a widget and taken off again. The place tests feed tables of plain
 * numbers to one function, so the real monitors play no part. The size test needs a live QWidget.
 */
#include "mainwindow/window_place.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "tests/core/qt_app_env.h"

namespace sr::mainwindow {
namespace {

TEST(RestoredWindowPlace, StoredPlaceAndTheCasesThatMoveIt) {
    // The screens touch at x = 28800. A stored position is an offset from its screen's origin, so
    // 1815 with origin 28800 becomes 30615.
    const PlaceArea left{0, 0, 28800, 16200}, right{28800, 0, 28800, 16200};
    struct Case {
        const char* what;
        double posLeft, posTop, originLeft, originTop;
        std::vector<PlaceArea> screens;
        double left, top;
    } cases[] = {
        {"kept as stored", 1815, 1200, 0, 0, {left}, 1815, 1200},
        {"relative to the second monitor", 1815, 1200, 28800, 0, {left, right}, 30615, 1200},
        {"far above one screen comes to its top", 1815, -2000, 0, 0, {left}, 1815, 0},
        {"slightly above one screen stays", 1815, -200, 0, 0, {left}, 1815, -200},
        {"off the left of one screen comes to its edge", -15000, 1200, 0, 0, {left}, 0, 1200},
        {"lost right of every screen goes to the primary", 60000, 1200, 0, 0, {left, right}, 0, 0},
        {"less than 600 twips inside goes to the primary", 28300, 1200, 0, 0, {left}, 0, 0},
        {"1000 twips left on the first of two stays", -14000, 1200, 0, 0, {left, right}, -14000, 1200},
    };
    for (const Case& c : cases) {
        const RestoredPlace p = RestoredWindowPlace(15000, 10500, c.posLeft, c.posTop, c.originLeft,
                                                    c.originTop, int(c.screens.size()), c.screens, left);
        EXPECT_EQ(p.left, c.left) << c.what;
        EXPECT_EQ(p.top, c.top) << c.what;
        EXPECT_EQ(p.width, 15000) << c.what;
        EXPECT_EQ(p.height, 10500) << c.what;
    }
}

// At -11400 a window 12000 wide still shows 600 twips and stays; at -11401 it shows 599 and its
// left becomes 0, while its top is kept. With two monitors the same values pass unchanged.
TEST(RestoredWindowPlace, TheSingleScreenCorrectionsAtTheirBoundaries) {
    const PlaceArea one{0, 0, 28800, 16200}, two{-28800, 0, 28800, 16200}; // the second one to the left
    struct Case {
        double posLeft, posTop;
        int monitors;
        double left, top;
    } const cases[] = {
        {1000, -270, 1, 1000, -270}, {1000, -271, 1, 1000, 0},    {-11400, 1000, 1, -11400, 1000},
        {-11401, 1000, 1, 0, 1000},  {1000, -271, 2, 1000, -271}, {-11401, 1000, 2, -11401, 1000},
    };
    for (const Case& c : cases) {
        std::vector<PlaceArea> screens{one};
        if (c.monitors == 2)
            screens.push_back(two);
        const RestoredPlace p =
            RestoredWindowPlace(12000, 9000, c.posLeft, c.posTop, 0, 0, c.monitors, screens, one);
        EXPECT_EQ(p.left, c.left) << c.posLeft << "," << c.posTop << " on " << c.monitors;
        EXPECT_EQ(p.top, c.top) << c.posLeft << "," << c.posTop << " on " << c.monitors;
    }
}

TEST(MinSize, FirstSizesStayAndRemovalGivesBackThePrevious) {
    QWidget w;
    w.setMinimumSize(10, 20);
    SetMinSize(&w, MainMinWidth, MainMinHeight);
    // A second call for a registered widget changes nothing: 300 by 200 is ignored and 790 by 590
    // stays.
    SetMinSize(&w, 300, 200);
    EXPECT_EQ(w.minimumSize(), QSize(790, 590));
    w.resize(400, 300);
    EXPECT_EQ(w.size(), QSize(790, 590));
    RemoveMinSize(&w);
    // The size given back is the widget's own from before registration, not zero.
    EXPECT_EQ(w.minimumSize(), QSize(10, 20));
    RemoveMinSize(&w); // no longer registered: nothing
    QWidget other;
    RemoveMinSize(&other);
    EXPECT_EQ(other.minimumSize(), QSize(0, 0));
}

} // namespace
} // namespace sr::mainwindow
