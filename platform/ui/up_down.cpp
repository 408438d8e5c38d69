/*
 * Steps a number up or down with two arrow buttons and keeps a bound text box in line with it. A
 * press goes through step, which takes the box's text, not m_value, as its starting point, so
 * typed numbers count. setValue writes the box too, but stays silent when the value does not
 * change.
 */
#include "platform/ui/up_down.h"

#include "platform/ui/text_box.h"

#include <QRegularExpression>
#include <QToolButton>

namespace sr::ui {

int upDownNext(const QString& text, int direction, int increment, int min, int max, bool wrap) {
    // A plain leading number: optional sign and digits after blanks; anything else reads as 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    long long v = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    // The sum is made in 64 bits, so a step near the end of the int range is limited below instead
    // of overflowing.
    v += static_cast<long long>(direction) * increment;
    const int lo = std::min(min, max), hi = std::max(min, max);
    // Wrapping lands on the opposite bound and drops the excess: in 0 to 10, 9 plus 5 gives 0, not
    // 3.
    if (v > hi)
        v = wrap ? lo : hi;
    else if (v < lo)
        v = wrap ? hi : lo;
    return static_cast<int>(v);
}

UpDown::UpDown(QWidget* parent) : Control<QWidget>(parent) {
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    // The arrows draw no text: screen readers read these names.
    m_up->setAccessibleName(QStringLiteral("Increase"));
    m_down->setAccessibleName(QStringLiteral("Decrease"));
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    QObject::connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    layoutButtons();
}

void UpDown::setValue(int v) {
    v = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    if (v == m_value)
        return;
    // Stored before the box is written, so a handler of the box's Change already reads the new
    // Value.
    m_value = v;
    if (m_buddy)
        m_buddy->setText(QString::number(v));
    Change.raise();
}

void UpDown::setOrientation(int o) {
    m_orientation = o;
    m_up->setArrowType(o == 1 ? Qt::RightArrow : Qt::UpArrow);
    m_down->setArrowType(o == 1 ? Qt::LeftArrow : Qt::DownArrow);
    layoutButtons();
}

void UpDown::step(int direction) {
    const QString text = m_buddy ? m_buddy->Text() : QString::number(m_value);
    m_value = upDownNext(text, direction, m_increment, m_min, m_max, m_wrap);
    if (m_buddy)
        m_buddy->setText(QString::number(m_value));
    if (direction > 0)
        UpClick.raise();
    else
        DownClick.raise();
    // Raised even when the step was stopped at a limit and the number stayed the same.
    Change.raise();
}

void UpDown::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutButtons();
}

void UpDown::layoutButtons() {
    const int w = width(), h = height();
    if (m_orientation == 1) {
        m_down->setGeometry(0, 0, w / 2, h);
        // The second button takes the remainder, so an odd width leaves no gap: 25 splits into 12
        // and 13.
        m_up->setGeometry(w / 2, 0, w - w / 2, h);
    } else {
        m_up->setGeometry(0, 0, w, h / 2);
        m_down->setGeometry(0, h / 2, w, h - h / 2);
    }
}

} // namespace sr::ui
