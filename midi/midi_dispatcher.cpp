/*
 * Turns received MIDI messages into actions of the program. A tick takes entries from the ring
 * that the input callback fills, splits each short message into its full text, a four-digit prefix
 * and a value, lets classify choose one Row and has handle carry it out through MidiActions, with
 * LED and fixed-port echoes. In learn mode the message goes to learnMessage instead. The ring's
 * read position and DispatcherState carry over between ticks, which is how a palette press can
 * wait. An empty ring puts the timer to rest, and WakeTimerMIDI starts it again.
 */
#include "midi/midi_dispatcher.h"

#include <string>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/vb_convert.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_message.h"
#include "midi/midi_state.h"
#include "midi/midi_supervision.h"
#include "platform/ui/timer.h"

namespace sr::midi {
namespace {

// What a message was recognised as. The release and scroll rows come from comparing all six
// digits, the fader and press rows from the first four.
enum class Row {
    None,
    ScrollAnti,
    ScrollClock,
    UpRelease,
    DownRelease,
    ToggleRelease,
    StopRelease,
    TalkOverRelease,
    MicRelease,
    MainVolume,
    AutoMixTime,
    UpPress,
    DownPress,
    AutoRepeatPress,
    TouchPress,
    AutoMixPress,
    StopPress,
    TalkOverPress,
    MicPress,
    JingleRelease,
    JinglePress,
};

struct Match {
    Row row = Row::None;
    int slot = -1;
};

// Slots above MaxJID and below kHotSlotBase are passed over, so bindings left there have no
// effect.
bool scanned(int n, const config::Settings& s) {
    return n <= int(s.MaxJID) || n >= audio::kHotSlotBase;
}

// What a tick reads and drives, found once by the tick and handed to each step.
class Dispatch {
public:
    Dispatch(const MidiContext& midi, MidiActions& actions)
        : m_midi(midi), m_tables(midi.tables), m_fixed(midi.control.fixed), m_ports(midi.control.ports),
          m_actions(actions) {}

    Match classify(const std::string& full, const std::string& prefix) const;
    void handle(const Match& m, int value) const;
    // To the LED port and to the fixed port.
    void led(const std::string& m) const;
    void fixed(const std::string& m) const;
    const MidiTables& tables() const { return m_tables; }
    const FixedMessages& fixedMessages() const { return m_fixed; }
    MidiActions& actions() const { return m_actions; }

private:
    void slotLed(int n) const;
    void mainVolumeFader(int value) const;
    void autoMixTimeFader(int value) const;
    void jingleRelease(int n) const;
    void jinglePress(int n, int value) const;

    const MidiContext& m_midi;
    const MidiTables& m_tables;
    const FixedMessages& m_fixed;
    const MidiPorts& m_ports;
    MidiActions& m_actions;
};

// The first match wins, so the order matters. Within the controls, and again within the slots,
// full texts come before prefixes: with a release bound to 903C00 and the press to 903C, the
// message 903C00 fits both and must count as the release. The controls come before the slots, so a
// binding shared by both goes to the control.
Match Dispatch::classify(const std::string& full, const std::string& prefix) const {
    const auto& b = m_tables.in;
    // While DeviceSingleActive is 1 the talk-over and microphone rows are skipped, so their
    // messages can still match a later row such as a slot.
    const bool single = m_midi.settings.DeviceSingleActive == 1;
    auto eq = [](const std::string& text, const std::string& binding) {
        return Bound(binding) && text == binding;
    };
    if (eq(full, b.InPaletteScrollAntiClockwise))
        return {Row::ScrollAnti};
    if (eq(full, b.InPaletteScrollClockwise))
        return {Row::ScrollClock};
    if (eq(full, b.InPaletteUpRelease))
        return {Row::UpRelease};
    if (eq(full, b.InPaletteDownRelease))
        return {Row::DownRelease};
    if (eq(full, b.InAutoRepeatRelease) || eq(full, b.TouchPlayRelease) || eq(full, b.InAutoMixRelease))
        return {Row::ToggleRelease};
    if (eq(full, b.InStopAllRelease))
        return {Row::StopRelease};
    if (!single && eq(full, b.InTalkOverRelease))
        return {Row::TalkOverRelease};
    if (!single && eq(full, b.InMicONRelease))
        return {Row::MicRelease};
    if (eq(prefix, b.InMainVolume))
        return {Row::MainVolume};
    if (eq(prefix, b.InAutoMixTime))
        return {Row::AutoMixTime};
    if (eq(prefix, b.InPaletteUpPress))
        return {Row::UpPress};
    if (eq(prefix, b.InPaletteDownPress))
        return {Row::DownPress};
    if (eq(prefix, b.InAutoRepeatPress))
        return {Row::AutoRepeatPress};
    if (eq(prefix, b.TouchPlayPress))
        return {Row::TouchPress};
    if (eq(prefix, b.InAutoMixPress))
        return {Row::AutoMixPress};
    if (eq(prefix, b.InStopAllPress))
        return {Row::StopPress};
    if (!single && eq(prefix, b.InTalkOverPress))
        return {Row::TalkOverPress};
    if (!single && eq(prefix, b.InMicONPress))
        return {Row::MicPress};
    const int last = LastBindingSlot(m_midi.settings);
    for (int n = 0; n <= last; ++n)
        if (scanned(n, m_midi.settings) && eq(full, b.JingleRelease[n]))
            return {Row::JingleRelease, n};
    for (int n = 0; n <= last; ++n)
        if (scanned(n, m_midi.settings) && eq(prefix, b.JinglePress[n]))
            return {Row::JinglePress, n};
    return {};
}

void Dispatch::led(const std::string& m) const {
    MIDIOut(m_midi, m, m_ports.MidiOutHandle);
}
void Dispatch::fixed(const std::string& m) const {
    MIDIOut(m_midi, m, m_ports.MidiOutFixedHandle);
}

void Dispatch::slotLed(int n) const {
    const auto& o = m_tables.out;
    const audio::StreamHandle stream = m_midi.jingles[std::size_t(n)].play();
    if (stream != 0)
        led(!audio::StreamStopped(stream) ? o.OutJinglePlay[n] : o.OutJingleAvail[n]);
    else
        led(o.OutJingleUnAvail[n]);
}

void Dispatch::mainVolumeFader(int value) const {
    config::Settings& s = m_midi.settings;
    const int n = MainVolumeFromFader(value, m_tables.in.InMainVolumeReverse == 1);
    s.DeviceVolume[0] = std::uint8_t(n);
    m_actions.showMainVolume(n);
    audio::SetMainVolume(m_midi.graph, n, s.DeviceSingleActive == 1, 5);
    m_actions.setMidiDeviceLabel(m_actions.caption(CaptionOf::lblGenVol) + " " + std::to_string(n) + " %",
                                 false);
}

void Dispatch::autoMixTimeFader(int value) const {
    const int t = AutoMixTimeFromFader(value, m_tables.in.InAutoMixTimeReverse == 1);
    m_midi.settings.AutoMixTime = std::int16_t(t);
    m_actions.showAutoMixTime(t);
    m_actions.setMidiDeviceLabel(m_actions.caption(CaptionOf::lblAmx) + " " + std::to_string(t), false);
}

void Dispatch::jingleRelease(int n) const {
    fixed(m_fixed.MIDIOutFixedNoteOff[n]);
    const auto& j = m_midi.jingles[std::size_t(n)];
    const config::Settings& s = m_midi.settings;
    // With Seq at 0, PlayMod 2 stops on release whether Touch is 0 or 1, PlayMod 0 only when Touch
    // is 1. The slot LED is sent afterwards, so that it is chosen after the stop request.
    if (j.Seq == 0) {
        if ((s.Touch == 1 && (j.PlayMod == 0 || j.PlayMod == 2)) || (s.Touch == 0 && j.PlayMod == 2))
            m_actions.clTouchStop(std::int16_t(n));
    }
    slotLed(n);
}

void Dispatch::jinglePress(int n, int value) const {
    const std::int16_t velocity = ScaleVelocity(m_tables.in.JingleVelocity[n], value);
    led(m_tables.out.OutJingleDown[n]);
    fixed(m_fixed.MIDIOutFixedNoteOn[n]);
    m_actions.clPlay(std::int16_t(n), velocity);
}

void Dispatch::handle(const Match& m, int value) const {
    auto& a = m_actions;
    const auto& o = m_tables.out;
    const auto& f = m_fixed;
    switch (m.row) {
    case Row::None:
        return;
    case Row::ScrollAnti:
        a.stopPaletteHold(true);
        if (a.paletteListIndex() > 0)
            a.evbtUp();
        return;
    case Row::ScrollClock:
        a.stopPaletteHold(false);
        if (a.paletteListIndex() < a.paletteListCount() - 1)
            a.evBtDn();
        return;
    case Row::UpRelease:
        led(o.OutPaletteUpIdle);
        fixed(f.MIDIOutFixedPaletteUpOff);
        a.stopPaletteHold(true);
        return;
    case Row::DownRelease:
        led(o.OutPaletteDownIdle);
        fixed(f.MIDIOutFixedPaletteDownOff);
        a.stopPaletteHold(false);
        return;
    case Row::ToggleRelease:
        // Three release bindings share this row, so the empty name has the state LED of all the
        // toggles sent, replacing whichever pressed LED was lit.
        PlayModesTogglesMIDIOut(m_midi, "");
        return;
    case Row::StopRelease:
        led(o.OutStopAllIdle);
        fixed(f.MIDIOutFixedStopAllOff);
        return;
    case Row::TalkOverRelease:
        return; // consumed: talk-over latches on its press
    case Row::MicRelease:
        a.MicRelease();
        return;
    case Row::MainVolume:
        mainVolumeFader(value);
        return;
    case Row::AutoMixTime:
        autoMixTimeFader(value);
        return;
    case Row::UpPress:
        // The tick has already sent the pressed LED and the note-on, before testing whether the
        // list is enabled, so neither is repeated here.
        a.startPaletteHold(true);
        a.evbtUp();
        return;
    case Row::DownPress:
        a.startPaletteHold(false);
        a.evBtDn();
        return;
    case Row::AutoRepeatPress:
        led(o.OutAutoRepeatPressed);
        a.ckAutoRepTog();
        return;
    case Row::TouchPress:
        led(o.OutTouchPlayPressed);
        a.ckTouchTog();
        return;
    case Row::AutoMixPress:
        led(o.OutAutoMixPressed);
        a.ckAutoMixTog();
        return;
    case Row::StopPress:
        led(o.OutStopAllPressed);
        fixed(f.MIDIOutFixedStopAllOn);
        a.evStop();
        return;
    case Row::TalkOverPress:
        a.TalkOverTog();
        return;
    case Row::MicPress:
        a.MicPush();
        return;
    case Row::JingleRelease:
        jingleRelease(m.slot);
        return;
    case Row::JinglePress:
        jinglePress(m.slot, value);
        return;
    }
}

} // namespace

// Setting 64 turns 32 into 32 * 127 / 64 = 63.5, rounded to 64, and 100 into 198, cut to 127.
// Setting 192 gives the same results, since 128 is taken off first; the divisor there is at least
// 1.
std::int16_t ScaleVelocity(std::uint8_t setting, int value) {
    double v = value;
    if (setting >= 1 && setting <= 128)
        v = RoundHalfEven(value * 127.0 / setting);
    else if (setting > 128)
        v = RoundHalfEven(value * 127.0 / (setting - 128));
    if (v < 0)
        v = 0;
    if (v > 127)
        v = 127;
    return std::int16_t(v);
}

// A value of 64 gives 50.39, so 50 percent; reversed, 100 becomes 27 and gives 21.
int MainVolumeFromFader(int value, bool reverse) {
    const int v = reverse ? 127 - value : value;
    return int(RoundHalfEven(v * 100.0 / 127.0));
}

// A value of 64 gives 2519.7, rounded to 2520, then 50.4 steps, rounded to 50, so 2500 ms. A value
// of 0 ends as 1, not 0.
int AutoMixTimeFromFader(int value, bool reverse) {
    const int v = reverse ? 127 - value : value;
    const double t = RoundHalfEven(v / 127.0 * kAutoMixTimeMax);
    const int r = int(RoundHalfEven(t / 50.0)) * 50;
    return r == 0 ? 1 : r;
}

void TimerMIDI_Timer(const MidiContext& midi) {
    DispatcherState& state = midi.control.dispatcher;
    if (state.ticking)
        return;
    state.ticking = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make later
    // ticks return at once.
    struct Done {
        bool& ticking;
        ~Done() { ticking = false; }
    } done{state.ticking};

    MidiInRing& ring = midi.ring;
    RingEntry e;
    // SleepDispatcher refuses when a message slipped in after this peek or there is no wake-up
    // descriptor; the timer then keeps ticking.
    if (!ring.peek(e)) {
        // Nothing came since the last tick: the timer rests until the input callback wakes it.
        if (SleepDispatcher(ring))
            TimerMIDI().setInterval(0);
        return;
    }
    const Dispatch d(midi, midi.actions);
    do {
        if (e.kind != midiplat::MIM_DATA) {
            // The peek at the foot of the loop would otherwise load this same entry again, without
            // end.
            ring.advance(); // returned long-data buffers: nothing to read
            continue;
        }
        // The value is the third byte from the bottom: 0x7F3C90 gives 127, and the prefix covers
        // the status and the first data byte.
        const auto packed = std::uint32_t(e.param1 & 0xFFFFFF);
        const std::string full = MessageText(packed);
        const std::string prefix = full.substr(0, 4);
        const int value = int((packed >> 16) & 0xFF);
        bool advanced = false;
        try {
            // Learn mode is read afresh for each message, so a switch made while one is handled
            // applies to the next in the same drain.
            if (midi.engine.MIDILearn == 1) {
                ring.advance();
                advanced = true;
                d.actions().learnMessage(d.actions().lastCtrlName(), full, prefix, value);
                continue;
            }
            const Match m = d.classify(full, prefix);
            if (m.row == Row::UpPress || m.row == Row::DownPress) {
                const bool up = m.row == Row::UpPress;
                // Index, message and stamp together identify the entry, so a second equal press
                // elsewhere in the ring is lit in its own right.
                const DispatcherState::Waiting here{ring.readIndex(), e.param1, e.param2};
                if (!(state.waiting == here)) {
                    // Lit once, however many ticks the press waits: a repeated note-on would read as a
                    // second press to whatever follows the fixed port.
                    d.led(up ? d.tables().out.OutPaletteUpPressed : d.tables().out.OutPaletteDownPressed);
                    d.fixed(up ? d.fixedMessages().MIDIOutFixedPaletteUpOn
                               : d.fixedMessages().MIDIOutFixedPaletteDownOn);
                }
                // Returning without an advance also holds back the messages behind this one, which
                // keeps the arrival order.
                if (!d.actions().paletteListEnabled()) {
                    state.waiting = here;
                    return; // the press waits until the list is enabled again
                }
                // Forgotten once the press is accepted, so a later entry that compares equal is
                // not taken for one already lit.
                state.waiting = {};
            }
            ring.advance();
            advanced = true;
            d.handle(m, value);
        } catch (...) {
            // A failure before the regular advance, as in classify or an LED send, would otherwise
            // bring the same message back at the next tick. The rest of the ring waits for that
            // tick.
            if (!advanced)
                ring.advance();
            ErrorTrap("frmMain.TimerMIDI_Timer");
            return;
        }
    } while (ring.peek(e));
}

void WakeTimerMIDI(const MidiContext& midi) {
    TakeDispatcherWake();
    TimerMIDI().setInterval(kDrainMs);
    // Once MidiProgramExit has disabled the timer, a late wake-up handles nothing.
    if (TimerMIDI().Enabled())
        TimerMIDI_Timer(midi);
}

} // namespace sr::midi
