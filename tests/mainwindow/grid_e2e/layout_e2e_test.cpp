// The real player's layout under Xvfb with a window manager: maximised on a 1600x1000 screen it fills the
// screen and resized to 1000x700 and back it lays itself out again each time. Places are read from the
// accessibility tree and compared with the layout arithmetic.
#include "tests/support/e2e/e2e_harness.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include "mainwindow/meter_layout.h"
#include "mainwindow/panel_layout.h"

using namespace sr::e2e;
using namespace sr::mainwindow;

namespace {

// The frames of the window for its client size (meters at the right), in pixels from the client origin.
struct Expected {
    QRect panel, vu;
    int jinglesLeft, jinglesWidth;
};

Expected expectedFor(QSize client) {
    TabAreaInput tabs;
    tabs.clientWidth = client.width() * 15;
    tabs.clientHeight = client.height() * 15;
    const TabArea a = ComputeTabArea(tabs);
    MeterInput m;
    m.vuPos = "r";
    m.init = true;
    m.width = tabs.clientWidth;
    m.height = tabs.clientHeight;
    m.panelHeight = kPanelHeight;
    const MeterResult r = ComputeMeters(m, {});
    auto px = [](const TwipRect& t) { return QRect(t.left / 15, t.top / 15, t.width / 15, t.height / 15); };
    return {px(a.panel), QRect(r.places.vu.left / 15, 0, r.places.vu.width / 15, r.places.vu.height / 15),
            r.places.jinglesLeft / 15, r.places.jinglesWidth / 15};
}

// Within 2 % of the window's size in that direction.
void expectNear(int got, int want, int extent, const char* what) {
    EXPECT_LE(std::abs(got - want), std::max(2, extent / 50)) << what << ": " << got << " against " << want;
}

void checkLayout(Player& player, const char* when) {
    SCOPED_TRACE(when);
    QMap<QString, Control> c = player.controlsWith({"fraJingles", "fraPanel", "fraVu", "VuL", "btStop"});
    ASSERT_FALSE(c.isEmpty()) << "the accessibility tree did not show the frames";
    // The client area: its origin is the grid frame's place less its 120-twip margin, its size the window's.
    const QString geometry = run("/usr/bin/xdotool", {"getwindowgeometry", player.window()}, player.env());
    const QRegularExpressionMatch m = QRegularExpression("Geometry: (\\d+)x(\\d+)").match(geometry);
    ASSERT_TRUE(m.hasMatch()) << geometry.toStdString();
    const QSize client(m.captured(1).toInt(), m.captured(2).toInt());
    const QPoint origin = c["fraJingles"].screen.topLeft() - QPoint(8, 8);
    const Expected e = expectedFor(client);
    const QRect panel = c["fraPanel"].screen.translated(-origin);
    const QRect vu = c["fraVu"].screen.translated(-origin);
    const QRect jingles = c["fraJingles"].screen.translated(-origin);
    expectNear(panel.left(), e.panel.left(), client.width(), "panel left");
    expectNear(panel.top(), e.panel.top(), client.height(), "panel top");
    expectNear(panel.width(), e.panel.width(), client.width(), "panel width");
    expectNear(vu.left(), e.vu.left(), client.width(), "meter frame left");
    expectNear(vu.height(), e.vu.height(), client.height(), "meter frame height");
    expectNear(jingles.left(), e.jinglesLeft, client.width(), "grid left");
    expectNear(jingles.width(), e.jinglesWidth, client.width(), "grid width");
    // The grid and the meters end above the panel, and the panel ends inside the window.
    EXPECT_LT(jingles.bottom(), panel.top());
    EXPECT_LT(c["VuL"].screen.translated(-origin).bottom(), panel.top());
    EXPECT_LE(panel.right(), client.width());
    EXPECT_LE(panel.bottom(), client.height());
    EXPECT_TRUE(c["btStop"].showing);
    EXPECT_LE(c["btStop"].screen.translated(-origin).right(), client.width());
}

} // namespace

TEST(LayoutEndToEnd, TheWindowFillsEverySize) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/wmctrl") ||
        !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    for (const auto& [name, bytes] :
         {std::pair<const char*, const char*>{"palette.ini", "[Morning]\r\nPath_0=ten.wav\r\n"},
          {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\nVUPos=r\r\n"
                     "WinState=2\r\nJinglesRows=8\r\nJinglesCols=12\r\n"}}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Player player;
    player.setScreen("1600x1000x24");
    // A tone whose loudness swings twice a second, so that the meters have something to follow.
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/ten.wav", "synth", "10",
                         "sine", "440", "tremolo", "2", "90"});
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000,
                        [&] {
                            c = player.controls();
                            return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("ten");
                        }))
        << "the palette never opened: " << player.treeOutput();

    // Maximised: the window takes the screen less the title bar, and the layout follows it.
    const QString geometry = run("/usr/bin/xdotool", {"getwindowgeometry", player.window()}, player.env());
    EXPECT_TRUE(geometry.contains("Geometry: 1600x")) << geometry.toStdString();
    checkLayout(player, "maximised");
    // The captions of the 8 x 12 grid are no longer a few pixels tall.
    EXPECT_GT(c["b_jingle(0)"].screen.height(), 60);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("layout_e2e_maximised.png")));

    // Resized to 1000 x 700 and back: laid out again each time.
    const QString win = player.window();
    run("/usr/bin/wmctrl", {"-i", "-r", win, "-b", "remove,maximized_vert,maximized_horz"}, player.env());
    ASSERT_TRUE(waitFor(10000, [&] {
        return !run("/usr/bin/xprop", {"-id", win, "_NET_WM_STATE"}, player.env()).contains("MAXIMIZED");
    })) << "the window stayed maximised";
    run("/usr/bin/xdotool", {"windowsize", win, "1000", "700"}, player.env());
    ASSERT_TRUE(waitFor(10000, [&] {
        return run("/usr/bin/xdotool", {"getwindowgeometry", win}, player.env())
            .contains("Geometry: 1000x700");
    }));
    stillScreen(player);
    checkLayout(player, "1000 x 700");
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("layout_e2e_1000x700.png")));
    run("/usr/bin/wmctrl", {"-i", "-r", win, "-b", "add,maximized_vert,maximized_horz"}, player.env());
    ASSERT_TRUE(waitFor(10000, [&] {
        return run("/usr/bin/xdotool", {"getwindowgeometry", win}, player.env()).contains("Geometry: 1600x");
    }));
    stillScreen(player);
    checkLayout(player, "maximised again");

    const QMap<QString, Control> last = player.controlsWith({"btExit"});
    ASSERT_FALSE(last.isEmpty());
    player.click(last["btExit"]);
    EXPECT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
}
