#pragma once
// What the error handler keeps between reports, and what core's reporting services reach in the program:
// the report windows, core's readings of the program and the views of the status icon. app/ builds the
// program's one and sets them. Until one is installed the handler keeps its own, so an error before the
// assembly (or in a program without it) is reported as any other.
//
// Thread contract: user-interface thread only; an error of another thread reaches it posted.
#include "core/cimpulse.h"

namespace sr {

class CoreHooks;
class ErrorReportHost;
class LiveSourceView;
class StatusIconView;

struct ErrorTrapState {
    bool stopping = false; // the stop message is up: later errors change nothing
    // No host: the report is still counted, built and written to Errors.txt (SetErrorReportHost).
    ErrorReportHost* host = nullptr;
    // No hooks: core reads its defaults (coreHooks(), core/core_hooks.h).
    CoreHooks* hooks = nullptr;
    // No views: the status icon keeps its state and writes the log (core/status_icon.h).
    StatusIconView* statusIcon = nullptr;
    LiveSourceView* liveSource = nullptr;
    // language.ini, bound by start-up; the language lookups set its current section (LanguageIni()).
    cImpulse languageIni;
};
// nullptr goes back to the handler's own.
void InstallErrorTrapState(ErrorTrapState* state);
ErrorTrapState* InstalledErrorTrapState();
// The installed state, or the handler's own before one is.
ErrorTrapState& errorTrapState();

} // namespace sr
