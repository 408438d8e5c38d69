// The microphone push and talk-over on the grid's window with the silent device on the manual clock
// (the split levels they slide to, the programme level in the rendered output, the LED messages), and
// the audio-devices window: its device lists, volumes, input link, sample-rate notice, the guard that
// keeps its fill from changing any device, and its language texts.
#include <complex>
#include <optional>

#include "audio/device_lists.h"
#include "audio/slot_play.h"
#include "language/language_values.h"
#include "language/ln_strings.h"
#include "language/window_registry.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "platform/ui/check_box.h"
#include "platform/ui/slider.h"
#include "tests/live/live_test_context.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/mainwindow/grid/test_window_actions.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {
namespace {

constexpr std::int32_t kToColour = 0x1091FF, kMoColour = 0x4CFF4C;

// The MIDI side as the microphone sees it: each feedback text is its name marked, nothing is learned.
struct TestMicLinks : live::MicLinks {
    // The mark makes a sent message show which setting its text was looked up under, so the tests
    // can compare names.
    std::string midiText(const std::string& name) override { return "T:" + name; }
    bool hasLearnedPress(const std::string&) override { return false; }
    void openMidiMenu(bool) override {}
};

// The settings dialog as the devices window sees it: no window, its volume recorded.
struct TestMixerLinks : live::MixerLinks {
    explicit TestMixerLinks(live::MicState& m) : mic(m) {}
    QWidget* settingsWindow() override { return nullptr; }
    void showSettingsVolume(int percent) override { volume = percent; }
    config::Settings& playerSettings() override { return sr::testing::TestSettings(); }
    // Hands out the microphone's own timer, so a release delay set in the window acts on the timer
    // that restores the levels.
    ui::Timer& TimerTOrelease() override { return mic.TimerTOrelease; }
    live::MicState& mic;
    // -1 is no percentage, so it shows that no volume has been passed on yet.
    int volume = -1;
};

class MicFixture : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        config::Settings& s = sr::testing::TestSettings();
        // The values are picked to be told apart: programme down to 0.25, microphone at 0.5 on the
        // main and 2.0 on the auxiliary output, 300 ms down and 400 ms back up.
        s.AttnVol = 25;
        s.FadeOutSpeed = 300;
        s.FadeInSpeed = 400;
        s.InputVolume[0] = 50;
        s.InputVolume[1] = 200;
        s.InTORelease = 500;
        s.toColorShaded = kToColour;
        s.moColorShaded = kMoColour;
        s.DeviceIn = 0;
        for (const char* b : {"btMicPush", "btMicTO"})
            form->get<ui::lvButtons_H>(b)->setBackColor(kTheme);
        live::AttachMicButtons(mic, sr::testing::TestSettings());
        mic.TimerTOrelease.setInterval(s.InTORelease);
        // The tone is set before the microphone is opened. Its 1000 Hz keeps it apart from the 440
        // Hz jingle, so Tone can measure each in the same output.
        sr::audioplat::testing::setFakeCapture(1000, 0.5);
        audio::OpenMic(engineShared->graph, sr::testing::TestSettings());
        Step(100);
    }
    void TearDown() override {
        // The microphone is closed and its timer stopped while the graph and the window of the
        // base fixture still exist.
        audio::CloseMic(engineShared->graph);
        mic.TimerTOrelease.setEnabled(false);
        GridFixture::TearDown();
    }
    TestMicLinks micLinks;
    mainwindow::DisplayState display;
    mainwindow::MainValues mainValues;
    // Also runs in the initialisers of mic and of the derived fixture's liveState, so it may use
    // only members declared above mic.
    live::LiveContext liveContext() {
        return LiveContextOver(display, mainValues, gridMidi, theme, paletteState->looks);
    }
    // Built from micLinks, display and mainValues, which therefore have to be declared before it.
    live::MicState mic{micLinks, liveContext()};

    static float Level(HSTREAM h) {
        // Starts at -1, which is no level, so that a failed read is not taken for a closed
        // microphone.
        float v = -1;
        BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOLDSP, &v);
        return v;
    }
    // Programme (player splits) and microphone (input splits) levels of both outputs.
    std::array<float, 4> Levels() const {
        // Tests use the positions: 0 and 1 are the programme on the main and auxiliary output, 2
        // and 3 the microphone on the same two.
        const audio::AudioGraph& g = sr::testing::TestEngine().graph;
        return {Level(g.PlayerSplit[0]), Level(g.PlayerSplit[1]), Level(g.InputSplit[0]),
                Level(g.InputSplit[1])};
    }
    // The amplitude of the tone at `hz` in the left channel of the captured output between two times.
    double Tone(double fromMs, double toMs, double hz) const {
        // Times become frame numbers. toMs must lie after fromMs, since the sum is divided by the
        // number of frames between them.
        const auto a = std::size_t(fromMs * kRate / 1000.0), b = std::size_t(toMs * kRate / 1000.0);
        std::complex<double> sum;
        // The capture is interleaved stereo, so frame i has its left sample at 2 * i. Frames past
        // the end of the capture add nothing but still count in the divisor, so a window that
        // reaches too far gives too low a value.
        for (std::size_t i = a; i < b && 2 * i < captured.size(); ++i)
            sum += double(captured[2 * i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / kRate);
        // A sine of amplitude A over n frames sums to about A * n / 2, hence the factor 2: 0.5
        // comes back as 0.5. Over 300 ms both 440 Hz (132 cycles) and 1000 Hz (300 cycles) fit
        // whole, so neither leaks into the other's result.
        return 2 * std::abs(sum) / double(b - a);
    }
    ui::lvButtons_H* B(const char* name) { return form->get<ui::lvButtons_H>(name); }
    // Programme at full level, microphone closed, at once.
    void restoreNeutral() {
        // Sets the levels directly rather than by a release, so a case does not depend on the
        // state the one before it ended in.
        const audio::AudioGraph& g = sr::testing::TestEngine().graph;
        for (std::size_t i = 0; i < 2; ++i) {
            BASS_ChannelSetAttribute(g.PlayerSplit[i], BASS_ATTRIB_VOLDSP, 1);
            BASS_ChannelSetAttribute(g.InputSplit[i], BASS_ATTRIB_VOLDSP, 0);
        }
        Step(20);
    }
    // Keeps the first part of each message and empties the record, so the next call returns only
    // what was sent since.
    std::vector<std::string> TakeMidi() {
        std::vector<std::string> out;
        for (const auto& m : midi)
            out.push_back(m.first);
        midi.clear();
        return out;
    }
};

// The push and the latch, each step run through the buttons' own mouse events, then the levels the
// slides reach and the messages sent.
TEST_F(MicFixture, ThePushAndTheLatchFollowTheirTruthTable) {
    using Levels4 = std::array<float, 4>;
    // AttnVol 25 gives 0.25 on both outputs; InputVolume 50 and 200 give 0.5 and 2.0.
    const Levels4 neutral{1, 1, 0, 0}, ducked{0.25f, 0.25f, 0.5f, 2.0f};
    struct Case {
        const char* name;
        std::vector<std::string> steps; // "push", "release", "latch" (a press of btMicTO), "timer"
        Levels4 levels;
        bool pushOn, latchOn;
        std::vector<std::string> lastMessages; // of the last step
    };
    // The programme comes back only when the key is up and the latch is off, whichever of the two
    // ends last. The release timer is the exception: it restores a latched microphone and leaves
    // the latch on, but does nothing to the levels while the key is held.
    const Case cases[] = {
        {"push ducks and opens", {"push"}, ducked, true, false, {"T:OutMicONPressed", "T:MIDIOutFixedMicOn"}},
        {"release restores",
         {"push", "release"},
         neutral,
         false,
         false,
         {"T:OutMicONIdle", "T:MIDIOutFixedMicOff"}},
        {"latch alone changes no level",
         {"latch"},
         neutral,
         false,
         true,
         {"T:OutTalkOverPressed", "T:MIDIOutFixedTalkOverOn"}},
        {"latched, the release keeps both", {"push", "latch", "release"}, ducked, false, true, {}},
        {"unlatch after the release restores",
         {"push", "latch", "release", "latch"},
         neutral,
         false,
         false,
         {"T:OutTalkOverIdle", "T:MIDIOutFixedTalkOverOff"}},
        {"unlatch while held keeps both",
         {"push", "latch", "latch"},
         ducked,
         true,
         false,
         {"T:OutTalkOverIdle", "T:MIDIOutFixedTalkOverOff"}},
        {"then the release restores",
         {"push", "latch", "latch", "release"},
         neutral,
         false,
         false,
         {"T:OutMicONIdle", "T:MIDIOutFixedMicOff"}},
        {"the release timer restores a latched microphone",
         {"push", "latch", "release", "timer"},
         neutral,
         false,
         true,
         {"T:OutTalkOverPressed"}},
        {"but not a held one", {"push", "latch", "timer"}, ducked, true, true, {"T:OutTalkOverPressed"}},
    };
    // The last one stays attached to the buttons to the end of the test.
    std::optional<live::MicState> freshMic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state per case starts with both flags off. The settings and the graph are shared
        // between the cases, which is why the colours and levels are put back as well.
        freshMic.emplace(micLinks, liveContext());
        live::AttachMicButtons(*freshMic,
                               sr::testing::TestSettings()); // binds the fresh state's TimerTOrelease
        freshMic->TimerTOrelease.setEnabled(false);
        freshMic->TimerTOrelease.setInterval(sr::testing::TestSettings().InTORelease);
        for (const char* b : {"btMicPush", "btMicTO"})
            B(b)->setBackColor(kTheme);
        restoreNeutral();
        for (const std::string& step : c.steps) {
            // Cleared before each step, so what is left after the loop belongs to the last one.
            midi.clear();
            if (step == "push")
                B("btMicPush")->simulatePress(1);
            else if (step == "release")
                B("btMicPush")->simulateRelease(1);
            else if (step == "latch")
                B("btMicTO")->simulatePress(1);
            else {
                // The timer is started by hand. At 450 ms it is still short of its 500; the common
                // wait below takes it to 1050, past the firing at 500 and the end of the 400 ms
                // fade at 900.
                freshMic->TimerTOrelease.setEnabled(true);
                Step(450);
                EXPECT_TRUE(freshMic->TimerTOrelease.Enabled()) << "fires after InTORelease, not before";
            }
            // Longer than either fade (300 and 400 ms), so the levels have reached their targets
            // before the next step.
            Step(600);
        }
        const Levels4 got = Levels();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[std::size_t(i)], c.levels[std::size_t(i)], 1e-3) << "level " << i;
        EXPECT_EQ(B("btMicPush")->BackColor(), c.pushOn ? kMoColour : kTheme);
        EXPECT_EQ(B("btMicTO")->BackColor(), c.latchOn ? kToColour : kTheme);
        EXPECT_EQ(freshMic->MicPushed, c.pushOn ? 1 : 0);
        EXPECT_EQ(freshMic->TalkOverOn, c.latchOn ? 1 : 0);
        EXPECT_EQ(TakeMidi(), c.lastMessages);
        // Holds for the timer cases too: the timer fires once and turns itself off.
        EXPECT_FALSE(freshMic->TimerTOrelease.Enabled());
    }
}

// A 440 Hz jingle at 0.5 with the 1 kHz microphone: the push takes the programme down by
// 20 log10(0.25) dB within FadeOutSpeed and brings the microphone in at InputVolume; the release brings
// the programme back within FadeInSpeed.
TEST_F(MicFixture, ThePushDucksTheRenderedProgrammeWithinTheFadeTime) {
    LoadTone(0, 6.0);
    std::int16_t velocity = 127;
    audio::clPlay(sr::testing::TestEngine(), 0, velocity);
    // Lets the jingle settle before its full level is measured as the reference for the later
    // checks.
    Step(300);
    const double before = NowMs();
    Step(300);
    const double full = Tone(before, before + 300, 440);
    EXPECT_NEAR(full, 0.5, 0.02);
    EXPECT_LT(Tone(before, before + 300, 1000), 0.005) << "the microphone is closed before the push";

    const double pushed = NowMs();
    live::MicPush(mic, sr::testing::TestSettings());
    Step(1000);
    // Starts 20 ms after the 300 ms fade should be over, so a slower slide would raise the result.
    const double ducked = Tone(pushed + 300 + 20, pushed + 1000, 440);
    // A factor of 0.25 is about -12 dB. Comparing with the measured full level keeps the jingle's
    // own loudness out of it.
    EXPECT_NEAR(20 * std::log10(ducked / full), 20 * std::log10(0.25), 0.3);
    // The ducked level is about 0.125, so the tone must still be above roughly 0.19 around 100 ms
    // after the push.
    EXPECT_GT(Tone(pushed + 50, pushed + 150, 440), ducked * 1.5) << "a slide, not a jump";
    // The capture's 0.5 at an input volume of 50 % gives 0.25. The window opens at 100 ms: the
    // microphone is in before the programme has finished going down.
    EXPECT_NEAR(Tone(pushed + 100, pushed + 1000, 1000), 0.25, 0.01);

    const double released = NowMs();
    live::MicRelease(mic, sr::testing::TestSettings());
    Step(1000);
    // The way back uses FadeInSpeed, so the window starts after 400 ms and the same 20 ms margin.
    EXPECT_NEAR(Tone(released + 400 + 20, released + 1000, 440), full, 0.01);
    EXPECT_LT(Tone(released + 100, released + 1000, 1000), 0.005);
}

// Without the window's buttons (a MIDI press in single-output mode, say) the flags still decide.
TEST_F(MicFixture, ARepeatedMidiPressSlidesAgainToTheSameTargets) {
    live::MicPush(mic, sr::testing::TestSettings());
    Step(100);
    // The second press comes while the first slide is still running. The target remains 0.25 of
    // full level, not a quarter of the level reached, and both messages are sent again.
    live::MicPush(mic, sr::testing::TestSettings());
    Step(600);
    EXPECT_NEAR(Levels()[0], 0.25f, 1e-3);
    EXPECT_EQ(TakeMidi(), (std::vector<std::string>{"T:OutMicONPressed", "T:MIDIOutFixedMicOn",
                                                    "T:OutMicONPressed", "T:MIDIOutFixedMicOn"}));
}

class MixerFixture : public MicFixture {
protected:
    void SetUp() override {
        MicFixture::SetUp();
        WriteLanguage("[English]\nsSameDevices=is in use on the other output.\nsNoDevice=(none)\n");
        // Connected before the device lists are read below, so that the window's lists are there
        // to be filled.
        sr::testing::TestEngine().views.deviceLists = &lists;
        config::Settings& s = sr::testing::TestSettings();
        s.SavDevBy = "ID";
        // The main output is on the first device and the auxiliary one is off; the refusal test
        // relies on that first device being in use.
        s.Device = 1;
        s.DeviceAux = 0;
        s.MixerFreq = s.MixerFreqActive = 44100;
        s.InputEnabled = 1;
        s.VolInLink = 0;
        s.AutoDuckMode = 0;
        // The two values share one slider, so they are chosen to show apart: 30 for the threshold,
        // 70 for an advance of 700 ms.
        s.AutoDuckThreshold = 30;
        s.FadeInAdvance = 700;
        actions.test = this;
        // Marks the window as closed while its lists are filled, so that the filling does not pass
        // for a choice of device.
        mainwindow::grid().MixerOpen = 0;
        audio::ListOutDev(*engineShared, sr::testing::TestSettings());
        audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
        w().Fill();
    }
    void TearDown() override {
        w().Timer1.setEnabled(false);
        w().hide();
        mainwindow::grid().MixerOpen = 0;
        MicFixture::TearDown();
    }
    live::frmMixer& w() { return live::Mixer(liveState); }
    // A user's choice of entry `index` in a list of the window while it is open.
    void Choose(ui::ComboBox* c, int index) {
        // Must come before the selection: with MixerOpen at 0 the same call only prepares a list,
        // which is how the tests set their starting entries.
        mainwindow::grid().MixerOpen = 1;
        c->setListIndex(index);
    }
    std::vector<QString> Prompts() {
        std::vector<QString> out;
        for (const auto& c : ui::MsgBoxScript::calls())
            out.push_back(c.prompt);
        // Empties the record, so a second call sees only the boxes shown in between.
        ui::MsgBoxScript::clear();
        return out;
    }

    std::vector<std::string> draws;
    int settingsOpened = 0;
    struct Actions : TestWindowActions {
        void FormDraw(const std::string& how) override { test->draws.push_back(how); }
        void OpenSettings() override { ++test->settingsOpened; }
        // Null until SetUp fills it in; a redraw or a reopened settings dialog before that would
        // follow a null pointer.
        MixerFixture* test = nullptr;
    } actions;
    // mic belongs to the base class and so exists by now. liveState takes settings and lists takes
    // liveState, so these three must keep their order.
    TestMixerLinks settings{mic};
    live::LiveSourceState liveState{liveContext(), settings};
    live::MixerDeviceLists lists{liveState};
};

TEST_F(MixerFixture, FillingAndOpeningTheWindowChangeNoDevice) {
    // A copy, not a reference: the handles in it are compared with the live graph after the window
    // has been filled and opened.
    const audio::AudioGraph before = sr::testing::TestEngine().graph;
    // Makes sure an output is open; with none, unchanged handles would prove nothing.
    ASSERT_NE(before.OutputSplit[0], 0u);
    const HSTREAM mic = before.MicStream;
    // The fill again with other stored choices: every list and box is set, no handler acts.
    sr::testing::TestSettings().DeviceSingle = 1;
    sr::testing::TestSettings().MixerFreq = 48000;
    sr::testing::TestSettings().SavDevBy = "Name";
    sr::testing::TestSettings().FadeOutSpeed = 0; // values past their sliders' scales show at the ends
    sr::testing::TestSettings().InTORelease = 9000;
    w().Fill();
    EXPECT_EQ(TakeReportedSite(), "");
    // The fade and release sliders count in steps of 10 ms. A stored 0 shows at the lower end, 5,
    // and a stored 9000 would need 900 and shows at the upper end, 300, while the label still
    // gives the stored value.
    EXPECT_EQ(w().SlideFadeOutSpeed->Value(), 5);
    EXPECT_EQ(w().SlideTORelease->Value(), 300);
    EXPECT_EQ(w().lblTORelease->Caption(), "9000 ms");
    audio::ListOutDev(*engineShared, sr::testing::TestSettings());
    audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
    live::ShowMixer(liveState);
    EXPECT_EQ(mainwindow::grid().MixerOpen, 1);
    EXPECT_TRUE(w().Timer1.Enabled());
    EXPECT_EQ(sr::testing::TestEngine().graph.OutputSplit, before.OutputSplit);
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice, before.OutDevice);
    EXPECT_EQ(sr::testing::TestEngine().graph.MicStream, mic);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(w().cmbFreq->Text(), "48000");
    // With no auxiliary device in use the list stands on its last entry, the one for no output.
    EXPECT_EQ(w().cmbDev[1]->ListIndex(), w().cmbDev[1]->ListCount() - 1);
    for (ui::ComboBox* c : {w().cmbDev[0], w().cmbDev[1], w().cmbInDev, w().cmbFreq, w().cmbAutoDuckMode})
        EXPECT_TRUE(c->Locked());

    // The engine refilling its lists while the window is open (a removed address) is no choice either.
    audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
    audio::ListOutDev(*engineShared, sr::testing::TestSettings());
    EXPECT_EQ(sr::testing::TestEngine().graph.OutputSplit, before.OutputSplit);
    EXPECT_EQ(sr::testing::TestEngine().graph.MicStream, mic);
    EXPECT_TRUE(Prompts().empty());

    // Closing has three effects that belong together: the open mark is taken back, the settings
    // dialog is asked for again and the window's timer stops.
    w().btOK->simulateClick();
    EXPECT_EQ(mainwindow::grid().MixerOpen, 0);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_FALSE(w().Timer1.Enabled());
}

TEST_F(MixerFixture, TheSameDeviceInBothListsIsRefusedAndTheDeviceInUseKeepsPlaying) {
    ASSERT_GE(w().cmbDev[0]->ListCount(), 1);
    // Kept to show that the refused choice did not even restart the main output: a reopened stream
    // could have another handle.
    const HSTREAM main = sr::testing::TestEngine().graph.OutputSplit[0];
    const QString device = w().cmbDev[0]->List(0);
    Choose(w().cmbDev[1], 0);
    EXPECT_EQ(Prompts(), (std::vector<QString>{device + "\r\nis in use on the other output."}));
    // The refused entry does not stay selected; the list goes back to its last entry, "(none)".
    EXPECT_EQ(w().cmbDev[1]->ListIndex(), w().cmbDev[1]->ListCount() - 1);
    EXPECT_EQ(w().cmbDev[1]->Text(), "(none)");
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[1], 0);
    EXPECT_EQ(sr::testing::TestEngine().graph.OutputSplit[0], main);
    EXPECT_TRUE(draws.empty());
}

// Two devices named in the lists; the auxiliary list's last entry turns that output off and is
// remembered by position or by name.
TEST_F(MixerFixture, TheLastAuxiliaryEntryMeansNoAuxiliaryOutput) {
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "by position");
        // The lists are rebuilt with the window marked as closed, so neither the clearing nor the
        // starting entries count as choices.
        mainwindow::grid().MixerOpen = 0;
        for (int l = 0; l < 2; ++l) {
            w().cmbDev[std::size_t(l)]->Clear();
            for (const char* d : {"Desk", "Booth"})
                w().cmbDev[std::size_t(l)]->AddItem(d);
        }
        w().cmbDev[1]->AddItem("(none)");
        w().cmbDev[0]->setListIndex(0);
        w().cmbDev[1]->setListIndex(1);
        // Pretends that Booth, entry 1 of the list and device 2, is open, so that the change to 0
        // can be seen. DeviceAux and DeviceAuxName below agree with it.
        sr::testing::TestEngine().graph.OutDevice[1] = 2;
        sr::testing::TestSettings().SavDevBy = byName ? "Name" : "ID";
        sr::testing::TestSettings().DeviceAux = 2;
        sr::testing::TestSettings().DeviceAuxName = "Booth";
        draws.clear();
        // Entry 2 is the last of Desk, Booth and "(none)". Saved by position it becomes 0, not 3;
        // saved by name it becomes the entry's own text.
        Choose(w().cmbDev[1], 2);
        EXPECT_TRUE(Prompts().empty());
        EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[1], 0);
        EXPECT_EQ(sr::testing::TestEngine().graph.OutputSplit[1], 0u);
        if (byName)
            EXPECT_EQ(sr::testing::TestSettings().DeviceAuxName, "(none)");
        else
            EXPECT_EQ(sr::testing::TestSettings().DeviceAux, 0);
        EXPECT_EQ(draws, (std::vector<std::string>{"init"}));
    }
}

TEST_F(MixerFixture, TheInputLinkMovesBothSliders) {
    // Without the link only the slider that was moved changes its volume.
    w().SlideVolIn[1]->simulateUserMove(80);
    EXPECT_EQ(sr::testing::TestSettings().InputVolume[0], 50);
    EXPECT_EQ(sr::testing::TestSettings().InputVolume[1], 80);

    w().ckVolInLink->setValue(ui::vbChecked); // ticking copies the main volume to the auxiliary one
    EXPECT_EQ(sr::testing::TestSettings().VolInLink, 1);
    EXPECT_EQ(sr::testing::TestSettings().InputVolume[1], 50);
    EXPECT_EQ(w().SlideVolIn[1]->Value(), 50);
    for (int moved : {0, 1}) {
        w().SlideVolIn[std::size_t(moved)]->simulateUserMove(150);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(sr::testing::TestSettings().InputVolume[i], 150);
            EXPECT_EQ(w().SlideVolIn[std::size_t(i)]->Value(), 150);
            EXPECT_EQ(w().lblVolDeviceInVal[std::size_t(i)]->Caption(), "150 %");
        }
        // Brings both volumes back to 10 through the link, so the second pass cannot pass on the
        // 150 left by the first.
        w().SlideVolIn[0]->simulateUserMove(10);
    }
    // A double click on the auxiliary slider resets to 100 %, and the link carries that to the
    // main one.
    w().SlideVolIn_DblClick(1);
    EXPECT_EQ(sr::testing::TestSettings().InputVolume[0], 100);
    EXPECT_EQ(sr::testing::TestSettings().InputVolume[1], 100);

    // The new level opens the microphone at the next push.
    live::MicPush(mic, sr::testing::TestSettings());
    // Enough for the microphone to open, though not for the programme's 300 ms fade; only the
    // microphone's level is read.
    Step(200);
    EXPECT_NEAR(Levels()[2], 1.0f, 1e-3);
}

TEST_F(MixerFixture, ASampleRateChoiceShowsTheRestartNoticeOnlyWhenItDiffers) {
    struct Case {
        int index;
        int active;
        std::vector<QString> prompts;
    };
    const QString notice = "Restart is required to apply the new parameter";
    // Entry 3 is 48000 Hz and entry 2 is 44100 Hz. The choice is compared with the rate the mixers
    // run at, so the same entry 2 is silent at 44100 and gives the notice at 48000.
    const Case cases[] = {
        {3, 44100, {notice + " (48000 Hz)"}}, {2, 44100, {}}, {2, 48000, {notice + " (44100 Hz)"}}};
    for (const Case& c : cases) {
        mainwindow::grid().MixerOpen = 0;
        // Selects a different entry first, with the window marked as closed, so that the choice
        // that follows is a real change.
        w().cmbFreq->setListIndex(c.index == 2 ? 0 : 2);
        sr::testing::TestSettings().MixerFreqActive = c.active;
        Choose(w().cmbFreq, c.index);
        EXPECT_EQ(sr::testing::TestSettings().MixerFreq, live::kMixerRates[std::size_t(c.index)]);
        EXPECT_EQ(Prompts(), c.prompts);
    }
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[0], 1)
        << "the mixers keep their rate until the next start";
}

TEST_F(MixerFixture, DeviceVolumesReachTheOutputMixersAndTheSettingsSlider) {
    w().SlideVolDevice[0]->simulateUserMove(40);
    EXPECT_EQ(sr::testing::TestSettings().DeviceVolume[0], 40);
    EXPECT_EQ(settings.volume, 40);
    EXPECT_EQ(w().lblVolDeviceVal[0]->Caption(), "40 %");
    w().SlideVolDevice[1]->simulateUserMove(70);
    // The levels are read from the mixers only after the clock has moved on.
    Step(100);
    EXPECT_NEAR(Level(sr::testing::TestEngine().graph.MainOutMixer), 0.4f, 1e-3);
    EXPECT_NEAR(Level(sr::testing::TestEngine().graph.AuxOutMixer), 0.7f, 1e-3);

    sr::testing::TestSettings().DeviceSingleActive =
        1; // a double click there is the full global stream volume
    w().SlideVolDevice_DblClick(0);
    // 10000 is the top of BASS's scale for the global stream volume.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 10000u);
    EXPECT_EQ(w().SlideVolDevice[0]->Value(), 100);
    EXPECT_EQ(settings.volume, 100);
    sr::testing::TestSettings().DeviceSingleActive = 0;
}

TEST_F(MixerFixture, TheDuckingSlidersStoreTheirValuesAndTheSharedSliderFollowsTheMode) {
    struct Case {
        ui::Slider* slider;
        int position;
        // A pointer to member, so one loop can check a different setting for each slider.
        std::int16_t config::Settings::*value;
        int expected;
        const char* label;
    };
    const Case cases[] = {{w().SlideAttnVol, 40, &config::Settings::AttnVol, 40, "40 %"},
                          {w().SlideFadeOutSpeed, 12, &config::Settings::FadeOutSpeed, 120, "120 ms"},
                          {w().SlideFadeInSpeed, 90, &config::Settings::FadeInSpeed, 900, "900 ms"},
                          {w().SlideTORelease, 25, &config::Settings::InTORelease, 250, "250 ms"},
                          {w().SlideTOThresh, 33, &config::Settings::InTOThresh, 33, "33 %"}};
    for (const Case& c : cases) {
        // The percentages are stored as they stand, the times at 10 ms a step: position 12 becomes
        // 120 ms and 90 becomes 900 ms.
        c.slider->simulateUserMove(c.position);
        EXPECT_EQ(sr::testing::TestSettings().*c.value, c.expected);
    }
    EXPECT_EQ(w().lblAttnVol->Caption(), "40 %");
    EXPECT_EQ(w().lblTORelease->Caption(), "250 ms");
    // The new delay reaches the running microphone's timer as well as the settings.
    EXPECT_EQ(mic.TimerTOrelease.Interval(), 250);
    // A double click goes back to 200 ms, which is position 20.
    w().SlideFadeOutSpeed->DblClick.raise();
    EXPECT_EQ(sr::testing::TestSettings().FadeOutSpeed, 200);
    EXPECT_EQ(w().SlideFadeOutSpeed->Value(), 20);

    EXPECT_EQ(w().SlideFadeInAdvance->Max(), 100);
    EXPECT_EQ(w().SlideFadeInAdvance->Value(), 30);
    // The mode is taken although MixerOpen is still 0 here. The shared slider changes its scale
    // from 0..100 percent to steps of 10 ms up to 300, and 700 ms lands on 70.
    w().cmbAutoDuckMode->setListIndex(1);
    EXPECT_EQ(sr::testing::TestSettings().AutoDuckMode, 1);
    EXPECT_EQ(w().SlideFadeInAdvance->Max(), 300);
    EXPECT_EQ(w().SlideFadeInAdvance->Value(), 70);
    EXPECT_EQ(w().lblFadeInAdvanceVal->Caption(), "700 ms");
    w().SlideFadeInAdvance->simulateUserMove(120);
    EXPECT_EQ(sr::testing::TestSettings().FadeInAdvance, 1200);
    // Moving the slider in the second mode writes the advance only; the threshold keeps its 30 for
    // the way back.
    EXPECT_EQ(sr::testing::TestSettings().AutoDuckThreshold, 30);
}

TEST_F(MixerFixture, SwitchingTheInputOffWhileLatchedRestoresAfterTheReleaseDelay) {
    live::MicPush(mic, sr::testing::TestSettings());
    live::TalkOverTog(mic, sr::testing::TestSettings());
    // The key is up but the latch holds, so the programme stays ducked; this is the state in which
    // the input is switched off.
    live::MicRelease(mic, sr::testing::TestSettings());
    Step(600);
    midi.clear();
    mainwindow::grid().MixerOpen = 1;
    w().ckInputEnable->setValue(ui::vbUnchecked);
    EXPECT_EQ(sr::testing::TestSettings().InputEnabled, 0);
    EXPECT_EQ(sr::testing::TestEngine().graph.MicStream, 0u);
    EXPECT_EQ(draws, (std::vector<std::string>{"init"}));
    // 400 ms is still inside the 500 ms release delay, so nothing has moved yet.
    Step(400);
    EXPECT_NEAR(Levels()[0], 0.25f, 1e-3);
    // 1200 ms in total covers the 500 ms delay and the 400 ms fade back up, which ends at 900.
    Step(800);
    EXPECT_NEAR(Levels()[0], 1.0f, 1e-3);
    EXPECT_NEAR(Levels()[2], 0.0f, 1e-3);
    // Only the levels are restored; the latch stays on, and the message sent repeats its pressed
    // state.
    EXPECT_EQ(mic.TalkOverOn, 1);
    EXPECT_EQ(TakeMidi(), (std::vector<std::string>{"T:OutTalkOverPressed"}));

    // Ticking the box opens the microphone again at once, without a restart.
    w().ckInputEnable->setValue(ui::vbChecked);
    EXPECT_NE(sr::testing::TestEngine().graph.MicStream, 0u);
    EXPECT_EQ(sr::testing::TestSettings().InputEnabled, 1);
}

TEST_F(MixerFixture, TheLanguageTableSetsTheWindowsTexts) {
    language::LanguageValues table;
    language::RegisterLanguageWindow(table, "frmMixer", [this]() -> ui::Form* { return &w(); });
    // A comma separates the texts of a group of controls. The single text of mixLblVol serves both
    // labels, while the single one of mixOptDevBy sets only the first option.
    WriteLanguage("[English]\nmixLblDevice=Main,Aux\nmixLblVol=Level\nmixfrmMixerFreq=Rate\n"
                  "mixOptDevBy=place\nmixCmbAutoDuckMode=By level,By time\n"
                  "mixLblFadeInAdvance=Threshold,Advance\nmixCkVolInLink=\n");
    // The second mode, so the shared slider must take the second text of its pair and the second
    // entry must stay selected.
    sr::testing::TestSettings().AutoDuckMode = 1;
    language::LnStrings(table, sr::testing::TestSettings(), "frmMixer");
    EXPECT_EQ(w().lblDevice[0]->Caption(), "Main");
    EXPECT_EQ(w().lblDevice[1]->Caption(), "Aux");
    EXPECT_EQ(w().lblVol[0]->Caption(), "Level");
    EXPECT_EQ(w().lblVol[1]->Caption(), "Level");
    // The running rate is appended to the translated text, so it is not part of the language file.
    EXPECT_EQ(w().frmMixerFreq->Caption(), "Rate (44100 Hz)");
    EXPECT_EQ(w().optDevBy[0]->Caption(), "place");
    EXPECT_EQ(w().optDevBy[1]->Caption(), "name") << "a missing item keeps the design text";
    EXPECT_EQ(w().ckVolInLink->Caption(), "Link") << "an empty text changes nothing";
    EXPECT_EQ(w().cmbAutoDuckMode->ListCount(), 2);
    EXPECT_EQ(w().cmbAutoDuckMode->Text(), "By time");
    EXPECT_EQ(w().lblFadeInAdvance->Caption(), "Advance");
    EXPECT_EQ(w().SlideFadeInAdvance->Max(), 300);

    // With no entries left the design texts come back, which shows that the earlier language does
    // not linger in the list or on the slider's label.
    WriteLanguage("[English]\n");
    sr::testing::TestSettings().AutoDuckMode = 0;
    language::LnStrings(table, sr::testing::TestSettings(), "frmMixer");
    EXPECT_EQ(w().cmbAutoDuckMode->Text(), "Ducking by level");
    EXPECT_EQ(w().lblFadeInAdvance->Caption(), "Level threshold");
}

} // namespace
} // namespace sr::testing
