#pragma once
// What the dialog's parts share among themselves: its own run-time values, its links into the program and
// the steps the fill and the opener take on each part. Not for use outside settings/ (app/ only builds
// the state, gives it the program's objects and links and hands it to the dialog it makes).
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cimpulse.h"

namespace sr::audio {
struct EngineShared;
}
namespace sr::config {
struct Settings;
struct RunState;
class SaveHooks;
} // namespace sr::config
namespace sr::mainwindow {
struct GridState;
struct GridTimers;
struct MainValues;
struct ThemeState;
struct DisplayState;
} // namespace sr::mainwindow
namespace sr::startup {
class StartupHooks;
}
namespace sr::ui {
class CheckBox;
class ComboBox;
class lvButtons_H;
} // namespace sr::ui

namespace sr::settings {

class frmSett;
class SettingsLinks;
class BackupButtonLinks;
class SupportLinks;

// A check box's state as on or off.
bool isTicked(const ui::CheckBox* box);

struct DialogState {
    bool fontListFilled = false;   // the label-font list is filled on the first opening
    std::uint8_t SettingsOpen = 0; // 1 while the dialog is shown and filled
    // The preset lists' files; each use binds them to the paths start-up recorded.
    cImpulse DISPpresetsIni, VUpresetsIni;
    // What the dialog reaches in the program, set by the assembly that builds them; a dialog used before
    // ends the program naming the missing one (settingsLinks(), backupButtonLinks(), supportLinks()).
    SettingsLinks* links = nullptr;
    BackupButtonLinks* backupButtons = nullptr;
    SupportLinks* support = nullptr;
    // The program's objects the options read and change, given by the assembly with the links; the
    // dialog reads each through Handed (frmSett's values(), run() ...).
    config::Settings* settings = nullptr;
    config::RunState* run = nullptr;
    mainwindow::GridState* grid = nullptr;
    mainwindow::GridTimers* timers = nullptr;
    mainwindow::MainValues* mainValues = nullptr;
    mainwindow::ThemeState* theme = nullptr;
    mainwindow::DisplayState* display = nullptr;
    audio::EngineShared* engine = nullptr;
    config::SaveHooks* save = nullptr;        // what the close's settings save reads of the main window
    startup::StartupHooks* startup = nullptr; // what the reset's start-up calls in the subsystems
};

// The opener's steps on the parts.
void ShowColourForeCB(frmSett& f);
void FillFontListOnce(frmSett& f);
// The opener's preset lists (both rebuilt, their buttons disabled) and the sliders set from their speeds.
void RefreshOnOpening(frmSett& f);
// The device timer's choice between the narrow sliders with their MIDI learn buttons and the wide ones.
void ShowFaderLearnButtons(frmSett& f, bool visible);

// A presets list with its two buttons and file.
struct PresetUi {
    ui::ComboBox* list;
    ui::lvButtons_H *add, *del;
    cImpulse& ini;
    // Lists both of the open dialog's presets again; the dialog is reached through the main window's values.
    void (*refresh)(const mainwindow::MainValues& values);
    const mainwindow::MainValues& values;
};
PresetUi VUPresetUi(frmSett& f);
PresetUi DISPPresetUi(frmSett& f);
// Typing: a name enables Add; an empty text disables both buttons.
void PresetList_Change(const PresetUi& p);
// Add: refuses a name a section header cannot carry, asks before replacing an entry of the same spelling,
// then writes the section anew and lists it again with both buttons on.
void AddPreset(const PresetUi& p, const std::vector<std::pair<const char*, std::string>>& values);
// The chosen preset's values, every key of `keys` read and checked first: nothing for an empty choice
// (both buttons then off); a VbError for a section with a key missing or not a whole number.
std::optional<std::vector<std::int32_t>> ChosenPreset(const PresetUi& p,
                                                      const std::vector<const char*>& keys);
// Delete: asks, then removes the named section and lists the file again.
void DeletePreset(const PresetUi& p);
// A Yes/No question over the dialog, No the default: the language text, a line break and `name`.
bool AskOverDialog(const char* textKey, const std::string& name);

// The palette list and its rename box (and the search window) in the palette-list colours.
void ApplyPaletteListColours(const frmSett& f);

} // namespace sr::settings
