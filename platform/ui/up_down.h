#pragma once
// The up-down control bound to its text box: each step reads the box's text as a plain number (what does not
// parse counts as 0), adds or takes the increment, keeps it within Min and Max (or wraps round with Wrap on),
// writes the number back to the box (which raises the box's Change) and raises Change.
#include "platform/ui/control.h"
#include "platform/ui/event.h"

#include <QWidget>

class QToolButton;

namespace sr::ui {

class TextBox;

class UpDown : public Control<QWidget> {
public:
    explicit UpDown(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    void setMin(int v) { m_min = v; }
    int Max() const { return m_max; }
    void setMax(int v) { m_max = v; }
    int Increment() const { return m_increment; }
    void setIncrement(int v) { m_increment = v; }
    bool Wrap() const { return m_wrap; }
    void setWrap(bool on) { m_wrap = on; }
    int Value() const { return m_value; }
    void setValue(int v);
    TextBox* BuddyControl() const { return m_buddy; }
    void setBuddyControl(TextBox* box) { m_buddy = box; }
    // 0 vertical (up above down), 1 horizontal.
    int Orientation() const { return m_orientation; }
    void setOrientation(int o);

    Event<> Change;
    Event<> UpClick;
    Event<> DownClick;

    // What a press of the up (+1) or down (-1) arrow does.
    void step(int direction);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutButtons();
    int m_min = 0, m_max = 10, m_increment = 1, m_value = 0, m_orientation = 0;
    bool m_wrap = false;
    TextBox* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
};

// The next value of an up-down step, from the buddy's text.
int upDownNext(const QString& text, int direction, int increment, int min, int max, bool wrap);

} // namespace sr::ui
