#pragma once
// The one rule that turns a file path into a jingle's caption. The pure forms take their options as
// arguments (any thread); btCaption reads the settings handed in and the engine's audio extension list (UI
// thread).
#include <string>
#include <vector>

namespace sr::config {
struct Settings;
}

namespace sr::audio {

struct CaptionOptions {
    int format = 0;                    // JLabelFormat 0 to 6
    bool underscoresAsSpaces = false;  // JU2Sp
    std::vector<std::string> audioExt; // extensions without dot, compared exactly
};

// The name formatted by JLabelFormat (0 unchanged ... 6 first character upper, the rest lower).
std::string FormatCaption(const std::string& name, int format);
std::string CaptionFromPath(const std::string& path, const CaptionOptions& options);
// The caption of the settings `s` and the audio extension list.
std::string btCaption(const config::Settings& s, const std::string& path);

} // namespace sr::audio
