#pragma once
// frmConsole: a small hidden window that collects trace lines (the audio library version at start-up,
// jingle starts and stops, the device lists' lock state) and that Alt+X in the main window brings up
// on top of all windows. UI thread only.
#include <QRect>
#include <QWidget>
#include <array>
#include <string>

class QListWidget;
class QPushButton;

namespace sr::startup {

// The list and the four buttons (Clear, Copy, Pause, Close) for an inner size, all in twips.
struct ConsoleLayout {
    QRect list;
    std::array<QRect, 4> buttons;
};
ConsoleLayout consoleLayout(int innerWidthTwips, int innerHeightTwips, int buttonHeightTwips = 495);

class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* owner = nullptr);
    ~ConsoleWindow() override;

    void append(const QString& text, bool clearFirst);
    QStringList lines() const;
    bool paused() const;
    void setPaused(bool paused);
    void copyToClipboard() const; // btCopy
    void clear();                 // btClear
    QListWidget* list() const { return m_list; }
    bool consoleOpen() const { return m_consoleOpen; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void ShowConsole(QWidget* owner);
    void startMove();
    QListWidget* m_list;
    std::array<QPushButton*, 4> m_buttons{};
    // ConsoleOpen: set by ShowConsole and gone with the window, as the design's Unload clears it.
    bool m_consoleOpen = false;
};

// Console: appends the text (split at CR LF) unless Pause is down; clear -1 empties the list first.
// Creates the window, hidden, at the first write.
void Console(const std::string& text, int16_t clear = 0);
// ShowConsole: shows the console modeless over the main window, top-most.
void ShowConsole(QWidget* owner = nullptr);
// ConsoleOpen: true from ShowConsole until the window is unloaded (its close box, UnloadConsole).
bool ConsoleOpen();
// The console, when it exists.
ConsoleWindow* consoleWindow();
// Unloads the console (its lines are gone; ConsoleOpen becomes false).
void UnloadConsole();

} // namespace sr::startup
