/*
 * Drives the status icon and the audio error reporters through recording views, then checks the
 * ordered view calls, the connection display text and the newest line of Error.log. The fixture
 * installs both recorders once the core state exists and takes them out before that state is torn
 * down. Tests set core.audioError by hand to choose the error being reported. Where a text should
 * come from the language file, the test writes a small one first; without it the built-in or empty
 * text is expected.
 */
#include <gtest/gtest.h>

#include "core/err_log.h"
#include "core/status_icon.h"
#include "tests/core/core_fixture.h"

using namespace sr;
using sr::testing::ReadBytes;

namespace {

// Each view call becomes one string in a single list, so comparing the whole vector checks calls,
// arguments, order and the absence of extra calls at once.
struct IconRecorder : StatusIconView {
    std::vector<std::string> calls;
    void SetStatusCharacter(const std::string& c) override { calls.push_back("char " + c); }
    void SetStatusBackToPlayingColor() override { calls.push_back("playing colour"); }
    void SetStatusTooltip(const std::string& t) override { calls.push_back("tip " + t); }
    void SetStatusVisible(bool v) override { calls.push_back(v ? "show" : "hide"); }
    void HidePlayModeLabels() override { calls.push_back("hide play modes"); }
    void StartSaveTimer() override { calls.push_back("save timer"); }
};

struct LiveRecorder : LiveSourceView {
    std::string display;
    int stops = 0;
    void SetConnectionDisplay(const std::string& t) override { display = t; }
    // A stop with keep set adds 1 and one without adds 100, so a total of 1 proves exactly one
    // stop, of the keeping kind.
    void StopPlayStream(bool keep) override { stops += keep ? 1 : 100; }
};

class StatusIcon : public sr::testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SetStatusIconView(&icon);
        SetLiveSourceView(&live);
        core.logOn = true;
    }
    void TearDown() override {
        // The recorders are members of this fixture, so the views must be unset before it is
        // destroyed or the core would hold dangling pointers.
        SetStatusIconView(nullptr);
        SetLiveSourceView(nullptr);
        CoreFixture::TearDown();
    }
    // The newest Error.log line without its date and time.
    std::string LastLogLine() {
        std::string log = ReadBytes(dir.file("Error.log"));
        // New lines go to the top of the log, so the newest one ends at the first CRLF.
        std::string line = log.substr(0, log.find("\r\n"));
        std::string stamp = ShortDateText() + " " + LongTimeText();
        // rfind from position 0 is a starts-with test. A line without the expected stamp comes
        // back whole and marked, so a failed comparison shows what was written.
        return line.rfind(stamp, 0) == 0 ? line.substr(stamp.size()) : "<no stamp> " + line;
    }
    IconRecorder icon;
    LiveRecorder live;
};

TEST_F(StatusIcon, KindsSetTheirCharacterAndEffects) {
    // A non-zero start makes the 0 below prove that ErrDisp restarted the count.
    StatusIconTicks = 7;
    ErrDisp("save", true, "unsaved");
    EXPECT_EQ(StatusIconTicks, 0);
    EXPECT_TRUE(StatusIconBlink);
    EXPECT_EQ(icon.calls, (std::vector<std::string>{"char f", "tip unsaved", "show"}))
        << "AutoSave 0: icon only";

    icon.calls.clear();
    // Autosave adds the save timer call and minimal view adds the hiding of the play mode labels.
    // Both stay on for the kinds that follow, yet "wait" starts no timer and "hide" does neither.
    core.autoSaveOn = true;
    core.minimalViewOn = true;
    ErrDisp("save");
    EXPECT_EQ(icon.calls,
              (std::vector<std::string>{"char f", "save timer", "tip ", "show", "hide play modes"}));

    icon.calls.clear();
    ErrDisp("wait", false, "loading");
    EXPECT_EQ(icon.calls, (std::vector<std::string>{"char h", "playing colour", "tip loading", "show",
                                                    "hide play modes"}));

    icon.calls.clear();
    StatusIconTicks = 9;
    ErrDisp("hide", false, "gone");
    EXPECT_EQ(icon.calls, (std::vector<std::string>{"tip gone", "hide"}));
    EXPECT_EQ(StatusIconTicks, 0);

    // Without a tooltip the icon says what it shows now, not what an earlier call said.
    WriteLanguage("[English]\r\nmPalToSave=The palette has changes to save\r\n"
                  "GenWait=Please wait...\r\n");
    // Leaves a tooltip from another kind behind, which the following call without a text must not
    // repeat.
    ErrDisp("no", false, "Audio output: render periods are coming late (6 so far)");
    icon.calls.clear();
    ErrDisp("save");
    // Index 2 is the tooltip because the character and the save timer, with autosave still on,
    // come before it.
    EXPECT_EQ(icon.calls[2], "tip The palette has changes to save");
    EXPECT_EQ(StatusIconMeaningOfCharacter("h"), "Please wait...");
    EXPECT_EQ(StatusIconMeaningOfCharacter("?"), "");

    EXPECT_EQ(StatusIconCharacter("ok"), "?");
    EXPECT_EQ(StatusIconCharacter("no"), "x");
    EXPECT_EQ(StatusIconCharacter("notification"), "b");
    EXPECT_EQ(StatusIconCharacter("other"), "");
}

TEST_F(StatusIcon, BassErrMessageNamesTheCode) {
    EXPECT_EQ(BassErrMessage(2), "BASS_ERROR_FILEOPE");
    EXPECT_EQ(BassErrMessage(47), "BASS_ERROR_UNSTREAMABLE ");
    EXPECT_EQ(BassErrMessage(-1), "BASS_ERROR_UNKNOWN");
    // Codes without a name give an empty text, unlike -1, which has a name of its own.
    for (int unlisted : {0, 12, 13, 15, 16, 26, 28, 30, 35, 36, 50, 99})
        EXPECT_EQ(BassErrMessage(static_cast<std::int16_t>(unlisted)), "") << unlisted;
    // The built-in name doubles as the language key, so an entry under it replaces the name as the
    // message.
    WriteLanguage("[English]\r\nBASS_ERROR_FILEOPE=The file cannot be opened\r\n");
    EXPECT_EQ(BassErrMessage(2), "The file cannot be opened");
}

TEST_F(StatusIcon, AudioErrorsGoToTheIconAndTheLog) {
    // Code 2 logs the given text alone, while code 8 below also logs the code in front of it.
    core.audioError = 2;
    Error_("jingle é.wav");
    EXPECT_EQ(LastLogLine(), " : jingle é.wav");
    EXPECT_EQ(icon.calls.front(), "char x");
    EXPECT_EQ(icon.calls[1], "tip jingle é.wav");
    core.audioError = 8;
    Error_("Time announce");
    EXPECT_EQ(LastLogLine(), " : Bass, code: 8 :  Time announce");
    EXPECT_EQ(TakeReportedSite(), "");
}

TEST_F(StatusIcon, LiveSourceErrorsFillTheConnectionDisplayAndStopTheStream) {
    WriteLanguage("[English]\r\nmStrEr=Error #\r\nmStrEr32=No internet connection\r\n");
    // The language file has no entry for 3, so the general text is followed by the code: "Error #"
    // and 3. Code 32 has an entry and shows it without a number.
    core.audioError = 3;
    ErrorLive_("http://radio.example.invalid/live");
    EXPECT_EQ(LastLogLine(), " : Bass, code: 3Error #3 : , http://radio.example.invalid/live");
    EXPECT_EQ(live.display, "http://radio.example.invalid/live: Error #3");
    EXPECT_EQ(live.stops, 1);
    core.audioError = 32;
    ErrorLive_("Line in");
    EXPECT_EQ(live.display, "Line in: No internet connection");
    EXPECT_EQ(LiveErrorKey(-1), "mStrEr-1");
    EXPECT_EQ(LiveErrorKey(41), "mStrEr41");
    // 41 still gets a numbered key; 42 falls back to the general one.
    EXPECT_EQ(LiveErrorKey(42), "mStrEr");
}

} // namespace
