/*
 * Maps a BASS effect type code to a newly allocated effect object, which the caller owns.
 */
#include "platform/audio/fx_factory.h"

#include "platform/audio/bass_api.h"
#include "platform/audio/fx_peak_eq.h"
#include "platform/audio/fx_reverb.h"
#include "platform/audio/fx_volume.h"

namespace sr::audioplat {

std::unique_ptr<Effect> makeEffect(std::uint32_t type, int priority) {
    switch (type) {
    case BASS_FX_BFX_VOLUME:
        return std::make_unique<VolumeEffect>(priority);
    case BASS_FX_BFX_PEAKEQ:
        // Starts without bands, so it passes sound through unchanged until setParameters sets one.
        return std::make_unique<PeakEqEffect>(priority);
    case BASS_FX_DX8_REVERB:
        // Its constructor already publishes default parameters.
        return std::make_unique<ReverbEffect>(priority);
    default:
        return nullptr;
    }
}

} // namespace sr::audioplat
