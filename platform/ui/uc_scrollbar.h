#pragma once
// The scroll-bar control of the scrolled panels. The windows set it up in one order: a repeat delay (ms, the
// first numeric setting), Max, LargeChange, the container whose mouse-wheel turns it should take, the
// smooth-scroll factor, and Value. Change follows every change of Value (also from code); Scroll is raised
// while the user drags. Wheel turns over the bound container move the value by SmallChange per notch,
// gliding there in steps of (target - value) x factor every 15 ms (factor 0: at once).
#include "platform/ui/control.h"
#include "platform/ui/event.h"

#include <QPointer>
#include <QScrollBar>

namespace sr::ui {

class Timer;

class ucScrollbar : public Control<QScrollBar> {
public:
    explicit ucScrollbar(QWidget* parent = nullptr);
    ~ucScrollbar() override;

    int RepeatDelay() const { return m_repeatDelay; }
    void setRepeatDelay(int ms);
    int Min() const { return minimum(); }
    void setMin(int v) { setMinimum(v); }
    int Max() const { return maximum(); }
    void setMax(int v) { setMaximum(v); }
    int Value() const { return value(); }
    void setValue(int v);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int v) { setPageStep(v); }
    void setWheelContainer(QWidget* container);
    float SmoothScroll() const { return m_smooth; }
    void setSmoothScroll(float factor);

    Event<> Change;
    Event<> Scroll;

    // A wheel turn of `notches` (positive: towards Min), as over the bound container.
    void wheel(int notches);
    // Where the value is gliding to (the value itself when it is not gliding).
    int target() const { return m_target; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void glideStep();
    int m_repeatDelay = 300;
    float m_smooth = 0.0f;
    int m_target = 0;
    int m_wheelRemainder = 0;
    QPointer<QWidget> m_container;
    Timer* m_glide;
};

} // namespace sr::ui
