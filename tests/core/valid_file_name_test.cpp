/*
 * Checks that ValidFileName turns any text into a name usable on both Windows and Linux. A table
 * covers forbidden characters, reserved device names, the short 8.3 form and the default name;
 * further tests cover the extension flag, a bad replacement and the length limits. The function
 * returns the name and tells through its last argument whether an extension was kept.
 */
#include <gtest/gtest.h>

#include "core/valid_file_name.h"
#include "core/vb_strings.h"
#include "tests/core/core_fixture.h"

using sr::ValidFileName;

namespace {

class ValidFileNameTest : public sr::testing::CoreFixture {};

TEST_F(ValidFileNameTest, Cases) {
    // A double quote becomes two apostrophes, not the replacement. Device names get an underscore
    // even when the replacement is empty (nul.txt gives nul_.txt), but COM10 is not one of them.
    // The short form cuts to 8 and 3 characters. When nothing but blanks and dots is left, the
    // default name is used.
    struct Case {
        const char* raw;
        const char* replacement;
        bool shortName, keepExt;
        const char* result;
        bool kept;
    } cases[] = {
        {"a:b?c/d.wav", "_", false, true, "a_b_c_d.wav", true},
        {"say \"hi\".mp3", "_", false, true, "say ''hi''.mp3", true},
        {"  spaced name...  ", "_", false, true, "spaced name", false},
        {" . . ", "_", false, true, "Untitled", false},
        {"con.wav", "_", false, true, "con_.wav", true},
        {"LPT9", "_", false, false, "LPT9_", false},
        {"COM10", "_", false, false, "COM10", false},
        {"nul.txt", "", false, true, "nul_.txt", true},
        {"abcdefghijkl.flac", "_", true, true, "abcdefgh.fla", true},
        {"a b+c.wav", "_", true, true, "a_b_c.wav", true},
        {"track.wav", "_", false, false, "track", false},
        {"my.best.jingle.ogg", "_", false, true, "my.best.jingle.ogg", true},
        {"a<b>c|d*e", "", false, false, "abcde", false},
        {"Élégie & Ça $1;.mp3", "_", false, true, "Élégie & Ça $1;.mp3", true},
        {"tab\there", "-", false, false, "tab-here", false},
        {"   .wav", "_", false, true, "Untitled.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // Reset for each case, because the function sets the flag but does not clear it.
        bool kept = false;
        EXPECT_EQ(ValidFileName(c.raw, c.replacement, "Untitled", c.shortName, c.keepExt, kept), c.result);
        EXPECT_EQ(kept, c.kept);
    }
    EXPECT_EQ(TakeReportedSite(), "");
}

TEST_F(ValidFileNameTest, ExtensionKeptIsNeverClearedAndABadReplacementIsReported) {
    // Starts true so that the call without an extension to keep shows the flag left alone.
    bool kept = true;
    EXPECT_EQ(ValidFileName("x.wav", "_", "d", false, false, kept), "x");
    EXPECT_TRUE(kept);
    // The replacement may not itself be a forbidden character; the result is then empty and the
    // error is reported.
    EXPECT_EQ(ValidFileName("x.wav", "*", "d", false, true, kept), "");
    EXPECT_EQ(TakeReportedSite(), "ValidFileName (core/valid_file_name.cpp)");
    EXPECT_NE(sr::ErrorReport.find("Error Number: 2069\r\nError Description: ReplacementChar is not valid."),
              std::string::npos);
    EXPECT_EQ(ValidFileName("x.wav", " ", "d", true, true, kept), "") << "a blank is no 8.3 character";
}

TEST_F(ValidFileNameTest, LengthsStayWithinBothSystems) {
    bool kept = false;
    const std::string longName(300, 'n');
    std::string r = ValidFileName(longName + ".wav", "_", "d", false, true, kept);
    // The long-name rules cut the name to 258 and the extension to what is left of 260, then the
    // name shrinks to fit Linux's 255 bytes.
    EXPECT_EQ(r, std::string(253, 'n') + ".w");
    // Without an extension the whole 255 bytes go to the name.
    r = ValidFileName(longName, "_", "d", false, true, kept);
    EXPECT_EQ(r.size(), 255u);
    // Two-byte characters: the cut stays on character boundaries.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "é";
    r = ValidFileName(accented + ".mp3", "_", "d", false, true, kept);
    EXPECT_LE(r.size(), 255u);
    EXPECT_EQ(r.substr(r.size() - 4), ".mp3");
    // ".mp3" takes 4 of the 255 bytes and leaves 251, which hold 125 whole two-byte letters; the
    // odd byte stays unused.
    EXPECT_EQ(sr::Len(r), 125 + 4);
}

} // namespace
