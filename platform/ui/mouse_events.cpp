/*
 * Translates Qt mouse events into the shared events, turning buttons and modifiers into bits and
 * pixels into twips. A left press sets m_leftDown, which the next left release reads and clears to
 * decide on a Click. MouseUp comes before that Click.
 */
#include "platform/ui/mouse_events.h"

#include "platform/ui/input_state.h"
#include "platform/ui/twips.h"

#include <QMouseEvent>
#include <QWidget>

namespace sr::ui {

namespace {
float tw(double px) {
    return static_cast<float>(px * TwipsPerPixel());
}
} // namespace

void MouseEvents::handlePress(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        m_leftDown = true;
    MouseDown.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                    tw(e->position().y()));
}

void MouseEvents::handleRelease(QMouseEvent* e, const QWidget* self, bool raiseClick) {
    // Decided before the flag is cleared and before a MouseUp handler can resize the control.
    const bool click =
        e->button() == Qt::LeftButton && m_leftDown && self->rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        m_leftDown = false;
    MouseUp.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                  tw(e->position().y()));
    if (click && raiseClick)
        Click.raise();
}

void MouseEvents::handleMove(QMouseEvent* e) {
    MouseMove.raise(buttonBits(e->buttons()), shiftBits(e->modifiers()), tw(e->position().x()),
                    tw(e->position().y()));
}

void MouseEvents::handleDoubleClick(QMouseEvent* e) {
    // Qt sends this in place of the second press.
    handlePress(e);
    DblClick.raise();
}

} // namespace sr::ui
