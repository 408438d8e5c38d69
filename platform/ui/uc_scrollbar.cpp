/*
 * Drives a vertical scroll bar whose wheel turns can glide to their goal. Wheel events, from the
 * bar itself or from the bound container, are gathered into whole notches that move m_target. The
 * timer then walks the value towards m_target, while setValue stops the glide and jumps.
 */
#include "platform/ui/uc_scrollbar.h"

#include "platform/ui/timer.h"

#include <QWheelEvent>
#include <cmath>

namespace sr::ui {

ucScrollbar::ucScrollbar(QWidget* parent) : Control<QScrollBar>(Qt::Vertical, parent) {
    setRange(0, 100);
    setSingleStep(50);
    setPageStep(20);
    m_glide = new Timer(this, 15, false);
    m_glide->Tick = [this] { glideStep(); };
    QObject::connect(this, &QScrollBar::valueChanged, this, [this](int v) {
        // During a glide the intermediate values must not overwrite the goal, or the glide would
        // end at its first step.
        if (!m_glide->Enabled())
            m_target = v;
        Change.raise();
    });
    QObject::connect(this, &QScrollBar::sliderMoved, this, [this](int) { Scroll.raise(); });
}

ucScrollbar::~ucScrollbar() {
    if (m_container)
        m_container->removeEventFilter(this);
}

void ucScrollbar::setRepeatDelay(int ms) {
    m_repeatDelay = std::max(0, ms);
}

void ucScrollbar::setValue(int v) {
    m_glide->setEnabled(false);
    m_target = std::clamp(v, minimum(), maximum());
    QScrollBar::setValue(m_target);
}

void ucScrollbar::setWheelContainer(QWidget* container) {
    if (m_container)
        m_container->removeEventFilter(this);
    m_container = container;
    if (container)
        container->installEventFilter(this);
}

void ucScrollbar::setSmoothScroll(float factor) {
    m_smooth = std::clamp(factor, 0.0f, 1.0f);
}

void ucScrollbar::wheel(int notches) {
    // Notches that arrive during a glide add to its goal: with a step of 50, two quick turns down
    // from 0 aim at 100.
    const int base = m_glide->Enabled() ? m_target : value();
    m_target = std::clamp(base - notches * singleStep(), minimum(), maximum());
    if (m_smooth <= 0.0f || m_smooth >= 1.0f) {
        m_glide->setEnabled(false);
        QScrollBar::setValue(m_target);
        return;
    }
    if (!m_glide->Enabled())
        m_glide->setEnabled(true);
}

void ucScrollbar::glideStep() {
    const int v = value();
    const int diff = m_target - v;
    if (diff == 0) {
        m_glide->setEnabled(false);
        return;
    }
    // With factor 0.3 and 100 to go the steps are 30, then 21; a distance of 1 rounds to 0, so a
    // step of one is forced.
    int step = static_cast<int>(std::lround(diff * static_cast<double>(m_smooth)));
    if (step == 0)
        step = diff > 0 ? 1 : -1;
    const int next = v + step;
    if (next == m_target)
        m_glide->setEnabled(false);
    QScrollBar::setValue(next);
}

bool ucScrollbar::eventFilter(QObject* o, QEvent* e) {
    if (o == m_container && e->type() == QEvent::Wheel && isEnabled()) {
        auto* w = static_cast<QWheelEvent*>(e);
        m_wheelRemainder += w->angleDelta().y();
        // One notch is 120 units. Finer devices send less: three events of 50 make one notch and
        // leave 30 for the next.
        const int notches = m_wheelRemainder / 120;
        m_wheelRemainder %= 120;
        if (notches)
            wheel(notches);
        return true;
    }
    return QScrollBar::eventFilter(o, e);
}

void ucScrollbar::wheelEvent(QWheelEvent* e) {
    m_wheelRemainder += e->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder %= 120;
    if (notches)
        wheel(notches);
    e->accept();
}

} // namespace sr::ui
