/*
 * Checks how the main window is repainted when the dark mode changes or a tool is armed. The
 * fixture gives a few slots different looks; the tests then call SwitchDarkMode or ReColorizeBtn
 * and read the colours back from the real controls. Both calls work from shared state (settings,
 * palette looks, slot table, grid state), so a test writes that state first and calls second.
 * ThemeColoursFor is tested on its own, without a window.
 */
#include "mainwindow/theme_switch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/error/vb_error.h"
#include "platform/ui/control_colours.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshErrorTrap,
                                  sr::testing::FreshEngineShared>();
} // namespace

using namespace sr;
using namespace sr::mainwindow;
using sr::mainwindow::testing::WindowTest;

namespace {

// Reads the face colour off the live control, so a check sees what was painted and not what a
// setting says. A control without a colour gives -1, which equals none of the expected colours.
// Index -1 is for a control that is not part of an array.
std::int32_t back(const char* name, int index = -1) {
    return ui::controlBackColor(MainForm().control(name, index)).value_or(-1);
}
std::int32_t fore(const char* name, int index = -1) {
    return ui::controlForeColor(MainForm().control(name, index)).value_or(-1);
}

// Sets up one slot for each kind of button the theme treats differently: 0 has its own colour, 1
// has a missing file, 2 has a file but the plain button face, and 5 is empty.
class ThemeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The reset also clears the windows pointer, so the pointer has to be set after it and
        // before the window is shown.
        theme = ThemeState{};
        theme.windows = &otherWindows;
        showMainWindow();
        setGridForm(grid(), &MainForm(), &MainForm().fixed);
        auto& j = sr::testing::TestEngine().slotTable.jingles;
        j[0].Path = "/srv/jingles/café.mp3";
        // The text form puts red first and the number form keeps red in the low byte, so "#FF0000"
        // and 0x0000FF are the same red.
        paletteFiles->looks[0].BTNCol = "#FF0000";
        paletteFiles->looks[0].FaceColor = 0x0000FF;
        j[1].Path = "/srv/jingles/gone & lost.wav";
        // The path stays set, so this slot counts as a button with a missing file and not as an
        // empty one.
        j[1].FileMissing = -1;
        j[2].Path = "/srv/jingles/plain.wav";
        paletteFiles->looks[2].BTNCol = "vbButtonFace";
        paletteFiles->looks[5].BTNCol = "vbButtonFace"; // as the palette load leaves an empty button
    }
};

} // namespace

TEST(ThemeColours, ModesAndTheirColours) {
    const ThemeColours dark = ThemeColoursFor("1", 0x202020, 0xFFFFFF);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark.back, 0x202020);
    EXPECT_EQ(dark.fore, 0xFFFFFF);
    EXPECT_EQ(dark.border, 0) << "each component 32 - 42 clamps to 0";
    const ThemeColours custom = ThemeColoursFor("1", 0x606060, 0xE0E0E0);
    // Each component is 0x60 = 96, and 96 - 42 = 54 = 0x36.
    EXPECT_EQ(custom.border, 0x363636);
    // Both modes are light and ignore the two dark colours passed in; the light colours are fixed.
    for (const char* mode : {"0", "2"}) {
        const ThemeColours light = ThemeColoursFor(mode, 0x202020, 0xFFFFFF);
        EXPECT_FALSE(light.dark) << mode;
        EXPECT_EQ(light.back, kSystemButtonFace);
        EXPECT_EQ(light.fore, 0);
        EXPECT_EQ(light.border, 0x808080);
    }
    // The function itself throws on a text that is no number. SwitchDarkMode, given the same text
    // in the window test below, lets nothing escape.
    EXPECT_THROW(ThemeColoursFor("dark", 0x202020, 0xFFFFFF), VbError);
}

TEST_F(ThemeTest, DarkAndLightRepaintTheWindowAndKeepTheToggleThatIsOn) {
    config::Settings& s = sr::testing::TestSettings();
    s.DarkBackColor = 0x202020;
    s.DarkForeColor = 0xFFFFFF;
    // Touch play is on: its face shows the tool colour.
    ui::setControlBackColor(MainForm().control("ckTouch"), s.tcColorShaded);

    // Nothing but the face of ckTouch was set above, no Touch setting, so that colour is what has
    // to mark the toggle as on.
    SwitchDarkMode(sr::testing::TestSettings(), "1");
    EXPECT_EQ(s.DarkMode, 1);
    for (const char* name : {"btExit", "btStop", "ckAutoRep", "ckAutoMix", "btSettings"}) {
        EXPECT_EQ(back(name), 0x202020) << name;
        EXPECT_EQ(fore(name), 0xFFFFFF) << name;
    }
    EXPECT_EQ(ui::controlBackColor(&MainForm()).value(), 0x202020);
    EXPECT_EQ(ui::controlBorderColor(MainForm().control("fraJinglesBorder")).value_or(-1), 0);
    EXPECT_EQ(back("ckTouch"), s.tcColorShaded) << "an on toggle keeps its colours";
    EXPECT_EQ(back("b_jingle", 0), 0x0000FF) << "a coloured button keeps its own face";
    EXPECT_EQ(back("b_jingle", 1), 0x202020);
    EXPECT_EQ(fore("b_jingle", 1), 0xFF) << "a missing file shows red text";
    EXPECT_EQ(back("b_jingle", 2), 0x202020) << "the face colour follows the theme";
    EXPECT_EQ(back("b_jingle", 5), 0x202020) << "an empty button too";

    // A changed dark background recolours the off toggles: they still show the previous theme's face.
    s.DarkBackColor = 0x303030;
    // The mode was "1" already, so this covers a repaint without a mode change. ckAutoRep still
    // shows 0x202020 from the first call and has to move to 0x303030, while the tool colour on
    // ckTouch must not be mistaken for an old theme face.
    SwitchDarkMode(sr::testing::TestSettings(), "1");
    EXPECT_EQ(back("ckAutoRep"), 0x303030);
    EXPECT_EQ(back("ckTouch"), s.tcColorShaded);

    SwitchDarkMode(sr::testing::TestSettings(), "0");
    EXPECT_EQ(s.DarkMode, 0);
    EXPECT_EQ(back("btExit"), kSystemButtonFace);
    EXPECT_EQ(fore("btExit"), 0);
    EXPECT_EQ(back("ckAutoRep"), kSystemButtonFace);
    EXPECT_EQ(back("ckTouch"), s.tcColorShaded);
    // Red text marks the missing file in both themes; the black text of the light theme must not
    // overwrite it.
    EXPECT_EQ(fore("b_jingle", 1), 0xFF);
    EXPECT_EQ(ui::controlBorderColor(MainForm().control("fraJinglesBorder")).value_or(-1), 0x808080);

    // A mode text that is no number changes nothing.
    SwitchDarkMode(sr::testing::TestSettings(), "dark");
    EXPECT_EQ(theme.ThemeBackColor, kSystemButtonFace);
    EXPECT_EQ(s.DarkMode, 0);
}

// Grabs the window and samples one pixel near the left edge at half height. The mask drops the
// alpha byte, and since 0x202020 has three equal components, the different channel order of QRgb
// and the control colours does not matter here.
TEST_F(ThemeTest, AnOffscreenDarkWindowIsSavedForReview) {
    SwitchDarkMode(sr::testing::TestSettings(), "1");
    MainForm().repaint();
    const QImage shot = MainForm().grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString png = QString::fromLatin1(SR_BIN_DIR) + "/../artefacts/mainwindow_dark.png";
    // QImage::save does not create folders, so the target folder is made first.
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_TRUE(shot.save(png));
    // The window's own face between the frames is the dark background.
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)).rgb() & 0xFFFFFF, 0x202020u);
}

// Arms one tool after another and checks which buttons take its colour, then checks the colours
// with no tool armed. The faces are read after each ReColorizeBtn call, because the call works on
// the whole grid at once.
TEST_F(ThemeTest, RecolouringFollowsTheArmedTool) {
    config::Settings& s = sr::testing::TestSettings();
    s.ShadeOffsetVal = 20;
    auto& j = sr::testing::TestEngine().slotTable.jingles;
    // The visible picture is what puts slot 0 in sequence mode here; no other flag is set for it.
    // Slot 3 gets a file and a colour but no such picture, so the two differ in that one point.
    MainForm().picture("sq_Jingle", 0)->setVisible(true); // slot 0 is in sequence mode
    j[3].Path = "/srv/jingles/third.wav";
    paletteFiles->looks[3].BTNCol = "#00FF00";

    struct Case {
        const char* code;
        const char* tool;
        // A pointer to member lets the table name a setting whose value is read later, from the
        // live settings object.
        std::int32_t config::Settings::*colour;
        bool slot0, slot3, emptySlot, missingSlot;
    };

    // The sequence tool colours both buttons that have a usable file, play/stop leaves out slot 0
    // because of its sequence mode, and assign also takes the empty and the missing slot.
    const Case cases[] = {
        {"sq", "ckLoopI", &config::Settings::sqColorShaded, true, true, false, false},
        {"ps", "ckPlayStopI", &config::Settings::psColorShaded, false, true, false, false},
        {"ass", "ckAssign", &config::Settings::assColorShaded, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Starting each round from a neutral face keeps the colour left by the previous tool from
        // passing for a result of this one.
        for (int slot : {0, 1, 3, 5})
            MainForm().button(slot)->setBackColor(0x123456);
        grid().ToolArmed = -1;
        grid().ArmedToolCode = c.code;
        ReColorizeBtn(sr::testing::TestSettings());
        const std::int32_t armed = s.*c.colour;
        EXPECT_EQ(back(c.tool), armed);
        // Comparing with the flag tests both directions: where the table says false, the face must
        // differ from the tool colour.
        EXPECT_EQ(back("b_jingle", 0) == armed, c.slot0);
        EXPECT_EQ(back("b_jingle", 3) == armed, c.slot3);
        EXPECT_EQ(back("b_jingle", 5) == armed, c.emptySlot);
        EXPECT_EQ(back("b_jingle", 1) == armed, c.missingSlot);
    }

    // No tool armed: a colour text is shaded onto the button; the face colour and missing files keep theirs.
    grid().ToolArmed = 0;
    grid().ArmedToolCode.clear();
    paletteFiles->looks[0].BTNCol = "#FF0000";
    MainForm().button(2)->setBackColor(0x445566);
    MainForm().button(1)->setBackColor(0x123456);
    ReColorizeBtn(sr::testing::TestSettings());
    EXPECT_EQ(back("b_jingle", 0), ShadeColor(0x0000FF, 20));
    // The shaded colour is also written back to the palette look, so the look and the button agree
    // after the call.
    EXPECT_EQ(paletteFiles->looks[0].FaceColor, back("b_jingle", 0));
    EXPECT_EQ(fore("b_jingle", 0), paletteFiles->looks[0].TextColor);
    // 0x445566 is an arbitrary marker. Slot 2 has no colour text of its own, so its face must come
    // through the call unchanged.
    EXPECT_EQ(back("b_jingle", 2), 0x445566);
    EXPECT_EQ(back("b_jingle", 1), 0x123456);
    EXPECT_EQ(back("ps_LED"), s.psColorShaded);
    EXPECT_EQ(fore("b_jingle", 5), LabelColourValue(s.JLabelFontColor.toText()));
}
