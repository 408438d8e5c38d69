#pragma once
// The common error handler. Every procedure traps its own errors and hands its error site
// ("CloseFile (palette/palette_save.cpp)") to ErrorTrap from inside its catch block; ErrorTrap takes the
// number, the description and the last line from the error being handled (a VbError, or any other exception).
//
// Thread contract: ErrorTrap may be called from any thread. On the user-interface thread (the thread
// of the Qt application object) it runs at once; on any other thread it only records the error and
// posts it to the user-interface thread, where the report runs: it never touches a window, the
// clipboard or a file from the audio or MIDI thread. The program-wide values below belong to the
// user-interface thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace sr {

inline std::int16_t ErrorCount = 0;    // errors handled since the last reset
inline std::int16_t ErrorCountMax = 4; // the count that stops the program
inline std::string ErrorReport;        // the last report
inline std::string ErrorReportMessage; // the report, later the message the report window posts
inline std::string ErrorReportTopic;   // one-line summary of the last error
inline std::string AccountAction;      // the account-bridge action awaited ("ReportError")

struct ErrorInfo {
    std::int32_t number = 0;
    std::string description;
    std::int32_t line = 0;
};

// The error being handled (inside a catch block); number 0 when there is none.
ErrorInfo CurrentErrorInfo();

// Call from a catch block. Also accepts the error explicitly.
void ErrorTrap(const std::string& site);
void ErrorTrap(const std::string& site, const ErrorInfo& error);

// Runs `body`; an error it raises goes to ErrorTrap with `site`. True when the body finished. The site
// is a view so that a procedure that finishes pays for no string of it.
template <class F> bool Trap(std::string_view site, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        ErrorTrap(std::string(site));
        return false;
    }
}

// As Trap, with `undo` run in the handler before the report: the report may run an event loop (the
// stop message), and what runs in it must find the procedure's state already put back.
template <class F, class U> bool Trap(std::string_view site, F&& body, U&& undo) {
    try {
        body();
        return true;
    } catch (...) {
        undo();
        ErrorTrap(std::string(site));
        return false;
    }
}

// For a procedure that returns a value: the body's value (not copied), or `fallback` after ErrorTrap.
template <class F, class R = std::invoke_result_t<F&>>
R TrapOr(std::string_view site, std::type_identity_t<R> fallback, F&& body) {
    try {
        return body();
    } catch (...) {
        ErrorTrap(std::string(site));
        return fallback;
    }
}

// Report texts (pure; the version and OS caption passed in).
std::string BuildErrorTopic(const std::string& version, const std::string& site, const ErrorInfo& e);
std::string BuildErrorReport(const std::string& version, const std::string& site, const ErrorInfo& e,
                             const std::string* osCaption);
// The notice: the report wrapped in the language texts ErrorNotice1 to 6 and the support address.
std::string BuildErrorNotice(const std::string& report);

// "major.minor.revision" followed by the version suffix.
std::string VersionText();

// The operating system's caption: its name, " - Version: ", the kernel release. Raises VbError when
// the system cannot be asked.
std::string WinVersionText();

// The language text for `key` from LanguageIni (its current section), or `builtin` when the key is
// missing or no language is bound yet (an error while the settings load).
std::string LanguageIniText(const std::string& key, const char* builtin = "");

// Errors posted from other threads and not yet delivered (tests).
std::size_t PendingPostedErrors();

} // namespace sr
