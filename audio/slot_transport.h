#pragma once
// What the windows do to one of the engine's streams (a jingle's play or source stream, the time
// announcement's, the live source's, an output mixer), in the player's terms. Each is one call of the
// audio layer, or the few calls of one step, with the layer's own results (a length of QWORD(-1) when
// the layer cannot tell).
//
// Thread contract: user-interface thread, except FilePeak.
#include <atomic>
#include <string>

#include "platform/audio/bass_api.h"

namespace sr::audio {

bool StreamPlaying(HSTREAM stream);
// Stopped, or no stream at all; a stalled or paused stream is not stopped.
bool StreamStopped(HSTREAM stream);
void StartStream(HSTREAM stream);
void StopStream(HSTREAM stream);

// Lengths and positions in bytes of the stream's own format.
QWORD StreamLength(HSTREAM stream);
QWORD StreamPosition(HSTREAM stream);
void SeekStream(HSTREAM stream, QWORD bytes);
double BytesToSeconds(HSTREAM stream, QWORD bytes);
QWORD SecondsToBytes(HSTREAM stream, double seconds);
double StreamLengthSeconds(HSTREAM stream);

// A stream's loop (a jingle's source stream, or a whole stream that loops): whether it loops, where a
// loop goes back to, where the stream ends.
void SetLooping(HSTREAM source, bool on);
bool StreamLooping(HSTREAM source);
void SetLoopStart(HSTREAM source, QWORD bytes);
void SetStreamEnd(HSTREAM source, QWORD bytes);

// Volume is the jingle's own (fades, velocity, ducking); level is the gain after the effects (the live
// source's, an output's, a reverb tail's stop).
void SetVolume(HSTREAM stream, float volume);
void SlideVolume(HSTREAM stream, float volume, DWORD ms);
// Fades the volume out, then the stream stops.
void FadeOutStream(HSTREAM stream, DWORD ms);
void SlideLevel(HSTREAM stream, float level, DWORD ms);
void FadeOutLevel(HSTREAM stream, DWORD ms);
// Volume and level back to 1, as a fresh start needs after a fade or a tail stop.
void SetFullVolume(HSTREAM stream);

// Clears the effects' state (reverb tail, tempo buffers) before a jump.
void ResetEffects(HSTREAM stream);
void SetReverbTail(HSTREAM play, int ms);
// Plays without the playback buffer, so that the next change is heard at once.
void DisableBuffering(HSTREAM stream);
// Fills the playback buffer now.
void FillBuffer(HSTREAM stream);

// The one-time fade at the stop position `at` (FadeOutSync); 0 when the layer refuses it.
HSYNC SetStopFadeSync(HSTREAM play, QWORD at);
void RemoveSync(HSTREAM stream, HSYNC sync);

void FreeStream(HSTREAM stream);
// Frees a stream or a tracker module, whichever the handle is (0 and freed handles are ignored).
void FreeAnyStream(DWORD handle);
// The peak of each channel of a whole file (0 to 1), decoded on the calling thread (any thread) without
// touching the engine; false when it cannot be opened or `cancel` was set meanwhile.
bool FilePeak(const std::string& path, float& left, float& right, const std::atomic<bool>* cancel);
// Counts every change of a stream's play state and every stream made or freed: while it stands still,
// every stream is in the state it was last seen in.
unsigned long long PlayStateChanges();
// Whether `path` opens as a stream or a tracker module (opened to decode and freed at once).
bool AudioFileOpens(const std::string& path);

} // namespace sr::audio
