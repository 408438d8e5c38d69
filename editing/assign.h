#pragma once
// Giving a button its audio file: the assign tool (arming paints every button that can take a file in
// the tool colour) and `clAssign`, which takes the file a drop, a cut/copy or the rename chose, or asks
// for one in the open-file dialog, gives the slot a new jingle's settings and reopens its streams.
// UI thread only.
namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;

void CkAssignTog(const EditContext& ed, const config::Settings& settings);
// Reads and keeps the dialog's folder (LastcmDlgDir) in `settings`; SampleDir is made when missing.
void clAssign(const EditContext& ed, config::Settings& settings, int slot);

} // namespace sr::editing
