#include "live/mic_talkover.h"

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"

namespace sr::live {
namespace {

constexpr int kMicSlideMs = 50;

void paintOn(const config::Settings& s, ui::lvButtons_H* b, std::int32_t face) {
    if (b) {
        b->setBackColor(face);
        b->setForeColor(mainwindow::GetForeColor(s, face, ""));
    }
}

void paintOff(ui::lvButtons_H* b) {
    if (b) {
        b->setBackColor(mainwindow::theme().ThemeBackColor);
        b->setForeColor(mainwindow::theme().ThemeForeColor);
    }
}

// The buttons' colours are their state; without the window the flags stand in.
bool talkOverShownOn(const MicState& mic, const config::Settings& s) {
    if (auto* b = mainwindow::GridControls().btMicTO)
        return b->BackColor() == s.toColorShaded;
    return mic.TalkOverOn == 1;
}

bool pushShownOff(const MicState& mic) {
    if (auto* b = mainwindow::GridControls().btMicPush)
        return b->BackColor() == mainwindow::theme().ThemeBackColor;
    return mic.MicPushed == 0;
}

void send(MicLinks& links, const char* name, bool fixedPort) {
    const std::int32_t port = fixedPort ? std::int32_t(mainwindow::gridMidi().MidiOutFixedHandle)
                                        : audio::engineState().MidiOutHandle;
    mainwindow::SendMidi(links.midiText(name), port);
}

void slide(audio::StreamHandle split, double level, int ms) {
    audio::SlideLevel(split, float(level), std::uint32_t(ms));
}

// The programme back to full level and the microphone closed.
void restore(const config::Settings& s, int micMs) {
    const audio::AudioGraph& g = audio::audioGraph();
    const int fadeIn = s.FadeInSpeed;
    for (int i = 0; i < 2; ++i) {
        slide(g.PlayerSplit[std::size_t(i)], 1.0, fadeIn);
        slide(g.InputSplit[std::size_t(i)], 0.0, micMs);
    }
}

void openMenu(MicLinks& links, const config::Settings& s, const char* control, bool learned) {
    if (!mainwindow::MidiMenuOffered(s))
        return;
    mainwindow::grid().edits.LastCtrlName = control;
    links.openMidiMenu(learned);
}

} // namespace

void MicPush(MicState& mic, const config::Settings& s) {
    Trap("frmMain.MicPush", [&] {
        const audio::AudioGraph& g = audio::audioGraph();
        mic.MicPushed = 1;
        for (int i = 0; i < 2; ++i) {
            slide(g.PlayerSplit[std::size_t(i)], s.AttnVol / 100.0, s.FadeOutSpeed);
            slide(g.InputSplit[std::size_t(i)], s.InputVolume[i] / 100.0, kMicSlideMs);
        }
        paintOn(s, mainwindow::GridControls().btMicPush, s.moColorShaded);
        send(mic.links, "OutMicONPressed", false);
        send(mic.links, "MIDIOutFixedMicOn", true);
    });
}

void MicRelease(MicState& mic, const config::Settings& s) {
    Trap("frmMain.MicRelease", [&] {
        mic.MicPushed = 0;
        paintOff(mainwindow::GridControls().btMicPush);
        if (talkOverShownOn(mic, s))
            return; // latched: the programme stays ducked and the microphone open
        restore(s, kMicSlideMs);
        send(mic.links, "OutMicONIdle", false);
        send(mic.links, "MIDIOutFixedMicOff", true);
    });
}

void TalkOverTog(MicState& mic, const config::Settings& s) {
    Trap("frmMain.TalkOverTog", [&] {
        if (mic.TalkOverOn == 0) {
            paintOn(s, mainwindow::GridControls().btMicTO, s.toColorShaded);
            mic.TalkOverOn = 1;
            send(mic.links, "OutTalkOverPressed", false);
            send(mic.links, "MIDIOutFixedTalkOverOn", true);
            return;
        }
        paintOff(mainwindow::GridControls().btMicTO);
        mic.TalkOverOn = 0;
        mic.TimerTOrelease.setEnabled(false);
        if (pushShownOff(mic))
            restore(s, kMicSlideMs);
        send(mic.links, "OutTalkOverIdle", false);
        send(mic.links, "MIDIOutFixedTalkOverOff", true);
    });
}

void btMicPush_MouseDown(MicState& mic, const config::Settings& s, int button) {
    Trap("frmMain.btMicPush_MouseDown", [&] {
        if (button == 2)
            openMenu(mic.links, s, "btMicPush", mic.links.hasLearnedPress("btMicPush"));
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
            openMenu(mic.links, s, "btMicTO", mic.links.hasLearnedPress("btMicTO"));
        else
            TalkOverTog(mic, s);
    });
}

void AttachMicButtons(MicState& mic, const config::Settings& settings) {
    const config::Settings* s = &settings;
    MicState* m = &mic;
    mic.TimerTOrelease.Tick = [m, s] {
        Trap("frmMain.TimerTOrelease_Timer", [&] {
            m->TimerTOrelease.setEnabled(false);
            if (m->TalkOverOn == 1) {
                paintOn(*s, mainwindow::GridControls().btMicTO, s->toColorShaded);
                send(m->links, "OutTalkOverPressed", false);
            }
            if (!pushShownOff(*m))
                return;
            restore(*s, 10);
        });
    };
    if (auto* b = mainwindow::GridControls().btMicPush) {
        b->MouseDown = [m, s](int mouse, int, float, float) { btMicPush_MouseDown(*m, *s, mouse); };
        b->MouseUp = [m, s](int, int, float, float) { btMicPush_MouseUp(*m, *s); };
    }
    if (auto* b = mainwindow::GridControls().btMicTO)
        b->MouseDown = [m, s](int mouse, int, float, float) { btMicTO_MouseDown(*m, *s, mouse); };
}

} // namespace sr::live
