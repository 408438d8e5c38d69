#pragma once
// Taking jingles off the buttons: `DelJing` empties one button after a question and, when asked, deletes
// its audio file; `ClearSelection` (the menu's Clear) empties every selected button after one question and
// never touches files; `ResetJingles` ends the armed tools and repaints the idle buttons in their own
// colours. The palette file changes only at the next save. UI thread only.
namespace sr::editing {

void DelJing(int slot, bool forceDelete);
void ClearSelection();
void ResetJingles(int except);

} // namespace sr::editing
