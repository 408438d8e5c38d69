/*
 * Turns status kinds and audio error codes into glyphs, tooltips, log lines and messages. The
 * reporting functions write to the log first and then show the result through ErrDisp, or through
 * the live source view for ErrorLive_. Both views are looked up in the error trap state at each
 * call and may be null, in which case the log is still written. The bodies that report run inside
 * Trap, and a separate flag remembers unsaved button edits whatever the icon shows.
 */
#include "core/status_icon.h"

#include "core/core_hooks.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/error_trap_state.h"
#include "core/ini_objects.h"

#include <utility>

namespace sr {
namespace {

struct CodeName {
    int code;
    const char* name;
};
// Searched from the start by code; the numbering has gaps, such as 12 and 13, so the position in
// the table is not the code.
constexpr CodeName kBassNames[] = {
    {1, "BASS_ERROR_MEM"},       {2, "BASS_ERROR_FILEOPE"},        {3, "BASS_ERROR_DRIVER"},
    {4, "BASS_ERROR_BUFLOST"},   {5, "BASS_ERROR_HANDLE"},         {6, "BASS_ERROR_FORMAT"},
    {7, "BASS_ERROR_POSITION"},  {8, "BASS_ERROR_INIT"},           {9, "BASS_ERROR_START"},
    {10, "BASS_ERROR_SSL"},      {11, "BASS_ERROR_REINIT"},        {14, "BASS_ERROR_ALREADY"},
    {17, "BASS_ERROR_NOTAUDIO"}, {18, "BASS_ERROR_NOCHAN"},        {19, "BASS_ERROR_ILLTYPE"},
    {20, "BASS_ERROR_ILLPARAM"}, {21, "BASS_ERROR_NO3D"},          {22, "BASS_ERROR_NOEAX"},
    {23, "BASS_ERROR_DEVICE"},   {24, "BASS_ERROR_NOPLAY"},        {25, "BASS_ERROR_FREQ"},
    {27, "BASS_ERROR_NOTFILE"},  {29, "BASS_ERROR_NOHW"},          {31, "BASS_ERROR_EMPTY"},
    {32, "BASS_ERROR_NONET"},    {33, "BASS_ERROR_CREATE"},        {34, "BASS_ERROR_NOFX"},
    {37, "BASS_ERROR_NOTAVAIL"}, {38, "BASS_ERROR_DECODE"},        {39, "BASS_ERROR_DX"},
    {40, "BASS_ERROR_TIMEOUT"},  {41, "BASS_ERROR_FILEFORM"},      {42, "BASS_ERROR_SPEAKER"},
    {43, "BASS_ERROR_VERSION"},  {44, "BASS_ERROR_CODEC"},         {45, "BASS_ERROR_ENDED"},
    {46, "BASS_ERROR_BUSY"},     {47, "BASS_ERROR_UNSTREAMABLE "}, {48, "BASS_ERROR_PROTOCOL"},
    {49, "BASS_ERROR_DENIED"},   {-1, "BASS_ERROR_UNKNOWN"},
};

int LastAudioErrorCode() {
    return coreHooks().lastAudioErrorCode();
}

} // namespace

void SetStatusIconView(StatusIconView* view) {
    errorTrapState().statusIcon = view;
}
void SetLiveSourceView(LiveSourceView* view) {
    errorTrapState().liveSource = view;
}

std::string StatusIconCharacter(const std::string& kind) {
    if (kind == "save")
        return "f";
    if (kind == "wait")
        return "h";
    if (kind == "ok")
        return "?";
    if (kind == "no")
        return "x";
    if (kind == "notification")
        return "b";
    return {};
}

namespace {
// Kept apart from the glyph because a later ErrDisp call can replace the save glyph while the
// edits are still unsaved.
bool g_buttonEditsUnsaved = false;
} // namespace

bool ButtonEditsUnsaved() {
    return g_buttonEditsUnsaved;
}
void MarkButtonEditsSaved() {
    g_buttonEditsUnsaved = false;
}

// The kinds "ok" and "hide" have no entry and give an empty text, as does an unknown kind. "no"
// shares its key with live error code -1.
std::string StatusIconMeaning(const std::string& kind) {
    static constexpr std::pair<const char*, const char*> kKeys[] = {{"save", "mPalToSave"},
                                                                    {"wait", "GenWait"},
                                                                    {"no", "mStrEr-1"},
                                                                    {"notification", "mSupportNotification"}};
    for (const auto& [k, key] : kKeys)
        if (kind == k)
            return LanguageIniText(key);
    return {};
}

// Goes back from glyph to kind by comparing with StatusIconCharacter, so the two stay in step when
// a glyph changes. A new kind with a meaning must be added to this list as well as to the key
// table; "?" gives an empty text because "ok" is not listed.
std::string StatusIconMeaningOfCharacter(const std::string& character) {
    for (const char* kind : {"save", "wait", "no", "notification"})
        if (!character.empty() && StatusIconCharacter(kind) == character)
            return StatusIconMeaning(kind);
    return {};
}

void ErrDisp(const std::string& kind, bool blink, const std::string& tooltip) {
    // Set ahead of the trap and the view check, so the edits count as unsaved even when no main
    // window is attached.
    if (kind == "save")
        g_buttonEditsUnsaved = true;
    Trap("ErrDisp (core/status_icon.cpp)", [&] {
        // The flash state is reset before the view is looked up, so each call restarts the count
        // and replaces the blink setting of the previous one.
        StatusIconTicks = 0;
        StatusIconBlink = blink;
        StatusIconView* v = errorTrapState().statusIcon;
        if (!v)
            return;
        const std::string ch = StatusIconCharacter(kind);
        // "hide" and unknown kinds have no glyph, so the previous character stays; an unknown kind
        // still makes the icon visible below.
        if (!ch.empty())
            v->SetStatusCharacter(ch);
        if (kind == "save" && coreHooks().autoSave())
            v->StartSaveTimer();
        if (kind == "wait")
            v->SetStatusBackToPlayingColor();
        // Written on every call, even when empty, so the text of an earlier message cannot remain
        // under a new glyph.
        v->SetStatusTooltip(tooltip.empty() && kind != "hide" ? StatusIconMeaning(kind) : tooltip);
        if (kind == "hide") {
            v->SetStatusVisible(false);
        } else {
            v->SetStatusVisible(true);
            // In minimal view the icon takes the place of the play mode labels, so they go
            // whenever it is shown.
            if (coreHooks().minimalView())
                v->HidePlayModeLabels();
        }
    });
}

std::string BassErrName(std::int16_t code) {
    for (const auto& e : kBassNames)
        if (e.code == code)
            return e.name;
    return {};
}

// Goes from code to name to language text. A code outside the table ends with an empty string,
// which OutputFailureText relies on to fall back to the number; a name whose first read comes back
// empty is returned as it stands.
std::string BassErrMessage(std::int16_t code) {
    return TrapOr("BassErrMessage (core/status_icon.cpp)", {}, [&]() -> std::string {
        std::string name = BassErrName(code);
        if (name.empty())
            return {};
        if (LanguageIni().ReadValue(name, 0, "", "").empty())
            return name;
        return LanguageIni().ReadValue(name, 0, LanguageName(), "");
    });
}

namespace {
// `Audio output "<device>"`, or the auxiliary one.
std::string outputName(bool auxiliary, const std::string& device) {
    return std::string(auxiliary ? "Auxiliary audio output" : "Audio output") + " \"" + device + "\"";
}
} // namespace

// The ending depends on what is still heard: another device is named if there is one, and only the
// main output adds that nothing is heard. An unlisted code 12 on an auxiliary output with no
// replacement gives "could not be opened: error 12" and no ending.
std::string OutputFailureText(bool auxiliary, const std::string& device, int code,
                              const std::string& playingOn) {
    std::string reason = BassErrMessage(std::int16_t(code));
    if (reason.empty())
        reason = "error " + std::to_string(code);
    std::string text = outputName(auxiliary, device) + " could not be opened: " + reason;
    if (!playingOn.empty())
        text += "; playing on \"" + playingOn + "\" instead";
    else if (!auxiliary)
        text += "; nothing is heard";
    return text;
}

std::string OutputLostText(bool auxiliary, const std::string& device, bool back) {
    return outputName(auxiliary, device) +
           (back ? " is back on its sound server"
                 : " lost its sound server; nothing is heard until it is back");
}

void OutputLost_(bool auxiliary, const std::string& device, bool back) {
    Trap("OutputLost_ (core/status_icon.cpp)", [&] {
        const std::string text = OutputLostText(auxiliary, device, back);
        ErrLog("", text, true);
        ErrDisp(back ? "ok" : "no", false, text);
    });
}

// Codes listed here have a text of their own, so 2 gives "mStrEr2". Others, such as 3, share
// "mStrEr", and ErrorLive_ uses that exact key to decide whether to append the number.
std::string LiveErrorKey(int code) {
    switch (code) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 20:
    case 21:
    case 32:
    case 40:
    case 41:
    case -1:
        return "mStrEr" + std::to_string(code);
    default:
        return "mStrEr";
    }
}

// Reads the last error code before any logging or display, as later audio calls could change it.
void Error_(const std::string& text) {
    Error_(text, LastAudioErrorCode());
}

void Error_(const std::string& text, int code) {
    Trap("Error_ (core/status_icon.cpp)", [&] {
        // Code 2 is logged as the bare text, without the Bass prefix and number.
        if (code == 2)
            ErrLog("", text, false);
        else
            ErrLog("Bass, code: " + std::to_string(code), " " + text, false);
        ErrDisp("no", false, text);
    });
}

void PaletteError_(const std::string& palette, const std::string& text) {
    Trap("PaletteError_ (core/status_icon.cpp)", [&] {
        ErrLog("Palette " + palette, text, false);
        ErrDisp("no", false, text);
    });
}

void ErrorLive_(const std::string& text) {
    ErrorLive_(text, LastAudioErrorCode());
}

void ErrorLive_(const std::string& text, int code) {
    Trap("ErrorLive_ (core/status_icon.cpp)", [&] {
        const std::string key = LiveErrorKey(code);
        std::string message = LanguageIni().ReadValue(key, 0, LanguageName(), "");
        // The shared text names no particular error, so the code is added to its end: 3 gives that
        // text followed by 3.
        if (key == "mStrEr")
            message += std::to_string(code);
        ErrLog("Bass, code: " + std::to_string(code) + message, ", " + text, false);
        if (LiveSourceView* live = errorTrapState().liveSource) {
            // The message is set before the stream is stopped, and the stop is asked to keep the
            // display so that the reason stays readable.
            live->SetConnectionDisplay(text + ": " + message);
            live->StopPlayStream(true);
        }
    });
}

} // namespace sr
