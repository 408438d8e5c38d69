#pragma once
// The state of the live grid that the refresh tick, the press road, the blink timers, stop all, the
// palette list and the window's life cycle share, the window they act on, and what they need of the
// subsystems around them (editing, MIDI, live sources, settings dialog, search window), which the player
// binds in app/ (a link it has not bound is core/unbound.h's Unbound).
//
// Values kept elsewhere are read from their one owner: the start-up values (LastCtrlName, ClipSource,
// LoopToolMode, ...) from startup::programValues(), the engine's values (MinRemaining, MIDILearn, the
// modifier flags, IdleClockShown, LastPlayedJID) from EngState().
//
// UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/jingle_slot.h"
#include "core/shared_value.h"
#include "platform/ui/form.h"

namespace sr::mainwindow {

struct GridState {
    std::int16_t ToolArmed = 0; // -1 while a jingle tool is armed
    std::string ArmedToolCode;  // "ps", "ar", ... or empty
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
};

GridState& grid();
void resetGridState();

// The MIDI texts the grid sends (six hex digits each, "" = nothing), read from the MIDI subsystem that
// owns them. The available/unavailable tables and the controller port live in the engine's links.
struct GridMidi {
    using SlotTexts = std::array<std::string, kSlotCount>;
    SharedValue<SlotTexts> OutJingleDown, OutJinglePlay, MIDIOutFixedNoteOn, MIDIOutFixedNoteOff;
    SharedValue<std::string> OutStopAllPressed, OutStopAllIdle, MIDIOutFixedStopAllOn, MIDIOutFixedStopAllOff,
        OutReset;
    SharedValue<std::string> OutPaletteUpPressed, OutPaletteUpIdle, OutPaletteDownPressed, OutPaletteDownIdle;
    SharedValue<std::string> MIDIOutFixedPaletteUpOn, MIDIOutFixedPaletteUpOff, MIDIOutFixedPaletteDownOn,
        MIDIOutFixedPaletteDownOff;
    SharedValue<std::int32_t> MidiOutFixedHandle;
    SharedValue<std::uint8_t> MIDIInOpen, MIDIInLost;
};
GridMidi& gridMidi();
// Whether the right button offers the MIDI control menu: input open, a device named, MIDI enabled.
bool MidiMenuOffered();

// Sends one LED message through the MIDI layer (nothing while it is not bound).
void SendMidi(const std::string& message, std::int32_t port);

// What the grid calls in other subsystems; Unbound (core/unbound.h) until the player binds it.
struct GridLinks {
    // Editing (button tools and edits).
    std::function<void(int slot)> clAssign, clLoopSet, clSeqSet, clAutoRepSet, clTouchSet, clPlayStopSet,
        clNoStopSet, preclColorSet, clFXSet, clReloc, clRename;
    std::function<void(int slot, const std::string& mode)> clMove; // "cut", "copy", "paste"
    std::function<void(int slot, bool deleteFile)> DelJing;
    std::function<void(int slot)> openContextMenu; // right release on a jingle button
    // The MIDI control menu of a control ("lstPal", "btStop"): its one item starts learning for it.
    std::function<void(const std::string& tag)> midiControlMenu;
    std::function<void()> ResetOption, CkAssignTog, HideSelectors;
    std::function<void(int all)> ResetJingles;
    std::function<bool(int slot)> isLocked; // the lock marker "K"
    // Time announcement and external source.
    std::function<void(int slot, bool paint)> clTmAn;
    std::function<void()> CkTmAnnTog, b_tmAnJinTog, TmAnnFormat;
    std::function<void(bool keepError)> StopPlayStream;
    std::function<bool()> timeAnnounceOn, liveSourceOn;
    // Layout, settings dialog, search window.
    std::function<void()> settingsOK; // the settings dialog's OK action
    std::function<void()> hideMinimalViewEditor, hideSearchWindow, GetWindowPos;
    // MIDI devices at exit.
    std::function<void()> CloseMidiInDevice;
    std::function<void(std::int32_t port)> CloseMidiOutDevice;
    // Clipboard.
    std::function<void(const std::string& text)> setClipboardText;
};
GridLinks& gridLinks();
void resetGridLinks();

// The window the grid works on (frmMain; tests give their own). Controls missing on it are skipped.
ui::Form* GridForm();
void setGridForm(ui::Form* form);

template <class T> T* Ctl(const char* name, int index = -1) {
    ui::Form* f = GridForm();
    return f ? f->get<T>(QString::fromLatin1(name), index) : nullptr;
}

// A language text of the current interface language ("" when missing).
std::string LangText(const std::string& key);

// Slots the loops visit: palette slots 0 to MaxJID and hot jingles 96 to 95 + 2 x JinglesCols.
bool InUseSlot(int slot);

// Whether a toggle shows its on colour (any face other than ThemeBackColor).
bool ToggleOn(const char* name);

} // namespace sr::mainwindow
