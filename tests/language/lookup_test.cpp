// The single lookup of a language text and the probe of the chosen section, on a language file written
// as UTF-8 and as Windows-1252.
#include "language/lang_text.h"
#include "tests/language/language_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshRunState>();
} // namespace

namespace sr::language::testing {
namespace {

// The fixture file, with "é" and "ç" as `e` and `c` (their encoded bytes).
std::string fixtureFile(const std::string& e, const std::string& c, const std::string& longValue) {
    return "[English]\r\n"
           "mb_tmAnJin=Jingle after\r\n"
           "present=Hello\r\n"
           "empty=\r\n"
           "flag=EntryNotFoundFlag\r\n"
           "br=Line<br>two <BR> three\r\n"
           "long=" +
           longValue +
           "\r\n"
           "[Fran" +
           c +
           "ais]\r\n"
           "mb_tmAnJin=Jingle apr" +
           e +
           "s\r\n"
           "present=Bonjour " +
           e + "t" + e + "\r\n";
}

struct Encoding {
    const char* name;
    std::string e, c;
    std::size_t longChars; // characters of a 1,500-"é" value that fit in 1,023 bytes
};

class LookupTest : public LanguageTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(LookupTest, TextsByKeySectionAndBuiltin) {
    const Encoding& enc = GetParam();
    std::string longValue;
    for (int i = 0; i < 1500; ++i)
        longValue += enc.e;
    WriteLanguage(fixtureFile(enc.e, enc.c, longValue));
    LanguageIni().SetSection("English");

    struct Case {
        const char* key;
        const char* builtin;
        std::string section;
        std::string expected;
        bool notFound;
    };
    const std::string french = "Fran\u00e7ais";
    const Case cases[] = {
        {"present", "dflt", "", "Hello", false},
        {"PRESENT", "dflt", "", "Hello", false}, // keys match without regard to case
        {"empty", "dflt", "", "", false},        // present but empty: the built-in text is not used
        {"missing", "dflt", "", "dflt", true},
        {"missing", "", "", "", true},
        {"flag", "dflt", "", "dflt", true}, // the reader's own marker counts as missing
        {"br", "", "", "Line<br>two <BR> three", false},
        {"present", "dflt", french, "Bonjour \u00e9t\u00e9", false},
        {"mb_tmAnJin", "", french, "Jingle apr\u00e9s", false},
        {"present", "dflt", "Deutsch", "dflt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(enc.name) + " " + c.key + " [" + c.section + "]");
        EXPECT_EQ(LangText(c.key, c.builtin, c.section), c.expected);
        EXPECT_EQ(LangTextNotFound(), c.notFound);
    }

    std::string cut;
    for (std::size_t i = 0; i < enc.longChars; ++i)
        cut += "\u00e9";
    EXPECT_EQ(LangText("long"), cut) << enc.name;

    // A read finds the file as it is now.
    WriteLanguage("[English]\r\npresent=Changed\r\n");
    EXPECT_EQ(LangText("present", "dflt"), "Changed");
}

INSTANTIATE_TEST_SUITE_P(Encodings, LookupTest,
                         ::testing::Values(Encoding{"utf8", "\xC3\xA9", "\xC3\xA7", 511},
                                           Encoding{"cp1252", "\xE9", "\xE7", 1023}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, SubstituteOnlyForAMissingKeyAndTheSectionOfTheSetting) {
    WriteLanguage("[English]\r\nmb_tmAnJin=x\r\nSizeUnits=\r\nword=English word\r\n"
                  "[Fran\u00e7ais]\r\nmb_tmAnJin=y\r\nword=mot\r\n");
    LanguageIni().SetSection("English");
    EXPECT_EQ(LangTextOr("Missing", "bytes,KB,MB,GB,TB"), "bytes,KB,MB,GB,TB");
    EXPECT_EQ(LangTextOr("SizeUnits", "bytes,KB,MB,GB,TB"), "");

    sr::testing::TestSettings().Language = "Fran\u00e7ais";
    EXPECT_EQ(LangTextOfLanguage(sr::testing::TestSettings(), "word", "dflt"), "mot");
    EXPECT_EQ(LangText("word", "dflt"), "English word"); // the current section is still English
    EXPECT_EQ(LangTextOfLanguage(sr::testing::TestSettings(), "only-english", "dflt"), "dflt");
    EXPECT_TRUE(LangTextNotFound());
}

TEST_F(LanguageTest, NoFileGivesEveryBuiltinText) {
    LanguageIni().SetSection("English");
    EXPECT_EQ(LangText("present", "dflt"), "dflt");
    EXPECT_TRUE(LangTextNotFound());
}

TEST_F(LanguageTest, ProbeKeepsAUsableSectionAndOtherwiseSwitchesToEnglish) {
    struct Case {
        const char* file;
        const char* language;
        bool usable;
        const char* section;
    };
    const Case cases[] = {
        {"[English]\nmb_tmAnJin=x\n[Fran\u00e7ais]\nmb_tmAnJin=y\n", "Fran\u00e7ais", true, "Fran\u00e7ais"},
        {"[English]\nmb_tmAnJin=x\n[Deutsch]\nother=y\n", "Deutsch", false, "English"},
        {"[English]\nmb_tmAnJin=x\n[Deutsch]\nmb_tmAnJin=\n", "Deutsch", false, "English"},
        {"[English]\nmb_tmAnJin=x\n[Deutsch]\nmb_tmAnJin=EntryNotFoundFlag\n", "Deutsch", false, "English"},
        {"[English]\nmb_tmAnJin=x\n", "Klingon", false, "English"},
        {"[English]\nmb_tmAnJin=x\n", "english", true, "english"}, // the file matches sections in any case
        {"", "Fran\u00e7ais", false, "English"},                   // an empty file: English finds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " in " + c.file);
        WriteLanguage(c.file);
        sr::testing::TestSettings().Language = c.language;
        EXPECT_EQ(ProbeLanguage(sr::testing::TestSettings()), c.usable);
        EXPECT_EQ(LanguageIni().Section(), c.section);
        EXPECT_EQ(sr::testing::TestSettings().Language, c.usable ? c.language : "English");
    }
}

} // namespace
} // namespace sr::language::testing
