/*
 * Converts between Qt keys and numeric key codes in both directions. Letters, digits and function
 * keys run in the same order in both numberings and are mapped by offset; the other keys go
 * through a switch. The keypad is looked at first, because Qt reports its digits and signs with
 * the same key values as the main keyboard and marks them only by a modifier flag. The reverse
 * direction has no second table for single keys: it runs the forward mapping over a list of
 * candidates, so the two cannot drift apart there.
 */
#include "platform/ui/keys.h"

#include <QKeyEvent>

namespace sr::ui {

int vbKeyCode(int k, bool keypad) {
    if (keypad) {
        // The pad changes the result for the same Qt key: 7 on the pad gives 96 + 7 = 103, on the
        // main row 48 + 7 = 55.
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return vbKeyNumpad0 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk:
            return vbKeyMultiply;
        case Qt::Key_Plus:
            return vbKeyAdd;
        case Qt::Key_Minus:
            return vbKeySubtract;
        case Qt::Key_Period:
        // The pad's decimal key types a comma in some keyboard layouts.
        case Qt::Key_Comma:
            return vbKeyDecimal;
        case Qt::Key_Slash:
            return vbKeyDivide;
        case Qt::Key_Enter:
            return vbKeyReturn;
        // Pad keys without a code of their own, such as the arrows with Num Lock off, go on to the
        // general mapping.
        default:
            break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return vbKeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return vbKey0 + (k - Qt::Key_0);
    // F5, for example, gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; handlers see the Tab code and find Shift in the shift
    // argument.
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Pause:
        return vbKeyPause;
    case Qt::Key_Menu:
        return vbKeyApps;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    case Qt::Key_NumLock:
        return vbKeyNumlock;
    case Qt::Key_Asterisk:
        return vbKeyMultiply;
    case Qt::Key_Semicolon:
        return 186;
    // Both characters give one code, so a handler cannot tell them apart by the code alone.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Slash:
        return 191;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    // Zero means no key code. ComboBox relies on it to let a character such as ":" be typed
    // without a KeyDown event.
    default:
        return 0;
    }
}

int vbKeyCode(const QKeyEvent* e) {
    return vbKeyCode(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
}

// The keypad is lost on the way back: 103 and 55 both give Qt::Key_7.
int qtKeyOf(int vb) {
    if (vb >= vbKeyA && vb < vbKeyA + 26)
        return Qt::Key_A + (vb - vbKeyA);
    if (vb >= vbKey0 && vb < vbKey0 + 10)
        return Qt::Key_0 + (vb - vbKey0);
    if (vb >= vbKeyNumpad0 && vb < vbKeyNumpad0 + 10)
        return Qt::Key_0 + (vb - vbKeyNumpad0);
    if (vb >= vbKeyF1 && vb < vbKeyF1 + 24)
        return Qt::Key_F1 + (vb - vbKeyF1);
    // Where several Qt keys share a code, the one listed here is the answer: 13 gives Key_Return,
    // not Key_Enter, and 187 gives Key_Equal, not Key_Plus.
    static const int candidates[] = {
        Qt::Key_Backspace,    Qt::Key_Tab,        Qt::Key_Return,    Qt::Key_Shift,       Qt::Key_Control,
        Qt::Key_Alt,          Qt::Key_Pause,      Qt::Key_Escape,    Qt::Key_Space,       Qt::Key_PageUp,
        Qt::Key_PageDown,     Qt::Key_End,        Qt::Key_Home,      Qt::Key_Left,        Qt::Key_Up,
        Qt::Key_Right,        Qt::Key_Down,       Qt::Key_Insert,    Qt::Key_Delete,      Qt::Key_NumLock,
        Qt::Key_Asterisk,     Qt::Key_Semicolon,  Qt::Key_Equal,     Qt::Key_Comma,       Qt::Key_Minus,
        Qt::Key_Period,       Qt::Key_Slash,      Qt::Key_QuoteLeft, Qt::Key_BracketLeft, Qt::Key_Backslash,
        Qt::Key_BracketRight, Qt::Key_Apostrophe, Qt::Key_Menu};
    for (int k : candidates)
        if (vbKeyCode(k) == vb)
            return k;
    return Qt::Key_unknown;
}

} // namespace sr::ui
