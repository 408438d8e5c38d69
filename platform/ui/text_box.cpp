/*
 * Joins a one-line and a multi-line editor behind one set of text box properties and events. Both
 * editors exist from the start; m_multiLine decides which one the stack shows and which one Text,
 * setText and the selection calls use. Edits reach textChanged, which compares with m_lastText and
 * raises Change only for a real difference. Key, focus and mouse events pass through eventFilter
 * before the editor gets them, so handlers can drop or replace a key.
 */
#include "platform/ui/text_box.h"

#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

namespace sr::ui {

TextBox::TextBox(QWidget* parent) : Control<QWidget>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    m_line = new QLineEdit(this);
    m_multi = new QPlainTextEdit(this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_line);
    m_stack->addWidget(m_multi);
    m_stack->setCurrentWidget(m_line);
    setFocusProxy(m_line);
    for (QWidget* w : {static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_multi)})
        w->installEventFilter(this);
    // Mouse events over a QPlainTextEdit arrive at its viewport, not at the edit itself.
    m_multi->viewport()->installEventFilter(this);
    QObject::connect(m_line, &QLineEdit::textChanged, this, [this] { textChanged(); });
    QObject::connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    applyColours();
}

QWidget* TextBox::editor() const {
    return m_multiLine ? static_cast<QWidget*>(m_multi) : m_line;
}

QString TextBox::Text() const {
    if (!m_multiLine)
        return m_line->text();
    QString t = m_multi->toPlainText();
    // The editor separates lines with a line feed alone; callers get carriage return and line
    // feed, so each break counts as two characters in the text's length.
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TextBox::setText(const QString& t) {
    QString text = t;
    if (m_maxLength > 0 && text.size() > m_maxLength)
        text.truncate(m_maxLength);
    if (m_multiLine) {
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Writing equal text would still reset the caret and the undo history.
        if (plain != m_multi->toPlainText())
            m_multi->setPlainText(plain);
    } else if (text != m_line->text()) {
        // The caret goes to the start before the change handler runs, so that a handler that places
        // it (at the end of a search text) has the last word.
        {
            const QSignalBlocker quiet(m_line);
            m_line->setText(text);
            m_line->setCursorPosition(0);
        }
        // The line editor's own signal was blocked above, so the change is reported by hand.
        textChanged();
    }
}

void TextBox::textChanged() {
    const QString now = Text();
    if (now == m_lastText)
        return;
    // Stored before Change is raised, because a handler may call setText and come back here. If it
    // turns "a" into "A", the inner call raises Change once more, and writing "A" again then stops
    // the chain.
    m_lastText = now;
    Change.raise();
}

void TextBox::setLocked(bool on) {
    m_locked = on;
    m_line->setReadOnly(on);
    m_multi->setReadOnly(on);
}

void TextBox::setMaxLength(int n) {
    m_maxLength = std::max(0, n);
    // 32767 is QLineEdit's own default limit, used when 0 means no limit. QLineEdit cuts text that
    // is already longer than a new limit.
    m_line->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TextBox::setMultiLine(bool on) {
    if (on == m_multiLine)
        return;
    // Read before the flag turns, because Text() and editor() follow m_multiLine and would look at
    // the new editor.
    const QString t = Text();
    m_multiLine = on;
    m_stack->setCurrentWidget(editor());
    setFocusProxy(editor());
    const QString keep = m_lastText;
    setText(t);
    m_lastText = keep;
}

void TextBox::setPasswordChar(const QString& c) {
    m_passwordChar = c.left(1);
    m_line->setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::setAlignment(int a) {
    m_alignment = a;
    m_line->setAlignment(a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

int TextBox::SelStart() const {
    // Without a selection QLineEdit gives -1 as the start, so the caret position is returned
    // instead.
    if (!m_multiLine)
        return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    return m_multi->textCursor().selectionStart();
}

void TextBox::setSelStart(int pos) {
    pos = std::clamp(pos, 0, static_cast<int>(Text().size()));
    if (!m_multiLine) {
        // Moving the caret drops the selection, so a caller sets SelStart first and SelLength
        // after it.
        m_line->setCursorPosition(pos);
        return;
    }
    QTextCursor c = m_multi->textCursor();
    c.setPosition(pos);
    m_multi->setTextCursor(c);
}

int TextBox::SelLength() const {
    if (!m_multiLine)
        return m_line->selectedText().size();
    const QTextCursor c = m_multi->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TextBox::setSelLength(int n) {
    const int start = SelStart();
    // Keeps the selection inside the text: in "hello" with SelStart 3, a length of 10 becomes 2
    // and selects "lo".
    n = std::clamp(n, 0, static_cast<int>(Text().size()) - start);
    if (!m_multiLine) {
        m_line->setSelection(start, n);
        return;
    }
    QTextCursor c = m_multi->textCursor();
    c.setPosition(start);
    c.setPosition(start + n, QTextCursor::KeepAnchor);
    m_multi->setTextCursor(c);
}

QString TextBox::SelText() const {
    return m_multiLine ? m_multi->textCursor().selectedText() : m_line->selectedText();
}

// Replaces the selection, or inserts at the caret when there is none. The editor's change signal
// then leads to Change.
void TextBox::setSelText(const QString& t) {
    if (m_multiLine)
        m_multi->textCursor().insertText(t);
    else
        m_line->insert(t);
}

namespace {

// With Ctrl or Alt held the key is not a focus move and goes to the handlers like any other. Qt
// reports Shift+Tab as Key_Backtab.
bool movesFocus(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

bool TextBox::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Shift+Tab move the focus before any handler of the box sees them: a box that cancels the
        // keys it does not know (a digits-only box) would otherwise keep the focus for good.
        if (movesFocus(k))
            break;
        // A key without a key code of its own (":", "?") is only typed; a handler that clears a code drops
        // it.
        int code = vbKeyCode(k);
        if (code != 0) {
            KeyDown.raise(code, shiftBits(k->modifiers()));
            if (code == 0)
                return true;
        }
        if (!k->text().isEmpty()) {
            const int typed = k->text().at(0).unicode();
            int ascii = typed;
            KeyPress.raise(ascii);
            if (ascii == 0)
                return true;
            // With "a" typed (97) and 65 handed back, "A" is inserted and the original key is
            // swallowed, or both would appear. Insertion by code is not stopped by the read-only
            // flag, hence the test of m_locked; a locked box passes the key on to its read-only
            // editor.
            if (ascii != typed && !m_locked) {
                // A handler that changed the key types its replacement.
                const QString replacement = QChar(char16_t(ascii));
                if (m_multiLine)
                    m_multi->insertPlainText(replacement);
                else
                    m_line->insert(replacement);
                return true;
            }
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (movesFocus(k))
            break;
        int code = vbKeyCode(k);
        if (code == 0)
            break;
        KeyUp.raise(code, shiftBits(k->modifiers()));
        if (code == 0)
            return true;
        break;
    }
    case QEvent::FocusIn:
        // The filter also sits on the viewport and on the editor not in use; only the active
        // editor's focus counts.
        if (o == editor())
            GotFocus.raise();
        break;
    case QEvent::FocusOut:
        if (o == editor())
            LostFocus.raise();
        break;
    case QEvent::MouseButtonRelease:
        // Raised for any button, before the editor handles the release. A double click gives
        // Click, DblClick and then Click again, since its second release comes here too.
        Click.raise();
        break;
    case QEvent::MouseButtonDblClick:
        DblClick.raise();
        break;
    default:
        break;
    }
    return Control<QWidget>::eventFilter(o, e);
}

// Colours both editors, so a later setMultiLine shows the same ones. They go on the editors
// because these cover the box.
void TextBox::applyColours() {
    for (QWidget* w : {static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_multi)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, toQColor(m_backColor));
        p.setColor(QPalette::Text, toQColor(m_foreColor));
        w->setPalette(p);
    }
}

// Copies the settings but neither the text nor the event handlers. The colours are written
// straight to the fields, so applyColours has to follow.
void TextBox::copyDesign(const TextBox& from) {
    setPasswordChar(from.m_passwordChar);
    setMultiLine(from.m_multiLine);
    setLocked(from.m_locked);
    setMaxLength(from.m_maxLength);
    setAlignment(from.m_alignment);
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
}

} // namespace sr::ui
