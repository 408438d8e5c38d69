#pragma once
// The slider: integer Min, Max and Value. Scroll carries the new value and is raised only for moves by the
// user (drag, keys, clicks on the track); Change follows every change of the value, also from code. A
// vertical slider has Min at the top, as the program's designs expect, unless it is set to Max at the top.
// DblClick lets a window put a default back.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QPixmap>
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
    void setOrientation(Qt::Orientation o) { setOrientation(o == Qt::Vertical ? 1 : 0); }
    // A vertical slider with Max at the top, as a mixer's gain runs (the Up key raises it too); set after
    // the orientation.
    void setMaxAtTop(bool on);
    bool MaxAtTop() const { return orientation() == Qt::Vertical && !invertedAppearance(); }
    // 0 bottom/right, 1 top/left, 2 both, 3 none.
    int TickStyle() const { return m_tickStyle; }
    void setTickStyle(int s);
    int TickFrequency() const { return tickInterval(); }
    void setTickFrequency(int f) { setTickInterval(f); }
    // A picture for the thumb (the program's coloured thumbs): drawn over a plain groove and grabbed by the
    // user; null keeps the style's own thumb.
    void setThumbPicture(const QPixmap& picture);
    QPixmap thumbPictureShown() const { return m_thumb; }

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
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void applyColours() override;

private:
    QRect thumbRect() const;
    int valueAt(QPoint p) const;
    int m_fromCode = 0;
    int m_tickStyle = 0;
    int m_dragOffset = 0;
    QPixmap m_thumb;
};

// The thumb pictures 101 to 116 of the program's sliders, drawn here: blue 101-104, green 105-108, red
// 109-112, white 113-116, each as large vertical 21 x 49, large horizontal 49 x 21, small vertical 10 x 24
// and small horizontal 24 x 10 pixels. Null for another number.
QPixmap thumbPicture(int id);

} // namespace sr::ui
