// The real program under Xvfb and openbox: a window taken out of maximised, sized and moved with xdotool
// comes back at the same place and size after Exit and a restart, and cannot be shrunk below its minimum.
#include "tests/support/e2e/e2e_harness.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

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
        // Settled: the window manager's answer is in and two looks agree.
        QRect shrunk = clientRect(player);
        waitFor(5000, [&] {
            const QRect now = clientRect(player);
            const bool settled = now == shrunk && now.size() != QSize(1000, 700);
            shrunk = now;
            return settled;
        });
        EXPECT_GE(shrunk.width(), 790 - 10) << "the frame may take a little of the minimum";
        EXPECT_GE(shrunk.height(), 590 - 40);
        player.xdotool({"windowsize", id, "1000", "700"});
        ASSERT_TRUE(waitFor(5000, [&] { return clientRect(player).size() == QSize(1000, 700); }));
        player.xdotool({"windowmove", id, "121", "80"});
        left = clientRect(player);
        waitFor(5000, [&] {
            const QRect now = clientRect(player);
            const bool settled = now == left;
            left = now;
            return settled;
        });
        // The window keeps its place while the position timer, every 500 ms, takes it down for the exit.
        EXPECT_TRUE(holds(1500, [&] { return clientRect(player) == left; }));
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

namespace {

QString wmState(Player& p) {
    p.findWindow();
    return run("/usr/bin/xprop", {"-id", p.window(), "_NET_WM_STATE"}, p.env());
}

// The frame the window manager draws around the window: left, right, top, bottom.
QList<int> frameExtents(Player& p) {
    p.findWindow();
    const QString out = run("/usr/bin/xprop", {"-id", p.window(), "_NET_FRAME_EXTENTS"}, p.env());
    QList<int> e;
    for (const QString& n : out.section('=', 1).split(',', Qt::SkipEmptyParts))
        e.push_back(n.trimmed().toInt());
    return e;
}

bool maximised(const QString& state) {
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The player on a 1600x1000 screen from a folder holding only sr.ini, its window taken out of maximised.
bool startNormal(Player& player, const QString& folder) {
    if (!Player::prepare(folder) ||
        !writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}))
        return false;
    player.setScreen("1600x1000x24");
    if (!player.start(folder))
        return false;
    run("/usr/bin/wmctrl", {"-i", "-r", player.window(), "-b", "remove,maximized_vert,maximized_horz"},
        player.env());
    return true;
}

// A left-button drag from `from` by `by` in ten steps, as a hand moves.
void drag(Player& player, QPoint from, QPoint by) {
    player.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    QThread::msleep(200);
    player.xdotool({"mousedown", "1"});
    QThread::msleep(300);
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = from + by * step / 10;
        player.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(50);
    }
    QThread::msleep(300);
    player.xdotool({"mouseup", "1"});
}

} // namespace

TEST(FrameEndToEnd, AGripDragSizesTheWindowAndF11CyclesTheModes) {
    if (!Player::available() || !tool("/usr/bin/wmctrl") || !tool("/usr/bin/openbox") ||
        !tool("/usr/bin/xwininfo") || !tool("/usr/bin/xprop"))
        GTEST_SKIP()
            << "Xvfb, openbox, wmctrl, xdotool, xwininfo, xprop and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    {
        Player player;
        ASSERT_TRUE(startNormal(player, folder)) << "the main window never showed";
        const QString id = player.window();
        player.xdotool({"windowsize", id, "1000", "700"});
        player.xdotool({"windowmove", id, "121", "80"});
        ASSERT_TRUE(waitFor(5000, [&] { return clientRect(player).size() == QSize(1000, 700); }));

        // The bottom-right grip, found by its program name, dragged 150 right and 100 down.
        std::optional<QRect> gripArea;
        ASSERT_TRUE(waitFor(5000, [&] {
            return (gripArea = player.area("description", "picSizeGrip(3)")).has_value();
        })) << "no bottom-right grip";
        const QRect client = clientRect(player);
        EXPECT_TRUE(client.contains(gripArea->center()) && gripArea->center().x() > client.right() - 40 &&
                    gripArea->center().y() > client.bottom() - 40)
            << "the grip at " << gripArea->x() << "," << gripArea->y() << " " << gripArea->width() << "x"
            << gripArea->height() << " is not in the bottom-right corner of " << client.x() << ","
            << client.y() << " " << client.width() << "x" << client.height();
        // Inside the corner square, clear of the edge strips below the controls.
        drag(player, QPoint(client.right() - 6, client.bottom() - 6), QPoint(150, 100));
        QSize sized;
        EXPECT_TRUE(waitFor(5000,
                            [&] {
                                sized = clientRect(player).size();
                                return std::abs(sized.width() - 1150) <= 4 &&
                                       std::abs(sized.height() - 800) <= 4;
                            }))
            << "after the grip drag: " << sized.width() << "x" << sized.height();
        EXPECT_TRUE(waitFor(3000, [&] { return player.showing("picSizeGrip(3)"); })) << "the grips came back";
        saveScreenshot(player.display(), artefact("frame_e2e_grip.png"));

        // F11: maximised with its title bar, then maximised without it, then normal with it again.
        player.xdotool({"windowactivate", "--sync", player.findWindow()});
        EXPECT_FALSE(maximised(wmState(player)));
        const QList<int> framed = frameExtents(player);
        ASSERT_EQ(framed.size(), 4);
        EXPECT_GT(framed[2], 0) << "a title bar in the normal state";
        player.key("F11");
        QString state;
        EXPECT_TRUE(waitFor(5000, [&] { return maximised(state = wmState(player)); })) << state.toStdString();
        EXPECT_TRUE(waitFor(3000, [&] { return frameExtents(player).value(2) > 0; })) << "title bar kept";
        player.key("F11");
        EXPECT_TRUE(waitFor(
            5000, [&] { return maximised(state = wmState(player)) && frameExtents(player).value(2) == 0; }))
            << "full screen: " << state.toStdString();
        QRect full;
        EXPECT_TRUE(waitFor(5000, [&] { return (full = clientRect(player)).size() == QSize(1600, 1000); }))
            << "full screen covers " << full.width() << "x" << full.height();
        EXPECT_FALSE(player.showing("picSizeGrip(3)")) << "no grips in full screen";
        saveScreenshot(player.display(), artefact("frame_e2e_fullscreen.png"));
        ASSERT_TRUE(exitPlayer(player)) << "Exit did not end the player";
    }
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    const QByteArray saved = sr.readAll();
    EXPECT_TRUE(saved.contains("FullScreen=1")) << saved.toStdString();

    // Full screen comes back after a restart; F11 from there gives the normal window with its title bar.
    Player again;
    again.setScreen("1600x1000x24");
    ASSERT_TRUE(again.start(folder)) << "the main window never showed after the restart";
    QString state;
    EXPECT_TRUE(
        waitFor(5000, [&] { return maximised(state = wmState(again)) && frameExtents(again).value(2) == 0; }))
        << "after the restart: " << state.toStdString();
    again.xdotool({"windowactivate", "--sync", again.findWindow()});
    again.key("F11");
    EXPECT_TRUE(
        waitFor(5000, [&] { return !maximised(state = wmState(again)) && frameExtents(again).value(2) > 0; }))
        << "back to normal: " << state.toStdString();
    // The title bar the window gained is on the screen, where a hand can take it.
    int top = 0, title = 0;
    EXPECT_TRUE(waitFor(5000,
                        [&] {
                            title = frameExtents(again).value(2);
                            // The frame's outer border may lie just past the edge.
                            return (top = clientRect(again).y()) >= title - 1;
                        }))
        << "the window's top at " << top << " leaves its title bar of " << title << " above the screen";
    EXPECT_TRUE(exitPlayer(again));
}

// Full screen takes the title bar off in place: taking the window off the screen and showing it again raced
// the window manager, which on a busy machine could drop the show and leave the program running with no
// window at all. Here the manager is held still while F11 goes into full screen, as a busy machine would
// leave it, and the window's own events must show no unmap.
TEST(FrameEndToEnd, FullScreenTakesTheTitleBarOffWithoutTakingTheWindowOffTheScreen) {
    if (!Player::available() || !tool("/usr/bin/wmctrl") || !tool("/usr/bin/openbox") ||
        !tool("/usr/bin/xwininfo") || !tool("/usr/bin/xprop") || !tool("/usr/bin/xev") ||
        !tool("/usr/bin/stdbuf"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, xwininfo, xprop, xev, stdbuf and the accessibility "
                        "bus are needed";
    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(startNormal(player, dir.path())) << "the main window never showed";
    const QString id = player.window();
    player.xdotool({"windowactivate", "--sync", player.findWindow()});
    QProcess events;
    events.setProcessEnvironment(player.env());
    events.setStandardOutputFile(dir.filePath("xev.log"));
    // Line-buffered: the test reads what xev printed while it runs.
    events.start("/usr/bin/stdbuf", {"-oL", "/usr/bin/xev", "-id", id, "-event", "structure"});
    ASSERT_TRUE(events.waitForStarted());
    // xev listens once a resize reaches it; until then each try sizes the window again.
    const auto xevSaw = [&](const char* what) {
        QFile log(dir.filePath("xev.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(what);
    };
    int tries = 0;
    ASSERT_TRUE(waitFor(10000, [&] {
        player.xdotool({"windowsize", id, QString::number(1000 + 10 * (++tries % 2)), "700"});
        QThread::msleep(200);
        return xevSaw("ConfigureNotify");
    })) << "xev saw no resize";

    player.key("F11");
    QString state;
    ASSERT_TRUE(waitFor(5000, [&] { return maximised(state = wmState(player)); })) << state.toStdString();
    const qint64 wm = player.windowManagerPid();
    ASSERT_GT(wm, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(wm), SIGSTOP), 0);
    player.key("F11");
    // The player acts on the key at once; the manager sees what it did only when it runs again.
    QThread::msleep(1500);
    ::kill(static_cast<pid_t>(wm), SIGCONT);
    EXPECT_TRUE(waitFor(
        5000, [&] { return maximised(state = wmState(player)) && frameExtents(player).value(2) == 0; }))
        << "full screen: " << state.toStdString();
    saveScreenshot(player.display(), artefact("frame_e2e_fullscreen_lagging_manager.png"));
    QThread::msleep(500);
    EXPECT_FALSE(xevSaw("UnmapNotify")) << "the window left the screen";
    // Back to normal, the title bar comes back on the screen.
    player.key("F11");
    EXPECT_TRUE(waitFor(
        5000, [&] { return !maximised(state = wmState(player)) && frameExtents(player).value(2) > 0; }))
        << "back to normal: " << state.toStdString();
    events.terminate();
    events.waitForFinished(3000);
    EXPECT_FALSE(run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Stingrack$"}, player.env())
                     .trimmed()
                     .isEmpty())
        << "no window on the screen";
    EXPECT_TRUE(exitPlayer(player)) << "Exit did not end the player";
}

// Each of the eight grips, dragged outwards, moves its edges of the window and only those.
TEST(FrameEndToEnd, EachOfTheEightGripsSizesTheWindowByItsEdges) {
    if (!Player::available() || !tool("/usr/bin/wmctrl") || !tool("/usr/bin/openbox") ||
        !tool("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, xwininfo and the accessibility bus are needed";
    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(startNormal(player, dir.path())) << "the main window never showed";
    const QString id = player.window();

    // Grip index, the edges it sizes (-1 the left or top one, +1 the right or bottom one) and where in the
    // client area it is pressed: on an edge's middle 3 pixels in, in a corner 6 pixels in from both sides.
    struct Case {
        int grip, dx, dy;
    };
    const Case cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0},  {3, 1, 1},
                          {4, 0, 1},  {5, -1, 1}, {6, -1, 0}, {7, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("grip " + std::to_string(c.grip));
        player.xdotool({"windowsize", id, "1000", "700"});
        player.xdotool({"windowmove", id, "300", "150"});
        QRect before;
        ASSERT_TRUE(waitFor(15000,
                            [&] {
                                before = clientRect(player);
                                return before.size() == QSize(1000, 700) && std::abs(before.x() - 300) < 40 &&
                                       std::abs(before.y() - 150) < 40;
                            }))
            << "the window is at " << before.x() << "," << before.y() << " " << before.width() << "x"
            << before.height();
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing(QString("picSizeGrip(%1)").arg(c.grip)); }));
        auto along = [](int side, int low, int high, int in) {
            return side < 0 ? low + in : side > 0 ? high - in : (low + high) / 2;
        };
        const int in = c.dx != 0 && c.dy != 0 ? 6 : 3;
        const QPoint at(along(c.dx, before.left(), before.right(), in),
                        along(c.dy, before.top(), before.bottom(), in));
        const int moveX = 60 * c.dx, moveY = 40 * c.dy;
        drag(player, at, QPoint(moveX, moveY));
        const QRect want = before.adjusted(c.dx < 0 ? moveX : 0, c.dy < 0 ? moveY : 0, c.dx > 0 ? moveX : 0,
                                           c.dy > 0 ? moveY : 0);
        QRect after;
        const auto near = [](const QRect& a, const QRect& b) {
            return std::abs(a.left() - b.left()) <= 4 && std::abs(a.top() - b.top()) <= 4 &&
                   std::abs(a.right() - b.right()) <= 4 && std::abs(a.bottom() - b.bottom()) <= 4;
        };
        EXPECT_TRUE(waitFor(15000, [&] { return near(after = clientRect(player), want); }))
            << "pressed at " << at.x() << "," << at.y() << ": the window is at " << after.x() << ","
            << after.y() << " " << after.width() << "x" << after.height() << ", not " << want.x() << ","
            << want.y() << " " << want.width() << "x" << want.height();
    }
    saveScreenshot(player.display(), artefact("frame_e2e_grips.png"));
    ASSERT_TRUE(exitPlayer(player)) << "Exit did not end the player";
}

TEST(FrameEndToEnd, AnErrorReportRaisedDuringStartStandsAboveTheMainWindow) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/xprop"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, xprop and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(
        writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nTouch=abc\r\n"}}));
    Player player;
    player.setActivateOnStart(false); // the start-up as the program leaves it
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    std::optional<QRect> report;
    ASSERT_TRUE(waitFor(10000, [&] { return (report = player.otherWindow()).has_value(); }))
        << "no error report window";
    // The window manager's stacking, bottom to top: the report's window comes after the main window's.
    auto stacking = [&] {
        const QString out = run("/usr/bin/xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}, player.env());
        QStringList ids;
        for (const QString& id : out.section('#', 1).split(',', Qt::SkipEmptyParts))
            ids.push_back(QString::number(id.trimmed().toULongLong(nullptr, 16)));
        return ids;
    };
    const QString ids =
        run("/usr/bin/xdotool",
            {"search", "--onlyvisible", "--pid", QString::number(player.app().processId())}, player.env());
    QString reportId;
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
        if (id.trimmed() != player.window())
            reportId = id.trimmed();
    QStringList order;
    EXPECT_TRUE(waitFor(5000,
                        [&] {
                            order = stacking();
                            return !order.isEmpty() && order.back() == reportId;
                        }))
        << "stacking " << order.join(" ").toStdString() << ", report " << reportId.toStdString() << ", main "
        << player.window().toStdString();
    EXPECT_GT(order.indexOf(reportId), order.indexOf(player.window()));
    saveScreenshot(player.display(), artefact("frame_e2e_report_on_top.png"));
}
