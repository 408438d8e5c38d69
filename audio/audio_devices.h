#pragma once
// The output devices and the graph of internal mixers through which every jingle, the time
// announcement, the live source and the microphone reach the main and the auxiliary output.
//
// Mixer mode (DeviceSingleActive 0): the silent device 0 carries decoding mixers; playing splits deliver
// the mix to the devices. Single-output mode (1): one device, every jingle plays straight on it.
//
// Thread contract: user-interface thread only. The graph renders on the audio layer's threads.
#include <array>
#include <cstdint>
#include <string>

#include "platform/audio/bass_api.h"

namespace sr::audio {

struct AudioGraph {
    HSTREAM PlayerMixer = 0;
    HSTREAM InputMixer = 0;
    std::array<HSTREAM, 2> PlayerSplit{};
    std::array<HSTREAM, 2> InputSplit{};
    HSTREAM MainOutMixer = 0;
    HSTREAM AuxOutMixer = 0;
    std::array<HSTREAM, 2> OutputSplit{}; // element 1 is 0 without an auxiliary output
    HSTREAM AuxMuteSplit = 0;
    HSTREAM MicStream = 0;
    std::array<std::int16_t, 2> OutDevice{}; // 1-based device numbers; element 1 = 0: no auxiliary
    std::array<std::int16_t, 2> DevListCount{};
};
AudioGraph& audioGraph();

// Every mixer: decoding, never ending, floating point.
inline constexpr DWORD kMixerFlags = BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT;

void SetupMixers();
void bassini(std::uint8_t output);
void FreeOutp(std::uint8_t output);
// Why the main (0) or auxiliary (1) output did not open on its device at the last bassini, naming the
// device; empty when it opened.
const std::string& OutputFailure(std::uint8_t output);
void FreeBASS();
void OpenMic();
void CloseMic();
// The main output's volume in percent: the global stream volume with a single output, else a slide of
// the main output mixer (when there is one) over `ms`.
void SetMainVolume(int percent, bool singleOutput, DWORD ms);
void SlideAuxVolume(int percent, DWORD ms);

} // namespace sr::audio
