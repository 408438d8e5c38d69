/*
 * Shows the error report window, passes on what the user does there, and stops the program when
 * asked to. The host creates the window at first use, fills in its texts and centres it over the
 * main window; the buttons call back through ReportWindowActions, which the host implements by
 * forwarding to ErrorReportProgram. The report and its topic come from the error trap's shared
 * variables, and the window writes the finished message and the reset error count back there. Fill
 * must run before the window is shown, since the prompt handling compares the boxes with the texts
 * it stores.
 */
#include "core/widgets/error_report_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "core/error_trap.h"
#include "core/version.h"
#include "platform/os/clipboard.h"
#include "platform/os/event_log.h"
#include "platform/ui/control.h"
#include "platform/ui/no_focus.h"
#include "platform/ui/window_ops.h"

namespace sr {
namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

std::string ComposeReportMessage(const std::string& description, const std::string& email,
                                 const std::string& emailPlaceholder, const std::string& report) {
    std::string m;
    // An e-mail box that still holds its prompt is no answer, so the exact prompt text adds no
    // block in front.
    if (email != emailPlaceholder)
        m = "[HideMe]" + email + "\r\n[/HideMe]";
    return m + description + "\r\n\r\n\r\nError report:\r\n" + report;
}

frmReportError::frmReportError(QWidget* owner, ReportWindowActions* actions)
    : QDialog(owner), m_actions(actions) {
    setObjectName("frmReportError");
    // With these hints the title bar has a title but no close button, so the user leaves through
    // the window's own buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    lblFuse = new QLabel(this);
    lblReportNotice = new QLabel(this);
    lblReportNotice->setWordWrap(true);
    lblReportNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setTabChangesFocus(true); // Tab goes on to the e-mail box, as in every other box
    txtEmail = new QLineEdit(this);
    lblErrorEmail = new QLabel(this);
    lblAccountReminder = new QLabel(this);
    lblAccountReminder->setWordWrap(true);
    ckKill = new QCheckBox(this);
    ckKill->setChecked(true);
    btCancel = new QPushButton(this);
    btOK = new QPushButton(this);
    btGoForum = new QPushButton(this);
    TimerResetCount = new QTimer(this);
    // Ten seconds; the timer is not started here but by the first press of Cancel or Send.
    TimerResetCount->setInterval(10000);
    ui::setControlName(lblFuse, "lblFuse");
    ui::setControlName(lblReportNotice, "lblReportNotice");
    ui::setControlName(txtDescription, "txtDescription");
    ui::setControlName(txtEmail, "txtEmail");
    ui::setControlName(lblErrorEmail, "lblErrorEmail");
    ui::setControlName(lblAccountReminder, "lblAccountReminder");
    ui::setControlName(ckKill, "ckKill");
    ui::setControlName(btCancel, "btCancel");
    ui::setControlName(btOK, "btOK");
    ui::setControlName(btGoForum, "btGoForum");
    TimerResetCount->setObjectName("TimerResetCount");

    // The design captions: a language text that is empty or missing leaves them in place.
    setWindowTitle("Report an error");
    lblFuse->setText("It's probably a fuse...");
    lblReportNotice->setText("Report error description");
    lblAccountReminder->setText("Your support forum account has to be filled and validated in "
                                "Options/Settings/Support if you want to "
                                "track the error report. Otherwise, the error will be reported as anonymous "
                                "and would be visible on the "
                                "support board only if a moderator set it as public.");
    lblErrorEmail->setText("If you have no support account, please, enter your email address, in case of we "
                           "need to contact you for more informations about how you got this error.");
    lblErrorEmail->setWordWrap(true);
    txtEmail->setText("Your email address (don't worry, it won't be sold or used to spam or other)");
    btCancel->setText("Cancel");
    btOK->setText("Send report");
    btGoForum->setText("Go to the forum");
    ckKill->setText("and close Stingrack");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFuse);
    layout->addWidget(lblReportNotice);
    layout->addWidget(txtDescription);
    layout->addWidget(lblErrorEmail);
    layout->addWidget(txtEmail);
    layout->addWidget(lblAccountReminder);
    layout->addWidget(ckKill);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btGoForum);
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addWidget(btOK);
    layout->addLayout(buttons);
    setFixedSize(560, 520); // a fixed border: the user does not size it

    connect(btCancel, &QPushButton::clicked, this, [this] { btCancel_Click(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOK_Click(); });
    connect(btGoForum, &QPushButton::clicked, this, [this] {
        if (m_actions != nullptr)
            m_actions->openForum();
    });
    connect(TimerResetCount, &QTimer::timeout, this, [this] { TimerResetCount_Timer(); });
    // The prompt goes away as soon as the user types.
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] {
        QString text = txtDescription->toPlainText();
        const QString prompt = Q(m_descriptionPrompt);
        if (!prompt.isEmpty() && text != prompt && text.contains(prompt)) {
            text.remove(prompt);
            const QSignalBlocker block(txtDescription);
            txtDescription->setPlainText(text);
            txtDescription->moveCursor(QTextCursor::End);
        }
    });
    txtDescription->installEventFilter(this);
    txtDescription->viewport()->installEventFilter(this); // where its clicks arrive
    txtEmail->installEventFilter(this);
    ui::RemCtrlFocus(this, "Load");
}

bool frmReportError::eventFilter(QObject* watched, QEvent* event) {
    // Keys that give no text, such as Shift or the arrows, do not count as typing and leave the
    // prompts alone.
    const bool typed = event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty();
    // The prompts hold no answer: a click empties a box that still shows its prompt, and a key typed
    // into the e-mail box takes the prompt out before the key lands.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == txtEmail && txtEmail->text().toStdString() == m_emailPlaceholder)
            txtEmail->clear();
        if (watched == txtDescription->viewport() && !m_descriptionPrompt.empty() &&
            txtDescription->toPlainText() == Q(m_descriptionPrompt))
            txtDescription->clear();
    }
    if (watched == txtEmail && typed && !m_emailPlaceholder.empty() &&
        txtEmail->text().contains(Q(m_emailPlaceholder)))
        txtEmail->setText(txtEmail->text().remove(Q(m_emailPlaceholder)));
    // Sending needs a description of the user's own, longer than ten characters, tested on each typed
    // key against the text as it was before the key: the button comes at the key after the eleventh.
    if (watched == txtDescription && typed) {
        QString text = txtDescription->toPlainText();
        const QString prompt = Q(m_descriptionPrompt);
        if (!prompt.isEmpty())
            text.remove(prompt);
        // Example: with eleven characters in the box, the next key finds a size of 11 and enables
        // the button; with ten it stays off.
        btOK->setEnabled(m_actions != nullptr && text != prompt && text.size() > 10);
    }
    // The event is passed on, not consumed, so the click or key still reaches the box after the
    // prompt has been taken out.
    return QDialog::eventFilter(watched, event);
}

// Puts the language texts into the controls; an empty one keeps the caption already there. The
// description box is the exception and is always set, even to nothing.
void frmReportError::Fill(const ReportWindowTexts& t) {
    const auto put = [](auto* control, const std::string& text) {
        if (!text.empty())
            control->setText(Q(text));
    };
    // Stored before the box is filled, because filling it runs the textChanged handler, which must
    // compare with the new prompt and not with the previous one.
    m_descriptionPrompt = t.txtDescription;
    put(lblFuse, t.lblFuse);
    txtDescription->setPlainText(Q(t.txtDescription));
    put(txtEmail, t.txtEmail);
    // Read back from the box and not taken from the texts, so that the design caption serves as
    // the prompt when the language text is empty.
    m_emailPlaceholder = txtEmail->text().toStdString();
    put(btCancel, t.btCancel);
    put(ckKill, t.ckKill);
    put(btOK, t.btOK);
    // A new report starts with Send off; the event filter turns it on once enough has been typed.
    btOK->setEnabled(false);
    put(btGoForum, t.btGoForum);
    put(lblReportNotice, t.lblReportNotice);
    put(lblAccountReminder, t.lblAccountReminder);
    put(lblErrorEmail, t.lblErrorEmail);
    if (!t.caption.empty())
        setWindowTitle(Q(t.caption));
}

// Starts the ten seconds over, so they count from the latest button press.
void frmReportError::RestartResetTimer() {
    TimerResetCount->stop();
    TimerResetCount->start();
}

// Escape and a close request end up here too. The window is hidden and its owner activated first;
// ending the program comes last because that closes the main window.
void frmReportError::btCancel_Click() {
    RestartResetTimer();
    hide();
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
    if (ckKill->isChecked() && m_actions != nullptr)
        m_actions->killProgram();
}

void frmReportError::btOK_Click() {
    RestartResetTimer();
    // Switched off before the message goes out, so that a second click right after the first does
    // nothing.
    btOK->setEnabled(false);
    if (const std::string sending = LanguageIniText("ErrorSending", "Sending..."); !sending.empty())
        btOK->setText(Q(sending));
    // The message is stored in the shared variable even when there are no actions to send it.
    ErrorReportMessage =
        ComposeReportMessage(txtDescription->toPlainText().toStdString(), txtEmail->text().toStdString(),
                             m_emailPlaceholder, ErrorReport);
    if (m_actions != nullptr)
        m_actions->sendReport(ErrorReportTopic, ErrorReportMessage);
}

// The timer repeats, so while the window is still on the screen this only waits for the next tick.
// After Cancel the window is hidden at once and the count returns to 0 ten seconds later; after
// Send the window stays up, and the count waits until it is gone.
void frmReportError::TimerResetCount_Timer() {
    if (isVisible())
        return;
    TimerResetCount->stop();
    ErrorCount = 0;
}

void frmReportError::keyPressEvent(QKeyEvent* event) {
    // QDialog would handle Escape by rejecting the dialog, which skips the timer and the choice to
    // close the program, so the key is treated as Cancel.
    if (event->key() == Qt::Key_Escape) {
        btCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmReportError::closeEvent(QCloseEvent* event) {
    // Hidden, never unloaded, and only through its buttons.
    event->ignore();
    btCancel_Click();
}

// Runs its own event loop and returns only when the user has closed the box.
void ShowStopMessageBox(QWidget* owner, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, kProgramName, Q(message), QMessageBox::Ok, owner);
    box.exec();
}

// _Exit runs no exit handlers or static destructors and need not write out buffered output, hence
// the flush in front of it.
void EndProcessNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

QtErrorReportHost::QtErrorReportHost(ErrorReportProgram& program, QWidget* mainWindow)
    : m_program(program), m_main(mainWindow) {}

QtErrorReportHost::~QtErrorReportHost() {
    // The window is a child of the main window and may already have been deleted with it; the
    // QPointer is then null and the delete does nothing.
    delete m_window;
}

// Creates the window again if its owner has deleted it meanwhile, so callers should ask here and
// not keep the pointer.
frmReportError* QtErrorReportHost::Window() {
    if (!m_window)
        m_window = new frmReportError(m_main, this);
    return m_window;
}

void QtErrorReportHost::sendReport(const std::string& topic, const std::string& message) {
    m_program.sendReport(topic, message);
}

void QtErrorReportHost::openForum() {
    m_program.openForum();
}

void QtErrorReportHost::killProgram() {
    // Must come before the close, since this is where the program turns its quit question off.
    m_program.beforeKill();
    if (m_main)
        m_main->close();
}

void QtErrorReportHost::SetMainWindow(QWidget* mainWindow) {
    m_main = mainWindow;
    // A hidden report needs no move now: ShowReportWindow puts it under the current main window
    // when it is next shown.
    if (!m_main || !m_window || !m_window->isVisible() || m_window->parentWidget() == m_main)
        return;
    // The flags are passed along because setParent without them would turn the window into a plain
    // child widget. Changing the parent also hides it, so it has to be shown again.
    m_window->setParent(m_main, m_window->windowFlags());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QtErrorReportHost::RaiseReportWindow() {
    if (!m_window || !m_window->isVisible())
        return;
    m_window->raise();
    m_window->activateWindow();
}

bool QtErrorReportHost::IsReportWindowVisible() const {
    return m_window && m_window->isVisible();
}

// The order matters: the other windows go first, then the message is shown over the main window,
// then comes the program's exit, and endProgram is last.
void QtErrorReportHost::StopProgram(const std::string& message) {
    // Every other window is closed (not deleted: their owners still hold them); the program ends below.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == m_main)
            continue;
        ui::RemCtrlFocus(w, "Unload");
        if (!w->isVisible())
            continue;
        w->close();
        // A window may refuse to close, as the report window does by ignoring its close event, so
        // it is hidden as well.
        w->hide();
    }
    m_program.showStopMessage(m_main, message);
    // The normal exit, without the quit question: a "No" there must not leave a stop that saves nothing.
    if (!m_program.exitWithoutQuestion() && m_main)
        m_main->close();
    m_program.endProgram();
}

void QtErrorReportHost::CopyToClipboard(const std::string& text) {
    os::SetClipboardText(text);
}

void QtErrorReportHost::WriteEventLog(const std::string& notice) {
    sr::os::WriteEventLog(kProgramName, notice);
}

void QtErrorReportHost::ShowReportWindow(const ReportWindowTexts& texts) {
    frmReportError* w = Window();
    // The window may have been created under an earlier main window, such as the splash.
    if (m_main && w->parentWidget() != m_main)
        w->setParent(m_main, w->windowFlags());
    w->Fill(texts);
    ui::changeWindowFlag(w, Qt::WindowStaysOnTopHint, texts.alwaysOnTop);
    if (m_main) {
        // Centres the window over the main one: with a main window 1000 wide at left 100 and this
        // one 560 wide, left is 440 / 2 + 100 = 320.
        const QRect mg = m_main->geometry();
        w->move((mg.width() - w->width()) / 2 + mg.left(), (mg.height() - w->height()) / 2 + mg.top());
    }
    w->show();
    w->txtDescription->setFocus();
    // The cursor goes behind the prompt, so the first typed character leaves the prompt whole and
    // the textChanged handler can find and remove it.
    w->txtDescription->setPlainText(Q(texts.txtDescription));
    w->txtDescription->moveCursor(QTextCursor::End);
}

} // namespace sr
