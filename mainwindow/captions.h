#pragma once
// Jingle button captions: the caption rewrite of every button after a caption setting changed, and the
// caption font (the rule from path to caption, btCaption, is the engine's). The pure forms take their
// options as arguments (any thread); the others read the settings and the slot table (UI thread only).
#include <cstdint>
#include <string>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"

namespace sr::config {
struct Settings;
}

namespace sr::ui {
class lvButtons_H;
}

namespace sr::mainwindow {

// What the rewrite sets on one button: nothing for an empty button; the caption ("&" doubled, the
// separator turned into line breaks, the duration line when asked); for a missing file the missing-file
// caption and the error text as tooltip.
struct ButtonCaption {
    bool change = false;
    std::string caption;
    bool setToolTip = false;
    std::string toolTip;
};
struct RewriteOptions {
    std::string separator;     // JLabelSeparator; empty: none
    bool showDuration = false; // JDispDuration
};
ButtonCaption RewriteCaption(const std::string& caption, const std::string& durationText, bool fileMissing,
                             const std::string& missingCaption, const std::string& missingToolTip,
                             const RewriteOptions& options);

// The caption of a button whose file failed: 15 characters of its caption, "... ", a line break and
// the text "ErrorHover".
std::string MakeBJingName(const config::Settings& s, const std::string& path);
// The caption and tooltip of a button whose file is there but cannot be read as audio (`code`: the
// audio layer's error): "ErrorNotAudio" in place of "ErrorHover", and "errNotAudio" with the error's text.
std::string NotAudioCaption(const config::Settings& s, const std::string& path);
std::string NotAudioToolTip(std::int16_t code);

// What a button shows after its file was opened: no caption and no tooltip for an empty button, only
// no tooltip for a playlist button, the caption of a failed file with why as tooltip (none for a file
// that is there but would not open: its tooltip stays), and a loaded file's caption with no tooltip.
ButtonCaption SlotLoadWords(const config::Settings& s, const audio::SlotLoad& load,
                            const RewriteOptions& options);
// The options of the caption settings.
RewriteOptions CaptionOptions(const config::Settings& s);
// Sets what SlotLoadWords gives on a button.
void ShowSlotLoad(ui::lvButtons_H& button, const ButtonCaption& words);

// Sets the caption (and for missing files the tooltip) of every button in use whose group exists.
void RewriteJingle(const config::Settings& s);

// The caption font size in points: from the button height when autosized (never below 1 point).
int CaptionFontSize(double buttonHeight, int fontSize, bool autoSize);
// 0 regular, 2 bold, 4 italic, 6 bold italic.
int CaptionFontStyle(bool bold, bool italic);
// Applies face, size and style to every button in use whose group exists.
void UpdateJLblFont(const config::Settings& s);

// True when the face is installed (letter case ignored); substitutes for the program's stored faces
// count as installed.
bool FontExists(const std::string& face);

} // namespace sr::mainwindow
