#include "core/startup/program_values.h"

#include "core/version.h"

namespace sr::startup {

bool IsCompiled() {
    return true;
}

ProgramValues& programValues() {
    static ProgramValues v;
    return v;
}

std::string versionCaption() {
    return "v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision) + programValues().VersionLabel;
}

} // namespace sr::startup
