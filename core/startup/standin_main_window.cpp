/*
 * Gives start-up a bare main window, reached through entry points set on the start-up hooks. They
 * share the single window held by window(): loading creates it hidden, showing creates it if
 * needed and applies the saved size and state, and focusing or raising does nothing while there is
 * none. Closing it records its state and size, then runs the program's exit.
 */
#include "core/startup/standin_main_window.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>

#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "core/version.h"
#include "platform/ui/twips.h"

namespace sr::startup {
namespace {

class StandInMainWindow : public QMainWindow {
public:
    StandInMainWindow() {
        setObjectName("frmMain");
        setWindowTitle(kProgramName);
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        setCentralWidget(label);
        auto* alt = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_X), this);
        connect(alt, &QShortcut::activated, this, [this] { ShowConsole(this); });
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Only the first close event records the state and runs ProgramExit(); a later one is just
        // accepted, so the exit path cannot start twice from here.
        if (!m_closed) {
            m_closed = true;
            keepWindowState();
            ProgramExit();
        }
        e->accept();
    }

private:
    // What the layout keeps current for the exit save: the state, and the size of the normal window.
    void keepWindowState() {
        config::Settings& s = config::settings();
        // 2 is the value that showing the window reads back as maximized; a window that is only
        // minimized counts as 0.
        const int state = isMaximized() ? 2 : 0;
        // The state is captured by value, so the hook still works after the window is gone.
        config::saveHooks().curWinState = [state] { return state; };
        // A maximized or minimized window leaves the stored size alone, so the last normal size
        // survives.
        if (state == 0 && !isMinimized()) {
            s.WinWidth = static_cast<int32_t>(ui::roundHalfEven(ui::pixelsToTwips(width())));
            s.WinHeight = static_cast<int32_t>(ui::roundHalfEven(ui::pixelsToTwips(height())));
        }
    }
    bool m_closed = false;
};

QPointer<StandInMainWindow>& window() {
    // QPointer turns null when the window is deleted, so the next load creates a new one.
    static QPointer<StandInMainWindow> w;
    return w;
}

} // namespace

void installStandInMainWindow() {
    StartupHooks& h = startupHooks();
    h.loadMainWindow = [] {
        if (!window())
            window() = new StandInMainWindow();
    };
    h.mainWindow = []() -> QWidget* { return window(); };
    h.showMainWindow = [] {
        if (!window())
            window() = new StandInMainWindow();
        const config::Settings& s = config::settings();
        // Sized before it is shown, so that a maximized window has a normal size to return to.
        window()->resize(ui::twipsToPixels(s.WinWidth), ui::twipsToPixels(s.WinHeight));
        if (s.WinState == 2)
            window()->showMaximized();
        else
            window()->show();
    };
    h.focusMainWindow = [] {
        if (window())
            window()->activateWindow();
    };
    h.makeMainWindowTopMost = [] {
        if (window()) {
            window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            // Changing the flag hides a visible window, so it has to be shown again.
            window()->show();
        }
    };
}

} // namespace sr::startup
