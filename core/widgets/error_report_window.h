#pragma once
// A minimal error-report window and the Qt host that ErrorTrap uses in the program. What they reach in
// the program (the online services' send and forum page, the program's exit) is an interface the program
// implements.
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
#include <string>

#include "core/error_report_host.h"

namespace sr {

// The message the report window posts: the user's description (with the e-mail between "[HideMe]"
// and "[/HideMe]" in front when the user typed one), three line breaks, "Error report:" and the report.
std::string ComposeReportMessage(const std::string& description, const std::string& email,
                                 const std::string& emailPlaceholder, const std::string& report);

// What the report window's buttons do.
class ReportWindowActions {
public:
    virtual ~ReportWindowActions() = default;
    // Posts `message` under `topic` (the online services' account bridge).
    virtual void sendReport(const std::string& topic, const std::string& message) = 0;
    // Opens the support forum's new-topic page.
    virtual void openForum() = 0;
    // Ends the program when the user ticked ckKill and cancelled (sets ConfirmExit to 0 first).
    virtual void killProgram() = 0;
};

class frmReportError : public QDialog {
    Q_OBJECT
public:
    // Without actions nothing is sent (Send stays disabled), and the forum and the close do nothing.
    explicit frmReportError(QWidget* owner = nullptr, ReportWindowActions* actions = nullptr);

    void Fill(const ReportWindowTexts& texts);
    void SetActions(ReportWindowActions* actions) { m_actions = actions; }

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
    ReportWindowActions* m_actions;
};

// What the report window and the stop at too many errors reach in the program.
class ErrorReportProgram {
public:
    virtual ~ErrorReportProgram() = default;
    // The report window's send and forum page, and what runs before the main window closes after Cancel
    // with ckKill ticked (the quit question is turned off there).
    virtual void sendReport(const std::string& topic, const std::string& message) = 0;
    virtual void openForum() = 0;
    virtual void beforeKill() = 0;
    // How the program ends after the stop message.
    virtual void endProgram() = 0;
    // The program's own exit without its quit question (settings saved, audio freed); false when it
    // cannot run yet (the stop then only closes the main window).
    virtual bool exitWithoutQuestion() = 0;
    // Shows the stop message over `owner`.
    virtual void showStopMessage(QWidget* owner, const std::string& message) = 0;
};

// The stop message as the program shows it: a critical message box over `owner`.
void ShowStopMessageBox(QWidget* owner, const std::string& message);
// Leaves at once with code 0, the output flushed.
[[noreturn]] void EndProcessNow();

// The host of the program: the window above, the clipboard, the system log, and the stop at too many
// errors (every other window unloaded, the message, the main window closed, the program ended).
class QtErrorReportHost : public ErrorReportHost, private ReportWindowActions {
public:
    explicit QtErrorReportHost(ErrorReportProgram& program, QWidget* mainWindow = nullptr);
    ~QtErrorReportHost() override;

    // The window the report and the stop message stand above: the splash during start-up, then the main
    // window. A report already shown moves above the new owner.
    void SetMainWindow(QWidget* mainWindow);
    frmReportError* Window(); // loaded at first use
    // A report on the screen comes back above every window of the program and takes the focus (the main
    // window raised at the end of start-up must not cover it).
    void RaiseReportWindow();

    bool IsReportWindowVisible() const override;
    void StopProgram(const std::string& message) override;
    void CopyToClipboard(const std::string& text) override;
    void WriteEventLog(const std::string& notice) override;
    void ShowReportWindow(const ReportWindowTexts& texts) override;

private:
    void sendReport(const std::string& topic, const std::string& message) override;
    void openForum() override;
    void killProgram() override;

    ErrorReportProgram& m_program;
    QPointer<QWidget> m_main;
    QPointer<frmReportError> m_window;
};

} // namespace sr
