#include "platform/ui/slider.h"

#include "core/vb_error.h"
#include "platform/ui/input_state.h"
#include "platform/ui/twips.h"

#include <QMouseEvent>

namespace sr::ui {

namespace {
float tw(double px) { return static_cast<float>(px * TwipsPerPixel()); }

struct FromCode {
    int& depth;
    explicit FromCode(int& d) : depth(d) { ++depth; }
    ~FromCode() { --depth; }
};
} // namespace

Slider::Slider(QWidget* parent) : Control<QSlider>(Qt::Horizontal, parent)
{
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

void Slider::setMin(int v)
{
    FromCode f(m_fromCode);
    setMinimum(v);
}

void Slider::setMax(int v)
{
    FromCode f(m_fromCode);
    setMaximum(v);
}

void Slider::setValue(int v)
{
    if (v < minimum() || v > maximum())
        throw VbError(380, "Invalid property value");
    FromCode f(m_fromCode);
    QSlider::setValue(v);
}

void Slider::setOrientation(int o)
{
    FromCode f(m_fromCode);
    QSlider::setOrientation(o == 1 ? Qt::Vertical : Qt::Horizontal);
    setInvertedAppearance(o == 1);
    setInvertedControls(o == 1);
}

void Slider::setTickStyle(int s)
{
    m_tickStyle = s;
    switch (s) {
    case 1: setTickPosition(QSlider::TicksAbove); break;
    case 2: setTickPosition(QSlider::TicksBothSides); break;
    case 3: setTickPosition(QSlider::NoTicks); break;
    default: setTickPosition(QSlider::TicksBelow); break;
    }
}

void Slider::setThumbPicture(const QPixmap& picture)
{
    if (picture.isNull()) {
        setStyleSheet(QString());
        return;
    }
    // A style sheet cannot take an in-memory image: the thumb takes the picture's size and its centre colour.
    const QImage img = picture.toImage();
    const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    const QString groove = orientation() == Qt::Vertical ? QStringLiteral("width:4px;") : QStringLiteral("height:4px;");
    setStyleSheet(QStringLiteral("QSlider::groove{%1background:#808080;border-radius:2px;}"
                                 "QSlider::handle{background:%2;border:1px solid #404040;width:%3px;height:%4px;"
                                 "margin:-%5px;border-radius:2px;}")
                      .arg(groove, c.name())
                      .arg(img.width())
                      .arg(img.height())
                      .arg(orientation() == Qt::Vertical ? img.width() / 2 : img.height() / 2));
}

void Slider::simulateUserMove(int value)
{
    QSlider::setValue(std::clamp(value, minimum(), maximum()));
}

void Slider::mouseDoubleClickEvent(QMouseEvent* e)
{
    QSlider::mouseDoubleClickEvent(e);
    DblClick.raise();
}

void Slider::mousePressEvent(QMouseEvent* e)
{
    MouseDown.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()), tw(e->position().y()));
    QSlider::mousePressEvent(e);
}

void Slider::mouseReleaseEvent(QMouseEvent* e)
{
    QSlider::mouseReleaseEvent(e);
    MouseUp.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()), tw(e->position().y()));
}

void Slider::focusInEvent(QFocusEvent* e)
{
    QSlider::focusInEvent(e);
    GotFocus.raise();
}

void Slider::focusOutEvent(QFocusEvent* e)
{
    QSlider::focusOutEvent(e);
    LostFocus.raise();
}

void Slider::applyColours()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    setPalette(p);
    setAutoFillBackground(!isSystemColour(m_backColor));
}

void Slider::copyDesign(const Slider& from)
{
    FromCode f(m_fromCode);
    setOrientation(from.Orientation());
    setRange(from.minimum(), from.maximum());
    QSlider::setValue(from.value());
    setSingleStep(from.singleStep());
    setPageStep(from.pageStep());
    setTickStyle(from.m_tickStyle);
    setTickInterval(from.tickInterval());
    setStyleSheet(from.styleSheet());
}

} // namespace sr::ui
