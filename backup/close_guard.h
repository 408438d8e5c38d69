#pragma once
// Holds the main window's close while a backup or restore runs: the close cancels the run and comes
// again once the run has returned; the main window's other windows stay, hidden or not. UI thread only.
#include <QObject>

#include <string>

namespace sr::backup {

// The program around the guard.
class CloseGuardHost {
public:
    virtual ~CloseGuardHost() = default;
    virtual QObject* mainWindow() = 0;
    virtual void cancelRun() = 0;
    // The close comes from the session's end (ended without the quit question).
    virtual bool sessionEnding() = 0;
    // Ends the program without the quit question; false when it cannot (the close then asks).
    virtual bool exitWithoutQuestion() = 0;
    virtual void closeMainWindow() = 0;
};

class CloseGuard final : public QObject {
public:
    explicit CloseGuard(CloseGuardHost& host) : m_host(host) {}

    // From the settings window as a run shows and goes; a close held during it follows its end.
    void setRunning(bool running);
    // The run's closing message, left out when the program is closing (nobody waits for it).
    void tell(const std::string& message);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CloseGuardHost& m_host;
    bool m_running = false, m_closeWhenDone = false, m_sessionEnd = false;
};

} // namespace sr::backup
