#pragma once
// How the controls the program draws itself (image buttons, clickable labels and picture boxes, shapes,
// windows) appear to screen readers and to the accessibility bus: each tells its role, name, states and
// whether it can be pressed, and a press through the bus runs the control's own click. Qt's built-in
// controls (lists, check boxes, tab bars) keep Qt's own interfaces. UI thread only.
#include <QAccessible>
#include <QString>

class QWidget;

namespace sr::ui {

struct AccessibleFacts {
    QAccessible::Role role = QAccessible::Client;
    QString name;
    bool checkable = false; // a toggle, check box, option button or tab
    bool checked = false;
    bool isDefault = false; // the window's Enter button
    bool pressable = false; // offers a press action
};

class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;
    virtual AccessibleFacts accessibleFacts() const = 0;
    // What a press through the accessibility bus does: the control's own click. Called later from the
    // event loop, never inside the bus call, so that a click that opens a modal window does not hold the
    // caller's reply.
    virtual void accessiblePress() = 0;
};

// Publishes a control that implements AccessibleControl; called at the end of its constructor (an
// interface asked for while the control was still being built would be Qt's plain one).
void publishDrawnControl(QWidget* control);

// Tells screen readers that a control's checked state changed.
void notifyCheckedChange(QObject* control);

} // namespace sr::ui
