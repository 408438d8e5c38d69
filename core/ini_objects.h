#pragma once
// The program-wide INI objects, one per data file. Start-up binds their paths (and current sections);
// they live for the whole run. User-interface thread only.
#include "core/cimpulse.h"

namespace sr {

inline cImpulse PaletteIni;    // palette.ini, callers name the palette's section
inline cImpulse HotJinglesIni; // HotJingles.ini, callers name "HotJingles"
inline cImpulse LanguageIni;   // language.ini, section: the interface language

} // namespace sr
