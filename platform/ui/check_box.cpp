/*
 * Puts a three-state check box and an option button on top of Qt's widgets and turns Qt's signals
 * and events into the program's own. The value setters change just the Qt state; Click comes from
 * the signal that follows, so a click and a write from code take the same path. Colours are stored
 * as OleColor and handed to Qt by applyColours, which must run again after the stored values
 * change.
 */
#include "platform/ui/check_box.h"

#include "platform/error/vb_error.h"
#include "platform/ui/caption.h"
#include "platform/ui/input_state.h"
#include "platform/ui/twips.h"

#include <QMouseEvent>

namespace sr::ui {

namespace {
float tw(double px) {
    return static_cast<float>(px * TwipsPerPixel());
}

QString qtCaption(const QString& caption) {
    // Qt reads "&" the same way; only the line breaks need normalising.
    return normaliseLineBreaks(caption);
}
} // namespace

CheckBox::CheckBox(QWidget* parent) : Control<QCheckBox>(parent) {
    // A user's clicks then alternate between unchecked and checked; the grayed state is entered
    // through setValue.
    setTristate(false);
    m_backColor = vbButtonFace;
    m_foreColor = vbButtonText;
    QObject::connect(this, &QCheckBox::stateChanged, this, [this](int s) { onState(s); });
}

void CheckBox::onState(int state) {
    const int v = state == Qt::Checked ? vbChecked : state == Qt::PartiallyChecked ? vbGrayed : vbUnchecked;
    if (v == m_value)
        return;
    // Stored before Click is raised, so that a handler reading Value() sees the new state.
    m_value = v;
    // Once the box leaves grayed, the third state is switched off again, or further clicks would
    // cycle back into it.
    if (v != vbGrayed)
        setTristate(false);
    Click.raise();
}

void CheckBox::setValue(int v) {
    if (v < 0 || v > 2)
        throw VbError(380, "Invalid property value");
    if (v == vbGrayed)
        setTristate(true);
    // m_value is not written here: Qt emits stateChanged during this call, and onState records the
    // value and raises Click before setValue returns. Writing the current value emits nothing.
    setCheckState(v == vbChecked ? Qt::Checked : v == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::setCaption(const QString& c) {
    m_caption = c;
    setText(qtCaption(c));
}

void CheckBox::setStyle(int s) {
    m_style = s;
    applyColours();
}

void CheckBox::applyColours() {
    const QColor back = toQColor(m_backColor);
    const QColor fore = toQColor(m_foreColor);
    // Style 1 hides the indicator by giving it no size, so the checked state shows through the
    // inset border and darker face instead.
    if (m_style == 1) {
        setStyleSheet(QStringLiteral("QCheckBox{background:%1;color:%2;border:1px outset %3;padding:2px;}"
                                     "QCheckBox:checked{border:1px inset %3;background:%4;}"
                                     "QCheckBox::indicator{width:0;height:0;}")
                          .arg(back.name(), fore.name(), back.darker(160).name(), back.darker(115).name()));
        return;
    }
    // Drops the sheet left by style 1, whose rules would otherwise go on overriding the palette.
    setStyleSheet(QString());
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::ButtonText, fore);
    setPalette(p);
    // With a system colour as face the background is not filled, and the parent shows through.
    setAutoFillBackground(!isSystemColour(m_backColor));
}

void CheckBox::mousePressEvent(QMouseEvent* e) {
    MouseDown.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                    tw(e->position().y()));
    QCheckBox::mousePressEvent(e);
}

void CheckBox::mouseReleaseEvent(QMouseEvent* e) {
    // Raised before Qt handles the release, which is what toggles the box, so handlers get MouseUp
    // before Click.
    MouseUp.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                  tw(e->position().y()));
    QCheckBox::mouseReleaseEvent(e);
}

void CheckBox::focusInEvent(QFocusEvent* e) {
    QCheckBox::focusInEvent(e);
    GotFocus.raise();
}

void CheckBox::focusOutEvent(QFocusEvent* e) {
    QCheckBox::focusOutEvent(e);
    LostFocus.raise();
}

// Copies the look and caption but not the value. The fields are set directly so that the colours
// are applied once, with all three in place.
void CheckBox::copyDesign(const CheckBox& from) {
    m_style = from.m_style;
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
    setCaption(from.m_caption);
}

OptionButton::OptionButton(QWidget* parent) : Control<QRadioButton>(parent) {
    m_backColor = vbButtonFace;
    m_foreColor = vbButtonText;
    QObject::connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // Qt also emits toggled for the button being cleared; that one raises no Click.
        if (on)
            Click.raise();
    });
}

void OptionButton::setValue(bool v) {
    if (v == isChecked())
        return;
    if (v) {
        setChecked(true);
        return;
    }
    // Qt refuses to clear the chosen button of an exclusive group directly.
    setAutoExclusive(false);
    // Leaves the group with no button chosen. Exclusivity is restored afterwards so that the next
    // choice clears the others again.
    setChecked(false);
    setAutoExclusive(true);
}

void OptionButton::setCaption(const QString& c) {
    m_caption = c;
    setText(qtCaption(c));
}

void OptionButton::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(m_backColor));
    p.setColor(QPalette::WindowText, toQColor(m_foreColor));
    setPalette(p);
    setAutoFillBackground(!isSystemColour(m_backColor));
}

void OptionButton::focusInEvent(QFocusEvent* e) {
    QRadioButton::focusInEvent(e);
    GotFocus.raise();
}

void OptionButton::focusOutEvent(QFocusEvent* e) {
    QRadioButton::focusOutEvent(e);
    LostFocus.raise();
}

void OptionButton::copyDesign(const OptionButton& from) {
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
    setCaption(from.m_caption);
}

} // namespace sr::ui
