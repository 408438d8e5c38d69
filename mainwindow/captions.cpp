#include "mainwindow/captions.h"

#include <QFontDatabase>
#include <QString>
#include <cmath>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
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

ButtonCaption RewriteCaption(const std::string& caption, const std::string& durationText, bool fileMissing,
                             const std::string& missingCaption, const std::string& missingToolTip,
                             const RewriteOptions& options) {
    ButtonCaption out;
    if (caption.empty())
        return out;
    out.change = true;
    if (fileMissing) {
        out.caption = Ampersand(missingCaption);
        out.setToolTip = true;
        out.toolTip = missingToolTip;
        return out;
    }
    std::string text = Replace(caption, options.separator, "\r\n");
    if (options.showDuration)
        text += "\r\n" + durationText;
    out.caption = Ampersand(text);
    return out;
}

void RewriteJingle() {
    Trap("RewriteJingle (mainwindow/captions.cpp)", [&] {
        const config::Settings& s = config::settings();
        RewriteOptions o;
        o.separator = s.JLabelSeparator;
        o.showDuration = s.JDispDuration == 1;
        frmMain& f = MainForm();
        for (int slot : f.slotsInUse()) {
            if (!f.groupExists(slot))
                continue;
            const audio::JingleSlot& j = audio::Jingles()[std::size_t(slot)];
            const std::string caption = audio::btCaption(j.Path);
            if (caption.empty())
                continue;
            const bool missing = j.FileMissing != 0;
            const bool notAudio = !missing && j.DecodeFailed != 0;
            const ButtonCaption c = RewriteCaption(caption, seconds2msd(j.Duration), missing || notAudio,
                                                   missing    ? audio::MakeBJingName(j.Path)
                                                   : notAudio ? audio::NotAudioCaption(j.Path)
                                                              : std::string(),
                                                   missing    ? BassErrMessage(j.LoadError)
                                                   : notAudio ? audio::NotAudioToolTip(j.LoadError)
                                                              : std::string(),
                                                   o);
            auto* b = f.button(slot);
            b->setCaption(QString::fromStdString(c.caption));
            if (c.setToolTip)
                b->setToolTipText(QString::fromStdString(c.toolTip));
        }
    });
}

int CaptionFontSize(double buttonHeight, int fontSize, bool autoSize) {
    const int size = autoSize ? int(std::floor(buttonHeight * (fontSize / 12.0) / 110.0)) : fontSize;
    return std::max(size, 1);
}

int CaptionFontStyle(bool bold, bool italic) {
    return (bold ? 2 : 0) + (italic ? 4 : 0);
}

void UpdateJLblFont() {
    Trap("UpdateJLblFont (mainwindow/captions.cpp)", [&] {
        const config::Settings& s = config::settings();
        frmMain& f = MainForm();
        const int style = CaptionFontStyle(s.JLabelFontBold != 0, s.JLabelFontItalic != 0);
        const QString face = QString::fromStdString(s.JLabelFont);
        const bool autoSize = s.JLabelAutoSize == 1;
        const int paletteSize = CaptionFontSize(f.button(0)->Height(), s.JLabelFontSize, autoSize);
        auto* hot0 = f.groupExists(audio::kHotSlotBase) ? f.button(audio::kHotSlotBase) : nullptr;
        const int hotSize = hot0 ? CaptionFontSize(hot0->Height(), s.JLabelFontSize, autoSize) : paletteSize;
        for (int slot : f.slotsInUse()) {
            if (!f.groupExists(slot))
                continue;
            auto* b = f.button(slot);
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
        for (const QString& family : QFontDatabase::families())
            if (family.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return IsStoredFaceWithSubstitute(name);
    });
}

} // namespace sr::mainwindow
