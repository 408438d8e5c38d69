#pragma once
// What core's services, the settings load and start-up read of the program, installed by the assembly.
// UI thread only.

namespace sr {
class QtErrorReportHost;
namespace config {
class LoadHooks;
}
namespace startup {
class StartupHooks;
}
namespace midi {
struct MidiContext;
}
} // namespace sr

namespace sr::app {

class Assembly;

// The start-up hooks follow the report host (the main window's load and show give it its owner); what
// they start of MIDI control runs on `midi`.
void BindStartup(Assembly& parts, QtErrorReportHost& reportHost, const midi::MidiContext& midi);
// What the settings' defaults and load read of the program, which BindStartup made.
config::LoadHooks& ProgramSettingsLoad(Assembly& parts);
// What start-up calls in the subsystems, which BindStartup made: handed to start-up's Main and to the
// settings dialog's reset.
startup::StartupHooks& StartupHooksOf(Assembly& parts);

} // namespace sr::app
