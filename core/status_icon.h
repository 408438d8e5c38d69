#pragma once
// The status icon on the main display (`ErrDisp`) and the quiet reports of audio failures: the "no"
// icon, a line in Error.log, and for the live source the connection display.
//
// The main window and the live source fill in the views below (kept in the error handler's state,
// ErrorTrapState); until they are set the calls still keep the icon state and write the log.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>

namespace sr {

// What ErrDisp changes on the main window.
class StatusIconView {
public:
    virtual ~StatusIconView() = default;
    virtual void SetStatusCharacter(const std::string& character) = 0; // the icon font's glyph
    virtual void SetStatusBackToPlayingColor() = 0;                    // back colour <- PlayingColor
    virtual void SetStatusTooltip(const std::string& tooltip) = 0;
    virtual void SetStatusVisible(bool visible) = 0;
    virtual void HidePlayModeLabels() = 0; // lblPlayMode(0) and (1) share the icon's place in minimal view
    virtual void StartSaveTimer() = 0;     // the main window's SaveTimer
};

// What ErrorLive_ changes on the live source.
class LiveSourceView {
public:
    virtual ~LiveSourceView() = default;
    virtual void SetConnectionDisplay(const std::string& text) = 0; // txtConDisp
    virtual void StopPlayStream(bool keepDisplay) = 0;
};

void SetStatusIconView(StatusIconView* view);
void SetLiveSourceView(LiveSourceView* view);

// Shared with the main window's flash timer.
inline std::uint8_t StatusIconTicks = 0;
inline bool StatusIconBlink = false;

// The icon's glyph character for a kind ("save" f, "wait" h, "ok" ?, "no" x, "notification" b); empty
// for "hide" and unknown kinds (the character stays as it is).
std::string StatusIconCharacter(const std::string& kind);

// What the icon of a kind shows, in the interface language ("The palette has changes to save" for "save"):
// the tooltip, and what a screen reader reads, of a call that passes none. Empty for "hide" and "ok".
std::string StatusIconMeaning(const std::string& kind);
// The same for the icon's glyph character ("f"); empty for a character of no kind.
std::string StatusIconMeaningOfCharacter(const std::string& character);

// Without a tooltip the icon's tooltip says what the kind shows (StatusIconMeaning), never what it showed
// before.
void ErrDisp(const std::string& kind, bool blink = false, const std::string& tooltip = "");

// Whether the buttons hold edits not yet written. The save glyph sets it; only a finished save or an open
// clears it, so another glyph shown over the save glyph (an audio warning, a wait) never loses it.
bool ButtonEditsUnsaved();
void MarkButtonEditsSaved();

// The language key of an audio error code ("BASS_ERROR_FILEOPE" for 2), empty for a code not listed.
std::string BassErrName(std::int16_t code);
// The language text of the code's name, the name itself when the language file has none, "" for an
// unlisted code.
std::string BassErrMessage(std::int16_t code);
// What the status icon says of an output that did not open on `device` (the main one, or the auxiliary
// one when `auxiliary`) with the audio error `code`; `playingOn` names the device it plays on instead.
std::string OutputFailureText(bool auxiliary, const std::string& device, int code,
                              const std::string& playingOn);
// What it says of an output whose `device` lost its sound server, or (`back`) is back on it.
std::string OutputLostText(bool auxiliary, const std::string& device, bool back);
// The language key for a live-source error code ("mStrEr2"; "mStrEr" for codes without a key of their own).
std::string LiveErrorKey(int code);

// An output whose device lost its sound server, or (`back`) is back on it: a line in Error.log whatever
// the setting ErrorLog, and the status icon (the error, or the all-clear).
void OutputLost_(bool auxiliary, const std::string& device, bool back);
// A failed audio operation on a jingle, the time announcement or a sound test.
void Error_(const std::string& text);
// The same with the audio error code that caused it (when later calls have changed the last one).
void Error_(const std::string& text, int code);
// A value of a palette that cannot be read, logged under the palette's name (no audio error is involved).
void PaletteError_(const std::string& palette, const std::string& text);
// A failure of the external live source, with the audio layer's last error code or the one given (an
// open made on another thread brings its code along).
void ErrorLive_(const std::string& text);
void ErrorLive_(const std::string& text, int code);

} // namespace sr
