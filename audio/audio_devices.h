#pragma once
// The output devices and the graph of internal mixers through which every jingle, the time
// announcement, the live source and the microphone reach the main and the auxiliary output.
//
// Mixer mode (DeviceSingleActive 0): the silent device 0 carries decoding mixers; playing splits deliver
// the mix to the devices. Single-output mode (1): one device, every jingle plays straight on it.
//
// Thread contract: user-interface thread only. The graph renders on the audio layer's threads, which
// are handed its handles by value and never read this object.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/engine_types.h"

namespace sr::config {
struct Settings;
}

namespace sr::audio {

struct EngineShared;

// Why an output did not open on its device: the device's name, the audio layer's error code and the
// device it plays on instead (empty: none). An empty device: the output opened. `lost`: it opened, and its
// device lost its sound server since (the layer opens it again once the server is back).
struct OutputFailureInfo {
    std::string device;
    int code = 0;
    std::string playingOn;
    bool lost = false;
    bool failed() const { return !device.empty(); }
};

struct AudioGraph {
    StreamHandle PlayerMixer = 0;
    StreamHandle InputMixer = 0;
    std::array<StreamHandle, 2> PlayerSplit{};
    std::array<StreamHandle, 2> InputSplit{};
    StreamHandle MainOutMixer = 0;
    StreamHandle AuxOutMixer = 0;
    std::array<StreamHandle, 2> OutputSplit{}; // element 1 is 0 without an auxiliary output
    StreamHandle AuxMuteSplit = 0;
    StreamHandle MicStream = 0;
    std::array<std::int16_t, 2> OutDevice{}; // 1-based device numbers; element 1 = 0: no auxiliary
    std::array<std::int16_t, 2> DevListCount{};
    // The recording devices in list order (ListInDev), shared with the live source; element 0 is empty
    // while the list is fresh.
    std::vector<std::string> InDevNames{std::string()};
    // Why the main (0) or auxiliary (1) output did not open at the last bassini, or that it lost its sound
    // server since (OutputFailure).
    std::array<OutputFailureInfo, 2> outputFailure;
    // What WatchOutputs last saw of each output: its device, how often it was lost, whether that is said.
    struct OutputWatch {
        std::int16_t device = 0;
        unsigned losses = 0;
        bool lostSaid = false;
    };
    std::array<OutputWatch, 2> outputWatch{};
};

// The device set-up reads the settings `engine` points at and tells its links an output that failed.
void SetupMixers(EngineShared& engine);
void bassini(EngineShared& engine, std::uint8_t output);
void FreeOutp(AudioGraph& graph, std::uint8_t output);
// Why the main (0) or auxiliary (1) output did not open on its device at the last bassini, or that its
// device lost its sound server and is not back yet; not failed when it plays.
const OutputFailureInfo& OutputFailure(const AudioGraph& graph, std::uint8_t output);
// Tells an output whose sound server went away, and its return once the audio layer opened it again on
// the server (EngineLinks::OutputLost). The refresh tick's.
void WatchOutputs(EngineShared& engine);
void FreeBASS(EngineShared& engine);
// The recording device of `settings` opened into the graph's input mixer.
void OpenMic(AudioGraph& graph, const config::Settings& settings);
void CloseMic(AudioGraph& graph);
// The main output's volume in percent: the global stream volume with a single output, else a slide of
// the main output mixer (when there is one) over `ms`.
void SetMainVolume(const AudioGraph& graph, int percent, bool singleOutput, std::uint32_t ms);
void SlideAuxVolume(const AudioGraph& graph, int percent, std::uint32_t ms);
// The audio layer's code for the last of its calls that failed on this thread (0 after a success).
int LastErrorCode();

} // namespace sr::audio
