#pragma once
// The state of the live grid that the refresh tick, the press road, the blink timers, stop all, the
// palette list and the window's life cycle share, the window they act on, and what they need of the
// subsystems around them (editing, MIDI, live sources, settings dialog, search window), which the player
// implements in app/.
//
// Values kept elsewhere are read from their one owner: the engine's values (MinRemaining, MIDILearn, the
// modifier flags, IdleClockShown, LastPlayedJID) from EngState().
//
// UI thread only.
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/jingle_slot.h"
#include "core/shared_value.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/slot_group.h"
#include "platform/ui/form.h"

namespace sr::config {
struct Settings;
}
namespace sr::audio {
class EngineLinks;
}

namespace sr::mainwindow {

// What the tools, the edits and the windows opened from the grid aim at, which the grid, editing, the
// effects editor, the live sources and the settings dialog share. Each start sets them back (= {}).
struct GridEdits {
    std::string LastCtrlName;       // the control a MIDI learn, a menu or the Delete key acts for
    std::string FileToAssign;       // the file the next assign puts on a button, without asking
    std::uint8_t LoopToolMode = 0;  // the loop tool's step: 0 off, 1 loop in, 2 loop out
    std::int16_t ClipSource = -1;   // the pending cut or copy's source slot
    std::int16_t ClipTarget = -1;   // the slot it was pasted on
    std::int16_t RenameIndex = -1;  // the slot the rename window renames
    std::int16_t EditJID = 0;       // the slot the jingle menu or an editor was opened on
    std::int16_t EditJingle = 99;   // the slot in the effects editor, 99 none
    std::uint8_t SearchRunning = 0; // a relocation searches a folder; a palette-list action ends it
    std::uint8_t FXEditorOpen = 0;  // an effects edit is under way: the save timer waits
};

class DisplayLinks;
class GridLinks;
class WindowActions;
struct ThemeState;

struct GridState {
    std::int16_t ToolArmed = 0; // -1 while a jingle tool is armed
    std::string ArmedToolCode;  // "ps", "ar", ... or empty
    std::string ArmedToolName;  // the tool button armed last, emptied by a disarm through it
    int DispLoopIndex = 0;      // the slot the refresh tick scans
    double DispRemaining = 0;   // seconds the big display counts down
    double ForegroundRemaining = 0;
    double ShortestDuration = 99999999; // d of the last tick
    std::uint8_t AutoDuckTrigger = 0, AutoDuckActive = 0;
    std::string FindJinglesList; // slots blinking for the search window, joined by ","
    std::uint8_t BlinkTest = 0;  // the settings dialog's warning test is held
    std::uint8_t WarnBlinkPhase = 0, FlashPhase = 0, StatusIconPhase = 0, FadeLedPhase = 0;
    std::uint8_t ConnTextTicks = 0;
    // Time announcement and external source as the display sees them.
    std::int16_t TAPlaying = 0, TAJinglePending = 0;
    std::int32_t TALength = 0; // seconds of the announce sound, 0 until it has been opened
    std::string TADuration, TAJingleDuration;
    double tmJnEndOffset = 0;
    std::int16_t LiveStreamOn = 0;
    // Dialog flags and the update hand-off.
    std::uint8_t SearchBoxOpen = 0, MixerOpen = 0, UpdateReady = 0, FindJinglesBlinks = 0;
    // Selection and targets.
    std::vector<int> SelectedJings;
    std::string ColorTargetName;
    int DeleteTargetSlot = -1; // the slot of the last press or release on a jingle button
    int LoadPalNext = 0;
    // Holding Exit armed power-off for this close only (the stored settings stay as they are).
    bool PowerOffArmed = false;
    bool ExitWithoutQuestion = false; // a session end or the error stop: close, save and free, ask nothing
    GridEdits edits;
    // The window the grid works on and its fixed controls (setGridForm).
    QPointer<ui::Form> form;
    const MainControls* controls = nullptr;
    // What the grid, the main window's keys and the display reach in the subsystems around them (the
    // assembly's).
    GridLinks* links = nullptr;
    WindowActions* actions = nullptr;
    DisplayLinks* displayLinks = nullptr;
};

GridState& grid();
// app/ installs the program's grid state; tests install a fresh one each (nullptr takes it away).
void InstallGridState(GridState* state);
GridState* InstalledGridState();

// The MIDI texts the grid sends (six hex digits each, "" = nothing), read from the MIDI subsystem that
// owns them. The available/unavailable tables and the controller port live in the engine's links.
struct GridMidi {
    using SlotTexts = std::array<std::string, audio::kSlotCount>;
    SharedValue<SlotTexts> OutJingleDown, OutJinglePlay, MIDIOutFixedNoteOn, MIDIOutFixedNoteOff;
    SharedValue<std::string> OutStopAllPressed, OutStopAllIdle, MIDIOutFixedStopAllOn, MIDIOutFixedStopAllOff,
        OutReset;
    SharedValue<std::string> OutPaletteUpPressed, OutPaletteUpIdle, OutPaletteDownPressed, OutPaletteDownIdle;
    SharedValue<std::string> MIDIOutFixedPaletteUpOn, MIDIOutFixedPaletteUpOff, MIDIOutFixedPaletteDownOn,
        MIDIOutFixedPaletteDownOff;
    SharedValue<std::int32_t> MidiOutFixedHandle;
    SharedValue<std::uint8_t> MIDIInOpen, MIDIInLost;
};
// Whether the right button offers the MIDI control menu: input open (as `midi` reads it), a device named,
// MIDI enabled.
bool MidiMenuOffered(const GridMidi& midi, const config::Settings& s);

// Sends one LED message through the engine's links to the MIDI layer (nothing while it is not bound).
void SendMidi(audio::EngineLinks& links, const std::string& message, std::int32_t port);

// What the grid calls in other subsystems; the program implements it.
class GridLinks {
public:
    virtual ~GridLinks() = default;
    // Editing (button tools and edits).
    virtual void clAssign(int slot) = 0;
    virtual void clLoopSet(int slot) = 0;
    virtual void clSeqSet(int slot) = 0;
    virtual void clAutoRepSet(int slot) = 0;
    virtual void clTouchSet(int slot) = 0;
    virtual void clPlayStopSet(int slot) = 0;
    virtual void clNoStopSet(int slot) = 0;
    virtual void preclColorSet(int slot) = 0;
    virtual void clFXSet(int slot) = 0;
    virtual void clReloc(int slot) = 0;
    virtual void clRename(int slot) = 0;
    virtual void clMove(int slot, const std::string& mode) = 0; // "cut", "copy", "paste"
    virtual void DelJing(int slot, bool deleteFile) = 0;
    // Right release on a jingle button, or its Menu key (`fromKeyboard`: at the button, first item current).
    virtual void openContextMenu(int slot, bool fromKeyboard) = 0;
    // The MIDI control menu of a control ("lstPal", "btStop"): its one item starts learning for it.
    virtual void midiControlMenu(const std::string& tag) = 0;
    virtual void ResetOption() = 0;
    virtual void CkAssignTog() = 0;
    virtual void HideSelectors() = 0;
    virtual void ResetJingles(int all) = 0;
    virtual bool isLocked(int slot) = 0; // the lock marker "K"
    // Time announcement and external source.
    virtual void clTmAn(int slot, bool paint) = 0;
    virtual void CkTmAnnTog() = 0;
    virtual void b_tmAnJinTog() = 0;
    virtual void TmAnnFormat() = 0;
    virtual void StopPlayStream(bool keepError) = 0;
    virtual bool timeAnnounceOn() = 0;
    virtual bool liveSourceOn() = 0;
    // Layout, settings dialog, search window.
    virtual void settingsOK() = 0;         // the settings dialog's OK action
    virtual bool settingsOpen() = 0;       // the settings dialog is shown and filled
    virtual void markSettingsClosed() = 0; // the exit counts the dialog closed whatever its OK did
    virtual void hideMinimalViewEditor() = 0;
    virtual void hideSearchWindow() = 0;
    virtual void GetWindowPos() = 0;
    // MIDI devices at exit.
    virtual void CloseMidiInDevice() = 0;
    virtual void CloseMidiOutDevice(std::int32_t port) = 0;
    // Clipboard.
    virtual void setClipboardText(const std::string& text) = 0;
};
// The grid state's links; none there ends the program naming GridLinks.
GridLinks& gridLinks(const GridState& grid);

// The window the grid works on (frmMain; tests give their own) and its fixed controls, which live as long
// as the window; kept in the grid's state.
ui::Form* GridForm(const GridState& grid);
void setGridForm(GridState& grid, ui::Form* form, const MainControls* controls);
// The fixed controls of that window; all nullptr without one.
const MainControls& GridControls(const GridState& grid);

// The controls of a slot's group on that window; all nullptr without the window, for a slot out of range
// and before the group is made.
SlotGroup GridSlot(const GridState& grid, int slot);

// A language text of the current interface language ("" when missing).
std::string LangText(const std::string& key);

// Slots the loops visit: palette slots 0 to MaxJID and hot jingles 96 to 95 + 2 x JinglesCols.
bool InUseSlot(const config::Settings& s, int slot);

// Whether a toggle shows its on colour (any face other than the theme's ThemeBackColor).
bool ToggleOn(const ThemeState& theme, const ui::lvButtons_H* toggle);

} // namespace sr::mainwindow
