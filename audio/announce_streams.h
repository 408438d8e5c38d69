#pragma once
// The two streams of the hourly time announcement: the announce sound and the jingle played after it,
// each a tempo stream over its own decoding source (a stream, else a tracker module), sitting stopped in
// the players' mixer until the tick plays it (or standing alone in single-output mode).
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>

#include "audio/engine_types.h"
#include "audio/jingle_slot.h"

namespace sr::audio {

struct EngineShared;
struct EngineState;

// The announce sound of `fullPath` opened into new streams at volume 1.0 and plugged into the engine's
// players' mixer; 0 when the file is no audio this player opens. The source goes with the stream when
// that is freed.
StreamHandle OpenAnnounceStream(const EngineShared& engine, const std::string& fullPath);
// Frees a stream made here, whichever kind its handle is (0 and freed handles are ignored).
void FreeAnnounceStream(StreamHandle stream);
// A stream's length in whole seconds, rounded half to even.
std::int32_t StreamSeconds(StreamHandle stream);

// The jingle after the announcement, made from the slot `j` as it is now: its file, equaliser, tempo,
// rate, pitch, reverb, cue position, stop-position fade (on the render thread) and volume. It becomes
// the TAJingleStream of `engine`'s values (0 when its file does not open; the previous one is freed first).
struct AfterJingle {
    EffectHandle reverbFX = 0, volFX = 0;
    std::uint64_t cueStart = 0;
    double endOffset = 0; // bytes after the end of the stop fade (0 without a stop position)
};
AfterJingle OpenAfterJingleStream(EngineShared& engine, const JingleSlot& j);
// Frees the jingle after the announcement.
void FreeAfterJingleStream(EngineState& engine);

} // namespace sr::audio
