#pragma once
// How the controls the program draws itself (image buttons, clickable labels and picture boxes, shapes,
// windows) appear to screen readers and to the accessibility bus: their role, name, states and a press
// action that runs the control's own click. Qt's built-in controls (lists, check boxes, tab bars) keep
// Qt's own interfaces. UI thread only.
class QObject;
class QWidget;

namespace sr::ui {

class Form;
class lvButtons_H;

// What an image button is to a screen reader: Automatic is a toggle in check mode (1) and a push button
// otherwise.
enum class ButtonKind { Automatic, Push, Toggle, CheckBox, Option, Tab };
void setButtonKind(QWidget* button, ButtonKind kind);
ButtonKind buttonKind(const QWidget* button);

// Publishes a drawn control; called at the end of its constructor (an interface asked for while the control
// was still being built would be Qt's plain one).
void publishDrawnControl(QWidget* control);

// Tells screen readers that a control's checked state changed.
void notifyCheckedChange(QObject* control);

// The shown, enabled button of `window` that Enter clicks (btOK) or, with `cancel`, Esc (btCancel, else
// btClose, else a lone btOK); null when there is none.
lvButtons_H* windowButton(const Form& window, bool cancel);

} // namespace sr::ui
