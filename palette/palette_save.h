#pragma once
// Saving: `CloseFile` writes the open palette (slots 0 to 95) into its section of palette.ini, applies
// the pending cut removals and saves the hot jingles (slots 96 to 119) into HotJingles.ini through
// `CloseFileHotJingles`. Each file is rewritten once per save, atomically.
//
// A write that does not reach the disk is not passed over: the save goes on with the other keys, the
// status icon keeps showing unsaved ("f"), the pending removals are kept for the next save, and the
// user gets a notice. A save asked for while a palette opens runs after the open, and only when the
// palette it names is the one that was opened (the slots hold no other palette by then).
//
// Thread contract: user-interface thread only; pumps no events.
#include <string>

namespace sr::config {
struct Settings;
}

namespace sr::palette {

struct PaletteFileState;

// Treats the sections by `mode`, a SaveMode value ("save": the palette's section is rewritten whole;
// "rename": the previous palette's section is removed; anything else: keys this save leaves out keep
// their values), then empties SaveMode. An empty name writes nothing and leaves SaveMode as it is.
// `settings` gives the import of outside files and whether the palette list centres its selection.
void CloseFile(PaletteFileState& files, const config::Settings& settings, const std::string& palette,
               const std::string& mode);

// Rewrites section "HotJingles" from scratch. Called by CloseFile.
void CloseFileHotJingles(PaletteFileState& files, const config::Settings& settings);

// The save of the open palette whole (SaveMode "save"), as the status-icon save does; for callers that
// have no mode of their own, so that buttons cleared since the last save stay cleared.
void SaveOpenPalette(PaletteFileState& files, const config::Settings& settings, const std::string& palette);

// The notice texts of a failed save (pure; the texts looked up through the palette links).
std::string LockedFileNotice(const PaletteFileState& files, const std::string& file);

} // namespace sr::palette
