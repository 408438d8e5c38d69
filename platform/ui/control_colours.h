#pragma once
// A control's background, text and border colours and its on/off value, whatever its kind, so that a theme
// can be applied to windows by control name. Each returns false (or nothing) for a control that has no
// such property. UI thread only.
#include <optional>

#include "platform/ui/colour.h"

class QWidget;

namespace sr::ui {

bool setControlBackColor(QWidget* control, OleColor colour);
bool setControlForeColor(QWidget* control, OleColor colour);
std::optional<OleColor> controlBackColor(const QWidget* control);
std::optional<OleColor> controlForeColor(const QWidget* control);
// Shapes.
bool setControlBorderColor(QWidget* control, OleColor colour);
std::optional<OleColor> controlBorderColor(const QWidget* control);
// A button's or check box's value (a pressed-in button is 1).
std::optional<int> controlValue(const QWidget* control);

} // namespace sr::ui
