/*
 * Puts integer properties and program events on top of QSlider, and can draw and drag a picture as
 * the thumb. Value changes end in the valueChanged handler set up in the constructor, which raises
 * Scroll only while m_fromCode is 0 and Change in either case; setters that can move the value
 * hold a FromCode guard meanwhile. thumbRect turns a value into pixels and valueAt turns pixels
 * into a value, so both must use the same direction test or the thumb would run away from the
 * mouse.
 */
#include "platform/ui/slider.h"

#include "platform/error/vb_error.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/input_state.h"
#include "platform/ui/twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace sr::ui {

namespace {
float tw(double px) {
    return static_cast<float>(px * TwipsPerPixel());
}

// Counts nested changes from code. A counter, not a flag, because copyDesign holds a guard while
// setOrientation takes another: the depth goes 1, 2, 1, and Scroll stays silent until the outer
// guard ends.
struct FromCode {
    int& depth;
    explicit FromCode(int& d) : depth(d) { ++depth; }
    ~FromCode() { --depth; }
};
} // namespace

Slider::Slider(QWidget* parent) : Control<QSlider>(Qt::Horizontal, parent) {
    setRange(0, 10);
    setPageStep(5);
    setSingleStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    QObject::connect(this, &QSlider::valueChanged, this, [this](int v) {
        if (m_fromCode == 0)
            Scroll.raise(v);
        Change.raise();
    });
}

void Slider::setMin(int v) {
    // A minimum above the present value makes Qt move the value along, which raises Change; the
    // guard keeps Scroll out of it.
    FromCode f(m_fromCode);
    setMinimum(v);
}

void Slider::setMax(int v) {
    FromCode f(m_fromCode);
    setMaximum(v);
}

void Slider::setValue(int v) {
    // QSlider would silently clamp. Here a value outside the range is an error and leaves the
    // slider as it was.
    if (v < minimum() || v > maximum())
        throw VbError(380, "Invalid property value");
    FromCode f(m_fromCode);
    QSlider::setValue(v);
}

void Slider::setOrientation(int o) {
    FromCode f(m_fromCode);
    QSlider::setOrientation(o == 1 ? Qt::Vertical : Qt::Horizontal);
    // Qt puts the maximum of a vertical slider at the top, so the first inversion brings Min there
    // and the second makes the Up key lower the value. Both calls also undo an earlier
    // setMaxAtTop.
    setInvertedAppearance(o == 1);
    setInvertedControls(o == 1);
}

void Slider::setMaxAtTop(bool on) {
    if (orientation() != Qt::Vertical)
        return;
    setInvertedAppearance(!on);
    setInvertedControls(!on);
}

void Slider::setTickStyle(int s) {
    m_tickStyle = s;
    switch (s) {
    case 1:
        setTickPosition(QSlider::TicksAbove);
        break;
    case 2:
        setTickPosition(QSlider::TicksBothSides);
        break;
    case 3:
        setTickPosition(QSlider::NoTicks);
        break;
    default:
        setTickPosition(QSlider::TicksBelow);
        break;
    }
}

void Slider::setThumbPicture(const QPixmap& picture) {
    m_thumb = picture;
    update();
}

QRect Slider::thumbRect() const {
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const int thumbLength = vertical ? m_thumb.height() : m_thumb.width();
    const int span = std::max(0, length - thumbLength);
    // The last argument tells Qt to count from the far end: false for a vertical slider with Min
    // at the top (true != true), true with Max at the top. A horizontal slider 149 wide with a
    // thumb 49 wide has a span of 100, so value 5 of 0 to 10 puts the thumb at x 50.
    const int pos = QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(), span,
                                                    invertedAppearance() != vertical);
    if (vertical)
        return QRect((width() - m_thumb.width()) / 2, pos, m_thumb.width(), m_thumb.height());
    return QRect(pos, (height() - m_thumb.height()) / 2, m_thumb.width(), m_thumb.height());
}

// The inverse of thumbRect, for a drag. Taking off m_dragOffset keeps the grabbed point under the
// mouse: with a span of 100 and a range of 0 to 10, a thumb held 10 pixels in and the mouse at x
// 80 give 70, so value 7. Positions beyond an end give that end's value.
int Slider::valueAt(QPoint p) const {
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const int thumbLength = vertical ? m_thumb.height() : m_thumb.width();
    const int span = std::max(1, length - thumbLength);
    const int along = (vertical ? p.y() : p.x()) - m_dragOffset;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), along, span,
                                           invertedAppearance() != vertical);
}

void Slider::paintEvent(QPaintEvent* e) {
    if (m_thumb.isNull()) {
        QSlider::paintEvent(e);
        drawFocusMarkIfFocused(*this, *this);
        return;
    }
    QPainter p(this);
    const bool vertical = orientation() == Qt::Vertical;
    // Inset by half a thumb at each end, so the groove runs between the thumb's centres at Min and
    // Max.
    const QRect groove = vertical
                             ? QRect(width() / 2 - 2, m_thumb.height() / 2, 4, height() - m_thumb.height())
                             : QRect(m_thumb.width() / 2, height() / 2 - 2, width() - m_thumb.width(), 4);
    p.fillRect(groove, palette().color(QPalette::Dark));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(groove.adjusted(0, 0, -1, -1));
    p.drawPixmap(thumbRect().topLeft(), m_thumb);
    // Qt allows one active painter on a widget at a time, so this one ends before the focus mark
    // is drawn.
    p.end();
    drawFocusMarkIfFocused(*this, *this);
}

// Calls QSlider::setValue without a FromCode guard, so the change counts as the user's. Moving to
// the present value raises nothing.
void Slider::simulateUserMove(int value) {
    QSlider::setValue(std::clamp(value, minimum(), maximum()));
}

void Slider::mouseDoubleClickEvent(QMouseEvent* e) {
    QSlider::mouseDoubleClickEvent(e);
    DblClick.raise();
}

void Slider::mousePressEvent(QMouseEvent* e) {
    // Raised for every button and before the slider reacts, so a handler still reads the old
    // value.
    MouseDown.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                    tw(e->position().y()));
    if (m_thumb.isNull()) {
        QSlider::mousePressEvent(e);
        return;
    }
    // With a thumb picture the picture is what the user grabs; a press beside it pages towards the press.
    if (e->button() != Qt::LeftButton)
        return;
    const QRect thumb = thumbRect();
    const QPoint at = e->position().toPoint();
    if (thumb.contains(at)) {
        m_dragOffset = orientation() == Qt::Vertical ? at.y() - thumb.y() : at.x() - thumb.x();
        // Marks the drag as running; mouseMoveEvent and mouseReleaseEvent test isSliderDown for
        // it.
        setSliderDown(true);
        return;
    }
    const bool vertical = orientation() == Qt::Vertical;
    const bool before = vertical ? at.y() < thumb.top() : at.x() < thumb.left();
    // The same direction test as in thumbRect. With Min at the top a press above the thumb pages
    // towards Min; with Max at the top the same press pages towards Max.
    const bool towardsMax = (invertedAppearance() != vertical) ? before : !before;
    triggerAction(towardsMax ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
}

void Slider::mouseMoveEvent(QMouseEvent* e) {
    if (m_thumb.isNull() || !isSliderDown()) {
        QSlider::mouseMoveEvent(e);
        return;
    }
    setSliderPosition(valueAt(e->position().toPoint()));
}

void Slider::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_thumb.isNull() && isSliderDown())
        setSliderDown(false);
    else
        QSlider::mouseReleaseEvent(e);
    MouseUp.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                  tw(e->position().y()));
}

void Slider::focusInEvent(QFocusEvent* e) {
    QSlider::focusInEvent(e);
    GotFocus.raise();
}

void Slider::focusOutEvent(QFocusEvent* e) {
    QSlider::focusOutEvent(e);
    LostFocus.raise();
}

void Slider::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    setPalette(p);
    // A system colour leaves the background unfilled, so what lies behind the slider shows
    // through.
    setAutoFillBackground(!isSystemColour(m_backColor));
}

void Slider::copyDesign(const Slider& from) {
    FromCode f(m_fromCode);
    setOrientation(from.Orientation());
    // Must follow setOrientation, which puts Min at the top again.
    setMaxAtTop(from.MaxAtTop());
    // Range before value: a 50 from a slider of 0 to 100 would be cut to 10 by the default range.
    setRange(from.minimum(), from.maximum());
    QSlider::setValue(from.value());
    setSingleStep(from.singleStep());
    setPageStep(from.pageStep());
    setTickStyle(from.m_tickStyle);
    setTickInterval(from.tickInterval());
    m_thumb = from.m_thumb;
}

} // namespace sr::ui

namespace sr::ui {

QPixmap thumbPicture(int id) {
    if (id < 101 || id > 116)
        return QPixmap();
    // Four shapes to a colour: id 110 gives 9, so colour 2 (red) and shape 1 (large horizontal, 49
    // x 21).
    const int colour = (id - 101) / 4; // blue, green, red, white
    const int shape = (id - 101) % 4;  // large vertical, large horizontal, small vertical, small horizontal
    static const QSize sizes[] = {{21, 49}, {49, 21}, {10, 24}, {24, 10}};
    static const QColor faces[] = {QColor(40, 110, 220), QColor(40, 180, 70), QColor(220, 50, 40),
                                   QColor(240, 240, 240)};
    const QSize size = sizes[shape];
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor face = faces[colour];
    p.fillRect(QRect(QPoint(0, 0), size), face.darker(170));
    p.fillRect(QRect(1, 1, size.width() - 2, size.height() - 2), face);
    p.setPen(face.lighter(140));
    p.drawLine(1, 1, size.width() - 2, 1);
    p.drawLine(1, 1, 1, size.height() - 2);
    // A grip line across the middle, along the thumb's short side.
    p.setPen(face.darker(140));
    if (size.height() > size.width())
        p.drawLine(2, size.height() / 2, size.width() - 3, size.height() / 2);
    else
        p.drawLine(size.width() / 2, 2, size.width() / 2, size.height() - 3);
    return pm;
}

} // namespace sr::ui
