#pragma once
// Focus from the keyboard only: the command buttons (the toolkit's and the program's own), check boxes and
// option buttons of a window take the focus from Tab but not from a click, so a click draws no focus mark
// while the keyboard reaches each of them; the program's own buttons show a mark while they have the focus.
// Each keeps the focus rule it had, to get it back. Other kinds of control are left alone. UI thread only.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace sr::ui {

// Installs the keyboard-only focus on one control; a control already set so stays as it is.
void NoFocusSubclass(QWidget* control);
// Gives the control back the focus rule (and mark) it had; nothing for a control never set.
void NoFocusRestore(QWidget* control);
bool NoFocusInstalled(const QWidget* control);

// Mode exactly "Load": the keyboard-only focus on every command button, check box and option button of the
// window (its children at every depth, not those of other windows it owns); any other mode gives them back
// their focus rule.
void RemCtrlFocus(QWidget* window, const std::string& mode);

// Tab and Shift+Tab in `window`: moves the focus on to the next (or, `next` false, the previous) control a
// user sees and can use: one that takes the focus by Tab, shown, enabled and on the bus, in the window
// (not parked outside it, nor on a tab not shown) unless `scrolledTo` says that the window brings it into
// view. False when there is none.
bool FocusNextShown(QWidget* window, bool next, const std::function<bool(const QWidget*)>& scrolledTo = {});

// The controls inside `within` (a part of `window`) that FocusNextShown would stop at, in Tab order.
std::vector<QWidget*> ShownTabStops(QWidget* window, const QWidget* within);

} // namespace sr::ui
