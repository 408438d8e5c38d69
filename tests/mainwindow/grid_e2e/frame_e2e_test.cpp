// The real program under Xvfb and openbox: a window taken out of maximised, sized and moved with xdotool
// comes back at the same place and size after Exit and a restart, and cannot be shrunk below its minimum.
#include "tests/mainwindow/grid_e2e/e2e_harness.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// The main window's client rectangle on the screen, as the X server reports it.
QRect clientRect(Player& p) {
    const QString info = run("/usr/bin/xwininfo", {"-id", p.window()}, p.env());
    auto field = [&](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(label) + ":\\s+(-?\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

bool exitPlayer(Player& p) {
    return p.click("description", "btExit") && p.app().waitForFinished(20000);
}

} // namespace

TEST(FrameEndToEnd, APlaceAndSizeLeftNormalComeBackAndTheMinimumHolds) {
    if (!Player::available() || !tool("/usr/bin/wmctrl") || !tool("/usr/bin/openbox") ||
        !tool("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, xwininfo and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    {
        QFile sr(folder + "/sr.ini");
        ASSERT_TRUE(sr.open(QIODevice::WriteOnly));
        sr.write("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n");
    }

    QRect left;
    {
        Player player;
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        const QString id = player.window();
        run("/usr/bin/wmctrl", {"-i", "-r", id, "-b", "remove,maximized_vert,maximized_horz"}, player.env());
        player.xdotool({"windowsize", id, "1000", "700"});
        player.xdotool({"windowmove", id, "121", "80"});
        ASSERT_TRUE(waitFor(5000, [&] { return clientRect(player).size() == QSize(1000, 700); }))
            << "size after xdotool: " << clientRect(player).width() << "x" << clientRect(player).height();

        // Shrinking below the minimum is refused by the window itself.
        player.xdotool({"windowsize", id, "400", "300"});
        QThread::msleep(800);
        const QRect shrunk = clientRect(player);
        EXPECT_GE(shrunk.width(), 790 - 10) << "the frame may take a little of the minimum";
        EXPECT_GE(shrunk.height(), 590 - 40);
        player.xdotool({"windowsize", id, "1000", "700"});
        ASSERT_TRUE(waitFor(5000, [&] { return clientRect(player).size() == QSize(1000, 700); }));
        player.xdotool({"windowmove", id, "121", "80"});
        QThread::msleep(1500); // the position timer ticks every 500 ms
        left = clientRect(player);
        ASSERT_TRUE(exitPlayer(player)) << "Exit did not end the player";
    }
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    const QByteArray saved = sr.readAll();
    EXPECT_TRUE(saved.contains("WinState=0")) << saved.toStdString();

    Player again;
    again.setScreen("1600x1000x24");
    ASSERT_TRUE(again.start(folder)) << "the main window never showed after the restart";
    QRect back;
    const bool same = waitFor(5000, [&] {
        back = clientRect(again);
        return back == left;
    });
    EXPECT_TRUE(same) << "left at " << left.x() << "," << left.y() << " " << left.width() << "x"
                      << left.height() << ", back at " << back.x() << "," << back.y() << " " << back.width()
                      << "x" << back.height() << "\n"
                      << saved.toStdString();
    EXPECT_TRUE(exitPlayer(again));
}

TEST(FrameEndToEnd, AlwaysOnTopAsksTheWindowManagerToKeepTheWindowAbove) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/xprop"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, xprop and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    for (const char* onTop : {"1", "0"}) {
        SCOPED_TRACE(std::string("AlwaysOnTop=") + onTop);
        ASSERT_TRUE(writeFiles(
            folder, {{"sr.ini",
                      QByteArray("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nAlwaysOnTop=") + onTop}}));
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        QString state;
        const bool above = waitFor(5000, [&] {
            state = run("/usr/bin/xprop", {"-id", player.window(), "_NET_WM_STATE"}, player.env());
            return state.contains("_NET_WM_STATE_ABOVE");
        });
        EXPECT_EQ(above, QByteArray(onTop) == "1") << state.toStdString();
        EXPECT_TRUE(exitPlayer(player));
    }
}
