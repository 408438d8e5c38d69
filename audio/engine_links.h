#pragma once
// What the engine needs of the subsystems above it: the windows install views that paint buttons, meters
// and device lists, and bind the values and helpers they own. A view not installed paints nothing (the
// tests install views of their own that remember what they are told).
//
// Thread contract: user-interface thread only. Nothing here is touched by the sync procedures.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/jingle_slot.h"

namespace sr {

// The marker pictures of a jingle button.
enum class SlotMarker { PlayMode = 0, Loop = 1, Sequence = 2, Effects = 3 };

// A jingle button with its remaining-time bar and markers (`b_jingle`, `JRemLev`, `pm_Jingle`, ...).
class SlotButtonView {
public:
    virtual ~SlotButtonView() = default;
    virtual void SetCaption(int slot, const std::string& caption) = 0; // "&&" shows one "&"
    virtual void SetToolTip(int slot, const std::string& text) = 0;
    virtual std::int32_t BackColor(int slot) const = 0;
    virtual void SetBackColor(int slot, std::int32_t colour) = 0;
    virtual void SetForeColor(int slot, std::int32_t colour) = 0;
    virtual std::int32_t ButtonWidth(int slot) const = 0; // twips
    virtual void SetMarkerVisible(int slot, SlotMarker marker, bool visible) = 0;
    virtual void SetMarkerColor(int slot, SlotMarker marker, std::int32_t colour) = 0;
    virtual void SetRemainingBar(int slot, std::int32_t width, std::int32_t colour) = 0;
    virtual void SetRemainingBarVisible(int slot, bool visible) = 0;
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
    virtual int Count(List list) const = 0;
    virtual std::string Text(List list, int index) const = 0;
    virtual void Select(List list, int index) = 0;   // -1: no entry selected
    virtual void SetRememberByName(bool byName) = 0; // optDevBy(1) when true, optDevBy(0) otherwise
};

// Values owned by other subsystems that the engine reads or writes, and the helpers it calls.
struct EngineLinks {
    // Main window operation.
    std::uint8_t MIDILearn = 0;
    std::int16_t CtrlDown = 0, ShiftDown = 0, AltDown = 0;
    std::uint8_t IdleClockShown = 0;
    double MinRemaining = 0;
    std::int16_t LastPlayedJID = 0;
    std::int16_t QuickFade = 10; // ms, set at start-up
    std::int16_t VUMax = 300;
    bool TestVU = false;           // the settings dialog's ckTestVU
    bool TimerVUFDEnabled = false; // the residual timer
    std::int32_t ThemeBackColor = 0xF0F0F0, ThemeForeColor = 0;
    bool PlaylistsEnabled = false; // the playlist feature: palette buttons may stand for playlists
    std::vector<std::string> AudioExt{"wma",  "wav",  "ogg",  "mpa", "mp3", "mp2", "mp1", "m4a",
                                      "flac", "aif*", "mod",  "mo3", "s3m", "xm",  "it",  "mtm",
                                      "mp4",  "mpg",  "mpeg", "avi", "wmv", "3gp", "asf", "asx"};

    // Live source and time announcement. The jingle after the announcement and its fade values are
    // read by its sync procedure on the render thread, hence atomics.
    HSTREAM LiveStream = 0, TAStream = 0;
    std::atomic<HSTREAM> TAJingleStream{0};
    std::atomic<std::int32_t> TAJingleFadeOut{0};
    std::atomic<std::int32_t> TAJingleFadeAttrib{kFadeAttribLinear};
    std::string TAJinglePath;
    bool TAJinglePickerArmed = false; // b_tmAnJin shows a colour other than ThemeBackColor

    // MIDI LED messages per slot and the controller's port.
    std::array<std::string, kSlotCount> OutJingleAvail{}, OutJingleUnAvail{};
    std::int32_t MidiOutHandle = 0;

    // Helpers; each has a plain default until its owner binds it.
    std::function<void(const std::string& message, std::int32_t port)> MIDIOut;
    std::function<void(const std::string& line)> ConsoleTrace;
    std::function<void()> ClearIdleClock;                // stops the idle-clock timers, hides the clock
    std::function<void(int ms)> StartAutoMixStreamTimer; // TimerAutoMixStreamByTA
    // Runs `then` on the user-interface thread after `ms` without holding it up (a restart's fade).
    std::function<void(int ms, std::function<void()> then)> After;
    std::function<std::int32_t(std::int32_t face, const std::string& kind)> GetForeColor;
    std::function<std::string(const std::string& key)> LanguageText; // current interface language
    std::function<void()> ChangeVUchan;
    std::function<void()> ListPlayStreams;                        // the main window's external-source list
    std::function<void(const std::string& text)> AudioError;      // Error_ of the status icon
    std::function<std::string(std::int16_t code)> BassErrMessage; // an audio error code as a text
    std::function<void(int band, const std::string& text)> SetEqLabel; // the effects editor's lblEQV
    // Sets CtrlDown, ShiftDown and AltDown (-1 held, 0 not) from the keyboard's state at this moment.
    std::function<void()> ReadKeyModifiers;
    // While playlists are on, after a palette button loaded: its playlist marker ("P" for a playlist
    // button, whose id is given; "K" for a locked jingle; none otherwise).
    std::function<void(int slot, const std::string& playlistId)> PlaylistMarker;

    SlotButtonView* buttons = nullptr;
    MeterView* vuL = nullptr;
    MeterView* vuR = nullptr;
    DeviceListView* deviceLists = nullptr;
};

// The program's links; unset helpers fall back to plain defaults on first use.
EngineLinks& Links();
// The bound views (never null: a view not bound paints nothing and reads as empty).
SlotButtonView& Buttons();
MeterView& VuL();
MeterView& VuR();
DeviceListView& DeviceLists();

// A console trace line: the seconds since midnight ("0.00"), then `what` (with its blanks) and the slot.
void TraceSlot(const char* what, int slot);

// Reset the links to their defaults (tests).
void ResetLinks();

} // namespace sr
