#pragma once
// The language table's side of the assembly: the windows whose texts it writes, found by name, and the
// state the main window's block reads.
// UI thread only.

namespace sr::app {

class Assembly;

void BindLanguageWindows(Assembly& parts);

} // namespace sr::app
