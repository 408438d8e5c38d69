#pragma once
// What the error handler keeps between reports; app/ builds the program's one. Until one is installed
// the handler keeps its own, so an error before the assembly (or in a program without it) is reported
// as any other.
//
// Thread contract: user-interface thread only; an error of another thread reaches it posted.
namespace sr {

struct ErrorTrapState {
    bool stopping = false; // the stop message is up: later errors change nothing
};
// nullptr goes back to the handler's own.
void InstallErrorTrapState(ErrorTrapState* state);
ErrorTrapState* InstalledErrorTrapState();

} // namespace sr
