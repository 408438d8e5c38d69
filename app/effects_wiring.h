#pragma once
// The effects editor's side of the assembly: the entry the jingle tools and the context menu call, the
// equaliser label the engine writes, the window's texts and its part of the start-up fill. UI thread only.

#include <string>

namespace sr::language {
struct LanguageValues;
}

namespace sr::app {

class Assembly;

// Registers the editor's window with the language table `languages`.
void BindEffectsEditor(language::LanguageValues& languages);
// The effects editor's part of start-up's form filling, handing the window `player`'s state.
void FillEffectsEditorOnLoad(Assembly& player, const std::string& formName);

} // namespace sr::app
