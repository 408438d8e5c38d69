#pragma once
// The program-wide INI objects, one per data file. Start-up binds their paths (and current sections);
// they live for the whole run. User-interface thread only.
#include "core/cimpulse.h"

namespace sr {

inline cImpulse LanguageIni; // language.ini, section: the interface language

} // namespace sr
