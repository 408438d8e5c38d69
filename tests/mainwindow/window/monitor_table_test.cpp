// The monitor table: records in twips at each monitor's own resolution, the order by work-area left edge,
// and the table built from an offscreen desktop of three screens; a message box over a window at the edge of
// the left screen stays on that screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "mainwindow/monitor_table.h"
#include "platform/ui/message_box.h"

namespace {

using sr::mainwindow::MonitorInfo;

MonitorInfo monitor(int left, int top, int width, int height, double dpi = 96, int workLeft = INT32_MIN) {
    MonitorInfo m;
    m.left = left;
    m.top = top;
    m.right = left + width;
    m.bottom = top + height;
    m.workLeft = workLeft == INT32_MIN ? left : workLeft;
    m.workTop = top;
    m.workRight = left + width;
    m.workBottom = top + height;
    m.dpiX = m.dpiY = dpi;
    return m;
}

TEST(MonitorTable, RecordsInTwipsAtEachMonitorsResolution) {
    struct Case {
        double dpi;
        int twipsPerPixel;
    } const cases[] = {{96, 15}, {120, 12}, {144, 10}, {0, 15}, {-1, 15}, {std::nan(""), 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const auto r = sr::mainwindow::MonitorRecord(monitor(0, 0, 1920, 1080, c.dpi));
        EXPECT_EQ(r.TwipsPerPixelX, c.twipsPerPixel);
        EXPECT_EQ(r.TwipsPerPixelY, c.twipsPerPixel);
        EXPECT_EQ(r.Width, 1920 * c.twipsPerPixel);
        EXPECT_EQ(r.Height, 1080 * c.twipsPerPixel);
    }
    const auto second = sr::mainwindow::MonitorRecord(monitor(1920, -200, 1280, 1024));
    EXPECT_EQ(second.Left, 28800);
    EXPECT_EQ(second.Top, -3000);
}

TEST(MonitorTable, DeviceNamesLoseTheirPadding) {
    EXPECT_EQ(sr::mainwindow::TrimNul(std::string("DISPLAY1\0\0\0\0", 12)), "DISPLAY1");
    EXPECT_EQ(sr::mainwindow::TrimNul(std::string("\0\0\0", 3)), "");
    EXPECT_EQ(sr::mainwindow::TrimNul(""), "");
    EXPECT_EQ(sr::mainwindow::TrimNul("HDMI-1"), "HDMI-1");
    MonitorInfo m = monitor(0, 0, 800, 600);
    m.device = std::string("VGA-1\0\0\0", 8);
    EXPECT_EQ(sr::mainwindow::MonitorRecord(m).MonitorDevice, "VGA-1");
}

TEST(MonitorTable, OrderedByWorkAreaLeftEdgeEqualEdgesKeepTheirOrder) {
    using Order = std::vector<std::int32_t>;
    const auto order = [](const std::vector<MonitorInfo>& m) {
        return sr::mainwindow::BuildMonitorTable(m).MonitorOrder;
    };
    EXPECT_EQ(order({}), Order{});
    EXPECT_EQ(order({monitor(0, 0, 1920, 1080)}), Order{0});
    EXPECT_EQ(order({monitor(1920, 0, 1920, 1080), monitor(0, 0, 1920, 1080), monitor(-1920, 0, 1920, 1080)}),
              (Order{2, 1, 0}));
    EXPECT_EQ(order({monitor(0, 0, 800, 600), monitor(0, 600, 800, 600), monitor(-800, 0, 800, 600)}),
              (Order{2, 0, 1}));
    // The work area decides, not the monitor's rectangle (a panel along the left edge).
    EXPECT_EQ(order({monitor(0, 0, 800, 600, 96, 100), monitor(50, 0, 800, 600)}), (Order{1, 0}));
}

// Qt's offscreen platform with three screens laid out right, middle and left.
TEST(MonitorTable, BuiltFromThreeOffscreenScreens) {
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [
            {"name": "right", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
            {"name": "middle", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
            {"name": "left", "x": -1920, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96}]})");
    }
    static QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    static char name[] = "test_mainwindow_monitors", opt[] = "-platform";
    static char* argv[] = {name, opt, platform.data(), nullptr};
    static int argc = 3;
    QApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::screens().size(), 3);

    sr::mainwindow::MonitorTable t;
    sr::mainwindow::LoadMonitors(t);
    sr::mainwindow::LoadMonitors(t); // a second start builds the table again, not beside the first
    ASSERT_EQ(t.MonitorCount(), 3);
    // The records in the desktop's own order, the index by left edge.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.Monitors[std::size_t(i)].MonitorDevice,
                  QGuiApplication::screens()[i]->name().toStdString());
    const char* names[] = {"left", "middle", "right"};
    const int lefts[] = {-28800, 0, 28800};
    for (int i = 0; i < 3; ++i) {
        const auto& m = t.Monitors[std::size_t(t.MonitorOrder[std::size_t(i)])];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(m.MonitorDevice, names[i]);
        EXPECT_EQ(m.Left, lefts[i]);
        EXPECT_EQ(m.Top, 0);
        EXPECT_EQ(m.Width, 28800);
        EXPECT_EQ(m.Height, i == 0 ? 18000 : 16200);
        EXPECT_EQ(m.TwipsPerPixelX, 15);
        EXPECT_EQ(m.TwipsPerPixelY, 15);
        EXPECT_EQ(m.DpiX, 96);
    }
    const auto& leftScreen = t.Monitors[std::size_t(t.MonitorOrder[0])];
    EXPECT_EQ(leftScreen.Info.primary, QGuiApplication::primaryScreen()->name() == "left");

    // A window standing mostly on the left screen is held by it.
    QWidget owner;
    owner.setGeometry(-700, 300, 600, 400);
    owner.show();
    EXPECT_EQ(sr::mainwindow::MonitorFromWindow(&owner), leftScreen.hMonitor);

    // A box centred over a window at the left screen's right edge is kept inside that screen.
    owner.setGeometry(-150, 300, 100, 100);
    QRect shown;
    QTimer::singleShot(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->geometry(); // the offscreen platform's frame is notional: its client is placed
                box->reject();
            }
    });
    sr::ui::MsgBox("Delete this palette?", sr::ui::vbYesNo, "Stingrack", &owner);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.right(), -1) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                 << shown.height();
    EXPECT_GE(shown.left(), -1920);
}

} // namespace
