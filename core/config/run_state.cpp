/*
 * Joins a name to the program folder; with no folder set, the bare name stays relative to the
 * working directory.
 */
#include "core/config/run_state.h"

namespace sr::config {

std::string inProgramFolder(const RunState& run, const std::string& name) {
    const std::string& folder = run.programFolder;
    if (folder.empty())
        return name;
    return folder + "/" + name;
}

} // namespace sr::config
