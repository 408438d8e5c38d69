#include "core/config/run_state.h"

namespace sr::config {

RunState& runState() {
    static RunState s;
    return s;
}

std::string inProgramFolder(const std::string& name) {
    const std::string& folder = runState().programFolder;
    if (folder.empty())
        return name;
    return folder + "/" + name;
}

} // namespace sr::config
