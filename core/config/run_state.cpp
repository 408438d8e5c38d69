#include "core/config/run_state.h"

#include "core/state_owner.h"

namespace sr::config {

namespace {
StateOwner<RunState>& owner() {
    static StateOwner<RunState> o;
    return o;
}
} // namespace

void InstallRunState(RunState* state) {
    owner().install(state);
}
RunState* InstalledRunState() {
    return owner().installed();
}

RunState& runState() {
    return owner().get();
}

std::string inProgramFolder(const RunState& run, const std::string& name) {
    const std::string& folder = run.programFolder;
    if (folder.empty())
        return name;
    return folder + "/" + name;
}

} // namespace sr::config
