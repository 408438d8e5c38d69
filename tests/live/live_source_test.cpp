// The "Play stream" tab on the grid's window with the silent device on the manual clock: a recording
// source plays into the output and stops, a name that is no source says so, a closed port ends in an
// error without freezing anything, the level controls, and recording and removing addresses.
#include <QLineEdit>
#include <QThread>
#include <fstream>

#include "audio/device_lists.h"
#include "core/status_icon.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/stream_list.h"
#include "mainwindow/theme_state.h"
#include "platform/os/atomic_file.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "tests/live/live_test_context.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/platform/net/loopback.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {
namespace {

// Exercises the stream tab through the calls its controls make, with sound rendered on a manual
// clock. A test puts a source in the selector with Choose, presses with SubPlayStream, moves time
// on with Step and then reads the status box, the button colour, the rendered samples and the
// address file. The settings, grid and engine come from shared accessors rather than from the
// fixture, so SetUp gives them known values before it attaches the tab and fills the list.
// TearDown stops the stream and detaches the view before the base fixture goes.
class LiveFixture : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The expected status texts are built from these entries: mStrPla1, the source name and
        // mStrPla2 give "Playing (Fake capture)".
        WriteLanguage(
            "[English]\nmStrCon=Connecting\nmStrPla1=Playing (\nmStrPla2=)\nmStrNoAd=No such source\n"
            "mStrNoCo=Not connected\nmError=Error\nmStrEr2=Not opened\nmckPlayStream=Play\n"
            "mckStopStream=Stop\nmMsRemUrl=Remove?\n");
        config::Settings& s = sr::testing::TestSettings();
        s.VolLive = config::SettingVariant::fromNumber(100);
        s.CoefVolLive = config::SettingVariant::fromNumber(1);
        // With no fade-in the level is full from the start; the 200 ms fade-out is what the waits
        // after a stopping press must outlast.
        s.FadeInSpeed = 0;
        s.FadeOutSpeed = 200;
        s.StreamChoice.clear();
        urls = dir.file("urls.txt");
        // One plain and one quoted address, so that both spellings of a line are covered.
        Write("http://a/1\r\n\"http://b/2\"\r\n");
        engineLinks.listPlayStreams = [this] {
            live::ListPlayStreams(liveState, sr::testing::TestSettings());
        };
        live::AttachLiveSource(liveState, sr::testing::TestSettings());
        audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
        Step(100); // the design's one-shot stop puts the tab in Stopped
    }
    void TearDown() override {
        // Gives up an address still being opened and frees the live channel.
        live::StopPlayStream(liveState, sr::testing::TestSettings(), false);
        liveState.TimerAutoMixStreamByTA.setEnabled(false);
        SetLiveSourceView(nullptr);
        GridFixture::TearDown();
    }
    // ASSERT_TRUE leaves only this helper: a failed write marks the test as failed, but the caller
    // runs on.
    void Write(const std::string& text) { ASSERT_TRUE(os::WriteFileAtomic(urls, text)); }
    // The result of the read is dropped, so a test that must know whether the file exists calls
    // ReadFileBytes itself.
    std::string FileText() {
        std::string bytes;
        os::ReadFileBytes(urls, bytes);
        return bytes;
    }
    ui::ComboBox* Combo() { return form->get<ui::ComboBox>("cmbStream"); }
    // Sets the text and the stored choice directly instead of selecting a row, so a name that is
    // not in the list can be tried too.
    void Choose(const std::string& text) {
        Combo()->lineEdit()->setText(QString::fromStdString(text));
        sr::testing::TestSettings().StreamChoice = text;
        live::EnableStreamsButtons(mainwindow::grid());
    }
    std::string Status() { return form->get<ui::TextBox>("txtConDisp")->Text().toStdString(); }
    ui::lvButtons_H* B(const char* name) { return form->get<ui::lvButtons_H>(name); }
    // Tells that the button is lit, not that sound is playing: it also holds after a name that is
    // no source.
    bool On() { return B("ckPlayStream")->BackColor() != theme.ThemeBackColor; }
    // Runs the window's timers in real time until `done` (a worker is connecting meanwhile).
    template <class F> bool StepUntil(int ms, F done) {
        // The limit counts manual milliseconds, 20 a pass, while the thread sleeps at least 10
        // real ones. A limit of 15000 is thus 750 passes and at least 7.5 s for the worker.
        for (int waited = 0; waited < ms; waited += 20) {
            if (done())
                return true;
            QThread::msleep(10);
            Step(20);
        }
        // Asks once more, because the last Step may have brought the condition about.
        return done();
    }

    std::string urls;
    // The tab never reaches the devices window here.
    struct NoMixerLinks : live::MixerLinks {
        QWidget* settingsWindow() override { return nullptr; }
        void showSettingsVolume(int) override {}
        config::Settings& playerSettings() override { return sr::testing::TestSettings(); }
        ui::Timer& TimerTOrelease() override { return timer; }
        ui::Timer timer{nullptr, 1000, false};
    } mixerLinks;
    mainwindow::DisplayState display;
    mainwindow::MainValues mainValues;
    // Members are built in declaration order, so display, mainValues and mixerLinks must stay
    // above this one, which is built from them.
    live::LiveSourceState liveState{
        LiveContextOver(display, mainValues, gridMidi, theme, paletteState->looks), mixerLinks};
};

TEST_F(LiveFixture, TheListHoldsTheFileThenTheDeviceBlock) {
    std::vector<std::string> shown;
    shown.reserve(std::size_t(Combo()->ListCount()));
    for (int i = 0; i < Combo()->ListCount(); ++i)
        shown.push_back(Combo()->List(i).toStdString());
    // The quotes of the second address are gone in the list, and the device block follows the
    // addresses.
    EXPECT_EQ(shown, (std::vector<std::string>{"http://a/1", "http://b/2", live::SeparatorLine(),
                                               "        Audio devices", live::MacronLine(), "Fake capture"}));
}

TEST_F(LiveFixture, ARecordingSourcePlaysAndAPressFadesItOutAndFreesIt) {
    Choose("Fake capture");
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    EXPECT_EQ(Status(), "Playing (Fake capture)");
    EXPECT_TRUE(On());
    EXPECT_FALSE(Combo()->isEnabled());
    EXPECT_EQ(B("ckPlayStream")->Caption(), "Stop");
    // The handle is kept because the engine's own field is 0 after the stop, and the old channel
    // is asked about once more below.
    const HSTREAM live = sr::testing::TestEngine().state.LiveStream;
    ASSERT_NE(live, 0u);
    const double start = NowMs();
    Step(500);
    // At 100 % volume and gain 1 the source comes through at its own 0.5. The first 100 ms are
    // left out of the measurement.
    EXPECT_NEAR(Peak(start + 100, start + 500), 0.5, 0.03);
    EXPECT_EQ(sr::testing::TestSettings().StreamPoint, "Fake capture");

    live::SubPlayStream(liveState, sr::testing::TestSettings()); // fade out over 200 ms, then Stopped
    Step(600);
    EXPECT_EQ(Status(), "Not connected");
    EXPECT_FALSE(On());
    EXPECT_TRUE(Combo()->isEnabled());
    EXPECT_EQ(mainwindow::grid().LiveStreamOn, 0);
    EXPECT_EQ(sr::testing::TestEngine().state.LiveStream, 0u);
    // BASS gives the same answer for a handle that no longer exists, so asking about a freed
    // channel is allowed.
    EXPECT_EQ(BASS_ChannelIsActive(live), BASS_ACTIVE_STOPPED);
    const double after = NowMs();
    Step(300);
    EXPECT_LT(Peak(after, after + 300), 0.001);
    EXPECT_EQ(FileText(), "http://a/1\r\n\"http://b/2\"\r\n"); // a device is never listed in the file
}

TEST_F(LiveFixture, ANameThatIsNoSourceSaysSoUntilTheNextPress) {
    Choose("Line 7");
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    EXPECT_EQ(Status(), "No such source");
    // The button stays lit without a stream, so the next press counts as a stop and clears the
    // message.
    EXPECT_TRUE(On());
    EXPECT_EQ(sr::testing::TestEngine().state.LiveStream, 0u);
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    Step(200);
    EXPECT_EQ(Status(), "Not connected");
    EXPECT_FALSE(On());
}

TEST_F(LiveFixture, AClosedPortEndsInTheErrorAndStoppedWhileTheTimersRun) {
    const net::test::Listener closed(false); // bound, not listening: connections are refused
    Choose("http://127.0.0.1:" + std::to_string(closed.port) + "/x");
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    EXPECT_EQ(Status(), "Connecting");
    EXPECT_TRUE(live::Connecting(liveState));
    ASSERT_TRUE(StepUntil(15000, [this] { return !live::Connecting(liveState); }));
    // rfind with position 0 tests the prefix only; the rest of the text depends on the error.
    EXPECT_EQ(Status().rfind("Error: ", 0), 0u) << Status();
    EXPECT_FALSE(On());
    EXPECT_TRUE(Combo()->isEnabled());
    EXPECT_EQ(mainwindow::grid().LiveStreamOn, 0);
    EXPECT_EQ(FileText(), "http://a/1\r\n\"http://b/2\"\r\n");
}

TEST_F(LiveFixture, APressWhileConnectingGivesUpTheConnection) {
    const net::test::Listener silent; // accepts, never answers
    Choose("http://127.0.0.1:" + std::to_string(silent.port) + "/x");
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    Step(100);
    ASSERT_TRUE(live::Connecting(liveState));
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    // No Step stands between the press and this check: the connection must be given up within the
    // call itself.
    EXPECT_FALSE(live::Connecting(liveState));
    EXPECT_EQ(Status(), "Not connected");
    EXPECT_FALSE(On());
    EXPECT_EQ(sr::testing::TestEngine().state.LiveStream, 0u);
}

TEST_F(LiveFixture, TheGainButtonStepsAndWraps) {
    form->get<ui::Slider>("SlideVolLive")->setValue(50);
    struct Case {
        int from, button, to;
    } cases[] = {{1, 1, 2}, {8, 1, 1}, {1, 2, 8}, {1, 4, 8}, {3, 2, 2}};
    // Button 1 steps the gain up and 8 wraps to 1; buttons 2 and 4 step it down and 1 wraps to 8.
    // The label shows slider times gain, so 50 at gain 8 reads "400 %".
    for (const Case& c : cases) {
        sr::testing::TestSettings().CoefVolLive = config::SettingVariant::fromNumber(c.from);
        live::btCoefVolLive_MouseUp(liveState, sr::testing::TestSettings(), c.button);
        EXPECT_EQ(sr::testing::TestSettings().CoefVolLive.toNumber(), c.to);
        EXPECT_EQ(B("btCoefVolLive")->Caption(), QString("x%1").arg(c.to));
        EXPECT_EQ(form->get<ui::Label>("lblVolLive")->Caption(), QString("%1 %").arg(50 * c.to));
    }
    live::SlideVolLive_DblClick(liveState, sr::testing::TestSettings());
    EXPECT_EQ(sr::testing::TestSettings().VolLive.toNumber(), 100);
    EXPECT_EQ(form->get<ui::Slider>("SlideVolLive")->Value(), 100);
}

TEST_F(LiveFixture, AnAddressIsRecordedOnceAndAMissingFileIsReported) {
    live::UrlAdd(liveState, sr::testing::TestSettings(),
                 "https://a/1"); // its http form is listed: the clean-up keeps that one
    EXPECT_EQ(FileText(), "http://a/1\r\n\"http://b/2\"\r\n");
    Choose("http://c/3"); // as after a start: the selector shows the address that played
    live::UrlAdd(liveState, sr::testing::TestSettings(), "http://c/3");
    const std::string once = "http://a/1\r\n\"http://b/2\"\r\nhttp://c/3\r\n";
    EXPECT_EQ(FileText(), once);
    Write("http://a/1\r\n"); // a second add of the same address does not even read the file
    live::UrlAdd(liveState, sr::testing::TestSettings(), "http://c/3");
    EXPECT_EQ(FileText(), "http://a/1\r\n");

    std::remove(urls.c_str());
    live::UrlAdd(liveState, sr::testing::TestSettings(), "http://d/4");
    // The failure is reported and the missing file is not created, as the failed read below shows.
    EXPECT_EQ(TakeReportedSite(), "UrlAdd (live/live_source.cpp)");
    std::string bytes;
    EXPECT_FALSE(os::ReadFileBytes(urls, bytes));
}

TEST_F(LiveFixture, RemovingAPlayingSourceStopsItAndTakesBothForms) {
    Write("http://b/2\r\n\"http://b/2\"\r\nhttp://a/1\r\n");
    audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
    Choose("Fake capture");
    live::SubPlayStream(liveState, sr::testing::TestSettings());
    ASSERT_TRUE(On());
    // The selector now names an address while the capture device is still playing, so the removal
    // has to stop a source other than the one it removes.
    Choose("http://b/2");
    // The answer is queued before the call, since the message box is asked inside it. No must
    // leave both the sound and the file alone.
    ui::MsgBoxScript::push(ui::vbNo);
    live::btRemUrl_MouseUp(liveState, sr::testing::TestSettings());
    EXPECT_TRUE(On());
    EXPECT_EQ(FileText(), "http://b/2\r\n\"http://b/2\"\r\nhttp://a/1\r\n");

    ui::MsgBoxScript::push(ui::vbYes);
    live::btRemUrl_MouseUp(liveState, sr::testing::TestSettings());
    EXPECT_FALSE(On());
    EXPECT_EQ(FileText(), "http://a/1\r\n");
    EXPECT_EQ(Combo()->List(0), "http://a/1");
    EXPECT_EQ(Combo()->List(1).toStdString(), live::SeparatorLine());
    ASSERT_FALSE(ui::MsgBoxScript::calls().empty());
    EXPECT_EQ(ui::MsgBoxScript::calls().back().prompt, "Remove? http://b/2");
}

} // namespace
} // namespace sr::testing
