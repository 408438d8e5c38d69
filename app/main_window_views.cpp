/*
 * Gives the status icon and the audio engine their views of the main window, and records where
 * that window stands. BindMainWindowViews makes the status view and the two level meters and
 * installs them. The views look their controls up through the grid state when called, so binding
 * touches no control and a missing one is passed over. GetWindowPos finds the window's monitor
 * with MainWindowMonitor and stores the position relative to that monitor.
 */
#include "app/main_window_views.h"

#include "app/assembly.h"
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "app/program_state.h"
#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/monitor_table.h"
#include "peakbar/glowbar.h"
#include "platform/ui/label.h"
#include "platform/ui/twips.h"

namespace sr::app {
namespace {

using mainwindow::GridControls;

// The status icon lblErr of the main display.
class StatusIcon : public StatusIconView {
public:
    StatusIcon(const mainwindow::GridState& grid, mainwindow::GridTimers& timers,
               const config::Settings& settings)
        : m_grid(grid), m_timers(timers), m_settings(settings) {}
    void SetStatusCharacter(const std::string& character) override {
        if (auto* l = icon())
            l->setCaption(QString::fromStdString(character));
    }
    void SetStatusBackToPlayingColor() override {
        // The colour is read from the settings at the call, so a changed playing colour is used
        // the next time the icon is reset.
        if (auto* l = icon())
            l->setBackColor(ui::OleColor(m_settings.PlayingColor));
    }
    void SetStatusTooltip(const std::string& tooltip) override {
        if (auto* l = icon())
            l->setToolTipText(QString::fromStdString(tooltip));
    }
    void SetStatusVisible(bool visible) override {
        if (auto* l = icon())
            l->setVisible(visible);
    }
    void HidePlayModeLabels() override {
        for (int i = 0; i < 2; ++i)
            if (auto* l = GridControls(m_grid).lblPlayMode[std::size_t(i)])
                l->setVisible(false);
    }
    // The main window's SaveTimer: it waits while the effects editor is open, then runs ErrClick.
    void StartSaveTimer() override { m_timers.SaveTimer.setEnabled(true); }

private:
    // Looks the label up afresh instead of keeping a pointer to it. The result may be null, which
    // is why the setters above test it.
    ui::Label* icon() const { return GridControls(m_grid).lblErr; }
    const mainwindow::GridState& m_grid;
    mainwindow::GridTimers& m_timers;
    const config::Settings& m_settings;
};

// A level meter of the main window (VuL, VuR).
class WindowMeter : public audio::MeterView {
public:
    WindowMeter(const char* name, const mainwindow::GridState& grid, const mainwindow::MainValues& values)
        : m_name(name), m_grid(grid), m_values(values) {}
    // Without its bar a meter reports level 0, while MaxLevel falls back to the VUMax of the main
    // values, so a caller still gets a range to work with.
    int Level() const override { return bar() ? bar()->Level() : 0; }
    void SetLevel(int level) override {
        if (auto* b = bar()) {
            b->setLevel(level);
            b->setAccessibleName(QString::number(b->Level())); // what a screen reader reads of a meter
        }
    }
    int MaxLevel() const override { return bar() ? bar()->MaxLevel() : m_values.VUMax; }

private:
    peakbar::Glowbar* bar() const {
        ui::Form* f = mainwindow::GridForm(m_grid);
        // The cast gives null when the name belongs to a control of another class, so callers
        // treat that like a missing bar.
        return f ? qobject_cast<peakbar::Glowbar*>(f->control(QString::fromLatin1(m_name))) : nullptr;
    }
    // The pointer is kept, not the characters, so the name must outlive the meter, as the string
    // literals passed in BindMainWindowViews do.
    const char* m_name;
    const mainwindow::GridState& m_grid;
    const mainwindow::MainValues& m_values;
};

} // namespace

void BindMainWindowViews(Assembly& parts) {
    const mainwindow::GridState& grid = ProgramGrid(parts);
    SetStatusIconView(&parts.make<StatusIcon>(grid, ProgramGridTimers(parts), ProgramSettings(parts)));
    const mainwindow::MainValues& values = ProgramMainValues(parts);
    audio::InstalledViews& views = ProgramEngine(parts).views;
    views.vuL = &parts.make<WindowMeter>("VuL", grid, values);
    views.vuR = &parts.make<WindowMeter>("VuR", grid, values);
}

// Gives the window's monitor as an index into Monitors, not as its place in MonitorOrder. With an
// order of 2, 0, 1 and the window on Monitors[0], the second step matches and the result is 0.
// Without a window or a matching monitor the result is empty.
std::optional<int> MainWindowMonitor(const mainwindow::GridState& grid, const mainwindow::MonitorTable& t) {
    QWidget* w = mainwindow::GridForm(grid);
    if (!w)
        return std::nullopt;
    const std::uintptr_t holder = mainwindow::MonitorFromWindow(w);
    // A holder of 0 means no monitor was found; without this test it could match a table entry
    // whose handle is 0.
    for (const std::int32_t i : t.MonitorOrder)
        if (holder != 0 && t.Monitors[std::size_t(i)].hMonitor == holder)
            return int(i);
    return std::nullopt;
}

void GetWindowPos(const mainwindow::GridState& grid, const mainwindow::MonitorTable& table,
                  config::RunState& run, config::Settings& s) {
    QWidget* w = mainwindow::GridForm(grid);
    // A minimized or maximized window does not stand at its normal place, so the position saved
    // earlier is kept.
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const auto monitor = MainWindowMonitor(grid, table);
    // With no monitor to measure from, neither the origin nor the saved position is changed.
    if (!monitor)
        return;
    const mainwindow::ScreenMonitor& m = table.Monitors[std::size_t(*monitor)];
    run.MonitorOriginLeft = m.Left;
    run.MonitorOriginTop = m.Top;
    // The monitor's origin is recorded in any window mode, but from mode 2 upwards the saved
    // position stays as it was.
    if (s.WindowMode >= 2)
        return;
    const QPoint at = w->frameGeometry().topLeft();
    // Pixels become twips before the subtraction, since the monitor's origin is in twips too. At
    // 15 twips a pixel, a left edge at 2020 pixels is 30300; on a monitor starting at 28800, 1500
    // is stored.
    s.PosLeft = std::int32_t(std::lround(ui::pixelsToTwips(at.x()))) - run.MonitorOriginLeft;
    s.PosTop = std::int32_t(std::lround(ui::pixelsToTwips(at.y()))) - run.MonitorOriginTop;
}

} // namespace sr::app
