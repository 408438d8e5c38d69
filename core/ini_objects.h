#pragma once
// language.ini, the one INI object core's reports read as well as the windows. It is held by the error
// handler's state, which the assembly builds; start-up binds its path and the language lookups its current
// section. User-interface thread only.
#include "core/cimpulse.h"

namespace sr {

// language.ini of the installed error handler's state (its current section: the interface language).
cImpulse& LanguageIni();

} // namespace sr
