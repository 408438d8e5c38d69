#pragma once
// Where a subsystem finds the one implementation of an upward interface that the program's assembly
// installs. A call before the assembly installed one is a fault of the assembly (or of a test that did
// not install its own): it names the interface and ends the program.
//
// Thread contract: installed on the user-interface thread before the subsystem's first call.
#include <typeinfo>

namespace sr {

[[noreturn]] void NoInstalledInterface(const char* typeName);
// The same for a state object the assembly builds (core/state_owner.h).
[[noreturn]] void NoInstalledState(const char* typeName);

template <class I> I& Installed(I* impl) {
    if (impl == nullptr) [[unlikely]]
        NoInstalledInterface(typeid(I).name());
    return *impl;
}

// A state object a subsystem or window was handed at its entry (or by the command that opened it), read
// by a later handler: a handler that runs before any hand-over is the same fault as a read before the
// install.
template <class State> State& Handed(State* state) {
    if (state == nullptr) [[unlikely]]
        NoInstalledState(typeid(State).name());
    return *state;
}

} // namespace sr
