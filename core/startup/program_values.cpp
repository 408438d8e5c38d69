/*
 * Derives display texts from the build's version constants and keeps no state.
 */
#include "core/startup/program_values.h"

#include "core/version.h"

namespace sr::startup {

bool IsCompiled() {
    return true;
}

std::string versionLabel() {
    const std::string suffix = kVersionSuffix;
    // The match includes the leading space: an unlisted suffix such as " RC" gets no label, though
    // versionType() would still give "RC".
    return suffix == " PR" ? " Pre-Release" : suffix == " BT" ? " Beta" : "";
}

std::string versionType() {
    std::string type;
    for (const char c : std::string(kVersionSuffix))
        if (c != ' ')
            type += c;
    return type;
}

std::string versionCaption() {
    return "v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision) + versionLabel();
}

} // namespace sr::startup
