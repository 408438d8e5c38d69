#pragma once
// Key codes as the program's key handlers see them (the toolkit's vbKey values, which are the virtual-key
// numbers), converted from Qt keys.
class QKeyEvent;

namespace sr::ui {

inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyPause = 19;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKey0 = 48;
inline constexpr int vbKeyA = 65;
inline constexpr int vbKeyApps = 93; // the Menu key
inline constexpr int vbKeyNumpad0 = 96;
inline constexpr int vbKeyMultiply = 106;
inline constexpr int vbKeyAdd = 107;
inline constexpr int vbKeySubtract = 109;
inline constexpr int vbKeyDecimal = 110;
inline constexpr int vbKeyDivide = 111;
inline constexpr int vbKeyF1 = 112;
inline constexpr int vbKeyF12 = 123;
inline constexpr int vbKeyNumlock = 144;

// Key code of a Qt key (0 when it has none). `keypad` marks keys of the numeric keypad.
int vbKeyCode(int qtKey, bool keypad = false);
int vbKeyCode(const QKeyEvent* e);
// The Qt key of a key code (the first one that maps to it), Qt::Key_unknown when none.
int qtKeyOf(int vbKey);

} // namespace sr::ui
