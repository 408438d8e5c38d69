/*
 * Checks how the main window turns colour texts and packed numbers into button faces and text
 * colours that stand out on them. The tests follow the data: a text or number becomes red, green
 * and blue, the parts are shaded, and the lightness of the result picks the text colour. Packed
 * colours hold red in the lowest byte, so 0xFF is red and 0x800000 is a dark blue. Only the last
 * test goes through the shared test settings; the others pass in the values they need.
 */
#include "mainwindow/colour_helpers.h"

#include <gtest/gtest.h>

#include "core/config/settings_values.h"
#include "mainwindow/theme_state.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshSettings>();
} // namespace

using namespace sr;
using namespace sr::mainwindow;

TEST(MainwindowColours, HexTexts) {
    struct Case {
        const char* text;
        RGBColor rgb;
    };
    // The five-digit row reads as if the six characters were paired with the hash still among
    // them: "#F" gives 0, "F8" gives 248, "00" gives 0. In "#12345G" the last pair stops at the G
    // and gives 5.
    const Case cases[] = {
        {"#FF8000", {255, 128, 0}},
        {"FF8000", {255, 128, 0}},
        {"  #ff8000  ", {255, 128, 0}},
        {" ff8000", {255, 128, 0}},
        {"#FF800", {0, 248, 0}},
        {"#12345G", {18, 52, 5}},
        {"", {0, 0, 0}},
        {"#FFF", {0, 0, 0}},
        {"vbButtonFace", {0, 0, 0}},
        {"1\t2345", {1, 35, 69}}, // a tab inside a pair is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToRGB(c.text), c.rgb);
    }
}

TEST(MainwindowColours, ValuesAndShades) {
    EXPECT_EQ(LongToRGB(0xFFCC99), (RGBColor{153, 204, 255}));
    EXPECT_EQ(LongToRGB(kSystemButtonFace), (RGBColor{15, 0, 0}));
    EXPECT_EQ(ShadeColor(0x80FF80, 0), 0x80FF80);
    // Shading adds the amount to each part and holds it within 0 to 255: 128 + 20 = 148, while 255
    // stays 255. Below, 32 - 42 ends at 0.
    EXPECT_EQ(ShadeColor(0x80FF80, 20), 148 + 255 * 256 + 148 * 65536);
    EXPECT_EQ(ShadeColor(0x202020, -42), 0);
    EXPECT_EQ(ShadeColor(kSystemButtonFace, 0), 15); // the reference's low bytes, top byte cleared
}

// A button's colour text gives its face only when every digit is hex ("#12345G" reads as a colour for
// the other surfaces, but a button shows it black).
TEST(MainwindowColours, ButtonFacesAreTheShadedColourText) {
    // A text that is no hex colour gives the fallback, the third argument, without shading it.
    EXPECT_EQ(FaceColourFor("vbButtonFace", 10, 0x123456), 0x123456);
    EXPECT_EQ(FaceColourFor("#FF8000", 10, 0), 0x0A8AFF);
    // Red 0x10 - 0x20 stops at 0, green 0x20 - 0x20 is 0, blue 0x30 - 0x20 leaves 0x10.
    EXPECT_EQ(FaceColourFor(" 102030 ", -0x20, 0), 0x100000);
    EXPECT_EQ(FaceColourFor("#GG0000", 0, 0), 0);
    EXPECT_EQ(FaceColourFor("#12345G", 0, 0), 0);
    EXPECT_EQ(FaceColourFor("#FF8000", -300, 0x123456), 0);
}

TEST(MainwindowColours, Lightness) {
    struct Case {
        std::int32_t colour;
        std::int16_t lightness;
    };
    // Lightness is (largest part + smallest part) * 240 / 510, cut to a whole number: 0xC0FFC0
    // gives 447 * 240 / 510 = 210. The system colour reference is not resolved first, so its
    // result falls outside 0 to 240.
    const Case cases[] = {{0, 0},          {0xFFFFFF, 240}, {0xFF, 120},
                          {0xFF00, 120},   {0xFF0000, 120}, {0x808080, 120},
                          {0xC0FFC0, 210}, {0x202020, 30},  {kSystemButtonFace, -233}};
    for (const Case& c : cases)
        EXPECT_EQ(Luminosity(c.colour), c.lightness) << std::hex << c.colour;
}

// Each rule field gets a different value, so the result tells which one was chosen. The two label
// colours change places with the theme: labelColour goes on bright faces in the light theme and on
// dark faces in the dark one.
TEST(MainwindowColours, TextColourByThemeAndLightness) {
    ForeColourRule light;
    light.themeBack = kSystemButtonFace;
    light.themeFore = 0x111111;
    light.colForeCB = 0xFFFFFE;
    light.labelColour = 0x000001;
    light.labelColourCB = 0xFFFFFD;
    light.brightThresh = 90;
    EXPECT_EQ(GetForeColor(0xFF, "", light), 0x111111); // red is bright
    EXPECT_EQ(GetForeColor(0xFF, "jingle", light), 0x000001);
    EXPECT_EQ(GetForeColor(0x800000, "", light), 0xFFFFFE); // navy, lightness 60
    EXPECT_EQ(GetForeColor(0x800000, "jingle", light), 0xFFFFFD);
    EXPECT_EQ(GetForeColor(kSystemButtonFace, "", light), 0); // the theme's own face
    EXPECT_EQ(GetForeColor(kSystemButtonFace, "jingle", light), 0x000001);
    EXPECT_EQ(GetForeColor(0xFF, "Jingle", light), 0x111111); // the kind is compared exactly
    light.brightThresh = 120;                                 // equal is not bright
    EXPECT_EQ(GetForeColor(0xFF, "", light), 0xFFFFFE);

    ForeColourRule dark = light;
    dark.darkMode = true;
    dark.brightThresh = 90;
    dark.themeBack = 0x202020;
    dark.darkFore = 0xABCDEF;
    dark.colForeCBDM = 0x000002;
    EXPECT_EQ(GetForeColor(0x202020, "", dark), 0xFFFFFF); // white, whatever DarkForeColor says
    EXPECT_EQ(GetForeColor(0x202020, "jingle", dark), 0x000001);
    EXPECT_EQ(GetForeColor(0xFFFFFF, "", dark), 0x000002);
    EXPECT_EQ(GetForeColor(0xFFFFFF, "jingle", dark), 0xFFFFFD);
    EXPECT_EQ(GetForeColor(0x800000, "", dark), 0xABCDEF);
    EXPECT_EQ(GetForeColor(0x800000, "jingle", dark), 0x000001);
}

TEST(MainwindowColours, CaptionColourTextsAndPlayModes) {
    auto& s = sr::testing::TestSettings();
    s.JLabelFontColor = sr::config::SettingVariant::fromText("not a colour");
    s.JLabelFontColorCB = sr::config::SettingVariant::fromText("16777215");
    s.BrightThresh = 90;
    s.DarkMode = 0;
    const ThemeState theme;
    EXPECT_EQ(GetForeColor(s, theme, theme.ThemeBackColor, "jingle"), 0); // black, and no failure
    EXPECT_EQ(GetForeColor(s, theme, 0x800000, "jingle"), 0xFFFFFF);
    EXPECT_EQ(LabelColourValue("255"), 255);

    s.arColorShaded = 1;
    s.tcColorShaded = 2;
    s.psColorShaded = 3;
    s.nsColorShaded = 4;
    EXPECT_EQ(PlayMod2Color(s, 0), std::make_pair(0, false));
    EXPECT_EQ(PlayMod2Color(s, 9), std::make_pair(0, false));
    // The settings above hold the mode's own number as its colour, so two modes mixed up would
    // show.
    for (int mode = 1; mode <= 4; ++mode)
        EXPECT_EQ(PlayMod2Color(s, mode), std::make_pair(mode, true));
}
