#pragma once
// The live sources' side of the assembly: the "Play stream" tab attached to the main window once it is
// filled, and what start-up, the engine and the grid call of it. UI thread only.

#include <string>

namespace sr::app {

void BindLiveSources();
// The live sources' part of start-up's form filling: the "Play stream" tab's controls and the tab
// attached to the filled main window.
void FillLiveSourcesOnLoad(const std::string& formName);

} // namespace sr::app
