#pragma once
// What ErrorTrap needs of windows: the error-report window, the stop at too many errors, the clipboard
// and the event log. The program installs a host built on its windows; tests install a recorder.
//
// Thread contract: every member is called on the user-interface thread only.
#include <string>

namespace sr {

// The captions and texts ErrorTrap gives the report window (each a language text; empty when the key
// is missing).
struct ReportWindowTexts {
    std::string lblFuse;            // "ErrorFuse"
    std::string txtDescription;     // "ErrorDescription"
    std::string txtEmail;           // "ErrorYourEmail"
    std::string btCancel;           // "ErrorCancel"
    std::string ckKill;             // "ErrorKill"
    std::string btOK;               // "ErrorSend" (the button starts disabled)
    std::string btGoForum;          // "ErrorGoForum"
    std::string lblReportNotice;    // the notice text around the report
    std::string lblAccountReminder; // "ErrorAccountReminder"
    std::string lblErrorEmail;      // "ErrorEmail"
    std::string caption;            // "ErrorNotification"
    bool alwaysOnTop = false;       // setting AlwaysOnTop
};

class ErrorReportHost {
public:
    virtual ~ErrorReportHost() = default;
    virtual bool IsReportWindowVisible() const = 0;
    // Unloads every window but the main one, shows `message` (error icon, OK, title "Stingrack")
    // centred over the main window, then runs the program's normal exit without its quit question
    // (settings saved, audio freed) and ends the program.
    virtual void StopProgram(const std::string& message) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual void WriteEventLog(const std::string& notice) = 0;
    // Centres the window over the main window, fills it, shows it modeless and owned by the main
    // window (top-most as asked), and puts the caret at the end of the description.
    virtual void ShowReportWindow(const ReportWindowTexts& texts) = 0;
};

// The host of the handler's state (ErrorTrapState::host; the handler's own state before the assembly
// installs one). Without one ErrorTrap still counts, builds the report and writes Errors.txt, and at the
// limit only prints the error instead of stopping.
ErrorReportHost* CurrentErrorReportHost();
void SetErrorReportHost(ErrorReportHost* host);

} // namespace sr
