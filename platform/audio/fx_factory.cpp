#include "platform/audio/fx_factory.h"

#include "platform/audio/bass_api.h"
#include "platform/audio/fx_volume.h"

namespace sraudio {

std::unique_ptr<Effect> makeEffect(std::uint32_t type, int priority) {
    switch (type) {
    case BASS_FX_BFX_VOLUME: return std::make_unique<VolumeEffect>(priority);
    default: return nullptr;
    }
}

}  // namespace sraudio
