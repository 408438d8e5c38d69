#pragma once
// Upgrader's one job: in `folder` (its current folder, the player's program folder), run the update
// program the player downloaded, once its checksum and signature verify, without waiting for it.
// Missing or unverified: nothing runs and nothing is shown. Returns true when the program was started.
#include <string>

namespace sr::upgrader {

bool RunUpdate(const std::string& folder, std::string* why = nullptr);
// Whether `folder` holds a downloaded update program at all (none: there is nothing to refuse).
bool UpdatePresent(const std::string& folder);
// Puts why an update present in `folder` was not run at the top of the folder's Error.log, as the
// player's own log lines read; false when the log cannot be written.
bool LogRefusal(const std::string& folder, const std::string& why);

} // namespace sr::upgrader
