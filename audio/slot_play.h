#pragma once
// The one operation behind every press of a jingle button: start an idle slot from its cue point at the
// press velocity, or act on a playing slot by its play mode (restart, fade out, stop at once, release a
// sequence loop, ignore). With auto mix 1 every press first fades the other playing jingles.
//
// Thread contract: user-interface thread. A restart starts QuickFade + 10 ms later (through the engine
// links' After).
#include <cstdint>

namespace sr::audio {

struct EngineShared;

// `velocity`: 0 to 127, -1 for 127; values outside are held within 0 to 127, so that no press plays a
// jingle above its own volume. By value: no caller reads it back.
void clPlay(EngineShared& engine, std::int16_t slot, std::int16_t velocity);

} // namespace sr::audio
