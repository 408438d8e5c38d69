#pragma once
// The engine's own names for what it hands the windows of the audio layer: the handles of streams,
// effects and syncs, and the byte counts of a stream's format. They hold the layer's values unchanged;
// only audio/ includes the layer's header, so a window cannot call the layer itself.
#include <cstdint>

namespace sr::audio {

// A stream of any kind: a file or tracker-module stream, a tempo stream, a mixer, a split, a
// recording. 0 is no stream.
using StreamHandle = std::uint32_t;
// One effect on a stream's chain; 0 is none.
using EffectHandle = std::uint32_t;
// A sync set on a stream; 0 is none.
using SyncHandle = std::uint32_t;

// Lengths and positions are byte counts of the stream's own format (std::uint64_t); this one is the
// layer's answer when it cannot tell.
inline constexpr std::uint64_t kUnknownBytes = ~std::uint64_t{0};

} // namespace sr::audio
