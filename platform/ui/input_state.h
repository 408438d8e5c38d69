#pragma once
// Keyboard and mouse state as the program polls it (the modifier poll, the resize loop's "left button up"),
// and the toolkit's Button and Shift event arguments. Tests inject a state; real use asks Qt.
// UI thread only.
#include <QPoint>
#include <Qt>
#include <optional>

class QKeyEvent;

namespace sr::ui {

// Shift argument bits and Button argument values of mouse and key events.
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

int shiftBits(Qt::KeyboardModifiers m);
int buttonBits(Qt::MouseButtons b);
int buttonBit(Qt::MouseButton b);

class InputState {
public:
    // Starts watching key presses application-wide (call once after the application object exists).
    static void install();
    static Qt::KeyboardModifiers modifiers();
    static Qt::MouseButtons mouseButtons();
    static QPoint cursorPos(); // global pixels
    // The state of one key by its key code (vbKey...), as the asynchronous key-state query reports it:
    // the high bit set while the key is down, the low bit when it was pressed since the previous query of
    // that key (real input only).
    static short GetAsyncKeyState(int vkey);

    // Test seams: a set value wins over the real state until reset().
    static void setModifiers(Qt::KeyboardModifiers m);
    static void setMouseButtons(Qt::MouseButtons b);
    static void setCursorPos(QPoint p);
    static void setKeyDown(int vkey, bool down);
    static void reset();
};

} // namespace sr::ui
