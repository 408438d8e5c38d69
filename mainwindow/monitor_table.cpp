/*
 * Builds the table of monitors from the Qt screens and finds the screen a window is on.
 * DesktopMonitors reads the screens in pixels, MonitorRecord converts each to twips, and
 * SortMonitors adds an index by position; LoadMonitors runs the whole chain. The records stay in
 * desktop order and only the index is sorted. Handles in the table and those from
 * MonitorFromWindow are both QScreen addresses, so they can be compared.
 */
#include "mainwindow/monitor_table.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <limits>

namespace sr::mainwindow {
namespace {

std::int32_t readableDpi(double dpi) {
    // Also rejects NaN, infinity and anything below 1, which keeps the division in twipsPerPixel
    // from meeting zero.
    return std::isfinite(dpi) && dpi >= 1 ? std::int32_t(std::lround(dpi)) : 96;
}

std::int32_t twipsPerPixel(std::int32_t dpi) {
    // A whole number of twips: 96 dpi gives 15, and 168 dpi gives 9 from 8.57.
    return std::int32_t(std::nearbyint(1440.0 / dpi)); // halves to even
}

} // namespace

std::string TrimNul(const std::string& text) {
    const auto nul = text.find('\0');
    if (nul != std::string::npos && nul > 0)
        return text.substr(0, nul);
    if (nul == 0 && text.find_first_not_of('\0') == std::string::npos)
        return {};
    return text;
}

ScreenMonitor MonitorRecord(const MonitorInfo& info) {
    ScreenMonitor m;
    m.Info = info;
    m.MonitorDevice = TrimNul(info.device);
    // Both copies of the name are trimmed, so they agree whichever one is read.
    m.Info.device = m.MonitorDevice;
    m.DpiX = readableDpi(info.dpiX);
    m.DpiY = readableDpi(info.dpiY);
    m.TwipsPerPixelX = twipsPerPixel(m.DpiX);
    m.TwipsPerPixelY = twipsPerPixel(m.DpiY);
    // Each monitor's pixels are scaled by its own factor, so twip rectangles of monitors with
    // different resolutions need not meet: a left edge at 1920 pixels is 28800 at 96 dpi but 19200
    // at 144 dpi.
    m.Left = info.left * m.TwipsPerPixelX;
    m.Top = info.top * m.TwipsPerPixelY;
    m.Height = (info.bottom - info.top) * m.TwipsPerPixelY;
    m.Width = (info.right - info.left) * m.TwipsPerPixelX;
    m.hMonitor = info.handle;
    return m;
}

std::vector<std::int32_t> SortMonitors(const std::vector<ScreenMonitor>& monitors) {
    std::vector<std::int32_t> order;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        order.push_back(std::int32_t(i));
    // Neighbours exchanged only when the left one lies strictly further right: equal edges keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < order.size(); ++i)
            if (monitors[std::size_t(order[i - 1])].Info.workLeft >
                monitors[std::size_t(order[i])].Info.workLeft) {
                std::swap(order[i - 1], order[i]);
                swapped = true;
            }
    }
    return order;
}

MonitorTable BuildMonitorTable(const std::vector<MonitorInfo>& desktop) {
    MonitorTable t;
    for (const MonitorInfo& info : desktop)
        t.Monitors.push_back(MonitorRecord(info));
    // Sorted after the last record is in, because the order holds indices into Monitors.
    t.MonitorOrder = SortMonitors(t.Monitors);
    return t;
}

std::vector<MonitorInfo> DesktopMonitors() {
    std::vector<MonitorInfo> out;
    // Without a GUI application there are no screens to ask, and the list stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry(), w = s->availableGeometry();
        MonitorInfo m;
        m.left = g.left();
        m.top = g.top();
        // QRect::right() is the last pixel inside, one less than left plus width; adding the width
        // gives an exclusive edge, so right minus left is the full width.
        m.right = g.left() + g.width();
        m.bottom = g.top() + g.height();
        m.workLeft = w.left();
        m.workTop = w.top();
        m.workRight = w.left() + w.width();
        m.workBottom = w.top() + w.height();
        m.primary = s == primary;
        m.device = s->name().toStdString();
        m.dpiX = s->logicalDotsPerInchX();
        m.dpiY = s->logicalDotsPerInchY();
        // The address identifies the screen only as long as the QScreen object exists.
        m.handle = reinterpret_cast<std::uintptr_t>(s);
        out.push_back(m);
    }
    return out;
}

void LoadMonitors(MonitorTable& table) {
    table = BuildMonitorTable(DesktopMonitors());
}

std::uintptr_t MonitorFromWindow(const QWidget* window) {
    if (!window || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QPoint centre = window->frameGeometry().center();
    const QScreen* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // Zero while the centre lies within the screen's span, otherwise the pixels to its nearest
        // edge. A centre 100 pixels left of a screen and level with it gives d = 10000; the square
        // is enough for comparing.
        const double dx = centre.x() < g.left() ? g.left() - centre.x() : std::max(0, centre.x() - g.right());
        const double dy = centre.y() < g.top() ? g.top() - centre.y() : std::max(0, centre.y() - g.bottom());
        const double d = dx * dx + dy * dy;
        // Strictly nearer, so on a tie the earlier screen wins. With no screens best stays null
        // and the result is 0.
        if (d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return reinterpret_cast<std::uintptr_t>(best);
}

} // namespace sr::mainwindow
