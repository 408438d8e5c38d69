/*
 * Builds the note texts for the fixed port and repeats the program's state on the LED port. The
 * fixed texts are stored ready to send and must be rebuilt when the channel or velocity setting
 * changes, while the LED messages are chosen at sending time from the settings and the slots'
 * streams. Sending goes through MIDIOut, which drops empty texts, so a control without an LED
 * message needs no test here.
 */
#include "midi/midi_feedback.h"

#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "midi/midi_bindings.h"
#include "midi/midi_devices.h"
#include "midi/midi_state.h"

namespace sr::midi {
namespace {
// Keeps the low byte only: 60 gives 3C, 300 gives 2C.
std::string hex2(int n) {
    const char d[] = "0123456789ABCDEF";
    return {d[(n >> 4) & 15], d[n & 15]};
}
} // namespace

void LoadMIDIOutFixeddatas(FixedMessages& f, const config::Settings& s) {
    Trap("LoadMIDIOutFixeddatas (midi/midi_feedback.cpp)", [&] {
        // Channel digit 0 and velocity 7F give slot 60 the texts 903C7F and 803C7F. MIDIOut needs
        // six characters, so the settings must supply one channel digit and two velocity digits.
        const std::string tail = s.MIDIOutFixedVelHex;
        auto on = [&](int note) { return "9" + s.MIDIOutFixedChanHex + hex2(note) + tail; };
        auto off = [&](int note) { return "8" + s.MIDIOutFixedChanHex + hex2(note) + tail; };
        // Slot n has note n, so the slot count must not pass 0x78, where the control notes begin.
        for (int n = 0; n < audio::kSlotCount; ++n) {
            f.MIDIOutFixedNoteOn[n] = on(n);
            f.MIDIOutFixedNoteOff[n] = off(n);
        }
        f.MIDIOutFixedStopAllOn = on(0x7F), f.MIDIOutFixedStopAllOff = off(0x7F);
        f.MIDIOutFixedAutoMixOn = on(0x7E), f.MIDIOutFixedAutoMixOff = off(0x7E);
        f.MIDIOutFixedTouchPlayOn = on(0x7D), f.MIDIOutFixedTouchPlayOff = off(0x7D);
        f.MIDIOutFixedAutoRepeatOn = on(0x7C), f.MIDIOutFixedAutoRepeatOff = off(0x7C);
        f.MIDIOutFixedPaletteDownOn = on(0x7B), f.MIDIOutFixedPaletteDownOff = off(0x7B);
        f.MIDIOutFixedPaletteUpOn = on(0x7A), f.MIDIOutFixedPaletteUpOff = off(0x7A);
        f.MIDIOutFixedMicOn = on(0x79), f.MIDIOutFixedMicOff = off(0x79);
        f.MIDIOutFixedTalkOverOn = on(0x78), f.MIDIOutFixedTalkOverOff = off(0x78);
    });
}

void PlayModesTogglesMIDIOut(const MidiContext& midi, const std::string& leaveOut) {
    Trap("frmMain.PlayModesTogglesMIDIOut", [&] {
        const config::Settings& s = midi.settings;
        const auto& o = midi.tables.out;
        const auto port = midi.control.ports.MidiOutHandle;
        if (leaveOut != "ckAutoRep")
            MIDIOut(midi, s.Autorepeat != 0 ? o.OutAutoRepeatOn : o.OutAutoRepeatOff, port);
        if (leaveOut != "ckTouch")
            MIDIOut(midi, s.Touch != 0 ? o.OutTouchPlayOn : o.OutTouchPlayOff, port);
        // Any other AutoMix value sends nothing and leaves the LED as it was.
        if (leaveOut != "ckAutoMix") {
            if (s.AutoMix == 0)
                MIDIOut(midi, o.OutAutoMixMode0, port);
            else if (s.AutoMix == 1)
                MIDIOut(midi, o.OutAutoMixMode1, port);
            else if (s.AutoMix == 2)
                MIDIOut(midi, o.OutAutoMixMode2, port);
        }
    });
}

void MIDIOutRefresh(const MidiContext& midi, bool withReset) {
    Trap("MIDIOutRefresh (midi/midi_feedback.cpp)", [&] {
        const auto& o = midi.tables.out;
        const auto port = midi.control.ports.MidiOutHandle;
        // The reset goes first so that the state messages after it have the last word.
        if (withReset)
            MIDIOut(midi, o.OutReset, port);
        for (const std::string* m : {&o.OutTalkOverIdle, &o.OutMicONIdle, &o.OutStopAllIdle,
                                     &o.OutPaletteUpIdle, &o.OutPaletteDownIdle})
            MIDIOut(midi, *m, port);
        PlayModesTogglesMIDIOut(midi, "");
        for (int n = 0; n <= LastBindingSlot(midi.settings); ++n) {
            // The handle is tested before StreamStopped is asked, which therefore gets no 0.
            const audio::StreamHandle stream = midi.jingles[std::size_t(n)].play();
            if (stream != 0)
                MIDIOut(midi, !audio::StreamStopped(stream) ? o.OutJinglePlay[n] : o.OutJingleAvail[n], port);
            else
                MIDIOut(midi, o.OutJingleUnAvail[n], port);
        }
    });
}

} // namespace sr::midi
