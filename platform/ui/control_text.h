#pragma once
// A control's caption or text, whatever its kind, so that texts can be filled by window and control name:
// the caption of buttons, labels, check and option buttons, frames and windows, the text of text and combo
// boxes. Returns false for a control that has none.
#include <QString>

class QWidget;

namespace sr::ui {

bool setControlCaption(QWidget* control, const QString& text);
QString controlCaption(const QWidget* control, bool* has = nullptr);

} // namespace sr::ui
