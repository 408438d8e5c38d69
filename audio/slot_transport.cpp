/*
 * Passes stream operations on to BASS under the engine's own handle types, so that callers need
 * not include the BASS headers. The functions keep no state of their own: each works on the handle
 * it is given, and most BASS results are either returned as they come or dropped. The assertions
 * at the top let handles and values cross without conversion, and a mismatch stops the build.
 * SetStopFadeSync is the link to the slot code, as it binds FadeOutSync to the slot table.
 */
#include "audio/slot_transport.h"

#include <type_traits>

#include "audio/jingle_slot.h"
#include "audio/slot_stop.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {

// The engine's handles, byte counts and fade attributes are the layer's values, handed on unchanged.
static_assert(std::is_same_v<StreamHandle, HSTREAM> && std::is_same_v<StreamHandle, HRECORD> &&
              std::is_same_v<StreamHandle, HMUSIC>);
static_assert(std::is_same_v<EffectHandle, HFX> && std::is_same_v<SyncHandle, HSYNC>);
static_assert(kUnknownBytes == QWORD(-1));
// Slot code casts a stored fade attribute straight to the DWORD that BASS_ChannelSlideAttribute
// expects, so these values must stay equal.
static_assert(DWORD(kFadeAttribLinear) == BASS_ATTRIB_VOL &&
              DWORD(kFadeAttribLog) == (BASS_ATTRIB_VOL | BASS_SLIDE_LOG));

bool StreamPlaying(StreamHandle stream) {
    return BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING;
}

bool StreamActive(StreamHandle stream) {
    // The state is read once, so both comparisons judge the same moment.
    const DWORD active = BASS_ChannelIsActive(stream);
    return active == BASS_ACTIVE_PLAYING || active == BASS_ACTIVE_STALLED;
}

bool StreamStopped(StreamHandle stream) {
    return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
}

void StartStream(StreamHandle stream) {
    BASS_ChannelPlay(stream, FALSE);
}

void StopStream(StreamHandle stream) {
    BASS_ChannelStop(stream);
}

std::uint64_t StreamLength(StreamHandle stream) {
    return BASS_ChannelGetLength(stream, BASS_POS_BYTE);
}

std::uint64_t StreamPosition(StreamHandle stream) {
    return BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
}

void SeekStream(StreamHandle stream, std::uint64_t bytes) {
    BASS_ChannelSetPosition(stream, bytes, BASS_POS_BYTE);
}

double BytesToSeconds(StreamHandle stream, std::uint64_t bytes) {
    return BASS_ChannelBytes2Seconds(stream, bytes);
}

std::uint64_t SecondsToBytes(StreamHandle stream, double seconds) {
    return BASS_ChannelSeconds2Bytes(stream, seconds);
}

double StreamLengthSeconds(StreamHandle stream) {
    return BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
}

void SetLooping(StreamHandle source, bool on) {
    // The third argument is the mask of flags to change: passing 0 with it clears the loop flag
    // and leaves the stream's other flags alone.
    BASS_ChannelFlags(source, on ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
}

bool StreamLooping(StreamHandle source) {
    BASS_CHANNELINFO info{};
    BASS_ChannelGetInfo(source, &info);
    return (info.flags & BASS_SAMPLE_LOOP) != 0;
}

void SetLoopStart(StreamHandle source, std::uint64_t bytes) {
    // Moves the point a loop returns to; the playing position stays where it is.
    BASS_ChannelSetPosition(source, bytes, BASS_POS_LOOP);
}

void SetStreamEnd(StreamHandle source, std::uint64_t bytes) {
    BASS_ChannelSetPosition(source, bytes, BASS_POS_END);
}

void SetVolume(StreamHandle stream, float volume) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, volume);
}

void SlideVolume(StreamHandle stream, float volume, std::uint32_t ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, volume, ms);
}

void FadeOutStream(StreamHandle stream, std::uint32_t ms) {
    // For the volume, BASS takes -1 as a fade to silence followed by a stop. A target of 0 would
    // leave the stream running unheard.
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOL, -1, ms);
}

void SlideLevel(StreamHandle stream, float level, std::uint32_t ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOLDSP, level, ms);
}

void FadeOutLevel(StreamHandle stream, std::uint32_t ms) {
    BASS_ChannelSlideAttribute(stream, BASS_ATTRIB_VOLDSP, -1, ms);
}

void SetFullVolume(StreamHandle stream) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.0f);
    // A tail stop in clTouchStop sets this attribute to 0, so restoring the volume alone would
    // leave the next start silent.
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOLDSP, 1.0f);
}

void ResetEffects(StreamHandle stream) {
    BASS_FXReset(stream);
}

void SetReverbTail(StreamHandle play, int ms) {
    // Milliseconds to the seconds BASS takes: 250 becomes 0.25.
    BASS_ChannelSetAttribute(play, BASS_ATTRIB_TAIL, float(ms * 0.001));
}

void DisableBuffering(StreamHandle stream) {
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_BUFFER, 0);
}

void FillBuffer(StreamHandle stream) {
    // A length of 0 leaves the amount to render to BASS.
    BASS_ChannelUpdate(stream, 0);
}

SyncHandle SetStopFadeSync(SlotTable& table, StreamHandle play, std::uint64_t at) {
    // FadeOutSync casts the user pointer back to a SlotTable, so the table has to outlive the
    // sync. The fade length is not fixed here: it is read from the slot when the sync fires.
    return BASS_ChannelSetSync(play, BASS_SYNC_POS | BASS_SYNC_ONETIME, at, FadeOutSync, &table);
}

void RemoveSync(StreamHandle stream, SyncHandle sync) {
    BASS_ChannelRemoveSync(stream, sync);
}

void FreeStream(StreamHandle stream) {
    BASS_StreamFree(stream);
}

void FreeAnyStream(std::uint32_t handle) {
    if (handle == 0)
        return;
    // The handle is of one kind, so the call for the other kind fails and changes nothing.
    BASS_StreamFree(handle);
    BASS_MusicFree(handle);
}

bool FilePeak(const std::string& path, float& left, float& right, const std::atomic<bool>* cancel) {
    return sr::audioplat::filePeak(path, left, right, cancel);
}

unsigned long long PlayStateChanges() {
    return sr::audioplat::playStateChanges();
}

bool AudioFileOpens(const std::string& path) {
    // Tries the two kinds in the same order as openStreams, but judges by the handle alone and
    // does not look at the length.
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
