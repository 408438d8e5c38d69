#pragma once
// The live source's channel: an address opened as a stream, or a recording device; its place in the
// players' mixer and its fade-in; freeing it.
//
// Thread contract: user-interface thread, except OpenLiveUrl (a worker of its own: it may wait on the
// network).
#include <atomic>
#include <string>

#include "audio/engine_types.h"

namespace sr::audio {

struct AudioGraph;

struct OpenedStream {
    StreamHandle handle = 0;
    int error = 0; // the audio layer's error code when handle is 0
};
// Opens `url`, then `fallback` when that fails, differs and the open is not `abandoned`. With a single
// output the stream plays by itself and frees itself at its end; otherwise it decodes into the mixer.
OpenedStream OpenLiveUrl(const std::string& url, const std::string& fallback, bool singleOutput,
                         const std::atomic<bool>& abandoned);

// The level slides and the mixer entry of a source that has just opened: silent at first, then up to
// `level` over `fadeInMs`. An address's stream (`url`) plays without the playback buffer.
void ConnectLiveChannel(const AudioGraph& graph, StreamHandle channel, bool url, bool singleOutput,
                        float level, std::uint32_t fadeInMs);

// Takes the channel out of the mixer and frees it: a stream is freed, a recording is stopped and, when
// `releaseDevice`, its recording `device` is released too.
void FreeLiveChannel(StreamHandle channel, bool recording, bool releaseDevice, int device);

// Opens recording `device` (0 the default; one already open is used as it is) and makes it current;
// the audio layer's error code, 0 when it opened.
int OpenRecordDevice(int device);
// Starts recording in stereo at the current device's rate; 0 and the error code in `error` when it fails.
StreamHandle StartRecording(int& error);
// Releases the current recording device.
void ReleaseRecordDevice();

} // namespace sr::audio
