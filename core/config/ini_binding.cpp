/*
 * Records the program folder, builds the data-file paths from it, then points the objects for
 * sr.ini, account.ini and language.ini at their files. The folder must be stored before the first
 * path is built, because inProgramFolder reads it from the run state.
 */
#include "core/config/ini_binding.h"

#include "core/config/run_state.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "platform/os/atomic_file.h"

namespace sr::config {

// The palette, hot jingles, MIDI and preset files get only their paths here; this function binds
// no object to them.
void BindIniObjects(RunState& r, const std::string& programFolder) {
    r.programFolder = programFolder;
    SetProgramFolder(programFolder);
    r.SRiniPath = inProgramFolder(r, "sr.ini");
    r.AccountIniPath = inProgramFolder(r, "account.ini");
    r.PaletteIniPath = inProgramFolder(r, "palette.ini");
    r.HotJinglesIniPath = inProgramFolder(r, "HotJingles.ini");
    r.LanguageIniPath = inProgramFolder(r, "language.ini");
    r.MIDIiniPath = inProgramFolder(r, "MIDI.ini");
    r.DISPpresetsPath = inProgramFolder(r, "DISPpresets.ini");
    r.VUpresetsPath = inProgramFolder(r, "VUpresets.ini");
    r.FXpresetsPath = inProgramFolder(r, "FXpresets.ini");
    r.SRini.SetFileName(r.SRiniPath);
    r.SRini.SetSection("Settings");
    r.AccountIni.SetFileName(r.AccountIniPath);
    os::KeepPrivate(r.AccountIniPath); // it holds the support password
    r.AccountIni.SetSection("SupportForumAccount");
    LanguageIni().SetFileName(r.LanguageIniPath);
}

} // namespace sr::config
