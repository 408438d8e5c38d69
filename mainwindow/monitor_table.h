#pragma once
// The table of display monitors, built at start from the desktop's screens: each monitor's rectangle in
// twips at its own resolution, and an index over the table from the leftmost work area to the rightmost.
// The stored "Monitor" key is an index into the table in the desktop's own order. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace sr::mainwindow {

// A monitor as the desktop reports it (pixels of the virtual screen).
struct MonitorInfo {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;                 // the monitor's rectangle
    std::int32_t workLeft = 0, workTop = 0, workRight = 0, workBottom = 0; // its work area
    bool primary = false;
    std::string device; // its name, possibly padded with NUL characters
    double dpiX = 0, dpiY = 0;
    std::uintptr_t handle = 0;
};

struct ScreenMonitor {
    std::int32_t Left = 0, Top = 0, Height = 0, Width = 0; // twips
    std::uintptr_t hMonitor = 0;
    std::string MonitorDevice;
    MonitorInfo Info;
    std::int32_t DpiX = 0, DpiY = 0;
    std::int32_t TwipsPerPixelY = 0, TwipsPerPixelX = 0;
};

struct MonitorTable {
    std::vector<ScreenMonitor> Monitors;    // in the desktop's order
    std::vector<std::int32_t> MonitorOrder; // indices into Monitors by work-area left edge
    std::int32_t MonitorCount() const { return std::int32_t(Monitors.size()); }
};

// The text before its first NUL character when one follows the first position; empty for a text of NUL
// characters only; any other text unchanged.
std::string TrimNul(const std::string& text);
// The record of one monitor; a resolution that cannot be read counts as 96 dpi.
ScreenMonitor MonitorRecord(const MonitorInfo& info);
// Positions ordered by work-area left edge, equal edges kept in the desktop's order.
std::vector<std::int32_t> SortMonitors(const std::vector<ScreenMonitor>& monitors);
MonitorTable BuildMonitorTable(const std::vector<MonitorInfo>& desktop);

// The screens of the desktop as monitors (the screen itself is the handle).
std::vector<MonitorInfo> DesktopMonitors();
// The program's table (app/ builds it and hands it to start-up and the window's position): cleared and
// built again from the desktop.
void LoadMonitors(MonitorTable& table);
// The handle of the monitor holding the window, or the nearest one; 0 without a screen.
std::uintptr_t MonitorFromWindow(const QWidget* window);

} // namespace sr::mainwindow
