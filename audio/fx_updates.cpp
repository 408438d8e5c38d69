/*
 * Creates effects on streams and changes them through parameter records that the slots share.
 * Setting up an equaliser attaches the effect, writes its seven bands, then runs the single-band
 * update over them for the final gains. The equaliser and reverb updates first read the effect's
 * present parameters into the record, change a field and write it back, because the record may
 * still hold what another slot's effect left there. Tempo, sample rate and pitch use no record,
 * being attributes of the stream.
 */
#include "audio/fx_updates.h"

#include <cmath>

#include "audio/engine_links.h"
#include "audio/fx_values.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {

// The announcement jingle's equaliser has a record of its own, so its band and centre never mix
// with a slot's.
struct FxParameters::Records {
    BASS_BFX_PEAKEQ EqParams{};
    BASS_BFX_PEAKEQ TAEqParams{};
    BASS_DX8_REVERB ReverbParams{};
    BASS_BFX_VOLUME VolParams{};
};

FxParameters::FxParameters() : m_records(std::make_unique<Records>()) {}
// Defined here because deleting through the unique_ptr needs the complete Records, which the
// header only declares.
FxParameters::~FxParameters() = default;

// Each entry is converted on its own, so a bad one costs only its own band; entries past the
// seventh are ignored.
std::array<float, 7> EqBandCentres(const config::Settings& settings) {
    std::array<float, 7> centres{60, 150, 400, 1000, 2400, 6000, 15000};
    const auto& freqs = settings.EQBandFreqs;
    for (std::size_t k = 0; k < centres.size() && k < freqs.size(); ++k) {
        try {
            centres[k] = float(CDbl(freqs[k]));
        } catch (...) {
        }
    }
    return centres;
}

EffectHandle& TAEqFX() {
    static EffectHandle fx = 0;
    return fx;
}

namespace {

// One effect holds all seven bands and lBand selects the one a set addresses, so the record goes
// out seven times, each with the next band and centre.
void createBands(HFX fx, BASS_BFX_PEAKEQ& p, float gain, float bandwidth, float fQ,
                 const std::array<float, 7>& centres) {
    p.fGain = gain;
    p.fQ = fQ;
    p.fBandwidth = bandwidth;
    p.lChannel = BASS_BFX_CHANALL;
    for (int band = 0; band < kEqBands; ++band) {
        p.lBand = band;
        p.fCenter = centres[std::size_t(band)];
        BASS_FXSetParameters(fx, &p);
    }
}

} // namespace

void SetDSP_EQ(EngineShared& engine, float slot, StreamHandle stream, float gain, float bandwidth, float fQ,
               const std::array<float, 7>& centres, const std::array<float, 7>& gains) {
    Trap("SetDSP_EQ (audio/fx_updates.cpp)", [&] {
        const int index = CInt(double(slot));
        if (index < 0 || index >= kSlotCount)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        HFX& fx = engine.slotTable.arrays.EqFX[std::size_t(index)];
        fx = BASS_ChannelSetFX(stream, BASS_FX_BFX_PEAKEQ, 5);
        createBands(fx, engine.fxParameters.records().EqParams, gain, bandwidth, fQ, centres);
        // createBands gave every band the same gain; this pass replaces it, so gains[k] = 6 ends
        // as -6 dB while centre and bandwidth stay.
        for (int band = 0; band < kEqBands; ++band)
            UpdateFX(engine, fx, std::int16_t(band), CInt(double(gains[std::size_t(band)])));
    });
}

void SetDSP_EQtmJnStrm(EngineShared& engine, float gain, float bandwidth, float fQ,
                       const std::array<float, 7>& centres, const std::array<float, 7>& gains) {
    Trap("SetDSP_EQtmJnStrm (audio/fx_updates.cpp)", [&] {
        TAEqFX() = BASS_ChannelSetFX(engine.state.TAJingleStream.load(), BASS_FX_BFX_PEAKEQ, 0);
        createBands(TAEqFX(), engine.fxParameters.records().TAEqParams, gain, bandwidth, fQ, centres);
        for (int band = 0; band < kEqBands; ++band)
            UpdateFXtmJnStrm(engine.fxParameters, TAEqFX(), std::int16_t(band),
                             CInt(double(gains[std::size_t(band)])));
    });
}

void UpdateFX(EngineShared& engine, EffectHandle fx, std::int16_t band, std::int16_t value) {
    Trap("UpdateFX (audio/fx_updates.cpp)", [&] {
        auto& p = engine.fxParameters.records().EqParams;
        // The read takes lBand as input: left unset, it would fetch the band of an earlier call.
        p.lBand = band;
        BASS_FXGetParameters(fx, &p);
        p.fGain = -float(value);
        BASS_FXSetParameters(fx, &p);
        // Reads the band back so that the label gets the gain the effect holds rather than the one
        // asked for.
        p.lBand = band;
        BASS_FXGetParameters(fx, &p);
        Installed(engine.links).EqGainSet(band, p.fGain);
    });
}

void UpdateFXtmJnStrm(FxParameters& params, EffectHandle fx, std::int16_t band, std::int16_t value) {
    Trap("UpdateFXtmJnStrm (audio/fx_updates.cpp)", [&] {
        auto& p = params.records().TAEqParams;
        p.lBand = band;
        BASS_FXGetParameters(fx, &p);
        p.fGain = -float(value);
        BASS_FXSetParameters(fx, &p);
    });
}

void UpdateReverb(FxParameters& params, EffectHandle fx, std::int16_t value) {
    Trap("UpdateReverb (audio/fx_updates.cpp)",
         [&] { SetReverb(params, fx, float(value), float(ReverbMixDb(value))); });
}

void SetReverb(FxParameters& params, EffectHandle fx, float timeMs, float mixDb) {
    auto& p = params.records().ReverbParams;
    BASS_FXGetParameters(fx, &p);
    p.fReverbTime = timeMs;
    BASS_FXSetParameters(fx, &p);
    // If the effect refused the time, this read puts the time it kept back into the record, so the
    // mix is not refused along with it.
    BASS_FXGetParameters(fx, &p);
    p.fReverbMix = mixDb;
    BASS_FXSetParameters(fx, &p);
}

void UpdateTempo(StreamHandle stream, std::int16_t kind, std::int32_t value) {
    Trap("UpdateTempo (audio/fx_updates.cpp)", [&] {
        switch (kind) {
        case 0:
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_TEMPO, float(value));
            break;
        case 1:
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_TEMPO_FREQ, float(value));
            break;
        case 2:
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_TEMPO_PITCH, float(value));
            break;
        default:
            break;
        }
    });
}

void UpdateVol(FxParameters& params, EffectHandle fx, std::int16_t value) {
    auto& p = params.records().VolParams;
    // A linear factor: 50 gives 0.5.
    p.fVolume = float(value * 0.01);
    BASS_FXSetParameters(fx, &p);
}

} // namespace sr::audio
