/*
 * Works out what the jingle buttons say and in which font, and applies it to them. SlotLoadWords
 * turns the result of one file load into a ButtonCaption; RewriteJingle gets the same kind of
 * words from the engine's slot table for the buttons in use. Both rely on loadedCaption and the
 * failed-file captions, and ShowSlotLoad sets just the parts whose flag is on, so a false flag
 * keeps what the button already shows. UpdateJLblFont walks the same slots for the font, and
 * FontExists tells whether a face can be used.
 */
#include "mainwindow/captions.h"

#include <QFontDatabase>
#include <QString>
#include <cmath>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/path_utils.h"
#include "core/status_icon.h"
#include "core/text_utils.h"
#include "core/time_text.h"
#include "core/vb_strings.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/private_fonts.h"

namespace sr::mainwindow {
namespace {

// A playable file's caption: the separator turned into line breaks, the duration line when asked.
std::string loadedCaption(const std::string& caption, const std::string& durationText,
                          const RewriteOptions& options) {
    // Line breaks and the duration go in first and Ampersand runs last, over the whole text. With
    // separator "|" and the duration on, "Intro|Long" and "0:12" become three lines.
    std::string text = Replace(caption, options.separator, "\r\n");
    if (options.showDuration)
        text += "\r\n" + durationText;
    return Ampersand(text);
}

} // namespace

ButtonCaption RewriteCaption(const std::string& caption, const std::string& durationText, bool fileMissing,
                             const std::string& missingCaption, const std::string& missingToolTip,
                             const RewriteOptions& options) {
    ButtonCaption out;
    // Both flags are still false here, so ShowSlotLoad leaves the button untouched.
    if (caption.empty())
        return out;
    out.change = true;
    if (fileMissing) {
        // A failed file's caption skips the options: no separator is replaced and no duration is
        // added.
        out.caption = Ampersand(missingCaption);
        out.setToolTip = true;
        out.toolTip = missingToolTip;
        return out;
    }
    // setToolTip stays false on this path, so rewriting a playable button keeps its present
    // tooltip.
    out.caption = loadedCaption(caption, durationText, options);
    return out;
}

namespace {

// The first `count` characters of a UTF-8 text.
std::string firstChars(const std::string& text, std::size_t count) {
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the character: below 0x80 one byte, 110xxxxx two,
        // 1110xxxx three, 11110xxx four. A stray continuation byte counts as one character, so the
        // loop moves on whatever the input. For "Aé€" and a count of 2, i goes 1, then 3, and the
        // cut falls before the euro sign.
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        ++chars;
    }
    // A sequence cut short at the end of the text can push i past it, hence the limit.
    return text.substr(0, std::min(i, text.size()));
}

} // namespace

std::string MakeBJingName(const config::Settings& s, const std::string& path) {
    return TrapOr("MakeBJingName (mainwindow/captions.cpp)", {}, [&] {
        // The 15 counts characters, not bytes, so an accented letter is not split. The dots follow
        // even when the caption is shorter than that.
        return firstChars(audio::btCaption(s, path), 15) + "... \r\n" + LanguageIniText("ErrorHover");
    });
}

std::string NotAudioCaption(const config::Settings& s, const std::string& path) {
    return firstChars(audio::btCaption(s, path), 15) + "... \r\n" + LanguageIniText("ErrorNotAudio");
}

std::string NotAudioToolTip(std::int16_t code) {
    const std::string why = BassErrMessage(code);
    // The reason in brackets is added only when the error code has a text; otherwise the general
    // sentence stands alone.
    return LanguageIniText("errNotAudio") + (why.empty() ? "" : " (" + why + ")");
}

ButtonCaption SlotLoadWords(const config::Settings& s, const audio::SlotLoad& load,
                            const RewriteOptions& options) {
    using audio::LoadResult;
    ButtonCaption out;
    // Each case raises only the flags for what it wants replaced. A flag raised with its text left
    // empty clears that part of the button, which is how Empty wipes both.
    switch (load.result) {
    case LoadResult::Empty:
        out.change = out.setToolTip = true;
        break;
    case LoadResult::Playlist:
        // The caption flag stays off: a playlist button keeps its caption and loses only its
        // tooltip.
        out.setToolTip = true;
        break;
    case LoadResult::Missing:
        out.change = out.setToolTip = true;
        out.caption = Ampersand(MakeBJingName(s, load.path));
        out.toolTip = LanguageIniText("errMissFile");
        break;
    case LoadResult::Unopened:
        out.change = true;
        out.caption = Ampersand(MakeBJingName(s, load.path));
        break;
    case LoadResult::NotAudio:
        out.change = out.setToolTip = true;
        out.caption = Ampersand(NotAudioCaption(s, load.path));
        out.toolTip = NotAudioToolTip(load.error);
        break;
    case LoadResult::Loaded:
        out.change = out.setToolTip = true;
        // toolTip is left empty with its flag on, which removes an error tooltip from an earlier
        // failed load.
        out.caption = loadedCaption(audio::btCaption(s, load.path), seconds2msd(load.duration), options);
        break;
    }
    return out;
}

RewriteOptions CaptionOptions(const config::Settings& s) {
    RewriteOptions o;
    o.separator = s.JLabelSeparator;
    // Only the value 1 turns the duration line on; any other number counts as off.
    o.showDuration = s.JDispDuration == 1;
    return o;
}

void ShowSlotLoad(ui::lvButtons_H& button, const ButtonCaption& words) {
    if (words.change)
        button.setCaption(QString::fromStdString(words.caption));
    if (words.setToolTip)
        button.setToolTipText(QString::fromStdString(words.toolTip));
}

void RewriteJingle(const config::Settings& s) {
    Trap("RewriteJingle (mainwindow/captions.cpp)", [&] {
        const RewriteOptions o = CaptionOptions(s);
        frmMain& f = MainForm();
        for (int slot : f.slotsInUse(s)) {
            // The group is checked before the slot's button is fetched further down; a slot in use
            // may have no group.
            if (!f.groupExists(slot))
                continue;
            const audio::JingleSlot& j = f.engine().slotTable.jingles[std::size_t(slot)];
            const std::string caption = audio::btCaption(s, j.Path);
            if (caption.empty())
                continue;
            const bool missing = j.FileMissing != 0;
            // Missing takes precedence: a slot with both marks gets the missing-file words, not
            // the not-audio ones.
            const bool notAudio = !missing && j.DecodeFailed != 0;
            // Both kinds of failure go through RewriteCaption's fileMissing branch and differ only
            // in the texts passed. For a playable file those texts are empty and unused.
            const ButtonCaption c = RewriteCaption(caption, seconds2msd(j.Duration), missing || notAudio,
                                                   missing    ? MakeBJingName(s, j.Path)
                                                   : notAudio ? NotAudioCaption(s, j.Path)
                                                              : std::string(),
                                                   missing    ? BassErrMessage(j.LoadError)
                                                   : notAudio ? NotAudioToolTip(j.LoadError)
                                                              : std::string(),
                                                   o);
            ShowSlotLoad(*f.button(slot), c);
        }
    });
}

int CaptionFontSize(double buttonHeight, int fontSize, bool autoSize) {
    // Autosizing scales the set size, taken relative to 12, by a 110th of the button height and
    // rounds down: height 1650 with size 6 gives 1650 * 0.5 / 110 = 7.5, so 7. A height of 100
    // with size 12 gives 0, which the lower limit lifts to 1. The limit also covers a fixed size.
    const int size = autoSize ? int(std::floor(buttonHeight * (fontSize / 12.0) / 110.0)) : fontSize;
    return std::max(size, 1);
}

int CaptionFontStyle(bool bold, bool italic) {
    return (bold ? 2 : 0) + (italic ? 4 : 0);
}

void UpdateJLblFont(const config::Settings& s) {
    Trap("UpdateJLblFont (mainwindow/captions.cpp)", [&] {
        frmMain& f = MainForm();
        const int style = CaptionFontStyle(s.JLabelFontBold != 0, s.JLabelFontItalic != 0);
        const QString face = QString::fromStdString(s.JLabelFont);
        const bool autoSize = s.JLabelAutoSize == 1;
        // Button 0 is measured for all slots below kHotSlotBase and the first hot slot for the
        // rest, so each set has one size even if single buttons differ in height.
        const int paletteSize = CaptionFontSize(f.button(0)->Height(), s.JLabelFontSize, autoSize);
        // Without the hot slots' group there is no button to measure, and the palette size stands
        // in.
        auto* hot0 = f.groupExists(audio::kHotSlotBase) ? f.button(audio::kHotSlotBase) : nullptr;
        const int hotSize = hot0 ? CaptionFontSize(hot0->Height(), s.JLabelFontSize, autoSize) : paletteSize;
        for (int slot : f.slotsInUse(s)) {
            if (!f.groupExists(slot))
                continue;
            auto* b = f.button(slot);
            // Starts from the button's own font, so an empty face setting changes the size and
            // keeps the family.
            QFont font = b->font();
            if (!face.isEmpty())
                font.setFamily(face);
            font.setPointSizeF(slot < audio::kHotSlotBase ? paletteSize : hotSize);
            b->setFont(font);
            b->setFontStyle(style);
        }
    });
}

bool FontExists(const std::string& face) {
    return TrapOr("FontExists (mainwindow/captions.cpp)", false, [&] {
        InstallFontSubstitutes();
        const QString name = QString::fromStdString(face);
        // The whole family name must match; part of a name is not enough. Stored faces are asked
        // about only after no family matched.
        for (const QString& family : QFontDatabase::families())
            if (family.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return IsStoredFaceWithSubstitute(name);
    });
}

} // namespace sr::mainwindow
