#include "core/config/ini_binding.h"

#include "core/config/run_state.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "platform/os/atomic_file.h"

namespace sr::config {

void BindIniObjects(const std::string& programFolder) {
    RunState& r = runState();
    r.programFolder = programFolder;
    SetProgramFolder(programFolder);
    r.SRiniPath = inProgramFolder("sr.ini");
    r.AccountIniPath = inProgramFolder("account.ini");
    r.PaletteIniPath = inProgramFolder("palette.ini");
    r.HotJinglesIniPath = inProgramFolder("HotJingles.ini");
    r.LanguageIniPath = inProgramFolder("language.ini");
    r.MIDIiniPath = inProgramFolder("MIDI.ini");
    r.DISPpresetsPath = inProgramFolder("DISPpresets.ini");
    r.VUpresetsPath = inProgramFolder("VUpresets.ini");
    r.FXpresetsPath = inProgramFolder("FXpresets.ini");
    r.SRini.SetFileName(r.SRiniPath);
    r.SRini.SetSection("Settings");
    r.AccountIni.SetFileName(r.AccountIniPath);
    os::KeepPrivate(r.AccountIniPath); // it holds the support password
    r.AccountIni.SetSection("SupportForumAccount");
    LanguageIni().SetFileName(r.LanguageIniPath);
}

} // namespace sr::config
