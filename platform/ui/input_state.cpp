/*
 * Answers polled questions about modifiers, mouse buttons, the cursor and single keys, and turns
 * Qt's flags into the bits of event arguments. A query looks at the injected state first and asks
 * Qt only when nothing was injected; without a GUI application the modifiers, buttons and cursor
 * come back empty. Ordinary keys are known only from an application-wide event filter, so it has
 * to be in place before the presses that matter. reset() drops what was injected and leaves the
 * filter's record alone.
 */
#include "platform/ui/input_state.h"

#include "platform/ui/keys.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <chrono>
#include <set>

namespace sr::ui {

namespace {

struct Injected {
    std::optional<Qt::KeyboardModifiers> modifiers;
    std::optional<Qt::MouseButtons> buttons;
    std::optional<QPoint> cursor;
    std::set<int> keysDown;
    // Needed beside the set, because an empty set is also a valid injected state: every ordinary
    // key up.
    bool keysInjected = false;
};
Injected& injected() {
    static Injected i;
    return i;
}

// Keys held right now, as seen by the application (for keys other than the modifiers).
class KeyWatcher : public QObject {
public:
    // Holds key codes from vbKeyCode(), not Qt keys, so a query can look its argument up directly.
    std::set<int> down;
    // Keys pressed since their state was last asked for (the query's "pressed since" bit).
    std::set<int> pressedSince;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A key event reaches the filter once per receiver it climbs through; count the first only.
            if (e == m_last)
                return QObject::eventFilter(o, e);
            m_last = e;
            if (e->type() == QEvent::KeyPress)
                pressedSince.insert(vbKeyCode(k));
            // A held key can produce repeated release and press pairs; skipping them keeps it down
            // until the real release.
            if (!k->isAutoRepeat()) {
                const int code = vbKeyCode(k);
                if (code) {
                    if (e->type() == QEvent::KeyPress)
                        down.insert(code);
                    else
                        down.erase(code);
                }
            }
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            // Once another application is active, the releases go there, and a key held during the
            // switch would otherwise stay down here for good.
            down.clear();
        }
        return QObject::eventFilter(o, e);
    }

private:
    const QEvent* m_last = nullptr;
};

// The initialiser runs once, on the first call, so the application object must exist by then for
// the filter to be installed. The application owns the watcher as its child.
KeyWatcher* watcher() {
    static KeyWatcher* w = [] {
        auto* k = new KeyWatcher;
        if (QCoreApplication::instance()) {
            k->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(k);
        }
        return k;
    }();
    return w;
}

// A console program has only a QCoreApplication, and the cast also gives null when there is no
// application at all.
bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

int shiftBits(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

int buttonBit(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Several buttons add up: left and right held together give 1 | 2 = 3.
int buttonBits(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton)
        r |= vbLeftButton;
    if (b & Qt::RightButton)
        r |= vbRightButton;
    if (b & Qt::MiddleButton)
        r |= vbMiddleButton;
    return r;
}

Qt::KeyboardModifiers InputState::modifiers() {
    if (injected().modifiers)
        return *injected().modifiers;
    if (!haveGui())
        return Qt::NoModifier;
    // Each query is a round trip to the display server; the calls that ask for several keys at once
    // (Ctrl, Shift and Alt in one tick) share one answer.
    using clock = std::chrono::steady_clock;
    static clock::time_point askedAt;
    static Qt::KeyboardModifiers answer;
    const auto now = clock::now();
    // A default time point means never asked. The time is taken again after the query, so a slow
    // round trip does not use up the two milliseconds.
    if (askedAt == clock::time_point() || now - askedAt > std::chrono::milliseconds(2)) {
        answer = QGuiApplication::queryKeyboardModifiers();
        askedAt = clock::now();
    }
    return answer;
}

Qt::MouseButtons InputState::mouseButtons() {
    if (injected().buttons)
        return *injected().buttons;
    return haveGui() ? QGuiApplication::mouseButtons() : Qt::NoButton;
}

QPoint InputState::cursorPos() {
    if (injected().cursor)
        return *injected().cursor;
    return haveGui() ? QCursor::pos() : QPoint();
}

short InputState::GetAsyncKeyState(int vkey) {
    bool down = false;
    const Qt::KeyboardModifiers m = modifiers();
    const Qt::MouseButtons b = mouseButtons();
    switch (vkey) {
    case 1:
        down = b & Qt::LeftButton;
        break;
    case 2:
        down = b & Qt::RightButton;
        break;
    case 4:
        down = b & Qt::MiddleButton;
        break;
    // Qt's modifier flags do not tell left from right, so both codes of a pair give the same
    // answer as the plain modifier code.
    case vbKeyShift:
    case 0xA0:
    case 0xA1:
        down = m & Qt::ShiftModifier;
        break;
    case vbKeyControl:
    case 0xA2:
    case 0xA3:
        down = m & Qt::ControlModifier;
        break;
    case vbKeyMenu:
    case 0xA4:
    case 0xA5:
        down = m & Qt::AltModifier;
        break;
    default:
        // One injected key switches all ordinary keys to the injected set; those not in it read as
        // up.
        if (injected().keysInjected)
            down = injected().keysDown.count(vkey) != 0;
        else
            down = watcher()->down.count(vkey) != 0;
    }
    // The low bit: pressed since the previous query of this key (a press and release between two polls).
    int common = vkey;
    // The filter records modifiers under their plain codes, so a paired code is folded before the
    // lookup. Asking for 0xA0 therefore also uses up the "pressed since" mark of vbKeyShift.
    if (vkey == 0xA0 || vkey == 0xA1)
        common = vbKeyShift;
    else if (vkey == 0xA2 || vkey == 0xA3)
        common = vbKeyControl;
    else if (vkey == 0xA4 || vkey == 0xA5)
        common = vbKeyMenu;
    const bool modifier = common == vbKeyShift || common == vbKeyControl || common == vbKeyMenu;
    const bool real = modifier ? !injected().modifiers : !injected().keysInjected;
    // The erase stands first so that the mark is used up even while the state is injected; it then
    // does not surface in a later query after reset().
    const bool since = watcher()->pressedSince.erase(common) != 0 && real;
    // The high bit makes the short negative, so a caller can test for less than zero: down gives
    // -32768, down and newly pressed gives -32767.
    return static_cast<short>((down ? 0x8000 : 0) | (since ? 1 : 0));
}

void InputState::setModifiers(Qt::KeyboardModifiers m) {
    injected().modifiers = m;
}
void InputState::setMouseButtons(Qt::MouseButtons b) {
    injected().buttons = b;
}
void InputState::setCursorPos(QPoint p) {
    injected().cursor = p;
}
// Reporting a key as up counts as injection too, and from then on real ordinary keys are ignored.
void InputState::setKeyDown(int vkey, bool down) {
    injected().keysInjected = true;
    if (down)
        injected().keysDown.insert(vkey);
    else
        injected().keysDown.erase(vkey);
}
void InputState::install() {
    (void)watcher();
}
void InputState::reset() {
    injected() = Injected{};
}

} // namespace sr::ui
