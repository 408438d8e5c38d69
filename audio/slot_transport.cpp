#include "audio/slot_transport.h"

#include "audio/slot_stop.h"
#include "platform/audio/audio_extensions.h"

namespace sr::audio {

bool StreamPlaying(HSTREAM stream) {
    return BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING;
}

bool StreamStopped(HSTREAM stream) {
    return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
}

void StartStream(HSTREAM stream) {
    BASS_ChannelPlay(stream, FALSE);
}

void StopStream(HSTREAM stream) {
    BASS_ChannelStop(stream);
}

QWORD StreamLength(HSTREAM stream) {
    return BASS_ChannelGetLength(stream, BASS_POS_BYTE);
}

QWORD StreamPosition(HSTREAM stream) {
    return BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
}

void SeekStream(HSTREAM stream, QWORD bytes) {
    BASS_ChannelSetPosition(stream, bytes, BASS_POS_BYTE);
}

double BytesToSeconds(HSTREAM stream, QWORD bytes) {
    return BASS_ChannelBytes2Seconds(stream, bytes);
}

QWORD SecondsToBytes(HSTREAM stream, double seconds) {
    return BASS_ChannelSeconds2Bytes(stream, seconds);
}

double StreamLengthSeconds(HSTREAM stream) {
    return BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
}

void SetLooping(HSTREAM source, bool on) {
    BASS_ChannelFlags(source, on ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
}

bool StreamLooping(HSTREAM source) {
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(source, &info);
    return (info.flags & BASS_SAMPLE_LOOP) != 0;
}

void SetLoopStart(HSTREAM source, QWORD bytes) {
    BASS_ChannelSetPosition(source, bytes, BASS_POS_LOOP);
}

void SetStreamEnd(HSTREAM source, QWORD bytes) {
    BASS_ChannelSetPosition(source, bytes, BASS_POS_END);
}

void SetVolume(HSTREAM stream, float volume) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, volume);
}

void SlideVolume(HSTREAM stream, float volume, DWORD ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, volume, ms);
}

void FadeOutStream(HSTREAM stream, DWORD ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, -1, ms);
}

void SlideLevel(HSTREAM stream, float level, DWORD ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOLDSP, level, ms);
}

void FadeOutLevel(HSTREAM stream, DWORD ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOLDSP, -1, ms);
}

void SetFullVolume(HSTREAM stream) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.0f);
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOLDSP, 1.0f);
}

void ResetEffects(HSTREAM stream) {
    BASS_FXReset(stream);
}

void SetReverbTail(HSTREAM play, int ms) {
    BASS_ChannelSetAttribute(play, BASS_ATTRIB_TAIL, float(ms * 0.001));
}

void DisableBuffering(HSTREAM stream) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_BUFFER, 0);
}

void FillBuffer(HSTREAM stream) {
    BASS_ChannelUpdate(stream, 0);
}

HSYNC SetStopFadeSync(HSTREAM play, QWORD at) {
    return BASS_ChannelSetSync(play, BASS_SYNC_POS | BASS_SYNC_ONETIME, at, FadeOutSync, nullptr);
}

void RemoveSync(HSTREAM stream, HSYNC sync) {
    BASS_ChannelRemoveSync(stream, sync);
}

void FreeStream(HSTREAM stream) {
    BASS_StreamFree(stream);
}

void FreeAnyStream(DWORD handle) {
    if (handle == 0)
        return;
    BASS_StreamFree(handle);
    BASS_MusicFree(handle);
}

bool FilePeak(const std::string& path, float& left, float& right, const std::atomic<bool>* cancel) {
    return sraudio::filePeak(path, left, right, cancel);
}

unsigned long long PlayStateChanges() {
    return sraudio::playStateChanges();
}

bool AudioFileOpens(const std::string& path) {
    if (HSTREAM s = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE)) {
        BASS_StreamFree(s);
        return true;
    }
    if (HMUSIC m = BASS_MusicLoad(FALSE, path.c_str(), 0, 0,
                                  BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN | BASS_MUSIC_RAMPS, 0)) {
        BASS_MusicFree(m);
        return true;
    }
    return false;
}

} // namespace sr::audio
