#pragma once
// The live sources' side of the assembly: the "Play stream" tab attached to the main window once it is
// filled, and what start-up, the engine and the grid call of it. UI thread only.

namespace sr::app {

void BindLiveSources();

} // namespace sr::app
