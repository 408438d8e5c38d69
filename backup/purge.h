#pragma once
// The purge of unreferenced audio files: deletes the audio files of the default jingle folder that no
// palette, hot jingle, unsaved assignment or the time announcement refers to, then the subfolders left
// empty. User-interface thread (the folder walk lets window events run between files).
#include <string>
#include <vector>

namespace sr::backup {

struct PurgeInput {
    std::string programFolder;          // without a trailing separator
    std::string sampleDir;              // the default jingle folder
    std::vector<std::string> iniFiles;  // palette.ini and HotJingles.ini, read afresh: every Path_ key
    std::vector<std::string> heldPaths; // what the running program holds: slots, time announcement
    std::vector<std::string> audioExt;  // the audio extensions, "*" allowed as in "*.wav"
};

struct PurgeResult {
    std::vector<std::string> deleted; // "<listed path> DELETED <bytes>", in listing order
    double freed = 0;                 // bytes
    bool completed = false;           // false when a file could not be deleted: the run stopped there
    std::string failure;              // what stopped it
};

// The whole run after the question. Never follows links; hidden (dot) files and files of other
// extensions stay.
PurgeResult PurgeUnreferenced(const PurgeInput& input);

// What the purge button needs from its window and the program.
class PurgeHost {
public:
    virtual ~PurgeHost() = default;
    virtual PurgeInput purgeInput() = 0;
    // The question over the settings dialog; true for Yes.
    virtual bool confirmPurge(const std::string& question) = 0;
    virtual void showPurgeDone(const std::string& message) = 0;
};

// The click of the purge button: busy mark, question, run, final message; a failure goes to the error
// report with `site` and shows no final message.
void PurgeClick(PurgeHost& host, const std::string& site);

} // namespace sr::backup
