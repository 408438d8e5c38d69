/*
 * Stores a start-up hook that passes a window name on to the language fill.
 */
#include "language/language_install.h"

#include "core/startup/startup_hooks.h"
#include "language/ln_strings.h"

namespace sr::language {

void InstallLanguageTable() {
    startup::startupHooks().LnStrings = [](const std::string& windowName) { LnStrings(windowName); };
}

} // namespace sr::language
