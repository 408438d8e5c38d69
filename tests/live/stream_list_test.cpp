// urls.txt: what the selector lists, the clean-up after an update, removing a source, the buttons a choice
// enables, and the file kept whole and in its encoding.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "live/stream_list.h"
#include "platform/os/atomic_file.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings, sr::testing::FreshErrorTrap>();
} // namespace

using namespace sr::live;
using Lines = std::vector<std::string>;

// StreamEntries takes the text itself, so these rows need no file. A comma outside quotes ends an
// entry just as a line end does, which is why the number of entries can differ from the number of
// lines.
TEST(StreamList, EntriesReadTheFileAsQuotedCommaFields) {
    struct Case {
        const char* name;
        std::string text;
        // Compared whole, so order, count and empty entries matter: a blank line between two
        // addresses gives three entries, not two.
        Lines entries;
    } cases[] = {
        {"plain lines, CR LF or LF", "http://a/1\r\nhttps://b/2\n", {"http://a/1", "https://b/2"}},
        {"quotes are dropped, commas inside stay", "\"http://a/x,y\"\r\n", {"http://a/x,y"}},
        {"a comma splits one line in two", "http://a/1,http://b/2\r\n", {"http://a/1", "http://b/2"}},
        {"leading blanks are skipped", "   http://a/1\r\n", {"http://a/1"}},
        {"an empty line is an empty entry",
         "http://a/1\r\n\r\nhttp://b/2\r\n",
         {"http://a/1", "", "http://b/2"}},
        {"a last line without its end still counts", "http://a/1", {"http://a/1"}},
        {"an empty file lists nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamEntries(c.text), c.entries) << c.name;
}

TEST(StreamList, SortingKeepsTheFirstLineOfEachAddressAndEveryOtherLine) {
    struct Case {
        const char* name;
        Lines in, out;
    } cases[] = {
        {"the https form after the http form goes",
         {"http://a/1", "https://a/1", "http://b/2"},
         {"http://a/1", "http://b/2"}},
        {"the http form after the https form goes", {"https://a/1", "http://a/1"}, {"https://a/1"}},
        {"an exact copy goes", {"http://a/1", "http://c/3", "http://a/1"}, {"http://a/1", "http://c/3"}},
        {"quoted, blank and other lines stay as they are, in order",
         {"\"http://a/1\"", "", "HTTP://A/1", "mms://x", "http://a/1", ""},
         {"\"http://a/1\"", "", "HTTP://A/1", "mms://x", "http://a/1", ""}},
        {"nothing to do leaves the order", {"https://z/1", "http://a/1"}, {"https://z/1", "http://a/1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortUrlLines(c.in), c.out) << c.name;
}

TEST(StreamList, RemovalTakesThePlainAndTheQuotedFormOnly) {
    // The first, second and last lines go, so repeats are removed too. The third differs by its
    // trailing blank and stays.
    const Lines file = {"http://a/1", "\"http://a/1\"", "http://a/1 ", "http://b/2", "http://a/1"};
    EXPECT_EQ(RemoveUrlLines(file, "http://a/1"), (Lines{"http://a/1 ", "http://b/2"}));
    EXPECT_EQ(RemoveUrlLines(file, "http://none"), file);
}

TEST(StreamList, AddressKindAndPlainHttpForm) {
    EXPECT_TRUE(IsStreamAddress("http://a"));
    // The scheme is recognised in either case, unlike in HttpForm below.
    EXPECT_TRUE(IsStreamAddress("HTTPS://a"));
    EXPECT_FALSE(IsStreamAddress("Line in"));
    EXPECT_FALSE(IsStreamAddress("http:/a"));
    EXPECT_EQ(HttpForm("https://a/?r=https://b"), "http://a/?r=http://b");
    // Only the lower-case scheme changes: a capitalised one is tried again unchanged.
    EXPECT_EQ(HttpForm("HTTPS://a"), "HTTPS://a");
}

TEST(StreamList, ButtonsForAChoice) {
    // The order matters: `selected` in the cases below is an index into this list.
    const Lines list = {"http://a/1", SeparatorLine(), "        Audio devices", MacronLine(), "Line in"};
    struct Case {
        const char* name;
        // -1 means no row of the list is chosen, and the text alone decides.
        int selected;
        std::string text;
        // `remove` goes with an address, listed or not: the typed one gets it, the recording
        // device does not.
        bool play, mix, remove;
    } cases[] = {
        {"a listed address", 0, "http://a/1", true, true, true},
        {"a typed text", -1, "http://new", true, true, true},
        {"a recording device", 4, "Line in", true, true, false},
        {"the separator", 1, SeparatorLine(), false, false, false},
        {"the header", 2, "        Audio devices", false, false, false},
        {"the macron line", 3, MacronLine(), false, false, false},
        {"nothing", -1, "", false, false, false},
        {"the input frame's caption", -1, "Input device", false, false, false},
    };
    for (const Case& c : cases) {
        const StreamButtons b = StreamButtonsFor(list, c.selected, c.text, "Input device");
        EXPECT_EQ(b.play, c.play) << c.name;
        EXPECT_EQ(b.mix, c.mix) << c.name;
        EXPECT_EQ(b.remove, c.remove) << c.name;
    }
}

// The steps build on one another, from a missing file through append and removal to the final
// bytes, so those that later ones rely on are ASSERTs.
TEST(StreamList, TheFileIsAppendedAndRewrittenInItsOwnEncoding) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("urls.txt").toStdString();
    Lines lines;
    EXPECT_FALSE(ReadUrlLines(path, lines));
    EXPECT_FALSE(AppendUrlLine(path, "http://a/1")); // a missing file is not made up here

    // Made on Windows: a Windows-1252 e acute, and no line end after the last line.
    ASSERT_TRUE(sr::os::WriteFileAtomic(path, std::string("http://caf\xE9/1\r\nhttp://b/2")));
    // The last line has no end yet, so the append must supply one first; otherwise b/2 and c/3
    // would run together on one line.
    ASSERT_TRUE(AppendUrlLine(path, "http://c/3"));
    ASSERT_TRUE(ReadUrlLines(path, lines));
    EXPECT_EQ(lines, (Lines{"http://caf\u00E9/1", "http://b/2", "http://c/3"}));
    ASSERT_TRUE(WriteUrlLines(path, RemoveUrlLines(lines, "http://b/2")));
    std::string bytes;
    ASSERT_TRUE(sr::os::ReadFileBytes(path, bytes));
    // Checked as raw bytes, since reading through ReadUrlLines would hide the encoding: the accent
    // is the single byte E9 again, and the last line now ends in CR LF.
    EXPECT_EQ(bytes, "http://caf\xE9/1\r\nhttp://c/3\r\n");
}
