#pragma once
// Fresh state objects of core/: the settings, the run's paths, the last settings load, the error
// handler's state and start-up's values (tests of core/ and every layer above).
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_values.h"
#include "core/error_trap_state.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_trace.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

using FreshSettings = Fresh<config::Settings, config::InstallSettings, config::InstalledSettings>;
using FreshRunState = Fresh<config::RunState, config::InstallRunState, config::InstalledRunState>;
using FreshSettingsLoad =
    Fresh<config::SettingsLoadRecord, config::InstallSettingsLoadRecord, config::InstalledSettingsLoadRecord>;
using FreshErrorTrap = Fresh<ErrorTrapState, InstallErrorTrapState, InstalledErrorTrapState>;
using FreshProgramValues =
    Fresh<startup::ProgramValues, startup::InstallProgramValues, startup::InstalledProgramValues>;
using FreshStartupTrace =
    Fresh<startup::StartupTrace, startup::InstallStartupTrace, startup::InstalledStartupTrace>;

// The settings values and the data files' paths, which nearly every subsystem reads.
struct FreshSettingsAndPaths {
    FreshSettings settings;
    FreshRunState runState;
};

} // namespace sr::testing
