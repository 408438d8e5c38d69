#pragma once
// The effects editor's side of the assembly: the entry the jingle tools and the context menu call, the
// equaliser label the engine writes, the window's texts and its part of the start-up fill. UI thread only.

#include <string>

namespace sr::app {

class Assembly;

void BindEffectsEditor();
// The effects editor's part of start-up's form filling, handing the window `player`'s state.
void FillEffectsEditorOnLoad(Assembly& player, const std::string& formName);

} // namespace sr::app
