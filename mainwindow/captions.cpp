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
namespace {

QString upperFirst(const QString& word, bool lowerRest) {
    if (word.isEmpty())
        return word;
    const QString rest = word.mid(1);
    return word.left(1).toUpper() + (lowerRest ? rest.toLower() : rest);
}

QString titleWords(const QString& name, bool lowerRest) {
    QString text = name;
    text.replace("(", "( ");
    QString out;
    for (const QString& word : text.split(' ')) {
        out += ' ';
        out += upperFirst(word, lowerRest);
    }
    out.replace("( ", "(");
    // Leading and trailing blanks go; inner runs stay.
    qsizetype b = 0, e = out.size();
    while (b < e && out[b] == ' ')
        ++b;
    while (e > b && out[e - 1] == ' ')
        --e;
    return out.mid(b, e - b);
}

} // namespace

std::string FormatCaption(const std::string& name, int format) {
    const QString q = QString::fromStdString(name);
    switch (format) {
    case 1:
        return q.toLower().toStdString();
    case 2:
        return q.toUpper().toStdString();
    case 3:
        return titleWords(q, false).toStdString();
    case 4:
        return titleWords(q, true).toStdString();
    case 5:
        return upperFirst(q, false).toStdString();
    case 6:
        return upperFirst(q, true).toStdString();
    default:
        return name;
    }
}

std::string CaptionFromPath(const std::string& path, const CaptionOptions& options) {
    if (path.empty() || (path.find(':') != std::string::npos && path.size() < 8))
        return {};
    std::string name = NameFromPath(path);
    const std::string ext = GetFileExt(path);
    if (in_array(ext, options.audioExt)) {
        const auto dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    if (options.underscoresAsSpaces)
        name = Replace(name, "_", " ");
    return FormatCaption(name, options.format);
}

std::string btCaption(const std::string& path) {
    try {
        const config::Settings& s = config::settings();
        CaptionOptions o;
        o.format = s.JLabelFormat;
        o.underscoresAsSpaces = s.JU2Sp == 1;
        o.audioExt = Links().AudioExt;
        return CaptionFromPath(path, o);
    } catch (...) {
        ErrorTrap("modMain.btCaption");
        return {};
    }
}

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
    try {
        const config::Settings& s = config::settings();
        RewriteOptions o;
        o.separator = s.JLabelSeparator;
        o.showDuration = s.JDispDuration == 1;
        frmMain& f = MainForm();
        for (int slot : f.slotsInUse()) {
            if (!f.groupExists(slot))
                continue;
            const JingleSlot& j = Jingles()[std::size_t(slot)];
            const std::string caption = btCaption(j.Path);
            if (caption.empty())
                continue;
            const bool missing = j.FileMissing != 0;
            const bool notAudio = !missing && j.DecodeFailed != 0;
            const ButtonCaption c = RewriteCaption(caption, seconds2msd(j.Duration), missing || notAudio,
                                                   missing    ? MakeBJingName(j.Path)
                                                   : notAudio ? NotAudioCaption(j.Path)
                                                              : std::string(),
                                                   missing    ? BassErrMessage(j.LoadError)
                                                   : notAudio ? NotAudioToolTip(j.LoadError)
                                                              : std::string(),
                                                   o);
            auto* b = f.button(slot);
            b->setCaption(QString::fromStdString(c.caption));
            if (c.setToolTip)
                b->setToolTipText(QString::fromStdString(c.toolTip));
        }
    } catch (...) {
        ErrorTrap("modMain.RewriteJingle");
    }
}

int CaptionFontSize(double buttonHeight, int fontSize, bool autoSize) {
    const int size = autoSize ? int(std::floor(buttonHeight * (fontSize / 12.0) / 110.0)) : fontSize;
    return std::max(size, 1);
}

int CaptionFontStyle(bool bold, bool italic) {
    return (bold ? 2 : 0) + (italic ? 4 : 0);
}

void UpdateJLblFont() {
    try {
        const config::Settings& s = config::settings();
        frmMain& f = MainForm();
        const int style = CaptionFontStyle(s.JLabelFontBold != 0, s.JLabelFontItalic != 0);
        const QString face = QString::fromStdString(s.JLabelFont);
        const bool autoSize = s.JLabelAutoSize == 1;
        const int paletteSize = CaptionFontSize(f.button(0)->Height(), s.JLabelFontSize, autoSize);
        auto* hot0 = f.groupExists(kHotSlotBase) ? f.button(kHotSlotBase) : nullptr;
        const int hotSize = hot0 ? CaptionFontSize(hot0->Height(), s.JLabelFontSize, autoSize) : paletteSize;
        for (int slot : f.slotsInUse()) {
            if (!f.groupExists(slot))
                continue;
            auto* b = f.button(slot);
            QFont font = b->font();
            if (!face.isEmpty())
                font.setFamily(face);
            font.setPointSizeF(slot < kHotSlotBase ? paletteSize : hotSize);
            b->setFont(font);
            b->setFontStyle(style);
        }
    } catch (...) {
        ErrorTrap("modMain.UpdateJLblFont");
    }
}

bool FontExists(const std::string& face) {
    try {
        InstallFontSubstitutes();
        const QString name = QString::fromStdString(face);
        for (const QString& family : QFontDatabase::families())
            if (family.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return IsStoredFaceWithSubstitute(name);
    } catch (...) {
        ErrorTrap("modMain.FontExists");
        return false;
    }
}

} // namespace sr::mainwindow
