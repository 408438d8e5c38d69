#pragma once
// The buttons of every palette and of the hot jingles that play one file, found through the files
// (palette.ini, HotJingles.ini), for a rename of that file on disk.
//
// Thread contract: user-interface thread only.
#include <string>
#include <vector>

namespace sr::config {
struct RunState;
}

namespace sr::palette {

// The data files that hold a button playing `fullPath` and cannot be written now.
std::vector<std::string> UnwritableReferrers(const config::RunState& run, const std::string& fullPath);

// Points every button that plays `fullPath` at `newPath`, stored as a save stores paths; one rewrite
// per file. The files that could not be written are returned.
std::vector<std::string> RepointFileReferences(const config::RunState& run, const std::string& fullPath,
                                               const std::string& newPath);

} // namespace sr::palette
