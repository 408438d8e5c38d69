#pragma once
// The mouse events most controls share: Button (1 left, 2 right, 4 middle; MouseMove: the buttons held),
// Shift (1 Shift, 2 Ctrl, 4 Alt), X and Y in twips from the control's top left; Click on a left release
// inside after a left press, DblClick on the second press.
#include "platform/ui/event.h"

class QMouseEvent;
class QWidget;

namespace sr::ui {

class MouseEvents {
public:
    Event<int, int, float, float> MouseDown;
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<> Click;
    Event<> DblClick;

protected:
    // Called by the control's Qt handlers. `raiseClick` false: the control raises Click itself.
    void handlePress(QMouseEvent* e);
    void handleRelease(QMouseEvent* e, const QWidget* self, bool raiseClick = true);
    void handleMove(QMouseEvent* e);
    void handleDoubleClick(QMouseEvent* e);

private:
    bool m_leftDown = false;
};

} // namespace sr::ui
