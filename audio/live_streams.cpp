/*
 * Wraps the BASS calls behind the live source, from opening it to freeing it. A handle made by
 * OpenLiveUrl or StartRecording goes to ConnectLiveChannel and at the end to FreeLiveChannel.
 * `singleOutput` must be the same for the open and the connect, since it decides whether the
 * stream is a decoding one, as the mixer needs. StartRecording and ReleaseRecordDevice act on
 * BASS's current recording device, so OpenRecordDevice has to come first.
 */
#include "audio/live_streams.h"

#include "audio/audio_devices.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {

OpenedStream OpenLiveUrl(const std::string& url, const std::string& fallback, bool singleOutput,
                         const std::atomic<bool>& abandoned) {
    const DWORD flags = singleOutput ? BASS_STREAM_AUTOFREE : BASS_STREAM_DECODE;
    OpenedStream out;
    out.handle = BASS_StreamCreateURL(url.c_str(), 0, flags, nullptr, nullptr);
    // `abandoned` is read after the first attempt returns, so giving up during a long wait skips
    // the second attempt.
    if (out.handle == 0 && !abandoned.load() && fallback != url)
        out.handle = BASS_StreamCreateURL(fallback.c_str(), 0, flags, nullptr, nullptr);
    // BASS keeps the error code per thread and for the last call only, so it is read here, before
    // any other BASS call; after two failures it is the fallback's.
    out.error = out.handle == 0 ? BASS_ErrorGetCode() : 0;
    return out;
}

void ConnectLiveChannel(const AudioGraph& graph, StreamHandle channel, bool url, bool singleOutput,
                        float level, std::uint32_t fadeInMs) {
    if (url) {
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_BUFFER, 0);
        BASS_ChannelUpdate(channel, 0);
    }
    // Silence comes before the mixer entry; otherwise the first audio mixed could be heard at full
    // level before the fade-in starts.
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOLDSP, 0, 0);
    BASS_ChannelUpdate(channel, 0);
    if (!singleOutput) {
        // BASS refuses to add a channel that is already in a mixer, so it is taken out first.
        BASS_Mixer_ChannelRemove(channel);
        BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOLDSP, 0, 0);
        BASS_Mixer_StreamAddChannel(graph.PlayerMixer, channel, BASS_MIXER_CHAN_BUFFER);
    }
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOLDSP, level, fadeInMs);
}

void FreeLiveChannel(StreamHandle channel, bool recording, bool releaseDevice, int device) {
    BASS_Mixer_ChannelRemove(channel);
    if (recording) {
        BASS_ChannelStop(channel);
        // BASS_RecordFree frees the current device; when `device` can't be selected nothing is
        // freed, rather than some other device.
        if (releaseDevice && BASS_RecordSetDevice(DWORD(device)))
            BASS_RecordFree();
    } else {
        BASS_StreamFree(channel);
    }
}

int OpenRecordDevice(int device) {
    if (!BASS_RecordInit(device == 0 ? -1 : device) && BASS_ErrorGetCode() != BASS_ERROR_ALREADY)
        return BASS_ErrorGetCode();
    BASS_RecordSetDevice(DWORD(device));
    return 0;
}

StreamHandle StartRecording(int& error) {
    BASS_RECORDINFO info{};
    BASS_RecordGetInfo(&info);
    const HRECORD rec = BASS_RecordStart(info.freq, 2, 0, nullptr, nullptr);
    error = rec == 0 ? BASS_ErrorGetCode() : 0;
    return rec;
}

void ReleaseRecordDevice() {
    BASS_RecordFree();
}

} // namespace sr::audio
