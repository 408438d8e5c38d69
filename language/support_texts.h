#pragma once
// The language blocks of the settings dialog's Support tab and of the shortcut list window. The Support
// tab's block also builds the update-channel list afresh and selects UpdateChannel in it.
//
// Thread contract: user-interface thread only.

namespace sr::language {

class TextTargets;

// Part of the settings dialog's block: the Support tab's captions and its update-channel list.
void FillSupportTabTexts(TextTargets& t);
// The block of frmShortcuts: its title, its two buttons and each row's description ("sclblSCDesc" and the
// row's number); a missing key leaves the built-in text.
void FillShortcutTexts(TextTargets& t);

} // namespace sr::language
