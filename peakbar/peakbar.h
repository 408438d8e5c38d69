#pragma once
// The library's entry points for a host that loads it by name: its version and class identifier, and control
// creation by registration name.
#include "peakbar/peakbar_export.h"

class QWidget;

extern "C" {
// "1.01"
PEAKBAR_EXPORT const char* peakbar_Version();
// The Glowbar class identifier, fixed between builds (hosts keep it in their designs).
PEAKBAR_EXPORT const char* peakbar_ClassId();
// A new control for "peakbar.Glowbar" (any letter case), else null. Initialised, properties not yet applied.
PEAKBAR_EXPORT QWidget* peakbar_CreateControl(const char* progId, QWidget* parent);
// Tests: non-zero stops the controls' peak timers from running by themselves (see Glowbar::tickPeakTimer).
PEAKBAR_EXPORT void peakbar_SetManualTimer(int on);
}
