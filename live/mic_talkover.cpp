/*
 * Turns presses of two buttons into level slides, button colours and MIDI messages. A push lowers
 * the player splits and raises the input splits; the release undoes both unless the talk-over
 * button is lit. Switching talk-over on moves no level: it only makes a later release leave the
 * levels as they are, and switching it off closes the microphone if the push is not held. The two
 * actions see each other through the buttons' face colours, with the flags in MicState as the
 * fallback, so a button's paint and its flag have to change together.
 */
#include "live/mic_talkover.h"

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"

namespace sr::live {
namespace {

constexpr int kMicSlideMs = 50;

void paintOn(const MicState& mic, const config::Settings& s, ui::lvButtons_H* b, std::int32_t face) {
    if (b) {
        b->setBackColor(face);
        b->setForeColor(mainwindow::GetForeColor(s, mic.context.theme, face, ""));
    }
}

void paintOff(const MicState& mic, ui::lvButtons_H* b) {
    if (b) {
        b->setBackColor(mic.context.theme.ThemeBackColor);
        b->setForeColor(mic.context.theme.ThemeForeColor);
    }
}

// The buttons' colours are their state; without the window the flags stand in.
bool talkOverShownOn(const MicState& mic, const config::Settings& s) {
    // The face is compared with the setting as it stands now, so whatever changes toColorShaded
    // has to repaint a lit button too, or the latch reads as off.
    if (auto* b = mainwindow::GridControls(mic.context.grid).btMicTO)
        return b->BackColor() == s.toColorShaded;
    return mic.TalkOverOn == 1;
}

bool pushShownOff(const MicState& mic) {
    if (auto* b = mainwindow::GridControls(mic.context.grid).btMicPush)
        return b->BackColor() == mic.context.theme.ThemeBackColor;
    return mic.MicPushed == 0;
}

void send(MicState& mic, const char* name, bool fixedPort) {
    // The handle is looked up for each message, so a port changed in between is used from the next
    // one on.
    const std::int32_t port =
        fixedPort ? std::int32_t(mic.context.gridMidi.MidiOutFixedHandle) : mic.context.engine.MidiOutHandle;
    mainwindow::SendMidi(Installed(mic.context.engineShared.links), mic.links.midiText(name), port);
}

void slide(audio::StreamHandle split, double level, int ms) {
    audio::SlideLevel(split, float(level), std::uint32_t(ms));
}

// The programme back to full level and the microphone closed.
void restore(const MicState& mic, const config::Settings& s, int micMs) {
    // Index i pairs a player split with the input split of the same output mixer; both mixers have
    // to be moved, or one output stays ducked.
    const audio::AudioGraph& g = mic.context.graph;
    const int fadeIn = s.FadeInSpeed;
    for (int i = 0; i < 2; ++i) {
        slide(g.PlayerSplit[std::size_t(i)], 1.0, fadeIn);
        slide(g.InputSplit[std::size_t(i)], 0.0, micMs);
    }
}

void openMenu(MicState& mic, const config::Settings& s, const char* control, bool learned) {
    if (!mainwindow::MidiMenuOffered(mic.context.gridMidi, s))
        return;
    // openMidiMenu is given only the check mark, so the control's name has to be in LastCtrlName
    // before the menu opens.
    mic.context.grid.edits.LastCtrlName = control;
    mic.links.openMidiMenu(learned);
}

} // namespace

void MicPush(MicState& mic, const config::Settings& s) {
    Trap("frmMain.MicPush", [&] {
        const audio::AudioGraph& g = mic.context.graph;
        mic.MicPushed = 1;
        for (int i = 0; i < 2; ++i) {
            // The settings hold percentages and the splits take factors: an AttnVol of 30 slides
            // the programme to 0.3. Dividing by 100.0 keeps the fraction.
            slide(g.PlayerSplit[std::size_t(i)], s.AttnVol / 100.0, s.FadeOutSpeed);
            slide(g.InputSplit[std::size_t(i)], s.InputVolume[i] / 100.0, kMicSlideMs);
        }
        paintOn(mic, s, mainwindow::GridControls(mic.context.grid).btMicPush, s.moColorShaded);
        send(mic, "OutMicONPressed", false);
        send(mic, "MIDIOutFixedMicOn", true);
    });
}

void MicRelease(MicState& mic, const config::Settings& s) {
    Trap("frmMain.MicRelease", [&] {
        mic.MicPushed = 0;
        paintOff(mic, mainwindow::GridControls(mic.context.grid).btMicPush);
        if (talkOverShownOn(mic, s))
            return; // latched: the programme stays ducked and the microphone open
        restore(mic, s, kMicSlideMs);
        send(mic, "OutMicONIdle", false);
        send(mic, "MIDIOutFixedMicOff", true);
    });
}

void TalkOverTog(MicState& mic, const config::Settings& s) {
    Trap("frmMain.TalkOverTog", [&] {
        if (mic.TalkOverOn == 0) {
            paintOn(mic, s, mainwindow::GridControls(mic.context.grid).btMicTO, s.toColorShaded);
            mic.TalkOverOn = 1;
            send(mic, "OutTalkOverPressed", false);
            send(mic, "MIDIOutFixedTalkOverOn", true);
            return;
        }
        // The face goes off before anything else is decided: if the push is still held, the levels
        // stay, and the later MicRelease finds talk-over off and restores them itself.
        paintOff(mic, mainwindow::GridControls(mic.context.grid).btMicTO);
        mic.TalkOverOn = 0;
        // A restore still pending from the timer is dropped, since this branch settles the levels
        // on its own.
        mic.TimerTOrelease.setEnabled(false);
        if (pushShownOff(mic))
            restore(mic, s, kMicSlideMs);
        send(mic, "OutTalkOverIdle", false);
        send(mic, "MIDIOutFixedTalkOverOff", true);
    });
}

void btMicPush_MouseDown(MicState& mic, const config::Settings& s, int button) {
    Trap("frmMain.btMicPush_MouseDown", [&] {
        if (button == 2)
            openMenu(mic, s, "btMicPush", mic.links.hasLearnedPress("btMicPush"));
        else
            MicPush(mic, s);
    });
}

void btMicPush_MouseUp(MicState& mic, const config::Settings& s) {
    Trap("frmMain.btMicPush_MouseUp", [&] { MicRelease(mic, s); });
}

void btMicTO_MouseDown(MicState& mic, const config::Settings& s, int button) {
    Trap("frmMain.btMicTO_MouseDown", [&] {
        if (button == 2)
            openMenu(mic, s, "btMicTO", mic.links.hasLearnedPress("btMicTO"));
        else
            TalkOverTog(mic, s);
    });
}

void AttachMicButtons(MicState& mic, const config::Settings& settings) {
    // The handlers keep these two addresses, not copies, so both objects have to outlive the
    // buttons' events and the timer.
    const config::Settings* s = &settings;
    MicState* m = &mic;
    mic.TimerTOrelease.Tick = [m, s] {
        Trap("frmMain.TimerTOrelease_Timer", [&] {
            // Switching the timer off first makes it fire once per start, even when the tick
            // returns early below.
            m->TimerTOrelease.setEnabled(false);
            if (m->TalkOverOn == 1) {
                paintOn(*m, *s, mainwindow::GridControls(m->context.grid).btMicTO, s->toColorShaded);
                send(*m, "OutTalkOverPressed", false);
            }
            if (!pushShownOff(*m))
                return;
            // The microphone closes in 10 ms here instead of kMicSlideMs; the programme still
            // returns at FadeInSpeed.
            restore(*m, *s, 10);
        });
    };
    if (auto* b = mainwindow::GridControls(mic.context.grid).btMicPush) {
        b->MouseDown = [m, s](int mouse, int, float, float) { btMicPush_MouseDown(*m, *s, mouse); };
        b->MouseUp = [m, s](int, int, float, float) { btMicPush_MouseUp(*m, *s); };
    }
    if (auto* b = mainwindow::GridControls(mic.context.grid).btMicTO)
        b->MouseDown = [m, s](int mouse, int, float, float) { btMicTO_MouseDown(*m, *s, mouse); };
}

} // namespace sr::live
