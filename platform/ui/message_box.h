#pragma once
// The standard message box, modal, centred over the window it is shown for and kept inside that window's
// screen. Each box keeps its own state, so a box opened (from a timer) while another is open leaves the first
// one alone. Tests script the answers instead of showing anything. UI thread only.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace sr::ui {

// Button sets, icons and default-button flags of the Buttons argument.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;
inline constexpr int vbMsgBoxSetForeground = 0x10000;

// Results: the button pressed.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The program's title (shown by a box without a title).
QString AppTitle();
void setAppTitle(const QString& title);

// The caption of the button with result `result` (vbOK ... vbNo), asked for each box shown: the program
// gives its buttons the interface language. None installed, or an empty text: the toolkit's own caption.
void setMsgBoxButtonTexts(std::function<QString(int result)> texts);

// The results of the box's buttons, left to right, for the Buttons argument.
std::vector<int> msgBoxButtons(int buttons);
// The result of the default button (and of Esc where the set has Cancel or is OK alone: see
// msgBoxEscapeResult).
int msgBoxDefaultResult(int buttons);
int msgBoxEscapeResult(int buttons);

// Where a box of `box` size goes over `owner` (both in pixels): centred, each half taken in floating point
// and the sum rounded to the nearest pixel (halves to even), then moved inside `screen` when it would stick
// out. An empty owner rectangle centres the box on the screen.
QPoint centredBoxPosition(const QRect& owner, const QSize& box, const QRect& screen);

// Shows the box and waits for it (events and timers keep running). `owner` null: placed by the window system.
// Returns vbOK ... vbNo. Esc or closing the box returns the escape result of the set.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString(),
           QWidget* owner = nullptr);

// Test seam: while scripted, MsgBox shows nothing; it records each call and returns the next queued answer,
// or the responder's answer, or else the default button's result.
struct MsgBoxCall {
    QString prompt;
    int buttons = 0;
    QString title; // as shown (the application title when none was given)
    QWidget* owner = nullptr;
};

class MsgBoxScript {
public:
    static void enable();
    static void disable();
    static bool enabled();
    static void push(int answer);
    static void setResponder(std::function<int(const MsgBoxCall&)> responder);
    static const std::vector<MsgBoxCall>& calls();
    static void clear(); // calls and queued answers
};

} // namespace sr::ui
