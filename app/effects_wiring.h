#pragma once
// The effects editor's side of the assembly: the entry the jingle tools and the context menu call, the
// equaliser label the engine writes, the window's texts and its part of the start-up fill. UI thread only.

namespace sr::app {

void BindEffectsEditor();

} // namespace sr::app
