#include "core/error_trap.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <new>
#include <stdexcept>
#include <sys/utsname.h>

#include "core/core_hooks.h"
#include "core/err_log.h"
#include "core/error_report_host.h"
#include "core/error_trap_state.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "core/state_owner.h"
#include "core/text_utils.h"
#include "core/version.h"
#include "platform/error/vb_error.h"
#include "platform/sync/lock.h"

namespace sr {
namespace {

const std::string kCrLf = "\r\n";

StateOwner<ErrorTrapState>& owner() {
    static StateOwner<ErrorTrapState> o;
    return o;
}

// The one state object that may be missing: an error before the assembly is reported as any other.
ErrorTrapState g_beforeAssembly;

// Errors of other threads wait here for the user-interface thread. The queue stays with this file, not
// in the installed state: any thread posts into it, at any time (before the assembly too), and a post
// must be drained from the queue it went into.
struct PostedError {
    std::string site;
    ErrorInfo error;
};
sync::Mutex g_postedMutex;
std::deque<PostedError> g_posted SR_GUARDED_BY(g_postedMutex);

bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunErrorTrap(const std::string& site, const ErrorInfo& error);

void DeliverPosted() {
    for (;;) {
        PostedError p;
        {
            sync::LockGuard lock(g_postedMutex);
            if (g_posted.empty())
                return;
            p = std::move(g_posted.front());
            g_posted.pop_front();
        }
        RunErrorTrap(p.site, p.error);
    }
}

template <class F> void Step(F&& f) {
    try {
        f();
    } catch (...) {
        // From the report on, a failing step is skipped and the next one runs.
    }
}

void RunErrorTrap(const std::string& site, const ErrorInfo& error) {
    ErrorTrapState& state = errorTrapState();
    ErrorReportHost* host = state.host;
    if (state.stopping || (host && host->IsReportWindowVisible()))
        return;
    ++ErrorCount;
    if (ErrorCount >= ErrorCountMax) {
        std::string message =
            br2chr13(LanguageIniText("ErrorStop", "Too many errors occurred.<br>Stingrack will now close."));
        if (host) {
            // The stop message runs its own event loop; an error raised meanwhile must not stack
            // another one.
            state.stopping = true;
            host->StopProgram(message);
            state.stopping = false;
        } else { // no windows to stop (a tool or a test without a host): say it and go on
            std::fprintf(stderr, "%s: error %d: %s\n", site.c_str(), error.number, error.description.c_str());
        }
        return;
    }

    std::string version, report, notice;
    Step([&] { version = VersionText(); });
    Step([&] { ErrorReportTopic = BuildErrorTopic(version, site, error); });
    Step([&] {
        std::string os;
        bool haveOs = false;
        try {
            os = WinVersionText();
            haveOs = true;
        } catch (...) {
        }
        report = BuildErrorReport(version, site, error, haveOs ? &os : nullptr);
    });
    Step([&] { notice = BuildErrorNotice(report); });
    Step([&] {
        ErrorReportMessage = report;
        ErrorReport = report;
    });
    Step([&] {
        if (host)
            host->CopyToClipboard(report);
    });
    Step([&] { PrependToFile(report, InProgramFolder("Errors.txt")); });
    Step([&] {
        if (host)
            host->WriteEventLog(notice);
    });
    ReportWindowTexts texts;
    Step([&] {
        texts.lblFuse = LanguageIniText("ErrorFuse", "Error report");
        texts.txtDescription =
            LanguageIniText("ErrorDescription", "Describe what you were doing when the error occurred");
        texts.txtEmail = LanguageIniText("ErrorYourEmail", "Your e-mail address (optional)");
        texts.btCancel = LanguageIniText("ErrorCancel", "Cancel");
        texts.ckKill = LanguageIniText("ErrorKill", "Quit Stingrack");
        texts.btOK = LanguageIniText("ErrorSend", "Send");
        texts.btGoForum = LanguageIniText("ErrorGoForum", "Go to the forum");
        texts.lblReportNotice = notice;
        texts.lblAccountReminder =
            LanguageIniText("ErrorAccountReminder", "A support account lets you follow up on your report.");
        texts.lblErrorEmail = LanguageIniText("ErrorEmail", "E-mail");
        texts.caption = LanguageIniText("ErrorNotification", "Error notification");
        texts.alwaysOnTop = AlwaysOnTopOn();
    });
    AccountAction = "ReportError";
    Step([&] {
        if (host)
            host->ShowReportWindow(texts);
    });
}

std::string Unquote(std::string s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

void InstallErrorTrapState(ErrorTrapState* state) {
    owner().install(state);
}
ErrorTrapState* InstalledErrorTrapState() {
    return owner().installed();
}
ErrorTrapState& errorTrapState() {
    ErrorTrapState* installed = owner().installed();
    return installed ? *installed : g_beforeAssembly;
}

ErrorReportHost* CurrentErrorReportHost() {
    return errorTrapState().host;
}
void SetErrorReportHost(ErrorReportHost* host) {
    errorTrapState().host = host;
}

ErrorInfo CurrentErrorInfo() {
    std::exception_ptr ep = std::current_exception();
    if (!ep)
        return {};
    try {
        std::rethrow_exception(ep);
    } catch (const VbError& e) {
        return {e.number(), e.description(), e.line()};
    } catch (const std::bad_alloc&) {
        return {7, "Out of memory", 0};
    } catch (const std::out_of_range&) {
        return {err::kSubscriptOutOfRange, "Subscript out of range", 0};
    } catch (const std::exception& e) {
        return {err::kInvalidCall, e.what(), 0};
    } catch (...) {
        return {err::kInvalidCall, "Invalid procedure call or argument", 0};
    }
}

void ErrorTrap(const std::string& site) {
    ErrorTrap(site, CurrentErrorInfo());
}

void ErrorTrap(const std::string& site, const ErrorInfo& error) {
    if (OnUiThread()) {
        RunErrorTrap(site, error);
        return;
    }
    {
        sync::LockGuard lock(g_postedMutex);
        g_posted.push_back({site, error});
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { DeliverPosted(); }, Qt::QueuedConnection);
}

std::size_t PendingPostedErrors() {
    sync::LockGuard lock(g_postedMutex);
    return g_posted.size();
}

std::string VersionText() {
    const std::string suffix = coreHooks().versionSuffix();
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision) + suffix;
}

std::string BuildErrorTopic(const std::string& version, const std::string& site, const ErrorInfo& e) {
    return version + ":" + site + ":" + e.description + " at line " + std::to_string(e.line);
}

std::string BuildErrorReport(const std::string& version, const std::string& site, const ErrorInfo& e,
                             const std::string* osCaption) {
    std::string r = "Version: " + version + kCrLf;
    r += "Function: " + site + kCrLf;
    r += "Error Number: " + std::to_string(e.number) + kCrLf;
    r += "Error Description: " + e.description + kCrLf;
    if (e.line != 0)
        r += "Last known line number: " + std::to_string(e.line) + kCrLf;
    if (osCaption)
        r += "Operating System: " + *osCaption + kCrLf;
    return r;
}

std::string BuildErrorNotice(const std::string& report) {
    const std::string site = coreHooks().siteUrl();
    return LanguageIniText("ErrorNotice1", "Stingrack met an unexpected error.") + kCrLf + kCrLf +
           LanguageIniText("ErrorNotice2", "You can report it on") + " " + site + "/support " +
           LanguageIniText("ErrorNotice3", "with the details below:") + kCrLf + kCrLf + report + kCrLf +
           LanguageIniText("ErrorNotice4", "Thank you for your help.") + kCrLf + kCrLf +
           LanguageIniText("ErrorNotice5", "The program can go on running,") + kCrLf + kCrLf +
           LanguageIniText("ErrorNotice6", "but saving your work and restarting it is safer.");
}

std::string WinVersionText() {
    std::string name;
    std::ifstream f("/etc/os-release");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("PRETTY_NAME=", 0) == 0)
            name = Unquote(line.substr(12));
    struct utsname u {};
    if (uname(&u) != 0)
        throw VbError(err::kInvalidCall, "The operating system cannot be queried");
    if (name.empty())
        name = u.sysname;
    return name + " - Version: " + u.release;
}

cImpulse& LanguageIni() {
    return errorTrapState().languageIni;
}

std::string LanguageIniText(const std::string& key, const char* builtin) {
    if (LanguageIni().FileName().empty())
        return builtin;
    return LanguageIni().ReadValue(key, 0, "", builtin);
}

} // namespace sr
