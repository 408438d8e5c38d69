#pragma once
// The status icon's glyph set straight on the display (a palette loading, a save done): its tooltip, and so
// what a screen reader reads, says what the glyph shows now, and goes with it. UI thread only.
#include "core/status_icon.h"
#include "platform/ui/label.h"

namespace sr::mainwindow {

inline void SetStatusGlyph(ui::Label& icon, const QString& glyph) {
    icon.setCaption(glyph);
    icon.setToolTipText(QString::fromStdString(StatusIconMeaningOfCharacter(glyph.toStdString())));
}

} // namespace sr::mainwindow
