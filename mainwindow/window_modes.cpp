#include "mainwindow/window_modes.h"
#include "mainwindow/window_actions.h"

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/window_ops.h"

#include <QRect>
#include <QWidget>

namespace sr::mainwindow {
bool CFormBorder::Titlebar() const {
    return m_client && !(m_client->windowFlags() & Qt::FramelessWindowHint);
}

void CFormBorder::setTitlebar(bool present) {
    if (!m_client || Titlebar() == present)
        return;
    const Qt::WindowStates state = m_client->windowState();
    if (!present) {
        ui::changeWindowFlag(m_client, Qt::FramelessWindowHint, true);
        m_client->setWindowState(state);
        return;
    }
    // A title bar added in place would grow the frame above a window at the screen's top edge: the window
    // is shown anew, and the window manager places the frame, title bar included, on the screen.
    const bool shown = m_client->isVisible();
    m_client->setWindowFlag(Qt::FramelessWindowHint, false);
    m_client->setWindowState(state);
    if (shown)
        m_client->show();
}

CFormBorder& formBorder() {
    return MainForm().border;
}

void MainFS(const config::Settings& s) {
    Trap("frmMain.MainFS", [&] {
        frmMain& f = MainForm();
        f.border = CFormBorder{};
        f.border.setClient(&f);
        if (s.FullScreen == 1) {
            f.border.setTitlebar(false);
            if (f.isMaximized())
                f.showNormal();
            // Maximised again so that the size is worked out without the title bar.
            f.showMaximized();
        } else {
            f.border.setTitlebar(true);
            if (s.WindowMode == 1)
                f.showNormal();
            else if (s.WindowMode == 2)
                f.showMaximized();
        }
    });
}

namespace {
// The dialog's box follows; while the dialog is open its handler applies full screen itself.
void fullScreenBox(const GridState& grid, int value) {
    WindowAction(grid, &WindowActions::setFullScreenBox, value);
}
} // namespace

void ChangeWindowMode(config::Settings& s, const GridState& grid) {
    Trap("ChangeWindowMode (mainwindow/window_modes.cpp)", [&] {
        frmMain& f = MainForm();
        switch (s.WindowMode) {
        case 0:
            if (!f.isMaximized() && !f.isFullScreen())
                f.normalPlace = f.geometry();
            f.showMaximized();
            fullScreenBox(grid, 0);
            s.FullScreen = 0;
            s.WindowMode = 1;
            break;
        case 1:
            f.showMaximized();
            fullScreenBox(grid, 1);
            s.FullScreen = 1;
            s.WindowMode = 2;
            MainFS(s);
            break;
        case 2:
            f.showNormal();
            fullScreenBox(grid, 0);
            s.FullScreen = 0;
            s.WindowMode = 0;
            MainFS(s);
            if (f.normalPlace.isValid())
                f.setGeometry(f.normalPlace);
            break;
        default:
            break;
        }
    });
}

} // namespace sr::mainwindow
