/*
 * Keeps the label's properties as the toolkit's plain numbers and translates them into QLabel
 * settings whenever one is set. The caption is stored as written and the shown text is derived
 * from it, so a change of the access-key rule can rebuild the text. Size follows the text only
 * while auto size is on.
 */
#include "platform/ui/label.h"

#include "platform/ui/accessibility.h"
#include "platform/ui/caption.h"

namespace sr::ui {

Label::Label(QWidget* parent) : Control<QLabel>(parent) {
    // A caption that contains markup is shown literally; QLabel would otherwise guess at rich
    // text.
    setTextFormat(Qt::PlainText);
    setAlignment(0);
    m_backColor = vbButtonFace;
    m_foreColor = vbButtonText;
    applyColours();
    publishDrawnControl(this);
}

void Label::setCaption(const QString& caption) {
    m_caption = caption;
    refreshText();
}

void Label::setUseMnemonic(bool on) {
    m_useMnemonic = on;
    refreshText();
}

void Label::refreshText() {
    setText(normaliseLineBreaks(parseCaption(m_caption, m_useMnemonic).text));
    setAccessibleName(text());
    // The controls this label names follow its text (a language change included).
    labelTextChanged(this);
    if (m_autoSize)
        adjustSize();
}

void Label::setAlignment(int a) {
    m_alignment = a;
    // Any value other than 1 or 2 falls back to left.
    Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    QLabel::setAlignment(h | Qt::AlignTop);
}

void Label::setBackStyle(int s) {
    m_backStyle = s;
    applyColours();
}

void Label::setBorderStyle(int s) {
    m_borderStyle = s;
    setFrameStyle(s ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

void Label::setAutoSize(bool on) {
    m_autoSize = on;
    if (on)
        adjustSize();
}

void Label::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(m_foreColor));
    p.setColor(QPalette::Window, toQColor(m_backColor));
    setPalette(p);
    // Without the fill the parent shows through, which is what makes the label transparent.
    setAutoFillBackground(m_backStyle != 0);
    update();
}

void Label::copyDesign(const Label& from) {
    m_useMnemonic = from.m_useMnemonic;
    setAlignment(from.m_alignment);
    m_backStyle = from.m_backStyle;
    setBorderStyle(from.m_borderStyle);
    setWordWrap(from.wordWrap());
    // Set directly, not through setAutoSize(), so the size is adjusted once, by setCaption() at
    // the end, when border, word wrap and text are all in place.
    m_autoSize = from.m_autoSize;
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
    setCaption(from.m_caption);
}

} // namespace sr::ui
