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
#include "platform/ui/no_focus.h"

namespace sr {
namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

std::string ComposeReportMessage(const std::string& description, const std::string& email,
                                 const std::string& emailPlaceholder, const std::string& report) {
    std::string m;
    if (email != emailPlaceholder)
        m = "[HideMe]" + email + "\r\n[/HideMe]";
    return m + description + "\r\n\r\n\r\nError report:\r\n" + report;
}

frmReportError::frmReportError(QWidget* owner) : QDialog(owner) {
    setObjectName("frmReportError");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    lblFuse = new QLabel(this);
    lblReportNotice = new QLabel(this);
    lblReportNotice->setWordWrap(true);
    lblReportNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtDescription = new QPlainTextEdit(this);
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
    TimerResetCount->setInterval(10000);
    lblFuse->setObjectName("lblFuse");
    lblReportNotice->setObjectName("lblReportNotice");
    txtDescription->setObjectName("txtDescription");
    txtEmail->setObjectName("txtEmail");
    lblErrorEmail->setObjectName("lblErrorEmail");
    lblAccountReminder->setObjectName("lblAccountReminder");
    ckKill->setObjectName("ckKill");
    btCancel->setObjectName("btCancel");
    btOK->setObjectName("btOK");
    btGoForum->setObjectName("btGoForum");
    TimerResetCount->setObjectName("TimerResetCount");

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
    resize(560, 520);

    connect(btCancel, &QPushButton::clicked, this, [this] { btCancel_Click(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOK_Click(); });
    connect(btGoForum, &QPushButton::clicked, this, [this] {
        if (openForum)
            openForum();
    });
    connect(TimerResetCount, &QTimer::timeout, this, [this] { TimerResetCount_Timer(); });
    // Sending needs a description of the user's own, longer than ten characters; the prompt goes away
    // as soon as the user types.
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] {
        QString text = txtDescription->toPlainText();
        const QString prompt = Q(m_descriptionPrompt);
        if (!prompt.isEmpty() && text != prompt && text.contains(prompt)) {
            text.remove(prompt);
            const QSignalBlocker block(txtDescription);
            txtDescription->setPlainText(text);
            txtDescription->moveCursor(QTextCursor::End);
        }
        btOK->setEnabled(sendReport && text != prompt && text.size() > 10);
    });
    ui::RemCtrlFocus(this, "Load");
}

void frmReportError::Fill(const ReportWindowTexts& t) {
    m_descriptionPrompt = t.txtDescription;
    lblFuse->setText(Q(t.lblFuse));
    txtDescription->setPlainText(Q(t.txtDescription));
    txtEmail->setText(Q(t.txtEmail));
    m_emailPlaceholder = t.txtEmail;
    btCancel->setText(Q(t.btCancel));
    ckKill->setText(Q(t.ckKill));
    btOK->setText(Q(t.btOK));
    btOK->setEnabled(false);
    btGoForum->setText(Q(t.btGoForum));
    lblReportNotice->setText(Q(t.lblReportNotice));
    lblAccountReminder->setText(Q(t.lblAccountReminder));
    lblErrorEmail->setText(Q(t.lblErrorEmail));
    setWindowTitle(Q(t.caption));
}

void frmReportError::RestartResetTimer() {
    TimerResetCount->stop();
    TimerResetCount->start();
}

void frmReportError::btCancel_Click() {
    RestartResetTimer();
    hide();
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
    if (ckKill->isChecked() && killProgram)
        killProgram();
}

void frmReportError::btOK_Click() {
    RestartResetTimer();
    btOK->setEnabled(false);
    btOK->setText(Q(LanguageIniText("ErrorSending")));
    ErrorReportMessage =
        ComposeReportMessage(txtDescription->toPlainText().toStdString(), txtEmail->text().toStdString(),
                             m_emailPlaceholder, ErrorReport);
    if (sendReport)
        sendReport(ErrorReportTopic, ErrorReportMessage);
}

void frmReportError::TimerResetCount_Timer() {
    if (isVisible())
        return;
    TimerResetCount->stop();
    ErrorCount = 0;
}

void frmReportError::keyPressEvent(QKeyEvent* event) {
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

QtErrorReportHost::QtErrorReportHost(QWidget* mainWindow) : m_main(mainWindow) {
    endProgram = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    showStopMessage = [](QWidget* owner, const std::string& message) {
        QMessageBox box(QMessageBox::Critical, kProgramName, Q(message), QMessageBox::Ok, owner);
        box.exec();
    };
}

QtErrorReportHost::~QtErrorReportHost() {
    delete m_window;
}

frmReportError* QtErrorReportHost::Window() {
    if (!m_window) {
        m_window = new frmReportError(m_main);
        m_window->sendReport = sendReport;
        m_window->openForum = openForum;
        m_window->killProgram = [this] {
            if (beforeKill)
                beforeKill();
            if (m_main)
                m_main->close();
        };
    }
    return m_window;
}

void QtErrorReportHost::SetMainWindow(QWidget* mainWindow) {
    m_main = mainWindow;
    if (!m_main || !m_window || !m_window->isVisible() || m_window->parentWidget() == m_main)
        return;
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

void QtErrorReportHost::StopProgram(const std::string& message) {
    // Every other window is closed (not deleted: their owners still hold them); the program ends below.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == m_main)
            continue;
        ui::RemCtrlFocus(w, "Unload");
        if (!w->isVisible())
            continue;
        w->close();
        w->hide();
    }
    showStopMessage(m_main, message);
    // The normal exit, without the quit question: a "No" there must not leave a stop that saves nothing.
    if (!(exitWithoutQuestion && exitWithoutQuestion()) && m_main)
        m_main->close();
    endProgram();
}

void QtErrorReportHost::CopyToClipboard(const std::string& text) {
    SetClipboardText(text);
}

void QtErrorReportHost::WriteEventLog(const std::string& notice) {
    sr::WriteEventLog(kProgramName, notice);
}

void QtErrorReportHost::ShowReportWindow(const ReportWindowTexts& texts) {
    frmReportError* w = Window();
    if (m_main && w->parentWidget() != m_main)
        w->setParent(m_main, w->windowFlags());
    w->Fill(texts);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, texts.alwaysOnTop);
    if (m_main) {
        const QRect mg = m_main->geometry();
        w->move((mg.width() - w->width()) / 2 + mg.left(), (mg.height() - w->height()) / 2 + mg.top());
    }
    w->show();
    w->txtDescription->setFocus();
    w->txtDescription->setPlainText(Q(texts.txtDescription));
    w->txtDescription->moveCursor(QTextCursor::End);
}

} // namespace sr
