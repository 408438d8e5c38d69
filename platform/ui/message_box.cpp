/*
 * Turns a bit-packed Buttons argument into a modal box, waits for it and maps the clicked button
 * back to a result number. Small functions derive the button set, the default and the escape
 * result from that argument, and both the real and the scripted path use them. The program title,
 * the button captions and the script are function-local statics shared by every call, with no
 * locking. While the script is enabled, MsgBox answers from it and returns before any widget is
 * made.
 */
#include "platform/ui/message_box.h"

#include "platform/ui/twips.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <deque>

namespace sr::ui {

namespace {

// Built on first use, so a caller that runs during static initialisation still finds a live
// string.
QString& appTitle() {
    static QString t;
    return t;
}

// Answers are taken from the front of the queue; the responder is asked only when the queue is
// empty.
struct Script {
    bool enabled = false;
    std::deque<int> answers;
    std::function<int(const MsgBoxCall&)> responder;
    std::vector<MsgBoxCall> calls;
};
Script& script() {
    static Script s;
    return s;
}

// Centres its box over the owner when the box is shown. One per box: nested boxes keep their own owner.
class Centerer : public QObject {
public:
    // The box is also the QObject parent, so it deletes this filter and m_box needs no guard.
    Centerer(QMessageBox* box, QWidget* owner) : QObject(box), m_box(box), m_owner(owner) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_box && e->type() == QEvent::Show && m_owner) {
            QWidget* ow = m_owner->window();
            QScreen* screen = ow->screen() ? ow->screen() : QGuiApplication::primaryScreen();
            const QRect avail = screen ? screen->availableGeometry() : QRect();
            // The size has to be settled first, because the centred position is worked out from
            // it.
            m_box->adjustSize();
            const QPoint p = centredBoxPosition(ow->frameGeometry(), m_box->frameGeometry().size(), avail);
            m_box->move(p);
        }
        return QObject::eventFilter(o, e);
    }

private:
    QMessageBox* m_box;
    // Turns null if the owner is destroyed; the filter then leaves the box where it is.
    QPointer<QWidget> m_owner;
};

std::function<QString(int)>& buttonTexts() {
    static std::function<QString(int)> texts;
    return texts;
}

// Anything outside vbOK to vbNo, such as the 0 that means no escape result, gives NoButton.
QMessageBox::StandardButton standardOf(int result) {
    switch (result) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

} // namespace

// The fallback is looked up at each call, so clearing the title brings the application name back.
QString AppTitle() {
    return appTitle().isEmpty() ? QCoreApplication::applicationName() : appTitle();
}
void setAppTitle(const QString& title) {
    appTitle() = title;
}
void setMsgBoxButtonTexts(std::function<QString(int result)> texts) {
    buttonTexts() = std::move(texts);
}

// The low three bits pick the set: 292 is 256 + 32 + 4, and 292 & 7 is 4, so Yes and No. The
// values 6 and 7 name no set and give OK alone. The order matters, because msgBoxDefaultResult
// indexes into it.
std::vector<int> msgBoxButtons(int buttons) {
    switch (buttons & 7) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    case vbOKOnly:
    default:
        return {vbOK};
    }
}

// Bits 8 and 9 hold a zero-based position in the set. 260 (256 + 4) gives position 1, vbNo; 516
// (512 + 4) gives position 2, which a set of two lacks, so the first button, vbYes, is used.
int msgBoxDefaultResult(int buttons) {
    const std::vector<int> set = msgBoxButtons(buttons);
    const size_t which = static_cast<size_t>((buttons >> 8) & 3);
    return set[which < set.size() ? which : 0];
}

// Cancel wins wherever it stands in the set. 0 is no button's result, so callers can test the
// return value as a condition.
int msgBoxEscapeResult(int buttons) {
    const std::vector<int> set = msgBoxButtons(buttons);
    if (std::find(set.begin(), set.end(), vbCancel) != set.end())
        return vbCancel;
    if (set.size() == 1)
        return set[0];
    // Yes/No and Abort/Retry/Ignore have no escape; closing such a box is refused by the dialog itself.
    return 0;
}

QPoint centredBoxPosition(const QRect& owner, const QSize& box, const QRect& screen) {
    QPoint p;
    if (owner.isEmpty()) {
        p = screen.isEmpty()
                ? QPoint(0, 0)
                : QPoint(screen.x() + static_cast<int>(roundHalfEven((screen.width() - box.width()) / 2.0)),
                         screen.y() +
                             static_cast<int>(roundHalfEven((screen.height() - box.height()) / 2.0)));
    } else {
        // An owner at x 100 and 401 wide with a box 200 wide gives 100 + 100.5 = 200.5, which
        // rounds to 200.
        p = QPoint(static_cast<int>(roundHalfEven(owner.x() + (owner.width() - box.width()) / 2.0)),
                   static_cast<int>(roundHalfEven(owner.y() + (owner.height() - box.height()) / 2.0)));
    }
    if (!screen.isEmpty()) {
        // The left and top edges are applied last and so win: a box 1000 wide on a screen 800 wide
        // starting at 0 is first limited to -200, then brought back to 0, keeping its top left
        // corner in view.
        p.setX(std::max(screen.left(), std::min(p.x(), screen.x() + screen.width() - box.width())));
        p.setY(std::max(screen.top(), std::min(p.y(), screen.y() + screen.height() - box.height())));
    }
    return p;
}

int MsgBox(const QString& prompt, int buttons, const QString& title, QWidget* owner) {
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    Script& s = script();
    if (s.enabled) {
        MsgBoxCall call{prompt, buttons, shownTitle, owner};
        // Recorded before the answer is chosen, so a responder that reads calls() finds this call
        // in it. The responder gets the local copy, which stays valid if a nested MsgBox makes the
        // vector grow.
        s.calls.push_back(call);
        if (!s.answers.empty()) {
            const int a = s.answers.front();
            s.answers.pop_front();
            return a;
        }
        if (s.responder)
            return s.responder(call);
        return msgBoxDefaultResult(buttons);
    }

    QMessageBox box(owner ? owner->window() : nullptr);
    box.setWindowTitle(shownTitle);
    box.setText(prompt);
    // Without this Qt guesses the format, and a prompt containing markup-like text could be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    // The icon is a field, not separate flags: vbExclamation (48) has the bits of both vbCritical
    // (16) and vbQuestion (32), so the masked value is compared whole.
    switch (buttons & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    for (int r : msgBoxButtons(buttons)) {
        // Standard buttons keep their identity whatever caption they get, which lets the switch
        // after exec() recognise them.
        QPushButton* b = box.addButton(standardOf(r));
        if (const QString caption = buttonTexts() ? buttonTexts()(r) : QString(); b && !caption.isEmpty())
            b->setText(caption);
    }
    // Qt looks the button up among those already added, so this has to follow the loop, as does
    // the escape button.
    box.setDefaultButton(standardOf(msgBoxDefaultResult(buttons)));
    const int esc = msgBoxEscapeResult(buttons);
    if (esc)
        box.setEscapeButton(standardOf(esc));
    // Set while the box is still hidden, since changing window flags hides a visible widget.
    if (buttons & (vbSystemModal | vbMsgBoxSetForeground))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A short text makes a narrow box whose title the window manager cuts down to "...": the box is kept
    // wide enough for its title in the bold caption font, beside the frame's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont caption = box.font();
        caption.setBold(true);
        const int titleWidth = QFontMetrics(caption).horizontalAdvance(shownTitle) + 120;
        // A spacer of no height in a new last row, spanning all columns, sets the minimum width
        // without moving the contents. The layout takes ownership of it.
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    auto* centerer = new Centerer(&box, owner);
    // The box is shown inside exec(), so the filter must be in place before that.
    box.installEventFilter(centerer);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // No button was recorded: the escape result is returned, or the default where the set has
    // none.
    if (!clicked)
        return esc ? esc : msgBoxDefaultResult(buttons);
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Abort:
        return vbAbort;
    case QMessageBox::Retry:
        return vbRetry;
    case QMessageBox::Ignore:
        return vbIgnore;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return esc ? esc : msgBoxDefaultResult(buttons);
    }
}

void MsgBoxScript::enable() {
    script().enabled = true;
}
void MsgBoxScript::disable() {
    // Replaces the whole state, so recorded calls, queued answers and the responder go too.
    script() = Script{};
}
bool MsgBoxScript::enabled() {
    return script().enabled;
}
// The number is later returned as given, without a check that the box has such a button.
void MsgBoxScript::push(int answer) {
    script().answers.push_back(answer);
}
void MsgBoxScript::setResponder(std::function<int(const MsgBoxCall&)> r) {
    script().responder = std::move(r);
}
const std::vector<MsgBoxCall>& MsgBoxScript::calls() {
    return script().calls;
}
// The responder and the enabled state stay as they are.
void MsgBoxScript::clear() {
    script().calls.clear();
    script().answers.clear();
}

} // namespace sr::ui
