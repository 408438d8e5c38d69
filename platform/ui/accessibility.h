#pragma once
// How the controls the program draws itself (image buttons, clickable labels and picture boxes, shapes,
// windows) appear to screen readers and to the accessibility bus: their role, name, states and a press
// action that runs the control's own click. Qt's built-in controls (lists, check boxes, tab bars) keep
// Qt's own interfaces. UI thread only.
#include <QString>
#include <vector>

class QLabel;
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

// What a screen reader calls `control` whatever its caption shows (two toggles captioned alike, an icon).
void setSpokenName(QWidget* control, const QString& name);

// Names `control` after the label beside it: the label's text, without a trailing colon, follows every
// change of the label's caption (the language table's text included).
void nameBy(QWidget* control, QLabel* label);
// Names `control` after several labels whose captions together say what it sets ("Hot Jingles (F10)" and
// "rows"), joined by ": "; the name follows each label's caption as nameBy does.
void nameBy(QWidget* control, const std::vector<QLabel*>& labels);
// Brings the names of the controls `label` names up to its new caption.
void labelTextChanged(QLabel* label);
// Tells screen readers that `label` says what `control` shows (a code beside its caption), leaving the
// control's own name, its text, as it is.
void labelledBy(QWidget* control, QWidget* label);
// The name a label gives the control it names ("Minute :" -> "Minute").
QString nameFromLabel(const QString& labelText);

// Several drawn labels side by side in one container that show one text together (a time in one label per
// digit): the leftmost part not hidden reads `name` and the texts of the parts not hidden from left to
// right as one text; the other parts are left off the bus.
void readTogether(const std::vector<QWidget*>& parts, const QString& name);
// What such a group shows now, given any part ("Clock" where it read "Remaining time").
void setGroupName(QWidget* part, const QString& name);
// The text such a group shows now ("05.3"), given the first part passed to readTogether.
QString groupText(const QWidget* firstPart);

// Leaves `control` off the bus (`off` false: puts it back): another control reads and presses for it (a
// caption over a button), or it does nothing (a key without a letter).
void leaveOffTheBus(QWidget* control, bool off = true);
bool leftOffTheBus(const QWidget* control);

// A control that lies wholly outside its container (a label laid out below the window's bottom edge, a
// control on a tab not shown) is seen by nobody: containers leave it off the bus, and a drawn one is
// published as not showing; so is a control of a panel scrolled out of its view.
bool outsideItsContainer(const QWidget* control);

// Tells screen readers that a control's checked state changed.
void notifyCheckedChange(QObject* control);

// A control that plays something (a jingle button). Called once idle when it is made, so that it offers its
// value from the first question on, then at each refresh: while it plays it is published as pressed, with
// the seconds left (to a tenth) as its value out of the length that plays; idle, its value is 0.
void setPlaying(QWidget* control, bool playing, double secondsLeft = 0, double length = 0);

// The shown, enabled button of `window` that Enter clicks (btOK) or, with `cancel`, Esc (btCancel, else
// btClose, else a lone btOK); null when there is none.
lvButtons_H* windowButton(const Form& window, bool cancel);

} // namespace sr::ui
