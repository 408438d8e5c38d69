#pragma once
// The keyboard focus mark of every control: a dashed frame two pixels wide in the control's text colour,
// drawn over what the control painted, so it shows on any face colour and any theme. UI thread only.
class QColor;
class QPainter;
class QRect;
class QWidget;

namespace sr::ui {

// Draws the mark just inside `r`.
void drawFocusMark(QPainter& p, const QRect& r, const QColor& colour);
// Draws the mark inside `control` when it has the focus, on `surface` (its viewport where it paints on one),
// in the control's text colour.
void drawFocusMarkIfFocused(QWidget& control, QWidget& surface);

} // namespace sr::ui
