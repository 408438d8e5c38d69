/*
 * Puts the main window back at its stored size and place, and keeps it reachable if the screens
 * have changed. RestoredWindowPlace decides in twips without touching a window;
 * RestoreMainWindowPlace feeds it the screens and applies the answer in pixels.
 * KeepOuterSizeOnceFramed repeats the restore once the frame's size is known.
 */
#include "mainwindow/window_place.h"

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "platform/ui/twips.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace sr::mainwindow {
namespace {

// Signed length shared by two spans: 0..1000 and 800..2000 share 200, while spans that lie apart
// give a negative number.
double overlap(double a0, double a1, double b0, double b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// One record per window: the minimum size it had before SetMinSize, kept on the window itself.
constexpr char kMinSizeBefore[] = "sr.minSizeBefore";

} // namespace

RestoredPlace RestoredWindowPlace(double winWidth, double winHeight, double posLeft, double posTop,
                                  double originLeft, double originTop, int monitorCount,
                                  const std::vector<PlaceArea>& available, const PlaceArea& primary) {
    RestoredPlace p;
    p.width = winWidth;
    p.height = winHeight;
    p.top = posTop + originTop;
    // With one monitor, a top of -120 is kept and -300 becomes 0. With several, negative places
    // can lie on another screen.
    if (p.top < -270 && monitorCount == 1)
        p.top = 0;
    p.left = posLeft + originLeft;
    // Fewer than 600 twips would remain right of the edge: at width 9000, a left of -8500 becomes
    // 0 and -8000 stays.
    if (p.left < 600 - p.width && monitorCount == 1)
        p.left = 0;
    // One single screen must show at least 600 by 600 twips of the window; parts on different
    // screens are not added up. Otherwise, or with no screens listed, it moves to the primary area
    // at its stored size.
    const bool seen = std::any_of(available.begin(), available.end(), [&](const PlaceArea& a) {
        return overlap(p.left, p.left + p.width, a.left, a.left + a.width) >= 600 &&
               overlap(p.top, p.top + p.height, a.top, a.top + a.height) >= 600;
    });
    if (!seen) {
        p.left = primary.left;
        p.top = primary.top;
    }
    return p;
}

void SetMinSize(QWidget* window, int minWidth, int minHeight) {
    // A second call changes nothing, so the recorded size stays the one from before the first.
    if (!window || window->property(kMinSizeBefore).isValid())
        return;
    window->setProperty(kMinSizeBefore, window->minimumSize());
    window->setMinimumSize(minWidth, minHeight);
}

void RemoveMinSize(QWidget* window) {
    if (!window)
        return;
    const QVariant before = window->property(kMinSizeBefore);
    if (!before.isValid())
        return;
    window->setMinimumSize(before.toSize());
    // An invalid value removes the property, so the next SetMinSize records afresh.
    window->setProperty(kMinSizeBefore, QVariant());
}

void RestoreMainWindowPlace(QWidget* window, const config::Settings& s, const config::RunState& run) {
    SetMinSize(window, MainMinWidth, MainMinHeight);
    if (s.WinState != 0 || s.WinWidth <= 0 || s.WinHeight <= 0)
        return;
    const double tpp = ui::TwipsPerPixel();
    auto twips = [tpp](const QRect& r) {
        return PlaceArea{r.x() * tpp, r.y() * tpp, r.width() * tpp, r.height() * tpp};
    };
    std::vector<PlaceArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(twips(screen->availableGeometry()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    const PlaceArea primaryArea = primary ? twips(primary->availableGeometry()) : PlaceArea{};
    const RestoredPlace p =
        RestoredWindowPlace(s.WinWidth, s.WinHeight, s.PosLeft, s.PosTop, run.MonitorOriginLeft,
                            run.MonitorOriginTop, int(areas.size()), areas, primaryArea);
    // The frame is not known before the window is shown: the stored size and place are the outer ones.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // 12000 twips at 15 per pixel are 800 pixels outside; a frame 16 wide leaves 784 for the
    // client area.
    window->resize(std::max(window->minimumWidth(), int(std::lround(p.width / tpp)) - frame.width()),
                   std::max(window->minimumHeight(), int(std::lround(p.height / tpp)) - frame.height()));
    // Qt's move places the frame's corner, so no frame size is subtracted here.
    window->move(int(std::lround(p.left / tpp)), int(std::lround(p.top / tpp)));
}

void KeepOuterSizeOnceFramed(QWidget* window, const config::Settings& s, const config::RunState& run) {
    if (!window || s.WinState != 0 || s.WinWidth <= 0 || s.WinHeight <= 0)
        return;
    auto* poll = new QTimer(window);
    auto* clock = new QElapsedTimer;
    clock->start();
    // The settings and the run state are captured by reference and must outlive the polling.
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, clock, &s, &run] {
        const bool framed = window->frameGeometry().size() != window->geometry().size();
        if (framed)
            RestoreMainWindowPlace(window, s, run);
        // Gives up after three seconds, as a window without a frame never shows a difference.
        if (framed || clock->elapsed() > 3000) {
            // Stopped before the clock is deleted, so no later tick reads it.
            poll->stop();
            poll->deleteLater();
            delete clock;
        }
    });
    poll->start(50);
}

} // namespace sr::mainwindow
