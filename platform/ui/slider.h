#pragma once
// The slider: integer Min, Max and Value. Scroll carries the new value and is raised only for moves by the
// user (drag, keys, clicks on the track); Change follows every change of the value, also from code. A
// vertical slider has Min at the top, as the program's designs expect. DblClick lets a window put a default
// back.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QSlider>

namespace sr::ui {

class Slider : public Control<QSlider> {
public:
    explicit Slider(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void setMin(int v);
    int Max() const { return maximum(); }
    void setMax(int v);
    int Value() const { return value(); }
    void setValue(int v);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int v) { setPageStep(v); }
    // 0 horizontal, 1 vertical.
    int Orientation() const { return orientation() == Qt::Vertical ? 1 : 0; }
    void setOrientation(int o);
    // 0 bottom/right, 1 top/left, 2 both, 3 none.
    int TickStyle() const { return m_tickStyle; }
    void setTickStyle(int s);
    int TickFrequency() const { return tickInterval(); }
    void setTickFrequency(int f) { setTickInterval(f); }
    // A picture for the thumb (the program's coloured thumbs); null keeps the style's own.
    void setThumbPicture(const QPixmap& picture);

    Event<int> Scroll; // the new value
    Event<> Change;
    Event<> DblClick;
    Event<int, int, float, float> MouseDown;
    Event<int, int, float, float> MouseUp;
    Event<> GotFocus;
    Event<> LostFocus;

    // Test seam: a move by the user to `value` (raises Scroll and Change as a drag does).
    void simulateUserMove(int value);
    void copyDesign(const Slider& from);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void applyColours() override;

private:
    int m_fromCode = 0;
    int m_tickStyle = 0;
};

} // namespace sr::ui
