/*
 * Checks the INI document on text in memory: the tests parse a string, look up or change keys, and
 * compare the written bytes or a second parse with what they expect. Names go in and values come
 * out as UTF-8 whatever encoding the bytes had, and the choice of encoding shows again only on
 * writing. Most expectations are exact bytes, so line ends, comments and blanks count. Random and
 * damaged input is held to a round trip instead of fixed results. The tests share only the sample
 * text, which none of them changes.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/ini/ini_document.h"

using sr::ini::IniDocument;
using sr::ini::TextEncoding;

namespace {

const char* kSample = "; comment first\r\n"
                      "[Settings]\r\n"
                      "PaletteIndex = 3\r\n"
                      "Name=Morning show\r\n"
                      "\r\n"
                      "# hash comment\r\n"
                      "[Other]\r\n"
                      "x=1\r\n";

TEST(IniDocument, FindsKeysWithoutRegardToCaseAndTrimsBlanks) {
    IniDocument doc = IniDocument::Parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* value; // nullptr: missing
    } cases[] = {
        {"Settings", "PaletteIndex", "3"},        {"settings", "paletteindex", "3"},
        {"SETTINGS", "NAME", "Morning show"},     {"Other", "x", "1"},
        {"Other", "PaletteIndex", nullptr},       {"Missing", "x", nullptr},
        {"Settings", "; comment first", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The result is a pointer so that a missing key (null) differs from a key with an empty
        // value.
        const std::string* v = doc.Find(c.section, c.key);
        if (c.value) {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(*v, c.value);
        } else {
            EXPECT_EQ(v, nullptr);
        }
    }
}

TEST(IniDocument, ChangeKeepsEveryOtherLineByteForByte) {
    IniDocument doc = IniDocument::Parse(kSample);
    // The line keeps the file's spelling of the key, not the caller's, but it is rewritten without
    // the blanks around the equals sign: "PaletteIndex = 3" becomes "PaletteIndex=4".
    EXPECT_TRUE(doc.Set("SETTINGS", "paletteindex", "4"));
    // A new key goes after the section's last key and before the blank line, so the gap in front
    // of the next section stays where it was.
    EXPECT_TRUE(doc.Set("Settings", "NewKey", "v"));
    // A section that does not exist yet is added at the end of the text, together with its header.
    EXPECT_TRUE(doc.Set("Third", "k", "ü"));
    EXPECT_EQ(doc.Serialize(), "; comment first\r\n"
                               "[Settings]\r\n"
                               "PaletteIndex=4\r\n"
                               "Name=Morning show\r\n"
                               "NewKey=v\r\n"
                               "\r\n"
                               "# hash comment\r\n"
                               "[Other]\r\n"
                               "x=1\r\n"
                               "[Third]\r\n"
                               "k=ü\r\n");
    EXPECT_FALSE(doc.Set("settings", "PALETTEINDEX", "4")) << "same value: no change";
}

TEST(IniDocument, RemovesKeysAndWholeSectionsIncludingRepeatedOnes) {
    // "[A]" and "[a]" are one section in two places. It is listed once, under the spelling that
    // comes first.
    IniDocument doc = IniDocument::Parse("[A]\nk=1\n[B]\nk=2\n[a]\nk=3\nm=4\n");
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(*doc.Find("a", "m"), "4") << "a repeated section adds its keys";
    EXPECT_EQ(*doc.Find("a", "k"), "1") << "the first line of a key wins";
    // The write goes to the first line of the key. The copy in the second block must go as well,
    // or the text would still hold the old value 3 beside the new 9.
    EXPECT_TRUE(doc.Set("A", "K", "9"));
    EXPECT_EQ(doc.Serialize(), "[A]\nk=9\n[B]\nk=2\n[a]\nm=4\n") << "later copies of the key are dropped";
    EXPECT_TRUE(doc.RemoveKey("A", "m"));
    EXPECT_FALSE(doc.RemoveKey("A", "m"));
    // Both blocks of the section disappear, although the name is given in lower case.
    EXPECT_TRUE(doc.RemoveSection("a"));
    EXPECT_EQ(doc.Serialize(), "[B]\nk=2\n");
    EXPECT_FALSE(doc.RemoveSection(""));
}

TEST(IniDocument, ListsSectionEntriesInFileOrder) {
    IniDocument doc = IniDocument::Parse("[M]\nb = 2\n;c\nno equals sign\na=\n[N]\nz=0\n");
    // Blanks around the equals sign are gone and the comment is left out. A line without an equals
    // sign is listed as it stands, while a key with an empty value keeps its sign, so the two can
    // be told apart.
    EXPECT_EQ(doc.SectionEntries("m"), (std::vector<std::string>{"b=2", "no equals sign", "a="}));
    EXPECT_TRUE(doc.SectionEntries("missing").empty());
}

TEST(IniDocument, KeepsLfLineEndsAndAMissingFinalLineEnd) {
    IniDocument doc = IniDocument::Parse("[A]\nk=1");
    // The old last line has no line end, so one must be put between it and the new line, and the
    // new last line again goes without. Otherwise the two would run together as "k=1j=2".
    doc.Set("A", "j", "2");
    EXPECT_EQ(doc.Serialize(), "[A]\nk=1\nj=2");
    // With no text to take a line end from, a new document uses CRLF.
    IniDocument fresh;
    fresh.Set("S", "k", "v");
    EXPECT_EQ(fresh.Serialize(), "[S]\r\nk=v\r\n");
}

TEST(IniDocument, Windows1252FileIsWrittenBackInItsEncoding) {
    // "Café" and the euro sign in Windows-1252: not valid UTF-8.
    IniDocument doc = IniDocument::Parse("[Fran\xE7"
                                         "ais]\r\nt=Caf\xE9 \x80\r\n");
    EXPECT_EQ(doc.encoding(), TextEncoding::Windows1252);
    ASSERT_NE(doc.Find("Français", "t"), nullptr);
    // The upper-case name matches although the Ç is one byte in the file and two in the search
    // text: both sides are compared as text, not as raw bytes.
    EXPECT_EQ(*doc.Find("FRANÇAIS", "t"), "Café €");
    doc.Set("Français", "u", "Élégie");
    TextEncoding used{};
    // The string is split after \xE7 because a hex escape takes in all hex digits that follow, and
    // the "a" of "ais" is one.
    EXPECT_EQ(doc.Serialize(&used), "[Fran\xE7"
                                    "ais]\r\nt=Caf\xE9 \x80\r\nu=\xC9l\xE9gie\r\n");
    EXPECT_EQ(used, TextEncoding::Windows1252);
    // A character Windows-1252 cannot hold: the file becomes UTF-8 rather than lose it.
    doc.Set("Français", "v", "日本");
    // The whole text changes encoding, not just the new line: the section name and the older
    // values are written as UTF-8 too, and no byte-order mark is added.
    std::string bytes = doc.Serialize(&used);
    EXPECT_EQ(used, TextEncoding::Utf8);
    EXPECT_EQ(bytes, "[Français]\r\nt=Café €\r\nu=Élégie\r\nv=日本\r\n");
}

TEST(IniDocument, Utf8ByteOrderMarkIsKept) {
    IniDocument doc = IniDocument::Parse("\xEF\xBB\xBF[A]\nk=1\n");
    // The mark must not count as part of the first line, or "[A]" would not be seen as a section
    // header.
    EXPECT_EQ(*doc.Find("A", "k"), "1");
    doc.Set("A", "k", "2");
    EXPECT_EQ(doc.Serialize(), "\xEF\xBB\xBF[A]\nk=2\n");
}

TEST(IniDocument, DamagedBytesParseWithoutLoss) {
    static const char kJunk[] = "[A]\nk=1\n\0\xFF\xFE=\x01[\n[\n=\n[B\n";
    // The length is passed explicitly because the text holds a zero byte, at which a plain C
    // string would end. The subtracted one is the terminator that the compiler adds.
    std::string junk(kJunk, sizeof kJunk - 1);
    IniDocument doc = IniDocument::Parse(junk);
    EXPECT_EQ(*doc.Find("A", "k"), "1");
    std::string round = doc.Serialize();
    EXPECT_EQ(round, junk);
}

TEST(IniDocument, RandomBytesParseAndWriteBackWithoutLoss) {
    // The line feed is listed twice, so it comes up in 2 of 18 picks and the inputs fall into more
    // lines. Single bytes such as \xE9 and \xFF make many inputs invalid as UTF-8.
    const std::vector<std::string> fragments = {
        "[",  "]",  "=",  ";",           "#",    " ",    "\t",
        "a",  "B",  "k",  "\xC3\xA9",    "\xE9", "\xFF", std::string(1, '\0'),
        "\n", "\n", "\r", "\xEF\xBB\xBF"};
    // The fixed seed makes a failing round number come back on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        std::string input;
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i)
            input += fragments[rng() % fragments.size()];
        IniDocument doc = IniDocument::Parse(input);
        const std::string out = doc.Serialize();
        // Byte equality is asked only of non-empty inputs without a carriage return. The others
        // must still pass the check below, where the written text is parsed again and has to give
        // the same sections and entries.
        if (input.find('\r') == std::string::npos && !input.empty()) {
            EXPECT_EQ(out, input) << "round " << round;
        }
        IniDocument again = IniDocument::Parse(out);
        ASSERT_EQ(again.SectionNames(), doc.SectionNames()) << "round " << round;
        for (const auto& s : doc.SectionNames())
            EXPECT_EQ(again.SectionEntries(s), doc.SectionEntries(s)) << "round " << round;
        // A change on damaged input keeps every other line.
        doc.Set("S", "k", "v");
        // The text is written and parsed once more, and the key is looked up in the opposite case,
        // so the new line must be readable among the damaged ones.
        EXPECT_EQ(*IniDocument::Parse(doc.Serialize()).Find("s", "K"), "v") << "round " << round;
    }
}

// Keys appended at the end of the file take the quick path; the document must read and change as if
// it had been parsed from its text.
TEST(IniDocument, KeysAppendedAtTheEndReadAsIfParsed) {
    IniDocument doc = IniDocument::Parse("[A]\r\nx=1\r\n");
    for (int i = 0; i < 50; ++i)
        doc.Set("New", "Key_" + std::to_string(i), std::to_string(i));
    // From here on the edits leave the plain appending: a change to an existing key under other
    // spellings, an insertion in an earlier section that shifts all later lines, another append
    // and a removal. Positions remembered from the appends would be wrong if they were not brought
    // up to date.
    doc.Set("new", "KEY_7", "seven");
    doc.Set("A", "y", "2");
    doc.Set("New", "Last", "end");
    ASSERT_TRUE(doc.RemoveKey("New", "Key_3"));
    const IniDocument parsed = IniDocument::Parse(doc.Serialize());
    EXPECT_EQ(doc.SectionEntries("New"), parsed.SectionEntries("New"));
    EXPECT_EQ(doc.SectionEntries("A"), parsed.SectionEntries("A"));
    ASSERT_NE(doc.Find("NEW", "key_49"), nullptr);
    EXPECT_EQ(*doc.Find("NEW", "key_49"), "49");
    EXPECT_EQ(*doc.Find("New", "Key_7"), "seven");
    EXPECT_EQ(*doc.Find("New", "Last"), "end");
    EXPECT_EQ(doc.Find("New", "Key_3"), nullptr);
    // 50 keys, plus "Last", less "Key_3", make 50 again. Setting "KEY_7" changed a line and added
    // none.
    EXPECT_EQ(doc.SectionEntries("New").size(), 50u);
    // The three lines take 5 bytes each with their CRLF, so byte 16 is the bracket of the next
    // header: "y" was put into its own section and not at the end of the text.
    EXPECT_EQ(doc.Serialize().substr(0, 16), "[A]\r\nx=1\r\ny=2\r\n[");
}
} // namespace

namespace {

// Lines the program does not write keep their own line ends, whatever the file's first line uses.
TEST(IniDocument, LinesNotWrittenKeepTheirLineEndsByteForByte) {
    // The changed line keeps the line end it had, and in these rows the added line takes the one
    // of the first line. In the fourth row the line before it ends in CRLF, yet "n=1" gets the
    // plain LF of "[A]". The last row has no final line end and must not gain one.
    struct Case {
        const char* in;
        const char* out; // after k=9 and a new key n=1
    } cases[] = {
        {"[A]\r\nk=1\nj=2\r\n", "[A]\r\nk=9\nj=2\r\nn=1\r\n"},
        {"[A]\nk=1\r\nj=2\n", "[A]\nk=9\r\nj=2\nn=1\n"},
        {"[A]\nk=1\nv=x\r\r\n", "[A]\nk=9\nv=x\r\r\nn=1\n"},
        {"[A]\nk=1\nv=x\r\n", "[A]\nk=9\nv=x\r\nn=1\n"},
        {"[A]\nk=1\nv=x", "[A]\nk=9\nv=x\nn=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        IniDocument doc = IniDocument::Parse(c.in);
        doc.Set("A", "k", "9");
        doc.Set("A", "n", "1");
        EXPECT_EQ(doc.Serialize(), c.out);
    }
}

// "Ã©tÃ©" in Windows-1252 is the bytes of "été" in UTF-8: once the write removes the only bytes that
// were not UTF-8, the file must not read back as UTF-8 text of other values.
TEST(IniDocument, Windows1252FileThatWouldReadBackAsUtf8IsWrittenAsUtf8) {
    // The lone \xE9 is not valid UTF-8, so the whole file is read as Windows-1252, and the bytes
    // \xC3\xA9 count as two characters.
    IniDocument doc = IniDocument::Parse("[A]\r\nodd=\xE9\r\nsummer=\xC3\xA9t\xC3\xA9\r\n");
    ASSERT_EQ(doc.encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(*doc.Find("A", "summer"), "Ã©tÃ©");
    // What is left is valid UTF-8 by chance. Written unchanged, the value would come back as
    // "été", so the two characters must be written out in UTF-8, two bytes each.
    doc.RemoveKey("A", "odd");
    TextEncoding used{};
    const std::string bytes = doc.Serialize(&used);
    IniDocument again = IniDocument::Parse(bytes);
    ASSERT_NE(again.Find("A", "summer"), nullptr);
    EXPECT_EQ(*again.Find("A", "summer"), "Ã©tÃ©");
    EXPECT_EQ(used, TextEncoding::Utf8);
    // Plain ASCII left: nothing to misread, the file stays Windows-1252.
    doc.RemoveKey("A", "summer");
    // The encoding is decided anew at each write from the text as it is now, so the UTF-8 result
    // above does not stick.
    doc.Serialize(&used);
    EXPECT_EQ(used, TextEncoding::Windows1252);
}

} // namespace
