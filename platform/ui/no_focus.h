#pragma once
// Focus suppression: the command buttons, check boxes and option buttons of a window never take the keyboard
// focus, so no focus mark is drawn on them; each keeps the focus rule it had, to get it back. Other kinds of
// control (the program's own image buttons among them) are left alone. UI thread only.
#include <string>

class QWidget;

namespace sr::ui {

// Installs suppression on one control; a control already suppressed stays as it is.
void NoFocusSubclass(QWidget* control);
// Gives the control back the focus rule it had; nothing for a control never suppressed.
void NoFocusRestore(QWidget* control);
bool NoFocusInstalled(const QWidget* control);

// Mode exactly "Load": suppression on every command button, check box and option button of the window (its
// children at every depth); any other mode gives them back their focus rule.
void RemCtrlFocus(QWidget* window, const std::string& mode);

} // namespace sr::ui
