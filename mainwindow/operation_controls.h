#pragma once
// The controls the window's operation needs (palette list, STOP ALL, Exit, previous/next, tabs, the
// big digits, the status icon and the palette-name line), created on the window where its design does
// not hold them yet, in a plain place of their own. A control the design holds is left as it is.
// UI thread only.
class QWidget;

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

void EnsureOperationControls(ui::Form& form);
// Gives a control its program name (and index) as its accessible description.
void describe(QWidget* control, const char* name, int index = -1);
// Puts the controls created here above whatever the layout placed over them since.
void RaiseOperationControls(ui::Form& form);

} // namespace sr::mainwindow
