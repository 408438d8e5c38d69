// The real program under Xvfb and openbox: DarkMode=1 in sr.ini paints the buttons and the window in the
// dark colours, an "on" toggle keeps its tool colour, and the light mode after a restart brings the light
// face back; checked on the screenshot's pixels inside controls found by program name.
#include "tests/support/e2e/e2e_harness.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// The colour that covers most of a control's rectangle on the screenshot (its face, not its caption).
QRgb dominant(const QImage& shot, const QRect& r) {
    // The map is ordered by colour and the comparison below is strict, so of two equally frequent
    // colours the one with the lower value wins. The mask drops the alpha byte.
    QMap<QRgb, int> counts;
    // Three pixels are cut from each side to leave out the border. The intersection keeps pixel()
    // inside the image; for a rectangle wholly outside it the loops do not run and the result is
    // 0, black.
    const QRect in = r.adjusted(3, 3, -3, -3).intersected(shot.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            ++counts[shot.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return best;
}

// Whether a light colour (text) shows inside the rectangle.
bool hasLightPixels(const QImage& shot, const QRect& r) {
    // Grey 200 lies far from both ends: the dark face #202020 has grey 32, a white caption 255.
    const QRect in = r.adjusted(2, 2, -2, -2).intersected(shot.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 200)
                return true;
    return false;
}

// Text and not a number, so a failed comparison prints a readable colour: 0xFF202020 becomes
// "#202020".
std::string hex(QRgb c) {
    return QString::asprintf("#%06X", unsigned(c & 0xFFFFFF)).toStdString();
}

// Opening for writing empties the file, so nothing the last run saved is carried over. The QFile
// closes on return, before a player is started. Touch=1 gives the tests their "on" toggle.
void writeSettings(const QString& folder, const QByteArray& extra) {
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::WriteOnly));
    sr.write("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nTouch=1\r\n" + extra);
}

// The zeros stand for a run that failed: "#000000" is neither the dark face #202020 nor lighter
// than grey 180, so the callers' checks on the faces fail too.
struct Faces {
    QRgb exit = 0, stop = 0, touch = 0, autoRep = 0;
    bool exitText = false;
};

// Makes one full run, from start to exit, so the caller can rewrite sr.ini and call it again on
// the same folder. It returns a value, which rules out ASSERT here; failures are added by hand and
// the faces are returned as they are.
Faces facesOfRunningPlayer(const QString& folder, const QString& shotName) {
    Faces f;
    Player player;
    // At 24 bits of depth the colours are not rounded, so they can be compared exactly.
    player.setScreen("1400x900x24");
    if (!player.start(folder)) {
        ADD_FAILURE() << "the main window never showed";
        return f;
    }
    const QMap<QString, Control> c = player.controlsWith({"btExit", "btStop", "ckTouch", "ckAutoRep"});
    if (c.isEmpty())
        return f;
    stillScreen(player); // the first paint after the layout
    const QString png = artefact(shotName);
    QDir().mkpath(QFileInfo(png).path());
    if (!saveScreenshot(player.env().value("DISPLAY"), png)) {
        ADD_FAILURE() << "no screenshot";
        return f;
    }
    const QImage shot(png);
    f.exit = dominant(shot, c["btExit"].screen);
    f.stop = dominant(shot, c["btStop"].screen);
    f.touch = dominant(shot, c["ckTouch"].screen);
    f.autoRep = dominant(shot, c["ckAutoRep"].screen);
    f.exitText = hasLightPixels(shot, c["btExit"].screen);
    // The wait is tried only if the click succeeded.
    EXPECT_TRUE(player.click("description", "btExit") && player.app().waitForFinished(20000));
    return f;
}

} // namespace

TEST(ThemeEndToEnd, DarkModeFromTheSettingsPaintsTheDarkColoursAndLightModeComesBack) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));

    writeSettings(folder, "DarkMode=1\r\n");
    const Faces dark = facesOfRunningPlayer(folder, "theme_dark.png");
    EXPECT_EQ(hex(dark.exit), "#202020") << "Exit in dark mode";
    EXPECT_EQ(hex(dark.stop), "#202020") << "STOP ALL in dark mode";
    EXPECT_EQ(hex(dark.autoRep), "#202020") << "an off toggle follows the theme";
    EXPECT_TRUE(dark.exitText) << "white caption on the dark face";
    // Being different from the dark face is not enough, as a failed run would be too; the green
    // check below settles it.
    EXPECT_NE(hex(dark.touch), "#202020") << "the touch toggle is on and keeps its tool colour";
    EXPECT_GT(qGreen(dark.touch), 200) << "touch play's colour is a light green: " << hex(dark.touch);

    // The second run starts from a fresh file, so the mode is the only setting that differs
    // between the two.
    writeSettings(folder, "DarkMode=0\r\n");
    const Faces light = facesOfRunningPlayer(folder, "theme_light.png");
    EXPECT_GT(qGray(light.exit), 180) << "Exit in light mode: " << hex(light.exit);
    EXPECT_GT(qGray(light.autoRep), 180) << "an off toggle in light mode: " << hex(light.autoRep);
    EXPECT_EQ(hex(light.touch), hex(dark.touch)) << "the on toggle keeps its colour both ways";
}

// The settings dialog's dark-mode box switches the running player back to the light colours and on again.
TEST(ThemeEndToEnd, TheSettingsBoxSwitchesTheRunningPlayerBetweenDarkAndLight) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeSettings(folder, "DarkMode=1\r\n");
    Player player;
    player.setScreen("1400x900x24");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    // The rectangles are read once and used for all three screenshots, so the window must neither
    // move nor change its size during the test.
    const QMap<QString, Control> c = player.controlsWith({"btExit", "ckAutoRep", "ckTouch"});
    ASSERT_FALSE(c.isEmpty());
    // The results come in the order Exit, "off" toggle, "on" toggle. No dialog may be open at this
    // point, as it could cover the controls and its pixels would be counted.
    auto faces = [&](const char* shotName) {
        stillScreen(player);
        const QString png = artefact(shotName);
        EXPECT_TRUE(saveScreenshot(player.display(), png));
        const QImage shot(png);
        return std::make_tuple(dominant(shot, c["btExit"].screen), dominant(shot, c["ckAutoRep"].screen),
                               dominant(shot, c["ckTouch"].screen));
    };
    const auto [darkExit, darkOff, darkOn] = faces("theme_switch_dark.png");
    EXPECT_EQ(hex(darkExit), "#202020");

    // F2 opens the settings dialog; the box lies on its Interface tab.
    auto clickDarkModeBox = [&](const char* shotName) {
        player.key("F2");
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btOK"); })) << "no settings dialog";
        // The press itself is repeated until it succeeds, which allows for a tab that is not there
        // yet.
        ASSERT_TRUE(
            waitFor(10000, [&] { return player.press("tab", "Interface", "Configuration settings"); }));
        stillScreen(player);
        saveScreenshot(player.display(), artefact(shotName));
        // Published once its tab shows.
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("ckDarkMode"); }))
            << "the dark-mode box has no click";
        ASSERT_TRUE(player.click("description", "btOK"));
        // The next screenshot needs the dialog gone.
        ASSERT_TRUE(waitFor(5000, [&] { return !player.showing("btOK"); })) << "the dialog stayed";
    };
    clickDarkModeBox("theme_switch_dialog.png");
    // An ASSERT inside the lambda leaves only the lambda, so the test has to stop itself here.
    if (HasFatalFailure())
        return;
    const auto [lightExit, lightOff, lightOn] = faces("theme_switch_light.png");
    EXPECT_GT(qGray(lightExit), 180) << "Exit after the switch: " << hex(lightExit);
    EXPECT_GT(qGray(lightOff), 180) << "an off toggle after the switch: " << hex(lightOff);
    EXPECT_EQ(hex(lightOn), hex(darkOn)) << "the on toggle keeps its colour";

    // A press flips the box, so the same steps now lead back to the dark mode.
    clickDarkModeBox("theme_switch_dialog_again.png");
    if (HasFatalFailure())
        return;
    const auto [againExit, againOff, againOn] = faces("theme_switch_dark_again.png");
    EXPECT_EQ(hex(againExit), "#202020");
    EXPECT_EQ(hex(againOff), "#202020");
    EXPECT_TRUE(player.click("description", "btExit") && player.app().waitForFinished(20000));
}
