#pragma once
// Fresh state objects of the engine: the slot table, the values it shares with the windows, the device
// graph, the meters, the effects' parameters and the late-period watch (audio/ and the layers above).
#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/late_periods.h"
#include "audio/level_meters.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

using FreshSlotTable = Fresh<audio::SlotTable, audio::InstallSlotTable, audio::InstalledSlotTable>;
// The engine's shared values, pointed at the installed settings (FreshSettings) while they live.
class FreshEngineShared {
public:
    FreshEngineShared() { FollowSettings(&m_shared->settings); }
    ~FreshEngineShared() { UnfollowSettings(&m_shared->settings); }
    FreshEngineShared(const FreshEngineShared&) = delete;
    FreshEngineShared& operator=(const FreshEngineShared&) = delete;
    audio::EngineShared& operator*() { return *m_shared; }
    audio::EngineShared* operator->() { return &*m_shared; }

private:
    Fresh<audio::EngineShared, audio::InstallEngineShared, audio::InstalledEngineShared> m_shared;
};
using FreshAudioGraph = Fresh<audio::AudioGraph, audio::InstallAudioGraph, audio::InstalledAudioGraph>;
using FreshMeters = Fresh<audio::MeterState, audio::InstallMeterState, audio::InstalledMeterState>;
using FreshFxParameters =
    Fresh<audio::FxParameters, audio::InstallFxParameters, audio::InstalledFxParameters>;
using FreshLatePeriods =
    Fresh<audio::LatePeriodWatch, audio::InstallLatePeriodWatch, audio::InstalledLatePeriodWatch>;

// Every state object the engine runs on, with the settings it reads (the benchmarks' studios).
struct FreshEngineStates {
    FreshSettingsAndPaths settings;
    FreshSlotTable slotTable;
    FreshEngineShared engineShared;
    FreshAudioGraph graph;
    FreshMeters meters;
    FreshFxParameters fxParameters;
    FreshLatePeriods latePeriods;
};

} // namespace sr::testing
