// The minimal view's strip: which elements fit, in which order, and where everything stands.
#include "mainwindow/minimal_strip.h"
#include "mainwindow/twip_rect.h"

#include <gtest/gtest.h>

using namespace sr::mainwindow;

namespace {

// Reduces the layout to pairs of element bit and left edge in strip order, so one comparison
// checks which elements are shown, their order and their places.
std::vector<std::pair<int, std::int32_t>> shown(const StripLayout& r) {
    std::vector<std::pair<int, std::int32_t>> v;
    for (const StripElement& e : r.shown)
        v.push_back({e.bit, e.left});
    return v;
}

// Input is enabled by default, since the microphone elements 64 and 128 depend on it.
StripInput input(std::int32_t sw, bool search = true) {
    StripInput in;
    in.clientWidth = sw;
    in.displayJingleSearch = search;
    in.inputEnabled = true;
    return in;
}

} // namespace

// The strip is 240 narrower than the window, and neighbours stand one button plus 120 apart, 870
// here. Element 64 is twice as wide, so 128 follows it after 1500 + 120 = 1620: 6480 to 8100.
// Without the search button the list gains its 870, 2250 to 3120, and the display stays at 5970.
TEST(MainwindowMinimalStrip, ElementsDropOutUntilThePaletteListFits) {
    struct Case {
        std::int32_t sw;
        bool search;
        std::int32_t list;
        std::vector<std::pair<int, std::int32_t>> elements;
        std::int32_t display;
    } const cases[] = {
        {12000, true, 2250, {}, 5970},
        {12000, false, 3120, {}, 5970},
        {15000, true, 2760, {{64, 6480}, {128, 8100}}, 8970},
        {19995,
         true,
         3405,
         {{1, 7125}, {4, 7995}, {8, 8865}, {16, 9735}, {32, 10605}, {64, 11475}, {128, 13095}},
         13965},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sw);
        const StripLayout r = ComputeMinimalStrip(input(c.sw, c.search));
        EXPECT_EQ(r.width, c.sw - 240);
        EXPECT_EQ(r.buttonWidth, 750);
        EXPECT_EQ(r.paletteListWidth, c.list);
        EXPECT_EQ(shown(r), c.elements);
        EXPECT_EQ(r.displayLeft, c.display);
        EXPECT_EQ(r.exitLeft, r.width - 870);
        EXPECT_EQ(r.stopLeft, r.exitLeft - 870);
        EXPECT_EQ(r.height, 1035);
        EXPECT_EQ(r.searchVisible, c.search);
    }
    const StripLayout narrow = ComputeMinimalStrip(input(12000));
    EXPECT_EQ(narrow.upLeft, 3360);
    EXPECT_EQ(narrow.dnLeft, 4230);
    EXPECT_EQ(narrow.searchLeft, 5100);
    EXPECT_EQ(narrow.stopLeft, 10020);
    EXPECT_EQ(narrow.exitLeft, 10890);
}

TEST(MainwindowMinimalStrip, TheUsersOrderAndHiddenElements) {
    StripInput in = input(21000);
    // The space before 64 is deliberate input: the item must still be read as a number.
    in.order = "128, 64,1,2,4,8,16,32";
    in.hideMask = 16;
    // The same hidden element, 16, is given in three forms that have to agree: the mask, its
    // counterpart of wanted bits and the list of strings.
    in.wantedMask = StripWantedMask(16);
    in.hiddenList = StripHiddenList(16);
    const StripLayout r = ComputeMinimalStrip(in);
    EXPECT_EQ(r.paletteListWidth, 4410);
    const std::vector<std::pair<int, std::int32_t>> want = {{128, 8130}, {64, 9000}, {1, 10620}, {2, 11490},
                                                            {4, 12360},  {8, 13230}, {32, 14100}};
    EXPECT_EQ(shown(r), want);
    EXPECT_TRUE(r.micLedVisible);
    EXPECT_EQ(StripHiddenList(16 + 128), (std::vector<std::string>{"128", "16"}));
    EXPECT_EQ(StripWantedMask(0), 0xFF);
}

TEST(MainwindowMinimalStrip, ConditionsAndTheWideButtonWidth) {
    // Without input the microphone elements never come; element 2 needs element 1.
    StripInput in = input(30000);
    in.inputEnabled = false;
    // Element 2 is still asked for, so its absence below comes from 1 not being wanted.
    in.wantedMask = 0xFF & ~1;
    StripLayout r = ComputeMinimalStrip(in);
    for (const StripElement& e : r.shown)
        EXPECT_TRUE(e.bit != 64 && e.bit != 128 && e.bit != 2) << e.bit;
    EXPECT_FALSE(r.micLedVisible);
    EXPECT_EQ(r.buttonWidth, RoundEven(29760 * 0.045));
    // Index 6 belongs to bit 64, as 1 << 6 is 64.
    EXPECT_EQ(r.elementWidths[6], 2 * r.buttonWidth); // the microphone push is twice as wide
    // From a strip width of 21675 on, buttons take 4.5 percent of it: 975.4 rounds to 975. One
    // twip less falls back to the fixed 750. The 240 added is what the strip takes off the
    // window's width.
    EXPECT_EQ(ComputeMinimalStrip(input(21675 + 240)).buttonWidth, 975);
    EXPECT_EQ(ComputeMinimalStrip(input(21674 + 240)).buttonWidth, 750);
    // Items that name no element are passed over; a repeated one stays repeated.
    in = input(30000);
    // "x", 300 and the empty item after the last comma are dropped; both 1s remain and stand side
    // by side.
    in.order = "x,1,1,300,";
    r = ComputeMinimalStrip(in);
    ASSERT_EQ(r.shown.size(), 2u);
    EXPECT_EQ(r.shown[1].left, r.shown[0].left + r.buttonWidth + 120);
    // Near the minimum width at a high density nothing fits: the list is empty, not negative.
    in = input(7000);
    in.twipsPerPixel = 10;
    EXPECT_EQ(ComputeMinimalStrip(in).paletteListWidth, 0);
}
