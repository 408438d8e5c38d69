// Jingles as the player sounds them, on the real-time clock (the graph renders on its own thread): a
// looping jingle with the full effect chain that fades out, restarts on the same stream, a sequence
// jingle whose loop is released just before its loop end, and tempo-changed jingles that play to their end.
// Shared by the allocation watch and the ThreadSanitizer build.
#pragma once

#include <string>

namespace srtest {

struct RenderScenarioResult {
    bool tempoEnded = false;  // the tempo-changed jingles stopped by themselves at their end
    bool loopWrapped = false; // the looping jingle came back to its loop start
    bool fadeReachedZero = false;
    bool releasedPlayedOn = false; // the released sequence jingle played on to the end of its file
};

RenderScenarioResult runRenderScenario(const std::string& folder);

} // namespace srtest
