#include "live/mic_talkover.h"

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/state_owner.h"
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
bool talkOverShownOn(const config::Settings& s) {
    if (auto* b = mainwindow::GridControls().btMicTO)
        return b->BackColor() == s.toColorShaded;
    return micState().TalkOverOn == 1;
}

bool pushShownOff() {
    if (auto* b = mainwindow::GridControls().btMicPush)
        return b->BackColor() == mainwindow::theme().ThemeBackColor;
    return micState().MicPushed == 0;
}

void send(const char* name, bool fixedPort) {
    const std::int32_t port = fixedPort ? std::int32_t(mainwindow::gridMidi().MidiOutFixedHandle)
                                        : audio::engineState().MidiOutHandle;
    mainwindow::SendMidi(micLinks().midiText(name), port);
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

void openMenu(const config::Settings& s, const char* control, bool learned) {
    if (!mainwindow::MidiMenuOffered(s))
        return;
    mainwindow::grid().edits.LastCtrlName = control;
    micLinks().openMidiMenu(learned);
}

} // namespace

namespace {
StateOwner<MicState>& owner() {
    static StateOwner<MicState> o;
    return o;
}
} // namespace
void InstallMicState(MicState* state) {
    owner().install(state);
}
MicState* InstalledMicState() {
    return owner().installed();
}
MicState& micState() {
    return owner().get();
}
MicLinks& micLinks() {
    return Installed(micState().links);
}

ui::Timer& TimerTOrelease() {
    return micState().TimerTOrelease;
}

void MicPush(const config::Settings& s) {
    Trap("frmMain.MicPush", [&] {
        const audio::AudioGraph& g = audio::audioGraph();
        micState().MicPushed = 1;
        for (int i = 0; i < 2; ++i) {
            slide(g.PlayerSplit[std::size_t(i)], s.AttnVol / 100.0, s.FadeOutSpeed);
            slide(g.InputSplit[std::size_t(i)], s.InputVolume[i] / 100.0, kMicSlideMs);
        }
        paintOn(s, mainwindow::GridControls().btMicPush, s.moColorShaded);
        send("OutMicONPressed", false);
        send("MIDIOutFixedMicOn", true);
    });
}

void MicRelease(const config::Settings& s) {
    Trap("frmMain.MicRelease", [&] {
        micState().MicPushed = 0;
        paintOff(mainwindow::GridControls().btMicPush);
        if (talkOverShownOn(s))
            return; // latched: the programme stays ducked and the microphone open
        restore(s, kMicSlideMs);
        send("OutMicONIdle", false);
        send("MIDIOutFixedMicOff", true);
    });
}

void TalkOverTog(const config::Settings& s) {
    Trap("frmMain.TalkOverTog", [&] {
        MicState& m = micState();
        if (m.TalkOverOn == 0) {
            paintOn(s, mainwindow::GridControls().btMicTO, s.toColorShaded);
            m.TalkOverOn = 1;
            send("OutTalkOverPressed", false);
            send("MIDIOutFixedTalkOverOn", true);
            return;
        }
        paintOff(mainwindow::GridControls().btMicTO);
        m.TalkOverOn = 0;
        TimerTOrelease().setEnabled(false);
        if (pushShownOff())
            restore(s, kMicSlideMs);
        send("OutTalkOverIdle", false);
        send("MIDIOutFixedTalkOverOff", true);
    });
}

void btMicPush_MouseDown(const config::Settings& s, int button) {
    Trap("frmMain.btMicPush_MouseDown", [&] {
        if (button == 2)
            openMenu(s, "btMicPush", micLinks().hasLearnedPress("btMicPush"));
        else
            MicPush(s);
    });
}

void btMicPush_MouseUp(const config::Settings& s) {
    Trap("frmMain.btMicPush_MouseUp", [&] { MicRelease(s); });
}

void btMicTO_MouseDown(const config::Settings& s, int button) {
    Trap("frmMain.btMicTO_MouseDown", [&] {
        if (button == 2)
            openMenu(s, "btMicTO", micLinks().hasLearnedPress("btMicTO"));
        else
            TalkOverTog(s);
    });
}

void AttachMicButtons(const config::Settings& settings) {
    const config::Settings* s = &settings;
    TimerTOrelease().Tick = [s] {
        Trap("frmMain.TimerTOrelease_Timer", [&] {
            TimerTOrelease().setEnabled(false);
            if (micState().TalkOverOn == 1) {
                paintOn(*s, mainwindow::GridControls().btMicTO, s->toColorShaded);
                send("OutTalkOverPressed", false);
            }
            if (!pushShownOff())
                return;
            restore(*s, 10);
        });
    };
    if (auto* b = mainwindow::GridControls().btMicPush) {
        b->MouseDown = [s](int mouse, int, float, float) { btMicPush_MouseDown(*s, mouse); };
        b->MouseUp = [s](int, int, float, float) { btMicPush_MouseUp(*s); };
    }
    if (auto* b = mainwindow::GridControls().btMicTO)
        b->MouseDown = [s](int mouse, int, float, float) { btMicTO_MouseDown(*s, mouse); };
}

} // namespace sr::live
