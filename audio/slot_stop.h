#pragma once
// The ways a playing slot ends: a stop on release or second press (a volume fade, or letting the reverb
// ring out), and the sync procedures that fade a slot at its stop position and end a reverb tail; with
// the end offset and the playable duration that the stop position gives.
#include <cstdint>

#include "audio/engine_types.h"
#include "platform/sync/lock.h"

namespace sr::audio {

struct EngineShared;
struct JingleSlot;

// User-interface thread.
void clTouchStop(EngineShared& engine, std::int16_t slot) SR_NOT_RENDER_THREAD;
void EndOffsetCalc(JingleSlot& j);
void JDurationCalc(JingleSlot& j);

// Sync procedures: called on the render thread (mixer mode) or the audio layer's sync thread. They
// find the slot by its play stream, call the audio layer only, write only the slot's Playing, and take
// no lock. FadeOutSync and StopSync are set with the engine's SlotTable as `user`, FadeOutSynctmJn with
// its EngineState: what they read is what they were bound with.
void FadeOutSync(SyncHandle handle, std::uint32_t channel, std::uint32_t data,
                 void* user) noexcept SR_RENDER_THREAD;
void FadeOutSynctmJn(SyncHandle handle, std::uint32_t channel, std::uint32_t data,
                     void* user) noexcept SR_RENDER_THREAD;
void StopSync(SyncHandle handle, std::uint32_t channel, std::uint32_t data,
              void* user) noexcept SR_RENDER_THREAD;

} // namespace sr::audio
