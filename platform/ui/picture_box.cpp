/*
 * Implements three controls: a picture holder that can act as a keyboard button, a captioned group
 * and a drawn shape. Setters store a value, then restyle the widget or ask for a repaint. Picture
 * box and frame push their colours into the palette through applyColours, while the shape converts
 * its colours as it paints. Each copyDesign copies appearance only, from a control of the same
 * class.
 */
#include "platform/ui/picture_box.h"

#include "platform/ui/accessibility.h"

#include "platform/ui/caption.h"
#include "platform/ui/focus_mark.h"

#include <QKeyEvent>
#include <QPainter>

namespace sr::ui {

PictureBox::PictureBox(QWidget* parent) : Control<QFrame>(parent) {
    m_backColor = vbButtonFace;
    m_foreColor = vbButtonText;
    setBorderStyle(1);
    // Reads the two colours, so they have to be set first.
    applyColours();
    publishDrawnControl(this);
}

// Every non-zero style gives the same sunken frame, two pixels wide. The frame narrows
// contentsRect(), where the picture and the focus mark are drawn.
void PictureBox::setBorderStyle(int s) {
    m_borderStyle = s;
    setFrameStyle(s ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(s ? 2 : 0);
}

void PictureBox::setPicture(const QPixmap& p) {
    m_picture = p;
    update();
}

void PictureBox::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    p.setColor(QPalette::WindowText, toQColor(m_foreColor));
    setPalette(p);
    setAutoFillBackground(true);
    update();
}

void PictureBox::setKeyboardButton(bool on) {
    m_keyboardButton = on;
    // Switching it off sets NoFocus, whatever policy the box had before.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void PictureBox::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!m_picture.isNull()) {
        QPainter p(this);
        p.drawPixmap(contentsRect().topLeft(), m_picture);
    }
    if (m_keyboardButton && hasFocus()) {
        // Black on a light face, white on a dark one: seen on every colour the box takes.
        QPainter p(this);
        const QColor face = toQColor(m_backColor);
        // Lightness runs from 0 to 255: a grey of 192 gets a black mark, a grey of 64 a white one.
        drawFocusMark(p, contentsRect().adjusted(3, 3, -3, -3),
                      face.lightness() > 110 ? Qt::black : Qt::white);
    }
    // Raised last, after the painters above have gone out of scope: Qt allows one active painter
    // per widget, so a handler can open its own and draw on top.
    Paint.raise();
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Auto-repeat is excluded so that holding the key raises Click once. Shift is not tested, so
    // Shift+Space also clicks.
    if (!m_keyboardButton || !press || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
        e->isAutoRepeat())
        return Control<QFrame>::keyPressEvent(e);
    Click.raise();
}

void PictureBox::focusInEvent(QFocusEvent* e) {
    Control<QFrame>::focusInEvent(e);
    // The mark depends on hasFocus() at paint time, so each focus change needs a repaint.
    update();
}

void PictureBox::focusOutEvent(QFocusEvent* e) {
    Control<QFrame>::focusOutEvent(e);
    update();
}

void PictureBox::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    Resize.raise();
}

void PictureBox::copyDesign(const PictureBox& from) {
    setBorderStyle(from.m_borderStyle);
    m_picture = from.m_picture;
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
}

Frame::Frame(QWidget* parent) : Control<QGroupBox>(parent) {
    m_backColor = vbButtonFace;
    m_foreColor = vbButtonText;
}

// The caption is kept as given even when the border style hides it, so it can return with the
// border.
void Frame::setCaption(const QString& c) {
    m_caption = c;
    setTitle(m_borderStyle ? normaliseLineBreaks(c) : QString());
}

void Frame::setBorderStyle(int s) {
    m_borderStyle = s;
    setFlat(s == 0);
    setStyleSheet(s == 0 ? QStringLiteral("QGroupBox{border:0;margin:0;padding:0;}") : QString());
    // Whether the title shows depends on the border style, so it is worked out again.
    setCaption(m_caption);
}

void Frame::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    p.setColor(QPalette::WindowText, toQColor(m_foreColor));
    setPalette(p);
    // With a system colour the frame does not fill itself, and its parent's background shows
    // through.
    setAutoFillBackground(!isSystemColour(m_backColor));
    update();
}

void Frame::copyDesign(const Frame& from) {
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
    // Stored before setBorderStyle, which builds the title from it.
    m_caption = from.m_caption;
    setBorderStyle(from.m_borderStyle);
}

Shape::Shape(QWidget* parent) : Control<QWidget>(parent) {
    m_backColor = vbWindowBackground;
    // Clicks and moves go to whatever lies beneath the shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    publishDrawnControl(this);
}

void Shape::setShapeKind(int s) {
    m_shape = s;
    update();
}
void Shape::setBackStyle(int s) {
    m_backStyle = s;
    update();
}
void Shape::setFillStyle(int s) {
    m_fillStyle = s;
    update();
}
void Shape::setFillColor(OleColor c) {
    m_fillColor = c;
    update();
}
void Shape::setBorderColor(OleColor c) {
    m_borderColor = c;
    update();
}
void Shape::setBorderWidth(int px) {
    // A negative width becomes 0, which paintEvent draws without a pen.
    m_borderWidth = std::max(0, px);
    update();
}
void Shape::setBorderStyle(int s) {
    m_borderStyle = s;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_shape >= 2);
    // A pen is centred on the outline, so the rectangle shrinks by half its width on each side:
    // with a 4 pixel border, a width of 100 runs from 2 to 98 and the stroke stays inside the
    // widget.
    QRectF r = QRectF(rect()).adjusted(m_borderWidth / 2.0, m_borderWidth / 2.0, -m_borderWidth / 2.0,
                                       -m_borderWidth / 2.0);
    // The odd kinds take the shorter side and are centred: 100 by 60 without a border gives a 60
    // by 60 square starting at x 20.
    if (m_shape == 1 || m_shape == 3 || m_shape == 5) {
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QBrush brush = Qt::NoBrush;
    // A solid fill wins over an opaque back; with neither, the inside stays unpainted.
    if (m_fillStyle == 0)
        brush = QBrush(toQColor(m_fillColor));
    else if (m_backStyle == 1)
        brush = QBrush(toQColor(m_backColor));
    p.setBrush(brush);
    p.setPen(m_borderStyle && m_borderWidth ? QPen(toQColor(m_borderColor), m_borderWidth) : QPen(Qt::NoPen));
    if (m_shape == 2 || m_shape == 3)
        p.drawEllipse(r);
    else if (m_shape >= 4)
        p.drawRoundedRect(r, r.width() / 10, r.height() / 10);
    else
        p.drawRect(r);
}

// Assigns the fields directly, so one repaint covers them all.
void Shape::copyDesign(const Shape& from) {
    m_shape = from.m_shape;
    m_backStyle = from.m_backStyle;
    m_fillStyle = from.m_fillStyle;
    m_borderWidth = from.m_borderWidth;
    m_borderStyle = from.m_borderStyle;
    m_fillColor = from.m_fillColor;
    m_borderColor = from.m_borderColor;
    m_backColor = from.m_backColor;
    update();
}

} // namespace sr::ui
