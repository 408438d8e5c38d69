/*
 * Splits a caption into the text to show and its access key in one left-to-right pass, and
 * separately reduces line breaks to LF.
 */
#include "platform/ui/caption.h"

namespace sr::ui {

CaptionText parseCaption(const QString& caption, bool accessKeys) {
    CaptionText r;
    r.text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c != QLatin1Char('&')) {
            r.text += c;
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            r.text += c;
            ++i;
            continue;
        }
        if (!accessKeys) {
            r.text += c;
            continue;
        }
        // The first single "&" before a character takes the key; a trailing "&" shows nothing.
        if (i + 1 < caption.size() && r.accessKey.isNull() && !caption[i + 1].isSpace()) {
            r.accessKey = caption[i + 1].toUpper();
            // Taken before the loop appends the key character, so the index points at it: "A &&
            // &Bc" gives "A & Bc" with key B at 4.
            r.accessKeyPos = static_cast<int>(r.text.size());
        }
    }
    return r;
}

QString normaliseLineBreaks(const QString& text) {
    QString t = text;
    // Pairs go first; otherwise CR LF would end up as two breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace sr::ui
