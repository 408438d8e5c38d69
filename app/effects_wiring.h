#pragma once
// The effects editor's side of the assembly: the entry the jingle tools and the context menu call, the
// equaliser label the engine writes, the window's texts and its part of the start-up fill. UI thread only.

#include <string>

namespace sr::app {

void BindEffectsEditor();
// The effects editor's part of start-up's form filling.
void FillEffectsEditorOnLoad(const std::string& formName);

} // namespace sr::app
