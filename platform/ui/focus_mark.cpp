/*
 * Strokes a dashed focus frame and restores the painter's state afterwards.
 */
#include "platform/ui/focus_mark.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace sr::ui {

void drawFocusMark(QPainter& p, const QRect& r, const QColor& colour) {
    p.save();
    p.setPen(QPen(colour, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on the outline: a 100 by 20 r at 0,0 becomes 97 by 17 at 1,1,
    // which keeps the stroke inside r.
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.restore();
}

void drawFocusMarkIfFocused(QWidget& control, QWidget& surface) {
    if (!control.hasFocus())
        return;
    QPainter p(&surface);
    drawFocusMark(p, surface.rect(), control.palette().color(control.foregroundRole()));
}

} // namespace sr::ui
