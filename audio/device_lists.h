#pragma once
// The output and recording device lists of the audio-devices window and the device choice remembered
// in sr.ini, by list position or by device name.
//
// Thread contract: user-interface thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sr {
class cImpulse;
}
namespace sr::config {
struct Settings;
}

namespace sr::audio {

struct EngineShared;

// What the remembered choice gives for the current device set.
struct OutputChoice {
    std::array<std::int16_t, 2> OutDevice{}; // 1-based; element 1 = 0: no auxiliary output
    std::array<std::int16_t, 2> DevListCount{};
    int mainSelect = -1;    // entries of the main list and of the auxiliary list (which ends with
    int auxSelect = -1;     // the no-device entry); -1 selects nothing
    std::string DeviceName; // the main device's remembered name after the choice
};
struct RememberedOutputs {
    bool byName = false;
    std::int16_t Device = 1, DeviceAux = 0;
    std::string DeviceName, DeviceAuxName;
};
// Pure: the choice for `devices` (output devices 1 and on, in order) and the auxiliary list's no-device
// entry as shown.
OutputChoice ChooseOutputDevices(const std::vector<std::string>& devices, const std::string& noDeviceText,
                                 const RememberedOutputs& remembered);

// Fills the output lists (the view `engine` holds) from the audio layer and sets the graph's OutDevice
// from the choice remembered in `settings` (whose DeviceName it sets).
void ListOutDev(EngineShared& engine, config::Settings& settings);
// Fills the recording list and the graph's InDevNames (mixer mode only), restores the settings'
// DeviceIn (by the name sr.ini's object `srIni` holds when devices are saved by name), then has the main
// window rebuild its external-source list.
void ListInDev(EngineShared& engine, config::Settings& settings, cImpulse& srIni);

} // namespace sr::audio
