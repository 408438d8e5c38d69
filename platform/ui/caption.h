#pragma once
// Captions with access keys: a single "&" marks the next character as the access key and "&&" shows one "&".
// Where access keys are off (the jingle buttons, whose captions come from file names) "&&" still shows one
// "&", a single "&" shows as itself and no key is taken.
#include <QChar>
#include <QString>

namespace sr::ui {

struct CaptionText {
    QString text;          // as shown
    QChar accessKey;       // upper case; null when none
    int accessKeyPos = -1; // index in `text` of the underlined character
};

CaptionText parseCaption(const QString& caption, bool accessKeys);

// Line breaks of a caption: CR LF, CR or LF alone each end a line.
QString normaliseLineBreaks(const QString& text);

} // namespace sr::ui
