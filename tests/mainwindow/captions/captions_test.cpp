/*
 * Checks the words a button shows, from a file path to the finished caption and tooltip. A path is
 * first cut to a bare name, a label format then sets its upper and lower case, and a rewrite
 * breaks the name at a separator and adds the duration or the missing-file note. The last test
 * takes the whole way at once, from the result of a load. The settings are shared by all tests in
 * the process, so a test that changes them sets them back.
 */
#include "audio/slot_captions.h"
#include "mainwindow/captions.h"

#include <gtest/gtest.h>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/settings_values.h"
#include "tests/core/core_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshEngineShared, sr::testing::FreshSettings>();
} // namespace

using namespace sr;
using namespace sr::mainwindow;

namespace {

// By default the case of the name is left alone and its underscores stay. The extension list
// decides which endings are cut off.
audio::CaptionOptions options(int format = 0, bool u2sp = false) {
    audio::CaptionOptions o;
    o.format = format;
    o.underscoresAsSpaces = u2sp;
    o.audioExt = sr::audio::AudioExtensions();
    return o;
}

} // namespace

// An ending is dropped only when it matches the list exactly; otherwise the whole file name stays,
// as with "song.aiff". Only the last ending goes, so "a.b.mp3" gives "a.b". Both kinds of slash
// separate folders.
TEST(MainwindowCaptions, PathsAndExtensions) {
    struct Case {
        const char* path;
        bool u2sp;
        const char* caption;
    };
    const Case cases[] = {
        {"", false, ""},
        {"C:\\", false, ""},
        {"D:\\a.wa", false, ""},   // seven characters with a drive
        {"D:\\a.wav", false, "a"}, // eight
        {"C:\\Jingles\\my_intro.mp3", true, "my intro"},
        {"C:\\Jingles\\my_intro.mp3", false, "my_intro"},
        {"C:\\x\\Station ID.MP3", false, "Station ID.MP3"}, // the list is compared exactly
        {"C:\\x\\song.aiff", false, "song.aiff"},           // "aif*" matches no real extension
        {"C:\\x\\song.wav", false, "song"},
        {"C:\\my.dir\\file", false, "file"}, // the last dot is in a folder name
        {"/home/ann/Jingles/Café & Co.ogg", false, "Café & Co"},
        {"/srv/a.b.mp3", false, "a.b"},
        {"jingle.flac", false, "jingle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(audio::CaptionFromPath(c.path, options(0, c.u2sp)), c.caption);
    }
}

// Format 3 raises the first letter of each word and leaves the rest, so "tHE bEST" becomes "THE
// BEST", while format 4 also lowers the rest and gives "The Best". Formats 5 and 6 differ in the
// same way but raise only the first letter of the text. An opening bracket does not count as that
// letter, and accented letters are converted too.
TEST(MainwindowCaptions, EveryLabelFormat) {
    struct Case {
        const char* name;
        int format;
        const char* result;
    };
    const Case cases[] = {
        {"tHE bEST", 0, "tHE bEST"},
        {"tHE bEST", 1, "the best"},
        {"tHE bEST", 2, "THE BEST"},
        {"tHE bEST", 3, "THE BEST"},
        {"tHE bEST", 4, "The Best"},
        {"the (best) of", 3, "The (Best) Of"},
        {"  two  words ", 3, "Two  Words"}, // inner blanks stay, outer blanks go
        {"hello WORLD", 5, "Hello WORLD"},
        {"hello WORLD", 6, "Hello world"},
        {" lead", 5, " lead"}, // only formats 3 and 4 trim
        {"élan vital", 4, "Élan Vital"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " / " << c.format);
        EXPECT_EQ(audio::FormatCaption(c.name, c.format), c.result);
    }
}

TEST(MainwindowCaptions, CaptionOfTheCurrentSettings) {
    auto& s = sr::testing::TestSettings();
    s.JLabelFormat = 2;
    s.JU2Sp = 1;
    // Both settings act together: the underscore becomes a space and format 2 makes the name upper
    // case.
    EXPECT_EQ(audio::btCaption(*sr::testing::TestEngine().settings, "/x/news_flash.mp3"), "NEWS FLASH");
    // Set back to zero, since the settings outlive this test.
    s.JLabelFormat = 0;
    s.JU2Sp = 0;
}

TEST(MainwindowCaptions, Rewrite) {
    RewriteOptions hyphen{"-", false};
    ButtonCaption c = RewriteCaption("News - Intro", "0:12.5", false, "", "", hyphen);
    EXPECT_TRUE(c.change);
    // Only the separator itself is replaced by the line break; the blanks around it stay on both
    // lines.
    EXPECT_EQ(c.caption, "News \r\n Intro");
    EXPECT_FALSE(c.setToolTip);

    hyphen.showDuration = true;
    // The duration goes on a line of its own below the name, exactly as the text was passed in.
    EXPECT_EQ(RewriteCaption("News - Intro", "0:12.5", false, "", "", hyphen).caption,
              "News \r\n Intro\r\n0:12.5");

    RewriteOptions none{"", false}; // an empty separator changes nothing
    EXPECT_EQ(RewriteCaption("A-B", "1", false, "", "", none).caption, "A-B");
    // A single ampersand in a button caption marks an access key, so it is doubled to be shown as
    // a character.
    EXPECT_EQ(RewriteCaption("Rock & Roll", "1", false, "", "", none).caption, "Rock && Roll");

    EXPECT_FALSE(RewriteCaption("", "1", false, "", "", none).change); // an empty button stays

    // A missing file keeps its note whatever the duration option says.
    const ButtonCaption missing = RewriteCaption("Gone", "0:01.0", true, "Gone... \r\nFile missing",
                                                 "The file cannot be found", hyphen);
    EXPECT_EQ(missing.caption, "Gone... \r\nFile missing");
    EXPECT_TRUE(missing.setToolTip);
    EXPECT_EQ(missing.toolTip, "The file cannot be found");
}

TEST(MainwindowCaptions, FontSizeAndStyle) {
    // With the last argument true the size is fitted and may go either way: 12 drops to 6 and 15
    // grows to 18. With false the given size is used as it is, but a size of 0 still becomes 1.
    EXPECT_EQ(CaptionFontSize(735, 12, true), 6);
    EXPECT_EQ(CaptionFontSize(1650, 15, true), 18);
    EXPECT_EQ(CaptionFontSize(1650, 15, false), 15);
    EXPECT_EQ(CaptionFontSize(300, 1, true), 1); // never below one point
    EXPECT_EQ(CaptionFontSize(100, 12, false), 12);
    EXPECT_EQ(CaptionFontSize(100, 0, false), 1);
    // The flags are separate bits, 2 for the first and 4 for the second, so both together give 6.
    EXPECT_EQ(CaptionFontStyle(false, false), 0);
    EXPECT_EQ(CaptionFontStyle(true, false), 2);
    EXPECT_EQ(CaptionFontStyle(false, true), 4);
    EXPECT_EQ(CaptionFontStyle(true, true), 6);
}

// What a button says after its file was opened, worded from what the engine found.
class MainwindowSlotLoadWords : public ::sr::testing::CoreFixture {};

TEST_F(MainwindowSlotLoadWords, EachLoadResult) {
    // ErrorNotAudio and errNotAudio are two different texts: the first goes on the button, the
    // second into the tooltip. The lookup must not mix them up.
    WriteLanguage("[English]\r\nerrMissFile=File is missing\r\nErrorHover=Cannot play\r\n"
                  "ErrorNotAudio=Not audio\r\nerrNotAudio=Is no audio\r\n"
                  "BASS_ERROR_FILEFORM=Unknown format\r\n");
    using audio::LoadResult;
    RewriteOptions o;
    o.separator = "-";
    struct Case {
        audio::SlotLoad load;
        bool showDuration;
        ButtonCaption words;
    };
    // Error 41 is BASS_ERROR_FILEFORM, whose text follows in brackets in the tooltip. Names in an
    // error caption are cut to 15 characters, so "a_very_long_file_name" becomes
    // "a_very_long_fil". A playlist leaves the caption as it is but clears the tooltip.
    const Case cases[] = {
        {{LoadResult::Empty, "", 0, 0}, false, {true, "", true, ""}},
        {{LoadResult::Playlist, "/x/list.m3u", 0, 0}, false, {false, "", true, ""}},
        {{LoadResult::Missing, "/x/gone.wav", 2, 0},
         false,
         {true, "gone... \r\nCannot play", true, "File is missing"}},
        // A file that is there but would not open keeps its tooltip.
        {{LoadResult::Unopened, "/x/locked.wav", 2, 0},
         false,
         {true, "locked... \r\nCannot play", false, ""}},
        {{LoadResult::NotAudio, "/x/words.mp3", 41, 0},
         false,
         {true, "words... \r\nNot audio", true, "Is no audio (Unknown format)"}},
        {{LoadResult::NotAudio, "/x/a_very_long_file_name.wav", 41, 0},
         false,
         {true, "a_very_long_fil... \r\nNot audio", true, "Is no audio (Unknown format)"}},
        {{LoadResult::Loaded, "/x/Rock & Roll.wav", 0, 2}, false, {true, "Rock && Roll", true, ""}},
        {{LoadResult::Loaded, "/x/tone-take.wav", 0, 2.5}, true, {true, "tone\r\ntake\r\n2.5", true, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load.path + " " + std::to_string(int(c.load.result)));
        o.showDuration = c.showDuration;
        const ButtonCaption w = SlotLoadWords(*sr::testing::TestEngine().settings, c.load, o);
        // The two flags tell the caller whether to write the caption and the tooltip at all. When
        // one is false the button keeps what it has, and the empty text beside it is not meant to
        // be shown.
        EXPECT_EQ(w.change, c.words.change);
        EXPECT_EQ(w.caption, c.words.caption);
        EXPECT_EQ(w.setToolTip, c.words.setToolTip);
        EXPECT_EQ(w.toolTip, c.words.toolTip);
    }
}
