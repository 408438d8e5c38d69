/*
 * Shows a level meter as a Qt widget around a GlowbarCore, which holds the property values and
 * supplies the finished image. Setters, property bags and numeric ids lead to the core; the core
 * calls back when a property, its clock or its image changes, and the widget answers with a
 * signal, a timer switch or a repaint. The widget itself adds the border, so the core has to be
 * told the inner size whenever the size or the border changes.
 */
#include "peakbar/glowbar.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace peakbar {

namespace {
// The bits add up: Shift with Alt gives 1 + 4 = 5.
int shiftBits(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}
int buttonBits(Qt::MouseButtons b) {
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
           ((b & Qt::MiddleButton) ? 4 : 0);
}
// Shared by all meters in the process and read only when a core switches its clock on.
bool g_manualPeakTimer = false;

// True is -1 in 16 bits, the Visual Basic form; fromVbBool takes it back, as it does 1 or any
// other nonzero number.
QVariant vbBool(bool b) {
    return QVariant(static_cast<short>(b ? -1 : 0));
}
bool fromVbBool(const QVariant& v) {
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
}
// To screen readers a meter is a level indicator whose value is its level.
class GlowbarInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GlowbarInterface(Glowbar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    void* interface_cast(QAccessible::InterfaceType t) override {
        // With two base classes the value interface lies at its own address inside the object, so
        // the cast must come before the conversion to void*.
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return bar()->Level(); }
    void setCurrentValue(const QVariant&) override {} // read only
    QVariant maximumValue() const override { return bar()->MaxLevel(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Glowbar* bar() const { return static_cast<Glowbar*>(widget()); }
};

// Qt offers each class name of the object's inheritance chain in turn; null leaves the object to
// other factories or to a base class's interface.
QAccessibleInterface* glowbarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("peakbar::Glowbar"))
        if (auto* bar = qobject_cast<Glowbar*>(object))
            return new GlowbarInterface(bar);
    return nullptr;
}

} // namespace

Glowbar::Glowbar(QWidget* parent)
    : QWidget(parent), m_core(std::make_unique<GlowbarCore>(static_cast<GlowbarCoreListener&>(*this))) {
    // The static initialiser runs once per process, so further meters do not install the factory
    // again.
    static const bool published = [] {
        QAccessible::installFactory(glowbarFactory);
        return true;
    }();
    (void)published;
    // An interface asked for while the widget was still being built is the plain one: drop it.
    if (QAccessible::isActive())
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(this);
            i && !dynamic_cast<GlowbarInterface*>(i))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
    m_clk = new QTimer(this);
    m_clk->setInterval(10);
    m_clk->setTimerType(Qt::PreciseTimer);
    connect(m_clk, &QTimer::timeout, this, &Glowbar::tickPeakTimer);
    // Qt no longer clears the background before a paint, so whatever paintEvent leaves undrawn
    // keeps its old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSurfaceSize();
}

Glowbar::~Glowbar() = default;

void Glowbar::propertyChanged(const QString& name) {
    emit PropertyChanged(name);
}

// In manual mode the timer stays off although the core counts its clock as on, so calls of
// tickPeakTimer alone move the peak.
void Glowbar::clkChanged(bool on) {
    if (on && !g_manualPeakTimer)
        m_clk->start();
    else
        m_clk->stop();
}

void Glowbar::bufferChanged() {
    // Only schedules a paint: several image changes before the next return to the event loop are
    // shown by one paintEvent.
    update();
}

void Glowbar::InitProperties() {
    m_core->setLoading(true);
    m_core->setMaxLevel(100);
    m_core->setShowPeak(true);
    m_core->setLevel(100);
    m_core->setBackColor(0);
    m_core->setLowColor(0x00FF00);
    m_core->setMidColor(0x00FFFF);
    m_core->setHiColor(0x0000FF);
    m_core->setHiLevel(90);
    m_core->setMidLevel(60);
    m_core->setPeakDelay(500);
    setBorder(true);
    m_core->storeHorizontal(false);
    m_core->setReverse(false);
    m_core->setGradient(true);
    m_core->setSolid(false);
    m_core->setLoading(false);
}

// The fallbacks are not the values of InitProperties (Level 50 against 100, MidLevel 50 against
// 60). They match the defaults passed in WriteProperties and must stay so: otherwise a value left
// out as default would load as a different one.
void Glowbar::ReadProperties(const PropertyBag& bag) {
    m_core->setLoading(true);
    m_core->setMaxLevel(bag.ReadProperty("MaxLevel", 100).toInt());
    m_core->setLevel(bag.ReadProperty("Level", 50).toInt());
    m_core->setShowPeak(fromVbBool(bag.ReadProperty("ShowPeak", true)));
    m_core->setBackColor(bag.ReadProperty("BackColor", 0).toInt());
    // 65280, 65535 and 255 are 0x00FF00, 0x00FFFF and 0x0000FF, the colours InitProperties sets.
    m_core->setLowColor(bag.ReadProperty("LowColor", 65280).toInt());
    m_core->setMidColor(bag.ReadProperty("MidColor", 65535).toInt());
    m_core->setHiColor(bag.ReadProperty("HiColor", 255).toInt());
    m_core->setHiLevel(bag.ReadProperty("HiLevel", 90).toInt());
    m_core->setMidLevel(bag.ReadProperty("MidLevel", 50).toInt());
    setBorder(fromVbBool(bag.ReadProperty("Border", true)));
    // Stored straight in the core, because the widget's own setHorizontal would exchange width and
    // height and so change the size during a load.
    m_core->storeHorizontal(fromVbBool(bag.ReadProperty("Horizontal", false)));
    m_core->storeReverse(fromVbBool(bag.ReadProperty("Reverse", false)));
    m_core->storePeakDelay(static_cast<short>(bag.ReadProperty("PeakDelay", 500).toInt()));
    m_core->storeGradient(fromVbBool(bag.ReadProperty("Gradient", true)));
    m_core->storeSolid(fromVbBool(bag.ReadProperty("Solid", false)));
    m_core->setLoading(false);
    // The positions depend on the values just read and on the inner size, so the size is handed
    // over first and the calculation comes last.
    updateSurfaceSize();
    m_core->CalcPositions();
}

void Glowbar::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("MaxLevel", m_core->MaxLevel(), 100);
    bag.WriteProperty("Level", m_core->Level(), 50);
    bag.WriteProperty("ShowPeak", m_core->ShowPeak(), true);
    bag.WriteProperty("BackColor", m_core->BackColor(), 0);
    bag.WriteProperty("LowColor", m_core->LowColor(), 65280);
    bag.WriteProperty("MidColor", m_core->MidColor(), 65535);
    bag.WriteProperty("HiColor", m_core->HiColor(), 255);
    bag.WriteProperty("HiLevel", m_core->HiLevel(), 90);
    bag.WriteProperty("MidLevel", m_core->MidLevel(), 50);
    bag.WriteProperty("Border", m_core->Border(), true);
    // From here on no default is passed along with the value.
    bag.WriteProperty("Horizontal", m_core->Horizontal());
    bag.WriteProperty("Reverse", m_core->Reverse());
    bag.WriteProperty("PeakDelay", m_core->PeakDelay());
    bag.WriteProperty("Gradient", m_core->Gradient());
    bag.WriteProperty("Solid", m_core->Solid());
}

void Glowbar::setHorizontal(bool v) {
    // The core recomputes from the exchanged size.
    const QSize s = size();
    // Stored before the resize, so that a resizeEvent sent from within resize already finds the
    // new orientation in the core.
    m_core->storeHorizontal(v);
    resize(s.height(), s.width());
    // Needed besides resizeEvent, because Qt holds that event back while a widget is hidden; the
    // core would then calculate from the old size.
    updateSurfaceSize();
    m_core->setHorizontal(v);
}

// The border takes its room from the image, so the core gets a new inner size. The repaint is
// asked for here because the widget, not the core, draws the edge.
void Glowbar::setBorder(bool v) {
    m_core->setBorder(v);
    updateSurfaceSize();
    update();
}

// Case does not matter, an empty name means Level, and an unknown name gives -1.
int Glowbar::dispIdOfName(const QString& name) {
    static const std::pair<const char*, int> names[] = {
        {"Gradient", dispid::Gradient}, {"PeakDelay", dispid::PeakDelay},   {"Reverse", dispid::Reverse},
        {"Solid", dispid::Solid},       {"Horizontal", dispid::Horizontal}, {"Level", dispid::Level},
        {"MidLevel", dispid::MidLevel}, {"HiLevel", dispid::HiLevel},       {"MaxLevel", dispid::MaxLevel},
        {"ShowPeak", dispid::ShowPeak}, {"BackColor", dispid::BackColor},   {"LowColor", dispid::LowColor},
        {"MidColor", dispid::MidColor}, {"HiColor", dispid::HiColor},       {"Border", dispid::Border}};
    for (const auto& [n, id] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return id;
    // The default member.
    if (name.isEmpty())
        return dispid::Level;
    return -1;
}

// Levels and the delay leave as 16-bit numbers, switches as -1 or 0, and colours as full integers;
// an unknown id gives an invalid QVariant.
QVariant Glowbar::GetProperty(int id) const {
    switch (id) {
    case dispid::Gradient:
        return vbBool(Gradient());
    case dispid::PeakDelay:
        return QVariant(static_cast<short>(PeakDelay()));
    case dispid::Reverse:
        return vbBool(Reverse());
    case dispid::Solid:
        return vbBool(Solid());
    case dispid::Horizontal:
        return vbBool(Horizontal());
    case dispid::Level:
        return QVariant(static_cast<short>(Level()));
    case dispid::MidLevel:
        return QVariant(static_cast<short>(MidLevel()));
    case dispid::HiLevel:
        return QVariant(static_cast<short>(HiLevel()));
    case dispid::MaxLevel:
        return QVariant(static_cast<short>(MaxLevel()));
    case dispid::ShowPeak:
        return vbBool(ShowPeak());
    case dispid::BackColor:
        return QVariant(BackColor());
    case dispid::LowColor:
        return QVariant(LowColor());
    case dispid::MidColor:
        return QVariant(MidColor());
    case dispid::HiColor:
        return QVariant(HiColor());
    case dispid::Border:
        return vbBool(Border());
    default:
        return QVariant();
    }
}

bool Glowbar::SetProperty(int id, const QVariant& v) {
    bool ok = true;
    const int n = v.toInt(&ok);
    // Text such as "abc" is refused before it reaches a setter, while "12" passes as 12. The word
    // "true" as text is refused too, even for a switch, as only a real bool may skip the number
    // test.
    if (!ok && v.typeId() != QMetaType::Bool)
        return false;
    switch (id) {
    case dispid::Gradient:
        setGradient(fromVbBool(v));
        break;
    case dispid::PeakDelay:
        setPeakDelay(n);
        break;
    case dispid::Reverse:
        setReverse(fromVbBool(v));
        break;
    case dispid::Solid:
        setSolid(fromVbBool(v));
        break;
    case dispid::Horizontal:
        setHorizontal(fromVbBool(v));
        break;
    case dispid::Level:
        setLevel(n);
        break;
    case dispid::MidLevel:
        setMidLevel(n);
        break;
    case dispid::HiLevel:
        setHiLevel(n);
        break;
    case dispid::MaxLevel:
        setMaxLevel(n);
        break;
    case dispid::ShowPeak:
        setShowPeak(fromVbBool(v));
        break;
    case dispid::BackColor:
        setBackColor(n);
        break;
    case dispid::LowColor:
        setLowColor(n);
        break;
    case dispid::MidColor:
        setMidColor(n);
        break;
    case dispid::HiColor:
        setHiColor(n);
        break;
    case dispid::Border:
        setBorder(fromVbBool(v));
        break;
    default:
        return false;
    }
    return true;
}

void Glowbar::tickPeakTimer() {
    // A tick that arrives while the core's clock is off, by hand for instance, changes nothing.
    if (m_core->clkEnabled())
        m_core->ClkTick();
}

bool Glowbar::peakTimerRunning() const {
    // Reports the core's clock rather than the QTimer, so it is also true in manual mode, where
    // the QTimer stands still.
    return m_core->clkEnabled();
}

void Glowbar::setManualPeakTimer(bool on) {
    // Timers already running go on until their core next reports a clock change.
    g_manualPeakTimer = on;
}

void Glowbar::updateSurfaceSize() {
    const int b = m_core->Border() ? kBorderWidth : 0;
    // The border counts on both sides: a width of 100 with a border of b leaves 100 - 2b.
    m_core->setSurfaceSize(width() - 2 * b, height() - 2 * b);
}

void Glowbar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateSurfaceSize();
}

void Glowbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int b = m_core->Border() ? kBorderWidth : 0;
    if (b) {
        // A sunken 3-D edge: dark outside top-left, light bottom-right, then the inner pair.
        const QRect r = rect();
        const QPalette& pal = palette();
        p.setPen(pal.color(QPalette::Dark));
        // QRect's right and bottom are the last pixels inside, 99 for a width of 100 starting at
        // 0. Later lines win at shared corners, so bottom-left and top-right end up light.
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        p.setPen(pal.color(QPalette::Midlight));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    p.drawImage(b, b, m_core->backBuffer());
}

// Gives the position relative to the image, as the mouse signals report it; points on the top or
// left edge come out negative.
QPointF Glowbar::clientPos(const QPointF& w) const {
    const int b = m_core->Border() ? kBorderWidth : 0;
    return w - QPointF(b, b);
}

void Glowbar::mousePressEvent(QMouseEvent* e) {
    const QPointF c = clientPos(e->position());
    if (e->button() == Qt::LeftButton)
        m_pressedLeft = true;
    emit MouseDown(buttonBits(e->button()), shiftBits(e->modifiers()), float(c.x()), float(c.y()));
}

void Glowbar::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF c = clientPos(e->position());
    emit MouseUp(buttonBits(e->button()), shiftBits(e->modifiers()), float(c.x()), float(c.y()));
    // Click follows MouseUp and needs a left press that began on this meter. The untranslated
    // position is tested, so a release on the border still counts.
    if (e->button() == Qt::LeftButton && m_pressedLeft && rect().contains(e->position().toPoint()))
        emit Click();
    if (e->button() == Qt::LeftButton)
        m_pressedLeft = false;
}

void Glowbar::mouseMoveEvent(QMouseEvent* e) {
    const QPointF c = clientPos(e->position());
    // Passes all buttons held, unlike press and release, which pass the one that changed: left and
    // right together give 3.
    emit MouseMove(buttonBits(e->buttons()), shiftBits(e->modifiers()), float(c.x()), float(c.y()));
}

void Glowbar::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this event in place of the second press. Replaying the press emits its MouseDown
    // and sets m_pressedLeft again, so a left double click gives MouseDown, MouseUp, Click,
    // MouseDown, DblClick, MouseUp, Click.
    mousePressEvent(e);
    emit DblClick();
}

} // namespace peakbar
