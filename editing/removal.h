#pragma once
// Taking jingles off the buttons: `DelJing` empties one button after a question and, when asked, deletes
// its audio file; `ClearSelection` (the menu's Clear) empties every selected button after one question and
// never touches files; `ResetJingles` ends the armed tools and repaints the idle buttons in their own
// colours. The palette file changes only at the next save. UI thread only.
namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;

// `settings` gives the number label's colour of an emptied button.
void DelJing(const EditContext& ed, const config::Settings& settings, int slot, bool forceDelete);
void ClearSelection(const EditContext& ed, const config::Settings& settings);
void ResetJingles(const EditContext& ed, const config::Settings& settings, int except);

} // namespace sr::editing
