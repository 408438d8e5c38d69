// Settings of this layer beyond the audio calls the program makes: where https streams find the
// certificate authorities they trust, what a call that waits on the network does meanwhile, and when
// freed effect memory is kept for the effects made next.
#pragma once

#include <atomic>
#include <string>

#define SRAUDIO_EXT_API __attribute__((visibility("default")))

namespace sr::audioplat {

// Certificate authorities for https streams (a PEM bundle); Debian's bundle unless set.
SRAUDIO_EXT_API void setCertificateAuthorities(const std::string& pemFile);
SRAUDIO_EXT_API std::string certificateAuthorities();
// Called about every 5 ms while BASS_StreamCreateURL waits for a server, on the calling thread
// (the user-interface thread passes its event pump here, so that no window freezes).
SRAUDIO_EXT_API void setWaitPump(void (*pump)(void* user), void* user);
void runWaitPump();

// The peak of each channel of a whole audio file or tracker module (0 to 1, the louder of a stereo pair's
// sides in each), decoded on the calling thread without touching the engine; false when the file cannot
// be opened or `cancel` was set meanwhile. A mono file gives the same peak on both sides.
SRAUDIO_EXT_API bool filePeak(const std::string& path, float& left, float& right,
                              const std::atomic<bool>* cancel = nullptr);

// Counts every change of a channel's play state (a start, a stop, an end, a fade reaching silence) and
// every channel made or freed: while it stands still, every channel is in the state it was last seen in.
SRAUDIO_EXT_API unsigned long long playStateChanges();

// While held (holds nest), the memory of effects freed meanwhile stays with this layer for the effects
// made next, instead of going back to the system to be mapped and faulted in anew: reopening a palette
// frees every reverb's delay lines and then makes as many again. The last release gives back what is
// still unused.
SRAUDIO_EXT_API void holdEffectMemory();
SRAUDIO_EXT_API void releaseEffectMemory();

// Render periods that came late since the library was loaded (an output that ran dry: a click on air).
SRAUDIO_EXT_API unsigned long long latePeriods();

// Whether the initialised output `device` lost its sound server and is not back yet (it is opened again on
// the server once one of that name answers); `losses` receives how often it was lost so far. Only an output
// on a JACK server is ever lost this way.
SRAUDIO_EXT_API bool outputLost(unsigned device, unsigned* losses);

} // namespace sr::audioplat
