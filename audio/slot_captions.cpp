/*
 * Turns a path into a caption in fixed steps. btCaption gathers the options, CaptionFromPath cuts
 * out the name, drops a known extension and swaps underscores, and FormatCaption sets the letter
 * case last. The order matters because titleWords splits at blanks only: with underscores swapped,
 * "my_song" under format 3 gives "My Song".
 */
#include "audio/slot_captions.h"

#include <QString>
#include <QStringList>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/path_utils.h"
#include "core/text_utils.h"
#include "core/vb_strings.h"

namespace sr::audio {
namespace {

QString upperFirst(const QString& word, bool lowerRest) {
    if (word.isEmpty())
        return word;
    const QString rest = word.mid(1);
    return word.left(1).toUpper() + (lowerRest ? rest.toLower() : rest);
}

// The blank added after "(" makes what follows a word of its own: "live (remix)" splits into
// "live", "(" and "remix)", and removing the blank again gives "Live (Remix)".
QString titleWords(const QString& name, bool lowerRest) {
    QString text = name;
    text.replace("(", "( ");
    QString out;
    // A run of blanks splits into empty words, each of which still adds its blank, so the run
    // keeps its length.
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
    // Any other format returns the text untouched, without the round trip through QString.
    default:
        return name;
    }
}

std::string CaptionFromPath(const std::string& path, const CaptionOptions& options) {
    // With a colon, a path needs at least eight characters: "C:\a.b" has six and gives no caption.
    if (path.empty() || (path.find(':') != std::string::npos && path.size() < 8))
        return {};
    std::string name = NameFromPath(path);
    const std::string ext = GetFileExt(path);
    if (in_array(ext, options.audioExt)) {
        // Cuts at the last dot only, so "a.b.mp3" becomes "a.b"; a name whose extension is not
        // listed keeps it.
        const auto dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    if (options.underscoresAsSpaces)
        name = Replace(name, "_", " ");
    return FormatCaption(name, options.format);
}

std::string btCaption(const config::Settings& s, const std::string& path) {
    return TrapOr("btCaption (audio/slot_captions.cpp)", {}, [&] {
        CaptionOptions o;
        o.format = s.JLabelFormat;
        o.underscoresAsSpaces = s.JU2Sp == 1;
        o.audioExt = AudioExtensions();
        return CaptionFromPath(path, o);
    });
}

} // namespace sr::audio
