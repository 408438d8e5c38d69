#pragma once
// What the windows do to one of the engine's streams (a jingle's play or source stream, the time
// announcement's, the live source's, an output mixer), in the player's terms. Each is one call of the
// audio layer, or the few calls of one step, with the layer's own results (a length of kUnknownBytes
// when the layer cannot tell).
//
// Thread contract: user-interface thread, except FilePeak.
#include <atomic>
#include <string>

#include "audio/engine_types.h"

namespace sr::audio {

struct SlotTable;

bool StreamPlaying(StreamHandle stream);
// Playing, or stalled waiting for data: neither stopped nor paused.
bool StreamActive(StreamHandle stream);
// Stopped, or no stream at all; a stalled or paused stream is not stopped.
bool StreamStopped(StreamHandle stream);
void StartStream(StreamHandle stream);
void StopStream(StreamHandle stream);

// Lengths and positions in bytes of the stream's own format.
std::uint64_t StreamLength(StreamHandle stream);
std::uint64_t StreamPosition(StreamHandle stream);
void SeekStream(StreamHandle stream, std::uint64_t bytes);
double BytesToSeconds(StreamHandle stream, std::uint64_t bytes);
std::uint64_t SecondsToBytes(StreamHandle stream, double seconds);
double StreamLengthSeconds(StreamHandle stream);

// A stream's loop (a jingle's source stream, or a whole stream that loops): whether it loops, where a
// loop goes back to, where the stream ends.
void SetLooping(StreamHandle source, bool on);
bool StreamLooping(StreamHandle source);
void SetLoopStart(StreamHandle source, std::uint64_t bytes);
void SetStreamEnd(StreamHandle source, std::uint64_t bytes);

// Volume is the jingle's own (fades, velocity, ducking); level is the gain after the effects (the live
// source's, an output's, a reverb tail's stop).
void SetVolume(StreamHandle stream, float volume);
void SlideVolume(StreamHandle stream, float volume, std::uint32_t ms);
// Fades the volume out, then the stream stops.
void FadeOutStream(StreamHandle stream, std::uint32_t ms);
void SlideLevel(StreamHandle stream, float level, std::uint32_t ms);
void FadeOutLevel(StreamHandle stream, std::uint32_t ms);
// Volume and level back to 1, as a fresh start needs after a fade or a tail stop.
void SetFullVolume(StreamHandle stream);

// Clears the effects' state (reverb tail, tempo buffers) before a jump.
void ResetEffects(StreamHandle stream);
void SetReverbTail(StreamHandle play, int ms);
// Plays without the playback buffer, so that the next change is heard at once.
void DisableBuffering(StreamHandle stream);
// Fills the playback buffer now.
void FillBuffer(StreamHandle stream);

// The one-time fade at the stop position `at` (FadeOutSync, bound with `table`, which holds `play`'s
// slot); 0 when the layer refuses it.
SyncHandle SetStopFadeSync(SlotTable& table, StreamHandle play, std::uint64_t at);
void RemoveSync(StreamHandle stream, SyncHandle sync);

void FreeStream(StreamHandle stream);
// Frees a stream or a tracker module, whichever the handle is (0 and freed handles are ignored).
void FreeAnyStream(std::uint32_t handle);
// The peak of each channel of a whole file (0 to 1), decoded on the calling thread (any thread) without
// touching the engine; false when it cannot be opened or `cancel` was set meanwhile.
bool FilePeak(const std::string& path, float& left, float& right, const std::atomic<bool>* cancel);
// Counts every change of a stream's play state and every stream made or freed: while it stands still,
// every stream is in the state it was last seen in.
unsigned long long PlayStateChanges();
// Whether `path` opens as a stream or a tracker module (opened to decode and freed at once).
bool AudioFileOpens(const std::string& path);

} // namespace sr::audio
