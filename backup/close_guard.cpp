#include "backup/close_guard.h"

#include "core/version.h"
#include "platform/ui/message_box.h"

#include <QEvent>
#include <QTimer>

namespace sr::backup {

void CloseGuard::setRunning(bool running) {
    m_running = running;
    if (running || !m_closeWhenDone)
        return;
    // The program was asked to close during the run: it closes once the run has returned.
    const bool session = m_sessionEnd;
    QTimer::singleShot(0, this, [this, session] {
        m_running = m_closeWhenDone = m_sessionEnd = false;
        if (!session || !m_host.exitWithoutQuestion())
            m_host.closeMainWindow();
    });
}

void CloseGuard::tell(const std::string& message) {
    if (m_closeWhenDone)
        return;
    ui::MsgBox(QString::fromStdString(message), ui::vbOKOnly, kProgramName);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && m_running && watched == m_host.mainWindow()) {
        // The run is cancelled and the close comes back after it.
        m_host.cancelRun();
        m_closeWhenDone = true;
        m_sessionEnd = m_sessionEnd || m_host.sessionEnding();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sr::backup
