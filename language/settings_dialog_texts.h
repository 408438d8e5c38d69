#pragma once
// The settings dialog's block of the language table (every tab; the Support tab's part is
// support_texts): captions, the six drop-down lists refilled in the language and reselected from their
// settings, the two module-wide values shlpln and sProcPrio, and the texts it gives the audio-devices
// window (title, Close) and the minimal-view element window (Close).
//
// Thread contract: user-interface thread only.
#include "language/text_targets.h"

namespace sr::language {

// The built-in items of the dialog's lists, used when the language has no text for them.
inline constexpr std::string_view kBuiltinBlinkTargets =
    "Apply to display,Apply to remaining time bars,Apply to display and remaining time bars";
inline constexpr std::string_view kBuiltinJNumbPos = "Hidden,At left,At right";
inline constexpr std::string_view kBuiltinHotJinglesPos = "Hidden,At top,At bottom";
inline constexpr std::string_view kBuiltinJLblFrmts =
    "OriGinaL nAmE,lowercase name,UPPERCASE NAME,Upper Initials,Upper Initials And The Rest In "
    "Lowercase,Upper first initial,Upper first";
inline constexpr std::string_view kBuiltinJRemLevPos =
    "Hidden,At the top of the buttons,At the bottom of the buttons";
inline constexpr std::string_view kBuiltinJRemLevThickness = "Thin,Normal,Thick";

void FillSettingsDialogTexts(TextTargets& t);

} // namespace sr::language
