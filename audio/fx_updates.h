#pragma once
// Creating and changing one element of a stream's effect chain: the 7-band equaliser, the reverb, the
// tempo, sample rate and pitch, and the volume effect.
//
// Thread contract: user-interface thread only. The parameter records are shared by every slot, so calls
// must not interleave, which the one user-interface thread ensures; the layer copies a record when it is
// set, so its threads never read them.
#include <array>
#include <cstdint>
#include <memory>

#include "audio/engine_types.h"

namespace sr::config {
struct Settings;
}

namespace sr::audio {

// The parameter records every effect is set through, shared by every slot; they keep their last
// contents between calls. They are in the layer's form, so only fx_updates.cpp sees inside. The engine's
// shared state holds the program's one.
class FxParameters {
public:
    FxParameters();
    ~FxParameters();
    FxParameters(const FxParameters&) = delete;
    FxParameters& operator=(const FxParameters&) = delete;
    struct Records;
    Records& records() noexcept { return *m_records; }

private:
    std::unique_ptr<Records> m_records;
};

// The equaliser's centre frequencies from the settings' EQBands (a missing or bad one keeps its default).
std::array<float, 7> EqBandCentres(const config::Settings& settings);

// The equaliser of the jingle that follows the time announcement.
EffectHandle& TAEqFX();

struct EngineShared;

// Creates the slot's equaliser (priority 5) on `stream`, kept in the engine's slot arrays, and sets its 7
// bands; band k ends at minus `gains[k]` dB (UpdateFX negates).
void SetDSP_EQ(EngineShared& engine, float slot, StreamHandle stream, float gain, float bandwidth, float fQ,
               const std::array<float, 7>& centres, const std::array<float, 7>& gains);
// The same on the engine's jingle after the time announcement.
void SetDSP_EQtmJnStrm(EngineShared& engine, float gain, float bandwidth, float fQ,
                       const std::array<float, 7>& centres, const std::array<float, 7>& gains);
// Band `band` (0 to 6) to minus `value` dB; the effects editor's label shows the result (through the
// engine's links).
void UpdateFX(EngineShared& engine, EffectHandle fx, std::int16_t band, std::int16_t value);
void UpdateFXtmJnStrm(FxParameters& params, EffectHandle fx, std::int16_t band, std::int16_t value);
// Reverb time `value` ms and its mix (ReverbMixDb), set separately: the effect refuses a whole set
// with a value outside its range.
void UpdateReverb(FxParameters& params, EffectHandle fx, std::int16_t value);
// The reverb's time (ms) and then its mix (dB), for a caller that bounds the mix itself.
void SetReverb(FxParameters& params, EffectHandle fx, float timeMs, float mixDb);
// Kind 0 tempo (percent), 1 sample rate (Hz), 2 pitch (semitones); any other kind does nothing.
void UpdateTempo(StreamHandle stream, std::int16_t kind, std::int32_t value);
// The volume effect's level: `value` percent (100 = unchanged).
void UpdateVol(FxParameters& params, EffectHandle fx, std::int16_t value);

} // namespace sr::audio
