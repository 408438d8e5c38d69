/*
 * Handles a press on a jingle button. clPlay hands a slot that is not playing to start; for a
 * playing one it chooses between releasing a loop, restarting, fading and stopping, by the slot's
 * sequence flag and play mode. start sets the loop on the source stream and the position and level
 * on the play stream before it plays. The slot's state records what the last press did, and later
 * presses and the delayed restart decide by it, so each fade has to come with its state change.
 */
#include "audio/slot_play.h"

#include <algorithm>
#include <cmath>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_stop.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {
namespace {

DWORD loopPoint(double bytes) {
    // Negative positions are held at 0; cast directly, -5 would become 4294967291.
    return DWORD(std::max<std::int32_t>(CLng(bytes), 0));
}

void autoMixOthers(EngineShared& engine, int slot) {
    const auto& s = Handed(engine.settings);
    auto& links = engine.state;
    const DWORD attrib = DWORD(s.FadeAttrib);
    // A negative time would turn into a huge unsigned one, so it is held at 0.
    const DWORD time = DWORD(std::max<int>(s.AutoMixTime, 0));
    auto& table = engine.slotTable.jingles;
    for (int k = 0; k <= LastSlotInUse(s); ++k) {
        // Skips the pressed slot and the gap between the last palette slot in use and the first
        // hot one.
        if (k == slot || !(k <= s.MaxJID || k >= kHotSlotBase))
            continue;
        JingleSlot& other = table[std::size_t(k)];
        if (BASS_ChannelIsActive(other.play()) == BASS_ACTIVE_PLAYING && other.NoAutomix == 0) {
            // A slide of the volume to -1 makes BASS fade the channel out and then stop it.
            BASS_ChannelSlideAttribute(other.play(), attrib, -1, time);
            // Stopping, so that ducking, which slides the same volume, leaves the fade alone.
            other.setState(kPlayStopping);
        }
    }
    BASS_ChannelSlideAttribute(links.TAJingleStream.load(), attrib, -1, time);
    if (s.NoAutomixLive == 0) {
        BASS_ChannelSlideAttribute(links.LiveStream, attrib, -1, time);
        Installed(engine.links).StartAutoMixStreamTimer(s.AutoMixTime);
    }
}

// Starts the fade only; the caller sets kPlayStopping, by which the next press knows that a fade
// is running.
void fadeOut(const JingleSlot& j) {
    BASS_ChannelSlideAttribute(j.play(), DWORD(j.FadeAttrib.load()), -1,
                               DWORD(std::max(j.FadeOut.load(), 0)));
}

void start(EngineShared& engine, std::int16_t slot, JingleSlot& j, std::int16_t velocity) {
    const auto& s = Handed(engine.settings);
    auto& links = engine.state;
    auto& view = Installed(engine.views.buttons);
    // Returns before anything in the slot is changed, so a press that is held back leaves no trace
    // in its state.
    if (s.AutoMix == 2 && links.MinRemaining != 0) {
        Installed(engine.links).PressHeldBack();
        return;
    }
    const HSTREAM source = j.source(), play = j.play();
    const QWORD length = BASS_ChannelGetLength(source, BASS_POS_BYTE);
    // BASS reports a failed length query as QWORD(-1); then, as with an empty source, there is
    // nothing to play.
    if (length == 0 || length == QWORD(-1))
        return;
    TraceSlot(engine, " clPlay ", slot);
    view.SlotChanged(slot, SlotEvent::Starting);
    j.setPlaying(kTrue);
    if (j.Seq != 0 || j.Loop != 0) {
        BASS_ChannelFlags(source, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        // Seq wins when both flags are set: it repeats from LoopIn to LoopOut, while a plain loop
        // repeats the whole source.
        if (j.Seq != 0) {
            BASS_ChannelSetPosition(source, loopPoint(j.LoopIn), BASS_POS_LOOP);
            BASS_ChannelSetPosition(source, loopPoint(j.LoopOut), BASS_POS_END);
        } else {
            // Both ends are set explicitly because points from an earlier sequence play could
            // still be on the source.
            BASS_ChannelSetPosition(source, 0, BASS_POS_LOOP);
            BASS_ChannelSetPosition(source, length, BASS_POS_END);
        }
    } else {
        BASS_ChannelFlags(source, 0, BASS_SAMPLE_LOOP);
    }
    BASS_ChannelSetPosition(play, loopPoint(j.CueStart), BASS_POS_BYTE);
    // Velocity 127 gives 1.0 and 64 about 0.5. The short slide also replaces a fade that is still
    // running on the volume.
    j.StartLevel = float(velocity / 127.0);
    BASS_ChannelSlideAttribute(play, BASS_ATTRIB_VOL, j.StartLevel, 10);
    BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP, 1.0f); // undoes a reverb-tail stop
    if (j.SyncHandle != 0) {
        // An earlier tail stop must not cut this play.
        BASS_ChannelRemoveSync(play, HSYNC(j.SyncHandle));
        j.SyncHandle = 0;
    }
    BASS_ChannelPlay(play, FALSE);
    // A StopPos of 0 means no stop position. The sync gets the address of the slot table, which
    // therefore has to outlive the stream.
    if (j.StopPos != 0)
        BASS_ChannelSetSync(play, BASS_SYNC_POS | BASS_SYNC_ONETIME, loopPoint(j.StopPos), FadeOutSync,
                            &engine.slotTable);
    // Success is judged by the channel's activity; one that is still stopped puts the slot back to
    // idle, so the next press tries again.
    if (BASS_ChannelIsActive(play) == BASS_ACTIVE_STOPPED) {
        Installed(engine.links).AudioError("Can't play jingle stream from the main button palette");
        j.setState(kPlayIdle);
        j.setPlaying(kFalse);
        return;
    }
    view.SlotChanged(slot, SlotEvent::Playing);
    j.setPlaying(kTrue);
    j.setState(kPlayStarted);
}

} // namespace

void clPlay(EngineShared& engine, std::int16_t slot, std::int16_t velocity) {
    Trap("clPlay (audio/slot_play.cpp)", [&] {
        auto& links = engine.state;
        const auto& s = Handed(engine.settings);
        // Stored ahead of the MIDI learn check, so a press in learn mode plays nothing but still
        // records its slot.
        links.LastPlayedJID = slot;
        if (links.MIDILearn == 1)
            return;
        // -1 stands for a press without a velocity and plays at full level; the clamp below keeps
        // the level start derives within 0 to 1.
        if (velocity == -1)
            velocity = 127;
        const std::int16_t level = std::clamp<std::int16_t>(velocity, 0, 127);
        if (s.AutoMix == 1)
            autoMixOthers(engine, slot);
        if (slot < 0 || slot >= kSlotCount)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        JingleSlot& j = engine.slotTable.jingles[std::size_t(slot)];
        const HSTREAM play = j.play();
        if (play == 0)
            return;
        if (links.IdleClockShown == 1) {
            links.IdleClockShown = 0;
            Installed(engine.links).ClearIdleClock();
        }
        if (BASS_ChannelIsActive(play) != BASS_ACTIVE_PLAYING) {
            start(engine, slot, j, level);
            return;
        }

        // With a modifier key held, a press does nothing to a playing jingle, though it can still
        // start a silent one.
        if (links.CtrlDown != 0 || links.ShiftDown != 0 || links.AltDown != 0)
            return;
        if (j.Seq != 0) {
            const HSTREAM source = j.source();
            // Without LoopFadeOut the loop is opened up: the end moves from LoopOut to the full
            // length and looping goes off, so the jingle plays on through its tail.
            if (j.LoopFadeOut == 0) {
                BASS_ChannelSetPosition(source, BASS_ChannelGetLength(source, BASS_POS_BYTE), BASS_POS_END);
                BASS_ChannelFlags(source, 0, BASS_SAMPLE_LOOP);
                Installed(engine.views.buttons).SlotChanged(slot, SlotEvent::SequenceReleased);
            }
            const double p = double(BASS_ChannelGetPosition(play, BASS_POS_BYTE));
            const std::uint8_t state = j.state();
            // Before LoopIn a press fades out at once. Past it, the first press releases the loop
            // (or fades, with LoopFadeOut), the next one fades, and one during the fade ends it
            // immediately with a slide of zero length.
            if (state == kPlayStarted && p < j.LoopIn) {
                fadeOut(j);
                j.setState(kPlayStopping);
            } else if (state == kPlayStarted && p > j.LoopIn) {
                if (j.LoopFadeOut != 0) {
                    fadeOut(j);
                    j.setState(kPlayStopping);
                } else {
                    j.setState(kPlayLoopReleased);
                }
            } else if (state == kPlayLoopReleased) {
                fadeOut(j);
                j.setState(kPlayStopping);
            } else if (state == kPlayStopping) {
                BASS_ChannelSlideAttribute(play, DWORD(j.FadeAttrib.load()), -1, 0);
                j.setState(kPlayIdle);
            }
            return;
        }

        const std::uint8_t mode = j.PlayMod;
        // A slot mode of 0 defers to the settings, Autorepeat before Touch; with neither on, the
        // last branch stops the jingle. A mode above 3 has no effect on a playing slot.
        if (mode == 1 || (mode == 0 && s.Autorepeat == 1)) {
            // This fade runs on VOLDSP, which start sets back to 1.
            BASS_ChannelSlideAttribute(play, BASS_ATTRIB_VOLDSP, 0, DWORD(std::max<int>(links.QuickFade, 0)));
            // Starts again once the quick fade is over; a stop, a reload or a press that changed the
            // slot's state meanwhile leaves it as that made it.
            const std::uint8_t state = j.state();
            // Due 10 after the fade's end: a quick fade of 200 gives 210. `engine` is captured by
            // reference and must outlive the timer.
            Installed(engine.links).After(links.QuickFade + 10, [&engine, slot, play, state, level] {
                JingleSlot& again = engine.slotTable.jingles[std::size_t(slot)];
                if (again.play() != play || again.state() != state ||
                    BASS_ChannelIsActive(play) != BASS_ACTIVE_PLAYING)
                    return;
                BASS_ChannelStop(play);
                start(engine, slot, again, level);
            });
        } else if (mode == 2 || (mode == 0 && s.Touch == 1)) {
            // Clears what the effects still hold, so the tail of the fading play does not sound
            // into the new one.
            if (j.state() == kPlayStopping)
                BASS_FXReset(play);
            start(engine, slot, j, level);
        } else if (mode == 0 || mode == 3) {
            // The first press begins the stop and sets kPlayStopping below; a second press during
            // it lands here and cuts the sound at once.
            if (j.state() == kPlayStopping) {
                BASS_ChannelStop(play);
                j.setState(kPlayIdle);
                j.setPlaying(kFalse);
            } else {
                clTouchStop(engine, slot);
                j.setState(kPlayStopping);
            }
        }
    });
}

} // namespace sr::audio
