#pragma once
// The language table's side of the assembly: the windows whose texts it writes, found by name.
// UI thread only.

namespace sr::app {

void BindLanguageWindows();

} // namespace sr::app
