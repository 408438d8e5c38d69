#pragma once
// The live sources' side of the assembly: the "Play stream" tab attached to the main window once it is
// filled, and what start-up, the engine and the grid call of it. UI thread only.

#include <string>

namespace sr::live {
struct LiveSourceState;
}

namespace sr::app {

class Assembly;

// Builds the live sources' state with its links, as `parts`' one (after the microphone's state): the tab,
// the devices window's opener and lists, and the engine's and the grid's links reach that object.
live::LiveSourceState& BindLiveSources(Assembly& parts);
// The live sources' part of start-up's form filling: the "Play stream" tab's controls and the tab
// attached to the filled main window, over `parts`' state.
void FillLiveSourcesOnLoad(Assembly& parts, const std::string& formName);

} // namespace sr::app
