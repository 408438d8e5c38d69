#pragma once
// Upgrader's one job: in `folder` (its current folder, the player's program folder), run the update
// program the player downloaded, once its checksum and signature verify, without waiting for it.
// Missing or unverified: nothing runs and nothing is shown. Returns true when the program was started.
#include <string>

namespace sr::upgrader {

bool RunUpdate(const std::string& folder, std::string* why = nullptr);

} // namespace sr::upgrader
