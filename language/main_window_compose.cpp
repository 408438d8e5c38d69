/*
 * Builds captions and a caption key for the main window from the values passed in, reading no
 * language file and writing no control.
 */
#include "language/main_window_compose.h"

#include "core/path_utils.h"
#include "core/text_utils.h"

namespace sr::language {

std::string MenuToggleText(std::string_view text) {
    // Cut & fade becomes Cut && fade.
    return Ampersand(br2space(text));
}

std::string SampleDirMenuText(std::string_view text, std::string_view sampleDir) {
    // What follows the last separator: the folder part can occur only once before it.
    const std::string folderPart = GetPath(sampleDir);
    // A sampleDir of D:\Sounds\Jingles leaves Jingles to append.
    const std::string lastName(sampleDir.substr(folderPart.size()));
    return std::string(text) + " " + lastName;
}

std::string TimeAnnounceCaption(std::string_view text, bool fileMissingAtStartup,
                                std::string_view missingText) {
    if (!fileMissingAtStartup)
        return std::string(text);
    return std::string(text) + "\r\n" + std::string(missingText);
}

std::string ExitCaption(bool shutdownOnQuit, std::string_view text) {
    // A language text wins whatever the flag says, so the caller has to pass the one that matches
    // it.
    if (!text.empty())
        return std::string(text);
    return std::string(shutdownOnQuit ? kShutDownBuiltin : kExitBuiltin);
}

std::string_view PlayStreamKey(bool minimalView, bool sourcePlaying) {
    return !minimalView && sourcePlaying ? "mckStopStream" : "mckPlayStream";
}

} // namespace sr::language
