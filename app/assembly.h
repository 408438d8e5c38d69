#pragma once
// The one place where the player is put together: every interface a subsystem calls upward is bound
// here, once, to its real implementation.
//
// Thread contract: user-interface thread only; the application object must exist.
#include <string>
#include <string_view>
#include <vector>

namespace sr::app {

// Binds everything; call once before the start-up sequence. `leaveOut` names a state object to leave
// uninstalled (see InstallProgramState): the assembly test's only use.
void AssemblePlayer(std::string_view leaveOut = {});

// Ends what AssemblePlayer installed that outlives the event loop (the error report host).
void DisassemblePlayer();

// The members of the program's interfaces that are unbound (still the value they hold before the
// program binds them, or not set at all), as "Table.member". Empty after AssemblePlayer and start-up.
std::vector<std::string> UnboundInterfaces();

// Every member UnboundInterfaces looks at, as "Table.member".
std::vector<std::string> CheckedInterfaces();

} // namespace sr::app
