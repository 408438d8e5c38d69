#pragma once
// The import of outside files on saving: a button whose file lies outside the program folder gets a
// copy in the import folder below the folder for new jingles, and stores the copy's path.
//
// A file already in the import folder stays where it is; an identical file of the same name there is
// reused; a different file of the same name is never overwritten (other buttons may play it): the copy
// takes the first free name "name (2).ext", "name (3).ext", ... A failed copy keeps the button's path.
//
// Thread contract: user-interface thread (it copies files).
#include <string>

namespace sr::palette {

// True when a stored path names a file the import copies: an absolute path (a file outside the program
// folder) or one that holds the text of `sampleDir`. An empty `sampleDir` imports nothing.
bool NeedsImport(const std::string& storedPath, const std::string& sampleDir);

// RPP(RPP(sampleDir) followed by folderName).
std::string ImportFolder(const std::string& sampleDir, const std::string& folderName);

struct ImportOutcome {
    std::string path;    // the path the button stores: the copy's, or the original's
    bool copied = false; // a new copy was made
    bool failed = false; // the copy failed; `path` is the original
    std::string error;   // why it failed
};

// Brings `source` (a full path) into `folder` (ending with a separator) by the rules above.
ImportOutcome ImportFile(const std::string& source, const std::string& folder);

// True when the two files hold the same bytes.
bool SameFileContents(const std::string& a, const std::string& b);

} // namespace sr::palette
