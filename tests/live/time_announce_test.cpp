// The hourly time announcement on the grid's window with the silent device on the manual clock: the
// next-time text, the jingle-after time and the box rules as tables; at the announce second the sound
// plays, the playing jingles and the live source fade, and the picked jingle follows the delay later from
// its cue with its volume; late and doubled ticks start each once; a missing file leaves the toggle off.
#include <QTest>

#include "audio/announce_streams.h"
#include "core/status_icon.h"
#include "live/time_announce.h"
#include "live/time_entry.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"
#include "tests/live/live_test_context.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/installing.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

// Every row uses an announcement at minute 10, second 30 of each hour. A time counts as still
// ahead while it is equal or later, so 14:10:30 stays in its hour and 14:10:31 moves to 15:10:30.
// The hour wraps after 23, and the AM/PM rows check that hours 0 and 12 both print as 12, never as
// 00.
TEST(TimeEntryRules, TheNextAnnouncementTimeAcrossTheHourTheDayAndNoon) {
    struct Row {
        int h, m, s;
        const char* format;
        const char* next;
    } rows[] = {
        {14, 5, 0, "HH:mm:ss", "14:10:30"},
        {14, 20, 0, "HH:mm:ss", "15:10:30"},
        {23, 20, 0, "HH:mm:ss", "00:10:30"},
        {14, 10, 30, "HH:mm:ss", "14:10:30"}, // the second itself
        {14, 10, 31, "HH:mm:ss", "15:10:30"},
        {9, 10, 29, "HH:mm:ss", "09:10:30"},
        {23, 20, 0, "hh:mm:ss AM/PM", "12:10:30 AM"},
        {12, 20, 0, "hh:mm:ss AM/PM", "01:10:30 PM"},
        {15, 5, 0, "hh:mm:ss AM/PM", "03:10:30 PM"},
        {11, 20, 0, "hh:mm:ss AM/PM", "12:10:30 PM"},
        {0, 20, 0, "hh:mm:ss AM/PM", "01:10:30 AM"},
        {0, 5, 0, "hh:mm:ss AM/PM", "12:10:30 AM"},
        {13, 59, 59, "hh:mm:ss AM/PM", "02:10:30 PM"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(live::NextAnnouncementTime(r.h, r.m, r.s, 10, 30, r.format), r.next)
            << r.h << ":" << r.m << ":" << r.s << " " << r.format;
}

// The delay is added in seconds and carried through the minutes, however many that takes: 10:30
// plus 95 is 125 seconds past minute 10, which gives 12:05. Past minute 59 the hour is dropped, so
// 59:30 plus 150 seconds lands on 2:00.
TEST(TimeEntryRules, TheJingleTimeCarriesFullyAndThePlusButtonWraps) {
    using live::HourSecond;
    // Going by the rows, HourSecond holds the minute within the hour first and the second after
    // it; there is no hour number in it.
    struct Row {
        int m, s, delay;
        HourSecond jingle;
    } rows[] = {{59, 58, 4, {0, 2}},
                {10, 30, 0, {10, 30}},
                {10, 30, 95, {12, 5}},
                {59, 30, 150, {2, 0}},
                {0, 0, 59, {0, 59}}};
    for (const Row& r : rows)
        EXPECT_EQ(live::JingleAfterTime(r.m, r.s, r.delay), r.jingle) << r.m << ":" << r.s << "+" << r.delay;
    // The same carry for a fixed two seconds: 5:58 becomes 6:00, and 59:59 wraps to 0:01.
    EXPECT_EQ(live::TwoSecondsAhead(5, 57), (HourSecond{5, 59}));
    EXPECT_EQ(live::TwoSecondsAhead(5, 58), (HourSecond{6, 0}));
    EXPECT_EQ(live::TwoSecondsAhead(59, 59), (HourSecond{0, 1}));
}

// One text is read by two rules. As a minute or second, 60 wraps to 0, anything above it is held
// at 59 and -1 wraps to 59. As a delay with a limit of 3, anything above 3 goes to 0 and -1 goes
// to 3. Empty text counts as 0, while letters or five digits give no value at all, which is not
// the same as 0 and lets the caller keep the old value.
TEST(TimeEntryRules, BoxValues) {
    struct Row {
        const char* text;
        std::optional<int> minuteSecond, delayOf3;
    } rows[] = {{"", 0, 0},    {"7", 7, 0},     {"07", 7, 0},     {"075", 59, 0}, {"030", 30, 0},
                {"60", 0, 0},  {"61", 59, 0},   {"-1", 59, 3},    {"3", 3, 3},    {"4", 4, 0},
                {"a", {}, {}}, {"12a", {}, {}}, {"99999", {}, {}}};
    for (const Row& r : rows) {
        EXPECT_EQ(live::MinuteSecondValue(r.text), r.minuteSecond) << '"' << r.text << '"';
        EXPECT_EQ(live::DelayValue(r.text, 3), r.delayOf3) << '"' << r.text << '"';
    }
}

// The status icon's tooltip carries the last report.
struct ReportRecorder : StatusIconView {
    // Kept in order of arrival, so back() is the latest report.
    std::vector<std::string> reports;
    void SetStatusCharacter(const std::string&) override {}
    void SetStatusBackToPlayingColor() override {}
    void SetStatusTooltip(const std::string& t) override { reports.push_back(t); }
    void SetStatusVisible(bool) override {}
    void HidePlayModeLabels() override {}
    void StartSaveTimer() override {}
};

// Wires the announcement to the grid the way the player does: the display's tick reaches
// CheckAnnouncementTime, and the caption refresh reaches TmAnnFormat, both with the one
// announceState. Settings and engine state are shared by the whole test process, so SetUp gives
// each value a test relies on and TearDown releases the streams.
class TimeAnnounce : public GridFixture {
protected:
    // The clock starts at 14:10:27, three seconds before the announce second, so a test can look
    // at the silence before it as well as the sound after it.
    void SetUp() override {
        GridFixture::SetUp();
        WriteLanguage("[English]\nmckTmAnn=Time announce\nmb_tmAnJin=Jingle to play after...\n"
                      "mLoadTAError=No announce\nmLoadJingError=No jingle\n");
        // 14:10:27.000 on the toolkit's clock; the window's timers fire from it.
        ui::ManualTime::enable(QDateTime(QDate(2026, 3, 4), QTime(14, 10, 27)));
        // The stored delay of 2 seconds is longer than the one-second sound written below. That is
        // deliberate: arming has to cut it to 1.
        config::Settings& s = sr::testing::TestSettings();
        s.TimeAnnMin = 10;
        s.TimeAnnSec = 30;
        s.TimeAnnDel = 2;
        s.AutoMixTime = 300;
        s.TimeFormat = "HH:mm:ss";
        s.JDispDuration = 0;
        s.taColorShaded = 0x00C0C0;
        s.PlayingColor = 0x0000C0;
        // A button in the theme's back colour is one that is switched off, which is what On()
        // tests for.
        theme.ThemeBackColor = kTheme;
        announce = dir.file("announce.wav");
        // One second at level 0.5. The tests depend on both numbers: the length limits the delay,
        // and the level is the peak they expect.
        WriteTone(announce, 1.0, 440, 0.5);
        s.TimeAnnouncer = announce;
        freshMainValues.TimeAnnouncerFound = audio::kTrue;
        // Only records the requested milliseconds. No stop follows, so a test can still read the
        // live stream's volume after the fade.
        engineLinks.startAutoMixStreamTimer = [this](int ms) { liveStopTimers.push_back(ms); };
        SetStatusIconView(&recorder);
        // The grid gets the address of a fixture member, so the link is good only while this
        // fixture lives.
        mainwindow::grid().displayLinks = &announcing;
        for (const char* n : {"ckTmAnnAM", "b_tmAnJinAM"})
            B(n)->setBackColor(kTheme);
        // The boxes repeat the settings' minute, second and delay, so the two agree when the
        // announcement is attached.
        Box("DTMinute")->setText("10");
        Box("DTSecond")->setText("30");
        Box("DTDelay")->setText("02");
        live::AttachTimeAnnounce(announceState);
    }
    // The toggle flips on each call, so it is called only when it is on; calling it while off
    // would arm the announcement again. Disarming is what frees the announcement and jingle
    // streams, which leaves the live stream to be freed here.
    void TearDown() override {
        if (On("ckTmAnn"))
            live::CkTmAnnTog(announceState);
        audio::FreeAnnounceStream(sr::testing::TestEngine().state.LiveStream);
        // The engine state outlives this test, so the freed handle must not stay in it.
        sr::testing::TestEngine().state.LiveStream = 0;
        // The recorder is a member of the fixture, so the icon view has to let go of it before the
        // fixture is destroyed.
        SetStatusIconView(nullptr);
        GridFixture::TearDown();
    }
    ui::lvButtons_H* B(const char* name) { return form->get<ui::lvButtons_H>(name); }
    ui::TextBox* Box(const char* name) { return form->get<ui::TextBox>(name); }
    // The toggles carry their state in their back colour: any colour other than the theme's counts
    // as on.
    bool On(const char* name) { return B(name)->BackColor() != kTheme; }
    // Steps the clock to hh:mm:ss.mmm of today.
    void StepTo(int m, int s, int ms = 0) {
        // The hour is fixed at 14 and the step is the distance from the clock's present time, so
        // targets have to be given in rising order. From 14:10:27, StepTo(10, 30, 500) steps 3500
        // ms.
        const QDateTime target(QDate(2026, 3, 4), QTime(14, m, s, ms));
        Step(double(ui::Clock::now().msecsTo(target)));
    }
    // Turns clock times into positions in the recorded output. startMs must be taken while the
    // clock still stands at 14:10:27; then 14:10:30.100 is read at startMs + 3100.
    double PeakAround(const QTime& from, const QTime& to) const {
        return Peak(startMs + QTime(14, 10, 27).msecsTo(from), startMs + QTime(14, 10, 27).msecsTo(to));
    }

    // The grid's display, as the program hands the live sources the window's, the main window's values
    // the grid is handed and the fixture's theme.
    live::LiveContext liveContext() {
        return LiveContextOver(display, freshMainValues, gridMidi, theme, paletteState->looks);
    }
    std::string announce;
    double startMs = 0;
    std::vector<int> liveStopTimers;
    // Counts the requests to open the settings instead of showing a dialog.
    struct SettingsDialog : live::TimeAnnounceLinks {
        void openSettingsOnAnnounceFile() override { ++opened; }
        config::Settings& playerSettings() override { return sr::testing::TestSettings(); }
        int opened = 0;
    } settings;
    // Members are initialised in the order they are declared, so settings has to stand above this
    // one, and formatting and announcing, which keep a reference to it, below.
    live::TimeAnnounceState announceState{settings, liveContext()};
    // The 1 s tick reaches the announcement, as in the player.
    struct Formatting : TestGridLinks {
        // The grid's links point at the theme inside the announcement's own context, so both draw
        // with the same colours.
        explicit Formatting(live::TimeAnnounceState& s) : state(s) { theme = &s.context.theme; }
        void TmAnnFormat() override { live::TmAnnFormat(state); }
        live::TimeAnnounceState& state;
    } formatting{announceState};
    struct Announcing : TestDisplayLinks {
        explicit Announcing(live::TimeAnnounceState& s) : state(s) {}
        void checkAnnouncementTime() override { live::CheckAnnouncementTime(state); }
        live::TimeAnnounceState& state;
    } announcing{announceState};
    // No settings dialog is open: the sound's restore has no button there to show it on.
    struct NoSettingsDialog
        : HeldIn<mainwindow::SettingsDialogLink, mainwindow::MainValues, &mainwindow::MainValues::dialog> {
        using HeldIn::HeldIn;
        mainwindow::SettingsDialogControls* controls() override { return nullptr; }
        mainwindow::SettingsFillContext context() override { return {}; }
        std::optional<double> fileSize(const std::string&) override { return std::nullopt; }
        void setProcessPriority(std::int32_t) override {}
    } noDialog{freshMainValues};
    ReportRecorder recorder;
};

// No jingle is picked here, so the announcement must be the only sound: silence up to 10:30, one
// second of tone, then silence again.
TEST_F(TimeAnnounce, ArmingShowsTheNextTimeAndTheAnnouncementPlaysAtItsSecond) {
    live::CkTmAnnTog(announceState);
    ASSERT_TRUE(On("ckTmAnn"));
    // The caption is the file name without its extension, a line break and the next time. The
    // duration is left out because JDispDuration is 0.
    EXPECT_EQ(B("ckTmAnn")->Caption().toStdString(), "announce\r\n/ 14:10:30");
    EXPECT_EQ(display.TANextTime, "14:10:30");
    EXPECT_EQ(mainwindow::grid().TALength, 1);
    EXPECT_TRUE(Box("DTDelay")->isEnabled());
    EXPECT_EQ(Box("DTDelay")->Text(), "01"); // a delay longer than the sound is cut to it
    EXPECT_EQ(sr::testing::TestSettings().TimeAnnDel, 1);
    // The jingle time follows the cut delay: 10:30 plus 1 second, not plus the 2 first stored.
    EXPECT_EQ(live::JingleTime(announceState), (live::HourSecond{10, 31}));

    startMs = NowMs();
    // A tenth of a second early, nothing may have started.
    StepTo(10, 29, 900);
    EXPECT_EQ(BASS_ChannelIsActive(sr::testing::TestEngine().state.TAStream), BASS_ACTIVE_STOPPED);
    StepTo(10, 30, 500);
    EXPECT_EQ(BASS_ChannelIsActive(sr::testing::TestEngine().state.TAStream), BASS_ACTIVE_PLAYING);
    // The flag is raised when the announcement starts and means that the follow-up is still due.
    EXPECT_EQ(mainwindow::grid().TAJinglePending, audio::kTrue);
    StepTo(10, 33);
    // The windows keep clear of the edges at 10:30 and 10:31 by a tenth of a second or more, so a
    // small shift in the output does not fail the test.
    EXPECT_LT(PeakAround(QTime(14, 10, 27), QTime(14, 10, 29, 900)), 0.001);
    EXPECT_NEAR(PeakAround(QTime(14, 10, 30, 100), QTime(14, 10, 30, 900)), 0.5, 0.02);
    EXPECT_LT(PeakAround(QTime(14, 10, 31, 200), QTime(14, 10, 33)), 0.001);
    // Once over, the caption shows the next hour's time.
    EXPECT_EQ(display.TANextTime, "15:10:30");
}

// The order of events: a bed jingle and a live source play together, the announcement starts at
// 10:30 and fades both, and one second later the picked jingle starts from its own cue.
TEST_F(TimeAnnounce, AtTheSecondJinglesAndTheLiveSourceFadeAndThePickedJingleFollowsFromItsCue) {
    sr::testing::TestSettings().TimeAnnDel = 0;
    Box("DTDelay")->setText("00");
    const std::string jingle = dir.file("jingle.wav");
    WriteTone(jingle, 6.0, 440, 0.8);
    // The slot's keys must be written before Load(0). The volume of 50 halves the 0.8 tone to 0.4,
    // and the cue is stored as a byte position, here one second into the file.
    Key(0, "Path_", jingle);
    Key(0, "Volm_", "50");
    Key(0, "CueStart_", std::to_string(Bytes(1.0)));
    Load(0);
    // The live source opens this same bed.wav, so the file has to be written first. Both are
    // started with no clock step between them, so the equal tones run in phase and their levels
    // add up to 0.6.
    LoadTone(1, 20.0, "bed.wav", 0.3);
    sr::testing::TestEngine().state.LiveStream =
        audio::OpenAnnounceStream(sr::testing::TestEngine(), dir.file("bed.wav"));
    ASSERT_NE(sr::testing::TestEngine().state.LiveStream, 0u);
    BASS_ChannelPlay(sr::testing::TestEngine().state.LiveStream, FALSE);
    BASS_ChannelPlay(J(1).play(), FALSE);

    live::CkTmAnnTog(announceState);
    live::ckTmAnnAM_MouseDown(announceState);
    B("ckMixByTa")->setBackColor(sr::testing::TestSettings().taColorShaded);
    ASSERT_TRUE(On("ckTmAnnAM"));
    // Set after arming, when the sound's length is known; 1 second is just within the limit.
    Box("DTDelay")->setText("01");
    // The picker has to be armed before clTmAn can choose a slot. Choosing opens the jingle's
    // stream at once, puts its name on the picker button and gives the grid button its own colour
    // back.
    live::b_tmAnJinTog(announceState);
    EXPECT_EQ(Button(0)->BackColor(), sr::testing::TestSettings().taColorShaded); // the picker waits
    live::clTmAn(announceState, 0, false);
    EXPECT_EQ(B("b_tmAnJin")->Caption().toStdString(), "jingle");
    EXPECT_NE(sr::testing::TestEngine().state.TAJingleStream.load(), 0u);
    EXPECT_EQ(Button(0)->BackColor(), paletteState->looks[0].FaceColor);

    startMs = NowMs();
    StepTo(10, 30, 500);
    EXPECT_EQ(BASS_ChannelIsActive(sr::testing::TestEngine().state.TAStream), BASS_ACTIVE_PLAYING);
    // One request, for the 300 ms of AutoMixTime; a second entry would mean that the fade was
    // started twice.
    EXPECT_EQ(liveStopTimers, std::vector<int>{300});
    StepTo(10, 31, 500);
    const HSTREAM tj = sr::testing::TestEngine().state.TAJingleStream.load();
    EXPECT_EQ(BASS_ChannelIsActive(tj), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(mainwindow::grid().TAJinglePending, audio::kFalse);
    // From its cue: about half a second past one second into the file.
    const double at = BASS_ChannelBytes2Seconds(tj, BASS_ChannelGetPosition(tj, BASS_POS_BYTE));
    // The jingle was due at 10:31 and the clock is at 10:31.5, so it has played 0.5 seconds from a
    // cue at 1.0. The tolerance is well below one second, so a start from the top of the file
    // would fail.
    EXPECT_NEAR(at, 1.5, 0.15);
    StepTo(10, 33);
    EXPECT_EQ(BASS_ChannelIsActive(J(1).play()), BASS_ACTIVE_STOPPED); // faded over the auto-mix time
    // Starts at full volume, so a failed read of the attribute fails the check below instead of
    // passing it.
    float live = 1;
    BASS_ChannelGetAttribute(sr::testing::TestEngine().state.LiveStream, BASS_ATTRIB_VOLDSP, &live);
    EXPECT_LT(live, 0.01f);
    // Before the second the bed and the live source (0.3 each); then the announcement; the jingle at
    // half its level after it.
    EXPECT_NEAR(PeakAround(QTime(14, 10, 28), QTime(14, 10, 29, 900)), 0.6, 0.03);
    // By now the one-second announcement is over and the bed and live source have faded, so the
    // peak is the jingle alone: 0.8 at half volume.
    EXPECT_NEAR(PeakAround(QTime(14, 10, 31, 100), QTime(14, 10, 31, 900)), 0.4, 0.03);
    EXPECT_NEAR(PeakAround(QTime(14, 10, 32, 100), QTime(14, 10, 32, 900)), 0.4, 0.03);
}

TEST_F(TimeAnnounce, EachStartsOncePerHourWhenATickIsLateOrDoubled) {
    live::CkTmAnnTog(announceState);
    ASSERT_TRUE(On("ckTmAnn"));
    // A start depends on the tick before as well as the present one. With ticks at 29.6 and 31.8
    // the due second was crossed 1.8 seconds ago and still starts; at 33.5 it is too old and is
    // skipped. A first tick has nothing before it, so it starts the sound only when it falls
    // within the due second itself.
    struct Row {
        const char* what;
        std::vector<QTime> ticks;
        int starts;
    } rows[] = {
        {"on time", {QTime(14, 10, 29, 500), QTime(14, 10, 30, 500), QTime(14, 10, 31, 500)}, 1},
        {"1.2 s late", {QTime(14, 10, 29, 600), QTime(14, 10, 31, 800), QTime(14, 10, 32, 800)}, 1},
        {"twice in the second", {QTime(14, 10, 29, 900), QTime(14, 10, 30, 100), QTime(14, 10, 30, 900)}, 1},
        {"3.5 s late", {QTime(14, 10, 29, 0), QTime(14, 10, 33, 500)}, 0},
        {"a first tick after the second", {QTime(14, 10, 31, 0), QTime(14, 10, 32, 0)}, 0},
        {"a first tick within the second", {QTime(14, 10, 30, 200), QTime(14, 10, 31, 200)}, 1},
    };
    for (const Row& r : rows) {
        // A fresh state per row, so no row remembers the ticks of the last one. The stream opened
        // by arming is in the engine state and serves all rows.
        live::TimeAnnounceState fresh{settings, liveContext()};
        int starts = 0;
        for (const QTime& t : r.ticks) {
            // Stopping the stream before each check means that a playing stream was started by
            // this very tick, so starts counts starts and not sound still running.
            BASS_ChannelStop(sr::testing::TestEngine().state.TAStream);
            live::CheckAnnouncementTime(fresh, QDateTime(QDate(2026, 3, 4), t));
            starts += BASS_ChannelIsActive(sr::testing::TestEngine().state.TAStream) == BASS_ACTIVE_PLAYING;
        }
        EXPECT_EQ(starts, r.starts) << r.what;
    }
    // Across the hour: due at 59:59, the tick at 00:01 of the next hour still starts it, once.
    live::TimeAnnounceState fresh{settings, liveContext()};
    // The due moment is 14:59:59 and the tick that catches it falls in hour 15, so comparing only
    // minutes and seconds within one hour would miss it.
    sr::testing::TestSettings().TimeAnnMin = 59;
    sr::testing::TestSettings().TimeAnnSec = 59;
    int starts = 0;
    for (const QTime& t : {QTime(14, 59, 58, 500), QTime(15, 0, 1, 0), QTime(15, 0, 2, 0)}) {
        BASS_ChannelStop(sr::testing::TestEngine().state.TAStream);
        live::CheckAnnouncementTime(fresh, QDateTime(QDate(2026, 3, 4), t));
        starts += BASS_ChannelIsActive(sr::testing::TestEngine().state.TAStream) == BASS_ACTIVE_PLAYING;
    }
    EXPECT_EQ(starts, 1);
}

// Toggling with no sound to play must change nothing but the report and the request for the
// settings: no stream is opened and the delay box stays disabled.
TEST_F(TimeAnnounce, AMissingFileLeavesTheToggleOffAndAsksForTheFile) {
    sr::testing::TestSettings().TimeAnnouncer = dir.file("gone.wav");
    // Cleared together with the path, since SetUp marked the file as found.
    freshMainValues.TimeAnnouncerFound = 0;
    live::CkTmAnnTog(announceState);
    EXPECT_FALSE(On("ckTmAnn"));
    EXPECT_EQ(settings.opened, 1);
    // Stops the test here if nothing was reported, because back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back(), "No announce");
    EXPECT_EQ(sr::testing::TestEngine().state.TAStream, 0u);
    EXPECT_FALSE(Box("DTDelay")->isEnabled());
}

TEST_F(TimeAnnounce, ThePickerAndDisarming) {
    // Slot 0 names a file that is never written, while slot 1 gets a real tone, so the two show
    // what the picker offers and what it refuses.
    Key(0, "Path_", dir.file("missing.wav"));
    Load(0);
    LoadTone(1, 2.0);
    live::b_tmAnJinTog(announceState); // nothing while the announcement is off
    EXPECT_FALSE(On("b_tmAnJin"));
    live::CkTmAnnTog(announceState);
    live::b_tmAnJinTog(announceState);
    ASSERT_TRUE(On("b_tmAnJin"));
    // Raised while the picker waits. The refused click on slot 0 leaves it waiting, which is why
    // the next click, on slot 1, still picks; only that one clears the flag.
    EXPECT_EQ(mainwindow::grid().ToolArmed, audio::kTrue);
    EXPECT_NE(Button(0)->BackColor(), sr::testing::TestSettings().taColorShaded); // its file is missing
    EXPECT_EQ(Button(1)->BackColor(), sr::testing::TestSettings().taColorShaded);
    live::clTmAn(announceState, 0, false); // a missing file is not picked
    EXPECT_TRUE(sr::testing::TestEngine().state.TAJinglePath.empty());
    live::clTmAn(announceState, 1, false);
    EXPECT_EQ(sr::testing::TestEngine().state.TAJinglePath, J(1).Path);
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);

    live::CkTmAnnTog(announceState); // disarming frees both streams and gives every button its colour back
    EXPECT_FALSE(On("ckTmAnn"));
    EXPECT_FALSE(On("b_tmAnJin"));
    EXPECT_EQ(sr::testing::TestEngine().state.TAStream, 0u);
    EXPECT_EQ(sr::testing::TestEngine().state.TAJingleStream.load(), 0u);
    // Both captions return to the texts of the language file, without a file name or time.
    EXPECT_EQ(B("ckTmAnn")->Caption(), "Time announce");
    EXPECT_EQ(B("b_tmAnJin")->Caption(), "Jingle to play after...");
    EXPECT_EQ(Button(1)->BackColor(), paletteState->looks[1].FaceColor);
    EXPECT_FALSE(Box("DTDelay")->isEnabled());
}

TEST_F(TimeAnnounce, TheBoxesTypedSteppedAndSetByThePlusButton) {
    auto* minute = Box("DTMinute");
    form->setKeyPreview(false); // the box's own key rules (the window passes it digits and arrows)
    // Selects the whole text first, so the keys replace it instead of being added to it. They go
    // to the inner editor, where the box's key rules apply.
    auto type = [](ui::TextBox* box, const char* keys) {
        box->setSelStart(0);
        box->setSelLength(int(box->Text().size()));
        QTest::keyClicks(box->editor(), QString::fromLatin1(keys));
    };
    // Each row starts from 30. A value above the range is held at 59, a single digit is padded to
    // two, and a letter is refused, which leaves the 30. The setting has to follow what the box
    // shows.
    struct Row {
        const char* keys;
        const char* shown;
    } typed[] = {{"30", "30"}, {"75", "59"}, {"7", "07"}, {"a", "30"}};
    for (const Row& r : typed) {
        Box("DTMinute")->setText("30");
        type(minute, r.keys);
        EXPECT_EQ(minute->Text().toStdString(), r.shown) << r.keys;
        EXPECT_EQ(sr::testing::TestSettings().TimeAnnMin, std::stoi(r.shown)) << r.keys;
    }
    // The arrows wrap in both directions, from 59 to 00 and back. The last row leaves 31, which
    // the checks after the loop rely on.
    struct Step {
        const char* from;
        int direction;
        const char* shown;
    } steps[] = {{"59", 1, "00"}, {"00", -1, "59"}, {"30", 1, "31"}};
    auto* spin = form->get<ui::UpDown>("UpDownDTSecond");
    for (const Step& s : steps) {
        Box("DTSecond")->setText(s.from);
        spin->step(s.direction);
        EXPECT_EQ(Box("DTSecond")->Text().toStdString(), s.shown) << s.from << " " << s.direction;
    }
    EXPECT_EQ(sr::testing::TestSettings().TimeAnnSec, 31);
    Box("DTSecond")->setText("12x"); // pasted: the value in force stays
    EXPECT_EQ(Box("DTSecond")->Text(), "31");
    EXPECT_EQ(sr::testing::TestSettings().TimeAnnSec, 31);

    // The delay box wraps at the sound's length once armed (a one-second sound here).
    live::CkTmAnnTog(announceState);
    auto* delay = form->get<ui::UpDown>("UpDownDTDelay");
    // The limit of 1 is also the wrap point: one step up from 01 gives 00, and one step down gives
    // 01 again.
    Box("DTDelay")->setText("01");
    delay->step(1);
    EXPECT_EQ(Box("DTDelay")->Text(), "00");
    delay->step(-1);
    EXPECT_EQ(Box("DTDelay")->Text(), "01");

    // The button fills in the time two seconds from now, with the carry into the minute and past
    // the hour: 14:59:59 gives 00 and 01.
    struct Plus {
        QTime now;
        const char *minute, *second;
    } plus[] = {
        {QTime(14, 5, 57), "05", "59"}, {QTime(14, 5, 58), "06", "00"}, {QTime(14, 59, 59), "00", "01"}};
    for (const Plus& p : plus) {
        ui::ManualTime::enable(QDateTime(QDate(2026, 3, 4), p.now));
        live::btPlus5_Click(mainwindow::grid());
        EXPECT_EQ(Box("DTMinute")->Text().toStdString(), p.minute);
        EXPECT_EQ(Box("DTSecond")->Text().toStdString(), p.second);
    }
    // The boxes write through to the settings, so these hold the values of the last row.
    EXPECT_EQ(sr::testing::TestSettings().TimeAnnMin, 0);
    EXPECT_EQ(sr::testing::TestSettings().TimeAnnSec, 1);
}

// The toggle stays on through a change of sound: the old stream is replaced, and the length is
// read again from the new file.
TEST_F(TimeAnnounce, ARestoreOpensTheStoredSoundAgain) {
    live::CkTmAnnTog(announceState);
    // Kept to show that a new stream was opened and the old handle not simply left in place.
    const HSTREAM before = sr::testing::TestEngine().state.TAStream;
    const std::string longer = dir.file("longer.wav");
    WriteTone(longer, 3.0, 440, 0.5);
    Box("DTDelay")->setText("01");
    live::ReloadAnnounceSound(announceState, longer);
    EXPECT_NE(sr::testing::TestEngine().state.TAStream, 0u);
    EXPECT_NE(sr::testing::TestEngine().state.TAStream, before);
    EXPECT_EQ(mainwindow::grid().TALength, 3);
    EXPECT_TRUE(On("ckTmAnn"));
    // Changing the setting does not redraw the caption by itself, so TmAnnFormat is called. The
    // clock still stands before 14:10:30, so the next time is unchanged.
    sr::testing::TestSettings().JDispDuration = 1; // the caption with the sound's duration
    live::TmAnnFormat(announceState);
    EXPECT_EQ(B("ckTmAnn")->Caption().toStdString(), "longer (3.0)\r\n/ 14:10:30");
}

} // namespace
} // namespace sr::testing
