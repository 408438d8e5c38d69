/*
 * Ends a playing slot and works out how much of a jingle can be played. A touch stop marks the
 * slot as stopping at once and leaves the rest to BASS: either a volume slide, or a sync that
 * StopSync answers once the reverb has rung out. FadeOutSync and StopSync receive a channel
 * handle, so they look the slot up by its play stream and write at most its Playing flag.
 * EndOffsetCalc has to run before JDurationCalc, which subtracts the offset it leaves in the slot.
 */
#include "audio/slot_stop.h"

#include <algorithm>
#include <cmath>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/error_trap.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {
namespace {

JingleSlot& slotAt(EngineShared& engine, int slot) {
    if (slot < 0 || slot >= kSlotCount)
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    return engine.slotTable.jingles[std::size_t(slot)];
}

} // namespace

void clTouchStop(EngineShared& engine, std::int16_t slot) {
    Trap("clTouchStop (audio/slot_stop.cpp)", [&] {
        TraceSlot(engine, " clTouchStop ", slot);
        JingleSlot& j = slotAt(engine, slot);
        const HSTREAM play = j.play();
        j.setState(kPlayStopping);
        const std::int32_t fadeOut = j.FadeOut.load();
        // The longer of the two decides: a FadeOut of 200 ms against a ReverbTail of 1500 ms rings
        // out, while equal values take the fade.
        if (fadeOut < j.ReverbTail) {
            TraceSlot(engine, " StopSync ", slot);
            // Ahead of the effects (equaliser 5, reverb 10, volume 20): the input is silenced while the
            // reverb's own tail rings on.
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP_PRIORITY, 50);
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP, 0);
            const QWORD p = BASS_ChannelGetPosition(play, BASS_POS_BYTE);
            // The sync point lies one tail length past the present position, so the muted stream
            // has to keep running until it gets there.
            const QWORD t = BASS_ChannelSeconds2Bytes(play, j.ReverbTail / 1000.0);
            j.SyncHandle = std::int32_t(BASS_ChannelSetSync(play, BASS_SYNC_POS | BASS_SYNC_ONETIME, p + t,
                                                            StopSync, &engine.slotTable));
        } else {
            TraceSlot(engine, " FadeOut ", slot);
            // A negative FadeOut is held at 0, since -1 as a DWORD would be a slide of some 49
            // days.
            BASS_ChannelSlideAttribute(play, DWORD(j.FadeAttrib.load()), -1, DWORD(std::max(fadeOut, 0)));
        }
        j.setPlaying(kFalse);
    });
}

void FadeOutSync(SyncHandle, std::uint32_t channel, std::uint32_t, void* user) noexcept {
    auto& table = *static_cast<SlotTable*>(user);
    const int i = FindSlotByPlayStream(table, channel);
    // If no slot holds this stream any more, there is nothing to fade.
    if (i < 0)
        return;
    const SlotPlayback& j = PlaybackAt(table, i);
    const std::int32_t fade = j.FadeOut.load(std::memory_order_relaxed);
    BASS_ChannelSlideAttribute(channel, DWORD(j.FadeAttrib.load(std::memory_order_relaxed)), -1,
                               DWORD(fade > 0 ? fade : 0));
}

void FadeOutSynctmJn(SyncHandle, std::uint32_t, std::uint32_t, void* user) noexcept {
    const auto& l = *static_cast<const EngineState*>(user);
    const std::int32_t fade = l.TAJingleFadeOut.load(std::memory_order_relaxed);
    // The stream to fade is read from the engine state, not taken from the channel the sync fired
    // on.
    BASS_ChannelSlideAttribute(l.TAJingleStream.load(std::memory_order_acquire),
                               DWORD(l.TAJingleFadeAttrib.load(std::memory_order_relaxed)), -1,
                               DWORD(fade > 0 ? fade : 0));
}

void StopSync(SyncHandle, std::uint32_t channel, std::uint32_t, void* user) noexcept {
    auto& table = *static_cast<SlotTable*>(user);
    const int i = FindSlotByPlayStream(table, channel);
    if (i < 0)
        return;
    BASS_ChannelStop(channel);
    // PlayState stays 4 until the refresh timer sees the stop.
    PlaybackAt(table, i).setPlaying(kFalse);
}

void EndOffsetCalc(JingleSlot& j) {
    Trap("EndOffsetCalc (audio/slot_stop.cpp)", [&] {
        j.EndOffset = 0;
        if (j.StopPos != 0) {
            const HSTREAM play = j.play();
            const double length = double(BASS_ChannelGetLength(play, BASS_POS_BYTE));
            const double fade = double(BASS_ChannelSeconds2Bytes(play, j.FadeOut.load() / 1000.0));
            // Playback ends one fade after StopPos: with a length of 1,000,000 bytes, StopPos
            // 600,000 and a fade of 100,000, the last 300,000 bytes are cut off.
            const double offset = length - j.StopPos - fade;
            j.EndOffset = offset < 0 ? 0 : CLng(offset);
        }
    });
}

void JDurationCalc(JingleSlot& j) {
    Trap("JDurationCalc (audio/slot_stop.cpp)", [&] {
        const HSTREAM source = j.source();
        const double length = double(BASS_ChannelGetLength(source, BASS_POS_BYTE));
        // With that offset of 300,000 and a CueStart of 200,000, 500,000 of the 1,000,000 bytes
        // remain.
        const std::int32_t bytes = CLng(length - j.CueStart - j.EndOffset);
        // A cue point past the end gives a negative count: no playable time.
        j.Duration = bytes <= 0 ? 0.0 : BASS_ChannelBytes2Seconds(source, QWORD(bytes));
        if (j.Duration < 0)
            j.Duration = 0;
    });
}

} // namespace sr::audio
