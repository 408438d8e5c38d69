// The real program under Xvfb and openbox in minimal view: with nothing playing the big display becomes
// the clock and shows the time of day; the Settings button opens the settings dialog, whose minimal-view
// button opens the element editor, and switching an element off there is stored at Exit.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>
#include <QTime>

using namespace sr::e2e;

namespace {

// The display's digits as a screen reader reads them: "Clock 20:19:04" gives "20:19:04", "Clock 0:01:45"
// gives "0:01:45" (the tens of hours are blank before 10).
QString clockText(const Player& p) {
    const QString read = p.textBy("namepart", "Clock ");
    return read.startsWith("Clock ") ? read.mid(6) : QString();
}
// The hour and minute the digits show, "H:mm" ("0:01", "20:19"); empty while the separators blink off.
QString clockMinutes(const Player& p) {
    const QString t = clockText(p);
    return t.count(':') == 2 ? t.section(':', 0, 1) : QString();
}

} // namespace

TEST(DisplayEndToEnd, TheIdleClockShowsTheTimeAndTheElementEditorHidesAnElement) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(
        writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMinimalView=1\r\n"
                                       "ClockEnabled=1\r\nDateEnabled=0\r\nTimeFormat=HH:mm:ss\r\n"
                                       "MVHideElmts=0\r\nActiveSTab=2\r\n"}}));
    Player player;
    player.setScreen("1400x900x24");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";

    // The clock: its symbol shows and the digits give the time of day.
    QString shown, before, after;
    const bool clock = waitFor(15000, [&] {
        before = QTime::currentTime().toString("H:mm");
        shown = clockMinutes(player);
        after = QTime::currentTime().toString("H:mm");
        return player.showing("lblClock(0)") && (shown == before || shown == after);
    });
    EXPECT_TRUE(clock) << "the display shows " << shown.toStdString() << " at " << before.toStdString();
    saveScreenshot(player.display(), artefact("display_e2e_clock.png"));

    // The seconds move on: the clock ticks.
    const QString seconds = clockText(player);
    EXPECT_TRUE(waitFor(4000, [&] { return clockText(player) != seconds; }));

    // Settings (opening on its Interface tab), then the minimal-view element editor, reached by their
    // buttons.
    ASSERT_TRUE(player.click("description", "btSettings"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btMVButtons"); }))
        << "the settings dialog did not open";
    ASSERT_TRUE(player.click("description", "btMVButtons"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("ckMVElmt(4)"); }))
        << "the element editor did not open";
    stillScreen(player);
    saveScreenshot(player.display(), artefact("display_e2e_editor.png"));
    const std::optional<bool> ticked = player.checked("ckMVElmt(4)");
    ASSERT_TRUE(ticked.has_value());
    ASSERT_TRUE(player.click("description", "ckMVElmt(4)"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckMVElmt(4)") == !*ticked; }))
        << "the click did not switch the element";
    ASSERT_TRUE(player.click("description", "btClose"));
    EXPECT_TRUE(waitFor(5000, [&] { return !player.showing("ckMVElmt(4)"); }));
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(5000, [&] { return !player.showing("btMVButtons"); }));

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not end the player";
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    const QByteArray saved = sr.readAll();
    EXPECT_TRUE(saved.contains("MVHideElmts=4")) << saved.toStdString();
}
