#pragma once
// What the engine needs of the subsystems above it: the windows hand it views that paint buttons, meters
// and device lists, and the program hands it what the engine calls upward, both kept in the engine's
// shared state before the engine's first call; a call while one is missing is a fault (core/installed.h).
// The tests hand views of their own. The values the engine shares with the windows are its own state.
//
// Thread contract: user-interface thread only, but for the atomics of the EngineState and the SlotTable a
// sync procedure was bound with, which it reads and (a slot's Playing) writes.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/level_meters.h"
#include "audio/slot_load.h"

namespace sr::config {
struct Settings;
}

namespace sr::audio {

// The marker pictures of a jingle button.
enum class SlotMarker { PlayMode = 0, Loop = 1, Sequence = 2, Effects = 3 };

// What opening a button's file gave; the window words the caption and tooltip from it.
enum class LoadResult {
    Empty,    // no file, or none the button can hold: no caption, no tooltip
    Playlist, // the button stands for a playlist: no tooltip
    Missing,  // the file is not there
    Unopened, // the file is there but could not be opened
    NotAudio, // the file is there but holds nothing the decoder reads
    Loaded,
};
struct SlotLoad {
    LoadResult result = LoadResult::Empty;
    std::string path;
    std::int16_t error = 0; // the audio layer's error code when not loaded
    double duration = 0;    // seconds, when loaded
};

// What the engine did to a slot, beside a load's result; the window shows it from the slot's record.
enum class SlotEvent {
    KeysRead,         // openNames read the button's keys; its file is opened next
    PlaylistRead,     // the keys make it a playlist button
    NoFile,           // the keys name no file the button can hold
    ReloadPending,    // it plays on with its old jingle; the new button loads when it stops
    OpenHeld,         // openStreams left it playing its old jingle
    Cleared,          // openStreams found no file: the slot holds no stream
    NotLoaded,        // its file did not open (SlotLoad says why)
    Loaded,           // its file opened with its effect chain
    Starting,         // a press starts it from its cue point: the whole of it remains
    Playing,          // the press started it
    SequenceReleased, // a press let its sequence loop run on to the end
};

// A button's saved keys, as openNames reads them (its key number added to the stem).
class ButtonKeyText {
public:
    virtual std::string text(const char* stem) const = 0;

protected:
    ~ButtonKeyText() = default;
};

// A jingle button with its remaining-time bar and markers (`b_jingle`, `JRemLev`, `pm_Jingle`, ...).
class SlotButtonView {
public:
    virtual ~SlotButtonView() = default;
    virtual void SlotLoaded(int slot, const SlotLoad& load) = 0;
    virtual void SlotChanged(int slot, SlotEvent event) = 0;
    // The keys of the button's look, which the engine leaves to the window: handed where openNames reads
    // a playlist's or a file's keys, nullptr where the slot is emptied (the look goes back to its default).
    virtual void LookRead(int slot, const ButtonKeyText* keys) = 0;
    virtual void SetMarkerVisible(int slot, SlotMarker marker, bool visible) = 0;
};

// A level meter (`VuL`, `VuR`, instances of Glowbar).
class MeterView {
public:
    virtual ~MeterView() = default;
    virtual int Level() const = 0;
    virtual void SetLevel(int level) = 0;
    virtual int MaxLevel() const = 0;
};

// The lists of the audio-devices window (`cmbDev` 0 and 1, `cmbInDev`, `optDevBy`).
class DeviceListView {
public:
    enum List { MainOut = 0, AuxOut = 1, Input = 2 };
    virtual ~DeviceListView() = default;
    virtual void Clear(List list) = 0;
    virtual void Add(List list, const std::string& text) = 0;
    virtual void AddNoDevice(List list) = 0; // the entry that turns the output off, worded by the window
    virtual int Count(List list) const = 0;
    virtual std::string Text(List list, int index) const = 0;
    virtual void Select(List list, int index) = 0;   // -1: no entry selected
    virtual void SetRememberByName(bool byName) = 0; // optDevBy(1) when true, optDevBy(0) otherwise
};

// Values the engine shares with the subsystems above it, which read or write them. The engine owns them.
struct EngineState {
    // Main window operation.
    std::uint8_t MIDILearn = 0;
    std::int16_t CtrlDown = 0, ShiftDown = 0, AltDown = 0;
    std::uint8_t IdleClockShown = 0;
    double MinRemaining = 0;
    std::int16_t LastPlayedJID = -1; // the slot of the last press that played, -1 none
    std::int16_t QuickFade = 10;     // ms, set at start-up
    std::int16_t VUMax = 300;
    bool TestVU = false;           // the settings dialog's ckTestVU
    bool TimerVUFDEnabled = false; // the residual timer
    bool PlaylistsEnabled = false; // the playlist feature: palette buttons may stand for playlists

    // Live source and time announcement. The jingle after the announcement and its fade values are
    // read by its sync procedure on the render thread, hence atomics.
    StreamHandle LiveStream = 0, TAStream = 0;
    std::atomic<StreamHandle> TAJingleStream{0};
    std::atomic<std::int32_t> TAJingleFadeOut{0};
    std::atomic<std::int32_t> TAJingleFadeAttrib{kFadeAttribLinear};
    std::string TAJinglePath;
    bool TAJinglePickerArmed = false; // the time announcement's jingle picker waits for a slot

    // MIDI LED messages per slot and the controller's port.
    std::array<std::string, kSlotCount> OutJingleAvail{}, OutJingleUnAvail{};
    std::int32_t MidiOutHandle = 0;
    // The meters' shown levels, ducking and rest (audio/level_meters.h).
    MeterState meters;
};

// What the engine calls in the subsystems above it. The program implements it in app/.
class EngineLinks {
public:
    virtual ~EngineLinks() = default;

    virtual void MIDIOut(const std::string& message, std::int32_t port) = 0;
    virtual void ConsoleTrace(const std::string& line) = 0;
    virtual void ClearIdleClock() = 0;                // stops the idle-clock timers, hides the clock
    virtual void StartAutoMixStreamTimer(int ms) = 0; // TimerAutoMixStreamByTA
    // Runs `then` on the user-interface thread after `ms` without holding it up (a restart's fade).
    virtual void After(int ms, std::function<void()> then) = 0;
    virtual void ChangeVUchan() = 0;
    virtual void ListPlayStreams() = 0;                   // the main window's external-source list
    virtual void AudioError(const std::string& text) = 0; // Error_ of the status icon
    // A palette key that cannot be read (PaletteError_ of the status icon).
    virtual void PaletteError(const std::string& palette, const std::string& text) = 0;
    // An output that did not open on its device at a device set-up (audio/audio_devices.h): said on
    // the status icon and in the error log.
    virtual void OutputFailed(std::uint8_t output, const OutputFailureInfo& failure) = 0;
    // An output whose device lost its sound server, or (`back`) is back on it (audio/audio_devices.h):
    // said on the status icon and in the error log.
    virtual void OutputLost(std::uint8_t output, const std::string& device, bool back) = 0;
    // The gain in dB an equaliser band of a jingle holds after UpdateFX (the effects editor shows it).
    virtual void EqGainSet(int band, float gain) = 0;
    // Sets CtrlDown, ShiftDown and AltDown (-1 held, 0 not) from the keyboard's state at this moment.
    virtual void ReadKeyModifiers() = 0;
    // While playlists are on, after a palette button loaded: its playlist marker ("P" for a playlist
    // button, whose id is given; "K" for a locked jingle; none otherwise).
    virtual void PlaylistMarker(int slot, const std::string& playlistId) = 0;
    // A press that auto mix's No overlap held back while another jingle counts down: the display says so.
    virtual void PressHeldBack() = 0;
};

// The views the windows hand the engine (nullptr: none): a call that needs one while it is missing is a
// fault (core/installed.h).
struct InstalledViews {
    SlotButtonView* buttons = nullptr;
    MeterView* vuL = nullptr;
    MeterView* vuR = nullptr;
    DeviceListView* deviceLists = nullptr;
};
// What the engine shares with the windows: its values, the views they handed it, the slot table and the
// device graph. app/ builds the program's one, points it at the program's settings and links, and hands
// it to the engine's entries through their callers (presses, loads, captions, the meters' tick, device
// set-up); a timer or sync procedure holds the one it was bound with. The settings are read on the
// user-interface thread only: the render thread reads none of them.
struct EngineShared {
    EngineState state;
    InstalledViews views;
    config::Settings* settings = nullptr;
    EngineLinks* links = nullptr;
    FxParameters fxParameters;
    AudioGraph graph;
    SlotTable slotTable;
};

// A console trace line through the engine's links: the seconds since midnight ("0.00"), then `what` (with
// its blanks) and the slot. Nothing while the engine has no links.
void TraceSlot(const EngineShared& engine, const char* what, int slot);

} // namespace sr::audio
