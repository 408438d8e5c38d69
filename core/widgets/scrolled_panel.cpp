/*
 * Moves a tall panel inside its viewport and takes the focus off combo boxes.
 */
#include "core/widgets/scrolled_panel.h"

#include <QApplication>
#include <QComboBox>

#include "platform/ui/geometry.h"

namespace sr {

void ScrollPanel(QWidget* panel, QWidget* viewport, int value) {
    // Negative for a panel taller than its viewport: heights 300 and 900 give -600, so value 500
    // puts the top at -300.
    const double room = ui::geometry::height(viewport) - ui::geometry::height(panel);
    ui::geometry::setTop(panel, (value / 10.0) * room / 100.0);
}

void ParkFocusOffComboBox(QWidget* window, QWidget* park) {
    QWidget* active = QApplication::focusWidget();
    if (!active || active->window() != window)
        return;
    // Parents are searched too, because an editable combo box gives the focus to its inner line
    // edit.
    for (QWidget* w = active; w && w != window; w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w)) {
            park->setFocus(Qt::OtherFocusReason);
            return;
        }
}

} // namespace sr
