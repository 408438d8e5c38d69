/*
 * Drives the main window through its display modes and checks that the stored settings and the
 * real window agree. One test steps the mode with repeated calls; the other sets the values first
 * and has them applied.
 */
#include "mainwindow/window_modes.h"

#include "tests/mainwindow/window/window_fixture.h"

namespace sr::mainwindow {
namespace {

using ModesTest = testing::WindowTest;

TEST_F(ModesTest, F11CyclesNormalMaximisedFullScreenAndBack) {
    frmMain& f = MainForm();
    f.showNormal();
    config::Settings& s = sr::testing::TestSettings();
    s.FullScreen = 0;
    s.WindowMode = 0;
    // Starting from mode 0, each row is the state after one more call: 1, 2, 0, then 1 again.
    // Modes 1 and 2 both report a maximised window; the title bar tells them apart.
    struct Step {
        int mode, fullScreen;
        bool maximised, titleBar;
    } steps[] = {{1, 0, true, true}, {2, 1, true, false}, {0, 0, false, true}, {1, 0, true, true}};
    for (const Step& step : steps) {
        ChangeWindowMode(sr::testing::TestSettings(), *freshGrid);
        EXPECT_EQ(s.WindowMode, step.mode);
        EXPECT_EQ(s.FullScreen, step.fullScreen) << "mode " << step.mode;
        EXPECT_EQ(f.isMaximized(), step.maximised) << "mode " << step.mode;
        EXPECT_EQ(!(f.windowFlags() & Qt::FramelessWindowHint), step.titleBar) << "mode " << step.mode;
        EXPECT_TRUE(f.isVisible()) << "mode " << step.mode;
    }
    s.WindowMode = 7; // not a mode: nothing happens
    ChangeWindowMode(sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(s.WindowMode, 7);
    EXPECT_TRUE(f.isMaximized());
}

TEST_F(ModesTest, FullScreenFromTheSettingsTakesTheTitleBarOff) {
    frmMain& f = MainForm();
    f.showNormal();
    config::Settings& s = sr::testing::TestSettings();
    s.FullScreen = 1;
    s.WindowMode = 2;
    MainFS(sr::testing::TestSettings());
    EXPECT_TRUE(f.isMaximized());
    EXPECT_FALSE(formBorder().Titlebar());
    EXPECT_EQ(formBorder().Client(), &f);
    // With FullScreen at 0 the title bar returns and the window is not maximised, even though
    // WindowMode is 1.
    s.FullScreen = 0;
    s.WindowMode = 1;
    MainFS(sr::testing::TestSettings());
    EXPECT_TRUE(formBorder().Titlebar());
    EXPECT_FALSE(f.isMaximized());
}

} // namespace
} // namespace sr::mainwindow
