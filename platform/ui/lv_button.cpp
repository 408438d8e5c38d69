/*
 * Draws a push button by hand and turns mouse, keyboard, access-key and drop input into its
 * events. Mouse presses and Space go through press() and release(), which share m_down and raise
 * MouseDown, then MouseUp, then Click; Enter runs the two back to back. The access key bypasses
 * them and raises Click alone. The raw caption is what is stored; its shown text and access key
 * are parsed from it afresh whenever they are needed.
 */
#include "platform/ui/lv_button.h"

#include "platform/ui/accessibility.h"
#include "platform/ui/caption.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>

namespace sr::ui {

namespace {
constexpr const char* kSpaceDown = "_sr_spaceDown"; // pressed with Space, clicks on its release

float toTwipsX(double px) {
    return static_cast<float>(px * TwipsPerPixel());
}

// A button takes a copy of what is dropped (or a link to it), never the original: a source told
// "moved" may delete its file.
Qt::DropAction takenAction(Qt::DropActions offered) {
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

template <class E> bool acceptAsCopy(E* e) {
    const Qt::DropAction a = takenAction(e->possibleActions());
    if (a == Qt::IgnoreAction) {
        e->ignore();
        return false;
    }
    // Set before accept(), since the event otherwise keeps the action the source proposed, which
    // may be a move.
    e->setDropAction(a);
    e->accept();
    return true;
}
} // namespace

lvButtons_H::lvButtons_H(QWidget* parent) : Control<QWidget>(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    publishDrawnControl(this);
}

void lvButtons_H::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(displayText());
    updateShortcut();
    update();
}

QString lvButtons_H::displayText() const {
    return normaliseLineBreaks(parseCaption(m_caption, m_useMnemonic).text);
}

void lvButtons_H::setUseMnemonic(bool on) {
    m_useMnemonic = on;
    setAccessibleName(displayText());
    updateShortcut();
    update();
}

QChar lvButtons_H::accessKey() const {
    return parseCaption(m_caption, m_useMnemonic).accessKey;
}

// One shortcut object is kept and given a new key as the caption changes; a caption without an
// access key deletes it.
void lvButtons_H::updateShortcut() {
    const QChar key = accessKey();
    if (key.isNull()) {
        delete m_shortcut;
        m_shortcut = nullptr;
        return;
    }
    if (!m_shortcut) {
        m_shortcut = new QShortcut(this);
        m_shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(m_shortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) {
                if (m_mode == 1)
                    setValue(!m_value);
                Click.raise();
            }
        });
    }
    // Qt's codes for A to Z match the capital letters' character codes, so 'P' (0x50) becomes
    // Alt+P.
    m_shortcut->setKey(QKeySequence(Qt::AltModifier | static_cast<Qt::Key>(key.unicode())));
}

void lvButtons_H::setFontStyle(int style) {
    m_fontStyle = style;
    // Starting from the current font keeps its family and size. Style 6 has bits 2 and 4, so it
    // sets both bold and italic.
    QFont f = font();
    f.setBold((style & 2) != 0);
    f.setItalic((style & 4) != 0);
    setFont(f);
    update();
}

void lvButtons_H::setValue(bool v) {
    if (v == m_value)
        return;
    m_value = v;
    notifyCheckedChange(this);
    update();
}

void lvButtons_H::setBackColor(OleColor c) {
    if (c == m_backColor)
        return;
    notePaintChange();
    m_backColor = c;
    update();
}

void lvButtons_H::setForeColor(OleColor c) {
    if (c == m_foreColor)
        return;
    notePaintChange();
    m_foreColor = c;
    update();
}

void lvButtons_H::setOLEDropMode(int mode) {
    m_dropMode = mode;
    setAcceptDrops(mode != 0);
}

void lvButtons_H::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QColor face = toQColor(m_backColor);
    const bool sunken = m_value || m_down;
    p.fillRect(r, face);
    // A raised or pressed-in edge, two pixels, like a classic push button.
    const QColor light = face.lighter(150);
    const QColor dark = face.darker(170);
    const QColor& tl = sunken ? dark : light;
    const QColor& br = sunken ? light : dark;
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    QColor fore = toQColor(m_foreColor);
    if (!isEnabled())
        fore = palette().color(QPalette::Disabled, QPalette::ButtonText);
    p.setPen(fore);
    p.setFont(captionFont());
    QRect textRect = captionRect();
    if (sunken)
        textRect.translate(1, 1);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, displayText());
    if (m_focusMark && hasFocus())
        drawFocusMark(p, r.adjusted(3, 3, -3, -3), fore); // inside the bevel
}

void lvButtons_H::setCaptionTop(int pixels) {
    m_captionTop = std::max(pixels, 0);
    update();
}

void lvButtons_H::setFitWords(bool on) {
    m_fitWords = on;
    update();
}

// A 100 by 40 button with CaptionTop 10 leaves a caption area 94 wide and 26 high, starting at 3,
// 12.
QRect lvButtons_H::captionRect() const {
    return rect().adjusted(3, 2 + m_captionTop, -3, -2);
}

// Measures single words, not lines, because whole lines can wrap. An 8 point font whose widest
// word is too long tries 7.5, 7 and 6.5, then stops there even if the word is still too wide.
QFont lvButtons_H::captionFont() const {
    QFont f = font();
    if (!m_fitWords)
        return f;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = displayText().split(space, Qt::SkipEmptyParts);
    const int room = captionRect().width();
    auto fits = [&](const QFont& candidate) {
        const QFontMetrics fm(candidate);
        for (const QString& w : words)
            if (fm.horizontalAdvance(w) > room)
                return false;
        return true;
    };
    // Half a point at a time, never below a size still read at a glance.
    while (!fits(f) && f.pointSizeF() > 6.5)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

void lvButtons_H::press(int button, int shift, QPointF at) {
    if (button == vbLeftButton) {
        m_down = true;
        m_downButton = button;
        update();
    }
    MouseDown.raise(button, shift, toTwipsX(at.x()), toTwipsX(at.y()));
}

// MouseUp is raised wherever the button is let go; Click needs an earlier left press and a release
// inside. wasDown is read before m_down is cleared, and the clearing comes before the events, so
// handlers see isDown() false. In mode 1 the value flips before Click, so its handler reads the
// new state.
void lvButtons_H::release(int button, int shift, QPointF at, bool inside) {
    const bool wasDown = m_down && button == vbLeftButton;
    if (button == vbLeftButton) {
        m_down = false;
        update();
    }
    MouseUp.raise(button, shift, toTwipsX(at.x()), toTwipsX(at.y()));
    if (wasDown && inside) {
        if (m_mode == 1)
            setValue(!m_value);
        Click.raise();
    }
}

void lvButtons_H::mousePressEvent(QMouseEvent* e) {
    press(buttonBit(e->button()), shiftBits(e->modifiers()), e->position());
}

void lvButtons_H::mouseReleaseEvent(QMouseEvent* e) {
    // Qt keeps sending the mouse to the pressed widget, so a release may lie outside it; letting
    // go there cancels the click.
    release(buttonBit(e->button()), shiftBits(e->modifiers()), e->position(),
            rect().contains(e->position().toPoint()));
}

void lvButtons_H::mouseMoveEvent(QMouseEvent* e) {
    MouseMove.raise(buttonBits(e->buttons()), shiftBits(e->modifiers()), toTwipsX(e->position().x()),
                    toTwipsX(e->position().y()));
}

void lvButtons_H::mouseDoubleClickEvent(QMouseEvent* e) {
    // The toolkit sends the second press as a double-click; the button still sees its press first.
    press(buttonBit(e->button()), shiftBits(e->modifiers()), e->position());
    // A full left double click gives MouseDown, MouseUp, Click, MouseDown, DblClick, MouseUp,
    // Click, since the second release finds m_down set again.
    DblClick.raise();
}

// A button with the focus is pressed with Space (clicked on its release) or clicked with Enter; other keys,
// Esc among them, go on to the window.
void lvButtons_H::keyPressEvent(QKeyEvent* e) {
    int code = vbKeyCode(e);
    // The handler gets the code by reference; if it sets 0, the key does nothing more here and is
    // not passed on to the parent.
    KeyDown.raise(code, shiftBits(e->modifiers()));
    if (code == 0)
        return;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return e->ignore();
    if (e->key() == Qt::Key_Space) {
        // Holding Space repeats the key event; this test lets one press through until the release
        // clears the property.
        if (!e->isAutoRepeat() && !property(kSpaceDown).toBool()) {
            setProperty(kSpaceDown, true);
            press(vbLeftButton, 0, QPointF(1, 1));
        }
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        simulateClick();
    } else {
        e->ignore();
    }
}

void lvButtons_H::keyReleaseEvent(QKeyEvent* e) {
    int code = vbKeyCode(e);
    KeyUp.raise(code, shiftBits(e->modifiers()));
    // Space pressed elsewhere and released here finds the property unset, so it raises KeyUp
    // without a click.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && property(kSpaceDown).toBool()) {
        setProperty(kSpaceDown, false);
        release(vbLeftButton, 0, QPointF(1, 1), true);
    }
}

void lvButtons_H::dragEnterEvent(QDragEnterEvent* e) {
    if (m_dropMode)
        acceptAsCopy(e);
}

void lvButtons_H::dragMoveEvent(QDragMoveEvent* e) {
    if (m_dropMode)
        acceptAsCopy(e);
}

void lvButtons_H::dropEvent(QDropEvent* e) {
    if (!m_dropMode || !acceptAsCopy(e))
        return;
    DataObject data(e->mimeData());
    // acceptAsCopy() has already settled the drop action, so what a handler writes to effect does
    // not reach the source.
    int effect = vbDropEffectCopy;
    OLEDragDrop.raise(data, effect, buttonBits(e->buttons()), shiftBits(e->modifiers()),
                      toTwipsX(e->position().x()), toTwipsX(e->position().y()));
}

// Copies the look and behaviour settings but not the value or the event handlers. Drop mode and
// font style go through their setters because those also change the widget itself.
void lvButtons_H::copyDesign(const lvButtons_H& from) {
    m_useMnemonic = from.m_useMnemonic;
    m_mode = from.m_mode;
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    m_captionTop = from.m_captionTop;
    m_fitWords = from.m_fitWords;
    m_focusMark = from.m_focusMark;
    setOLEDropMode(from.m_dropMode);
    setFontStyle(from.m_fontStyle);
    // Clearing first makes setCaption() see a change even when both captions match, so a non-empty
    // one rebuilds the accessible name and the shortcut under the copied mnemonic setting.
    m_caption.clear();
    setCaption(from.m_caption);
}

void lvButtons_H::simulatePress(int button, int shift, QPointF at) {
    press(button, shift, at);
}

void lvButtons_H::simulateRelease(int button, int shift, QPointF at) {
    // A button of zero size contains no point, so it counts every release as inside.
    release(button, shift, at, rect().contains(at.toPoint()) || rect().isEmpty());
}

void lvButtons_H::simulateClick(int button, int shift) {
    press(button, shift, QPointF(1, 1));
    release(button, shift, QPointF(1, 1), true);
}

// Raises the event directly, whatever the drop mode, with no buttons held and the position at 0,
// 0.
void lvButtons_H::simulateDrop(const DataObject& data, int shift) {
    int effect = vbDropEffectCopy;
    OLEDragDrop.raise(data, effect, 0, shift, 0.0f, 0.0f);
}

} // namespace sr::ui
