/*
 * Helpers that act on top-level windows: one shared drawing lock, moves and resizes run by the
 * window manager, centring, and the top-most state. Most accept a child widget and go to its
 * window() themselves. The lock is one QPointer for the whole program, so it empties itself when
 * the locked window is destroyed.
 */
#include "platform/ui/window_ops.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace sr::ui {

namespace {
QPointer<QWidget>& locked() {
    static QPointer<QWidget> w;
    return w;
}
} // namespace

bool LockWindowUpdate(QWidget* window) {
    QPointer<QWidget>& l = locked();
    // Locks do not nest: locking the same window twice is undone by a single release.
    if (!window) {
        if (l) {
            l->setUpdatesEnabled(true);
            l->update();
        }
        l = nullptr;
        return true;
    }
    if (l && l != window)
        return false;
    l = window;
    window->setUpdatesEnabled(false);
    return true;
}

QWidget* lockedWindow() {
    return locked();
}

bool startWindowMove(QWidget* window) {
    // windowHandle() is null until the native window has been created; the call then returns
    // false.
    QWindow* h = window ? window->window()->windowHandle() : nullptr;
    return h && h->startSystemMove();
}

bool startWindowResize(QWidget* window, Qt::Edges edges) {
    QWindow* h = window ? window->window()->windowHandle() : nullptr;
    return h && h->startSystemResize(edges);
}

void changeWindowFlag(QWidget* window, Qt::WindowType flag, bool on) {
    if (window->windowFlags().testFlag(flag) == on)
        return;
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !window->isWindow() || !handle) {
        window->setWindowFlag(flag, on);
        return;
    }
    const Qt::WindowFlags flags = on ? window->windowFlags() | flag : window->windowFlags() & ~flag;
    // overrideWindowFlags changes only the widget's record, and setFlags the native window. Both
    // are needed, or windowFlags() would disagree with what is on screen.
    window->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

void setAboveOwnerOnly(QWidget* window) {
    window->window()->setProperty("_sr_aboveOwnerOnly", true);
    window->window()->setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

bool aboveOwnerOnly(const QWidget* window) {
    return window->window()->property("_sr_aboveOwnerOnly").toBool();
}

void centreOver(QWidget& window, const QWidget& owner) {
    const QRect o = owner.frameGeometry();
    const QSize size = window.frameGeometry().size();
    // An owner at x 100, 800 wide, puts a 300 wide window at 350.
    window.move(o.x() + (o.width() - size.width()) / 2, o.y() + (o.height() - size.height()) / 2);
}

void setTopMost(QWidget* window, bool on) {
    QWidget* w = window->window();
    // Such a window never gets the top-most flag here, and switching off does nothing.
    if (aboveOwnerOnly(w)) {
        if (on && w->isVisible())
            w->raise();
        return;
    }
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    changeWindowFlag(w, Qt::WindowStaysOnTopHint, on);
}

bool isTopMost(const QWidget* window) {
    return window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace sr::ui
