#pragma once
// The main window seen through the interfaces of the layers below it: the status icon, the window's
// position and monitor, the level meters.
//
// Thread contract: user-interface thread only.
#include <optional>

namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config
namespace sr::mainwindow {
struct GridState;
struct MonitorTable;
} // namespace sr::mainwindow

namespace sr::app {

class Assembly;

// Installs the status-icon view and the meter views.
void BindMainWindowViews(Assembly& parts);

// The monitor-table index of the monitor that holds the main window (`grid`'s; nearest), none without a
// window.
std::optional<int> MainWindowMonitor(const mainwindow::GridState& grid,
                                     const mainwindow::MonitorTable& table);

// While the window is in its normal state: MonitorOrigin from its monitor and, unless full screen,
// PosLeft and PosTop relative to that origin, in twips.
void GetWindowPos(const mainwindow::GridState& grid, const mainwindow::MonitorTable& table,
                  config::RunState& run, config::Settings& s);

} // namespace sr::app
