/*
 * Exposes the control through plain C functions, so that a host can create it without its C++
 * class.
 */
#include "peakbar/peakbar.h"

#include "peakbar/glowbar.h"

#include <QString>

extern "C" {

const char* peakbar_Version() {
    return "1.01";
}

const char* peakbar_ClassId() {
    return peakbar::Glowbar::kClassId;
}

QWidget* peakbar_CreateControl(const char* progId, QWidget* parent) {
    if (!progId ||
        QString::fromUtf8(progId).compare(QLatin1String(peakbar::Glowbar::kProgId), Qt::CaseInsensitive) != 0)
        return nullptr;
    // With a null parent the caller must delete the control.
    return new peakbar::Glowbar(parent);
}

void peakbar_SetManualTimer(int on) {
    peakbar::Glowbar::setManualPeakTimer(on != 0);
}
}
