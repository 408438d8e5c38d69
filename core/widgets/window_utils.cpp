/*
 * Small helpers for list selection, windows staying on top, digit-only input, process priority and
 * waiting. They keep no state of their own. Some run their body under the error trap, with a
 * fallback value where they return a result.
 */
#include "core/widgets/window_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "core/error_trap.h"
#include "platform/error/vb_error.h"
#include "platform/os/process_priority.h"
#include "platform/ui/window_ops.h"

namespace sr {
namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

bool in_combo(const QComboBox& combo, const std::string& value) {
    const QString v = Q(value);
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i) == v)
            return true;
    return false;
}

// Gives the index of the first item whose text matches exactly, case included, or -1. The search
// ends at 32767, the largest index the 16-bit result can hold.
std::int16_t GetCmbIndex(const QComboBox& combo, const std::string& text) {
    return TrapOr("GetCmbIndex (core/widgets/window_utils.cpp)", -1, [&]() -> std::int16_t {
        const QString v = Q(text);
        for (int i = 0; i < combo.count() && i <= 32767; ++i)
            if (combo.itemText(i) == v)
                return static_cast<std::int16_t>(i);
        return -1;
    });
}

// Selects the first exact match; without one the current selection stays as it is.
void SelectListItem(QComboBox& combo, const std::string& text) {
    const QString v = Q(text);
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i) == v) {
            combo.setCurrentIndex(i);
            return;
        }
}

void SelectListItem(QListWidget& list, const std::string& text) {
    const QString v = Q(text);
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == v) {
            list.setCurrentRow(i);
            return;
        }
}

std::int32_t SetTopMostWindow(QWidget* window, std::uint8_t flag) {
    return TrapOr("SetTopMostWindow (core/widgets/window_utils.cpp)", 0, [&] {
        if (!window)
            throw VbError(err::kInvalidCall, "no window");
        const bool onTop = flag == 1;
        if (ui::aboveOwnerOnly(window)) {
            ui::setTopMost(window, onTop);
            return onTop ? 1 : 0;
        }
        // The flag is touched only when it differs, and the geometry is saved around the change so
        // that the window keeps its place and size.
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
            const QRect geometry = window->geometry();
            ui::changeWindowFlag(window, Qt::WindowStaysOnTopHint, onTop);
            window->setGeometry(geometry);
        }
        return onTop ? 1 : 0;
    });
}

void SelectAllText(QLineEdit& box) {
    box.setSelection(0, static_cast<int>(box.text().size()));
}

// Returns the key to accept, or 0 for none: in mode 1 "7" (55) comes back as 55 and "a" as 0, and
// in another mode every key gives 0.
std::int16_t DigitKeyPress(QLineEdit*, std::int16_t keyAscii, std::int16_t mode) {
    return (mode == 1 && keyAscii >= '0' && keyAscii <= '9') ? keyAscii : 0;
}

void DigitKeyDown(QLineEdit*, std::int16_t& keyCode, std::int16_t mode) {
    // Key codes of the main-row digits are their characters '0' to '9'.
    if (mode == 1 && !(keyCode >= '0' && keyCode <= '9'))
        keyCode = 0;
}

void SetProcessPriority(std::int32_t priority) {
    os::SetProcessPriorityClass(priority);
}

// Waits without freezing the windows: with an application object, events are still handled during
// the wait, so other handlers, even the caller's own, can run before this returns. Without one the
// thread simply sleeps.
void hb_sleep(std::int32_t milliseconds) {
    Trap("hb_sleep (core/widgets/window_utils.cpp)", [&] {
        if (milliseconds <= 0)
            return;
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return;
        }
        QElapsedTimer clock; // monotonic: no wrap to care about
        clock.start();
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The loop can end before the time is up, so the clock decides: if it returns after 60 of
        // 100 ms, the timer is set again for the other 40.
        while (clock.elapsed() < milliseconds) {
            deadline.start(static_cast<int>(milliseconds - clock.elapsed()));
            loop.exec();
        }
    });
}

} // namespace sr
