#pragma once
// The main window's texts that are more than a text as read: composed from a language text and the
// program's state. Pure; any thread.
#include <string>
#include <string_view>

namespace sr::language {

// A context-menu entry that repeats a toggle's name: "<br>" to one blank, then every "&" doubled, so the
// menu shows the ampersand and no access key.
std::string MenuToggleText(std::string_view text);

// The "open the jingle folder" entry: the text, one blank and the last folder name of `sampleDir`
// (`sampleDir` without its folder part; the whole value when it holds no separator, nothing after the
// blank when it ends with one).
std::string SampleDirMenuText(std::string_view text, std::string_view sampleDir);

// The time-announce toggle at start-up while its sound file is missing: the text, CR LF and the
// "errMissFile" text (also when the text is empty). Otherwise the text itself.
std::string TimeAnnounceCaption(std::string_view text, bool fileMissingAtStartup,
                                std::string_view missingText);

// The Exit button: the shut-down text when the computer is shut down at exit, else the exit text; an
// empty text gives "Shut down" or "Exit".
std::string ExitCaption(bool shutdownOnQuit, std::string_view text);
inline constexpr std::string_view kExitBuiltin = "Exit";
inline constexpr std::string_view kShutDownBuiltin = "Shut down";

// The key of the play-stream toggle's caption: "mckStopStream" while the external source plays in the
// normal view, else "mckPlayStream".
std::string_view PlayStreamKey(bool minimalView, bool sourcePlaying);

} // namespace sr::language
