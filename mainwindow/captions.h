#pragma once
// Jingle button captions: the one rule that turns a file path into a jingle's name, the caption rewrite
// of every button after a caption setting changed, and the caption font. The pure forms take their
// options as arguments (any thread); the others read the settings and the slot table (UI thread only).
#include <cstdint>
#include <string>
#include <vector>

#include "audio/jingle_slot.h"

namespace sr::mainwindow {

struct CaptionOptions {
    int format = 0;                    // JLabelFormat 0 to 6
    bool underscoresAsSpaces = false;  // JU2Sp
    std::vector<std::string> audioExt; // extensions without dot, compared exactly
};

// The name formatted by JLabelFormat (0 unchanged ... 6 first character upper, the rest lower).
std::string FormatCaption(const std::string& name, int format);
std::string CaptionFromPath(const std::string& path, const CaptionOptions& options);
// The caption of the current settings and audio extension list.
std::string btCaption(const std::string& path);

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

// Sets the caption (and for missing files the tooltip) of every button in use whose group exists.
void RewriteJingle();

// The caption font size in points: from the button height when autosized (never below 1 point).
int CaptionFontSize(double buttonHeight, int fontSize, bool autoSize);
// 0 regular, 2 bold, 4 italic, 6 bold italic.
int CaptionFontStyle(bool bold, bool italic);
// Applies face, size and style to every button in use whose group exists.
void UpdateJLblFont();

// True when the face is installed (letter case ignored); substitutes for the program's stored faces
// count as installed.
bool FontExists(const std::string& face);

} // namespace sr::mainwindow
