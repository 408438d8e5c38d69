#pragma once
// A minimal error-report window and the Qt host that ErrorTrap uses in the program. The online
// services replace the window's send and forum actions through the hooks below.
//
// Thread contract: user-interface thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "core/error_report_host.h"

namespace sr {

// The message the report window posts: the user's description (with the e-mail between "[HideMe]"
// and "[/HideMe]" in front when the user typed one), three line breaks, "Error report:" and the report.
std::string ComposeReportMessage(const std::string& description, const std::string& email,
                                 const std::string& emailPlaceholder, const std::string& report);

class frmReportError : public QDialog {
    Q_OBJECT
public:
    explicit frmReportError(QWidget* owner = nullptr);

    void Fill(const ReportWindowTexts& texts);

    // Posts `message` under `topic` (the online services' account bridge); unset: nothing is sent.
    std::function<void(const std::string& topic, const std::string& message)> sendReport;
    // Opens the support forum's new-topic page; unset: nothing happens.
    std::function<void()> openForum;
    // Ends the program when the user ticked ckKill and cancelled (sets ConfirmExit to 0 first).
    std::function<void()> killProgram;

    QLabel* lblFuse;
    QPlainTextEdit* txtDescription;
    QLineEdit* txtEmail;
    QPushButton* btCancel;
    QPushButton* btOK;
    QPushButton* btGoForum;
    QCheckBox* ckKill;
    QLabel* lblReportNotice;
    QLabel* lblAccountReminder;
    QLabel* lblErrorEmail;
    QTimer* TimerResetCount;

    void btCancel_Click();
    void btOK_Click();
    void TimerResetCount_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RestartResetTimer();
    std::string m_emailPlaceholder;
    std::string m_descriptionPrompt;
};

// The host of the program: the window above, the clipboard, the system log, and the stop at too many
// errors (every other window unloaded, the message, the main window closed, the program ended).
class QtErrorReportHost : public ErrorReportHost {
public:
    explicit QtErrorReportHost(QWidget* mainWindow = nullptr);
    ~QtErrorReportHost() override;

    // The window the report and the stop message stand above: the splash during start-up, then the main
    // window. A report already shown moves above the new owner.
    void SetMainWindow(QWidget* mainWindow);
    frmReportError* Window(); // loaded at first use
    // A report on the screen comes back above every window of the program and takes the focus (the main
    // window raised at the end of start-up must not cover it).
    void RaiseReportWindow();

    // Given to the report window when it is made: the send, the forum page, and what runs before the
    // main window closes after Cancel with ckKill ticked (the quit question is turned off there).
    std::function<void(const std::string& topic, const std::string& message)> sendReport;
    std::function<void()> openForum;
    std::function<void()> beforeKill;
    // How the program ends after the stop message (default: leave at once with code 0).
    std::function<void()> endProgram;
    // The program's own exit without its quit question (settings saved, audio freed); false when it
    // cannot run yet. Bound by the assembly; without it the stop only closes the main window.
    std::function<bool()> exitWithoutQuestion;
    // Shows the stop message (default: a critical message box over the main window).
    std::function<void(QWidget* owner, const std::string& message)> showStopMessage;

    bool IsReportWindowVisible() const override;
    void StopProgram(const std::string& message) override;
    void CopyToClipboard(const std::string& text) override;
    void WriteEventLog(const std::string& notice) override;
    void ShowReportWindow(const ReportWindowTexts& texts) override;

private:
    QPointer<QWidget> m_main;
    QPointer<frmReportError> m_window;
};

} // namespace sr
