// Makes the effect objects behind BASS_ChannelSetFX.
#pragma once

#include <memory>

#include "platform/audio/effect.h"

namespace sr::audioplat {

// Null for a type this layer does not provide.
std::unique_ptr<Effect> makeEffect(std::uint32_t type, int priority);

} // namespace sr::audioplat
