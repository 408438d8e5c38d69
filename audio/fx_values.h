#pragma once
// The effect values text `FXV` of a jingle: 11 comma-separated numbers, equaliser bands 0 to 6 (dB),
// reverb (0 to 600), tempo (percent), sample rate (Hz) and pitch (semitones).
//
// Thread contract: pure functions, any thread.
#include <array>
#include <cstdint>
#include <string>

namespace sr::audio {

inline constexpr int kEqBands = 7;

struct FxValues {
    std::array<double, kEqBands> eq{}; // dB
    std::int16_t reverb = 0;           // 0 to 600
    std::int32_t reverbTail = 0;       // the reverb value in ms
    std::int32_t tempo = 0;            // percent, 0 = unchanged
    std::int32_t rate = 0;             // Hz
    std::int32_t pitch = 0;            // semitones
    bool complete = true;              // every position was present and a number
};

// "0,0,0,0,0,0,0,0,0," followed by the file's rate and ",0".
std::string NeutralFXV(std::int32_t baseFreq);

// The values of `fxv`. A missing or bad position keeps its neutral value (the rate: `baseFreq`) and
// clears `complete`, so that a damaged key never stops a jingle from opening.
FxValues ParseFXV(const std::string& fxv, std::int32_t baseFreq);

// The reverb mix in dB for a reverb value: -96 for 0, the logarithmic rise to 0 dB for 1 to 600, 0 for
// anything else. Values 1 to 3 fall below the effect's -96 dB limit (the effect refuses them).
double ReverbMixDb(std::int32_t value);

} // namespace sr::audio
