#pragma once
// The tall settings panels that a scroll bar moves inside a smaller viewport, and the focus guard that
// keeps a wheel turn over them from changing a drop-down list.
//
// Thread contract: user-interface thread only.
class QWidget;

namespace sr {

// Puts `panel` for the scroll bar's `value` (0 to 1000): 0 shows its top, 1000 its bottom.
void ScrollPanel(QWidget* panel, QWidget* viewport, int value);
// When the focused control of `window` is (inside) a combo box, moves the focus to `park`.
void ParkFocusOffComboBox(QWidget* window, QWidget* park);

} // namespace sr
