/*
 * Exercises reading, writing, deleting, listing and copying INI values through cImpulse, using
 * real files in a temporary folder. Tests either write raw bytes and read them through the object,
 * or write through the object and check the result by reading back, by comparing bytes or with
 * ExpectConfigParserAgrees. An object carries a file name, a current section and a not-found flag
 * that describes its latest read. The number format is shared by the whole process, so it is set
 * again before each test.
 */
#include <gtest/gtest.h>

#include "core/cimpulse.h"
#include "core/vb_convert.h"
#include "tests/platform/ini/configparser_check.h"
#include "tests/platform/ini/ini_test_util.h"

using sr::cImpulse;
using sr::VbError;
using sr::testing::ExpectConfigParserAgrees;
using sr::testing::ReadBytes;
using sr::testing::TempFolder;
using sr::testing::WriteBytes;

namespace {

class CImpulseTest : public ::testing::Test {
protected:
    // One test switches to other separators, and without this reset its choice would carry over
    // into later tests.
    void SetUp() override { sr::SetNumberFormat({".", ","}); }
    TempFolder dir;
};

TEST_F(CImpulseTest, ReadValueCases) {
    const std::string f = dir.file("sr.ini");
    WriteBytes(f, "[Settings]\r\n"
                  "Flag=EntryNotFoundFlag\r\n"
                  "Empty=\r\n"
                  "Mixed=12abc\r\n"
                  "Decimal=12.5\r\n"
                  "PaletteIndex=7\r\n");
    cImpulse ini(f, "Settings");
    // Kind 5 accepts only numbers: an empty value or "12abc" reads as "0" and counts as not found,
    // while kind 0 returns the text as it stands. A missing key gives the caller's default for
    // both kinds. A stored value of "EntryNotFoundFlag" is treated like a missing key.
    struct Case {
        const char* key;
        std::int16_t kind;
        const char* value;
        bool notFound;
    } cases[] = {
        {"Flag", 0, "dflt", true},       {"Empty", 0, "", false},         {"Empty", 5, "0", true},
        {"Mixed", 0, "12abc", false},    {"Mixed", 5, "0", true},         {"Decimal", 5, "12.5", false},
        {"paletteindex", 0, "7", false}, {"PALETTEINDEX", 5, "7", false}, {"Missing", 0, "dflt", true},
        {"Missing", 5, "dflt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(ini.ReadValue(c.key, c.kind, "", "dflt"), c.value);
        EXPECT_EQ(ini.EntryNotFound(), c.notFound);
    }
}

TEST_F(CImpulseTest, NumericKindFollowsTheNumberFormat) {
    const std::string f = dir.file("sr.ini");
    WriteBytes(f, "[Settings]\nA=12,5\nB=12.5\n");
    cImpulse ini(f, "Settings");
    // With a comma as the decimal sign, "12,5" is a number and comes back unchanged, not
    // converted. Once the comma is neither decimal nor group separator, the same text fails the
    // check and reads as "0".
    sr::SetNumberFormat({",", "."});
    EXPECT_EQ(ini.ReadValue("A", 5), "12,5");
    EXPECT_FALSE(ini.EntryNotFound());
    EXPECT_EQ(ini.ReadValue("B", 5), "12.5") << "the group separator keeps it a number";
    sr::SetNumberFormat({".", ""});
    EXPECT_EQ(ini.ReadValue("A", 5), "0");
    EXPECT_TRUE(ini.EntryNotFound());
}

TEST_F(CImpulseTest, NewObjectAndFlagStartEmpty) {
    cImpulse ini;
    EXPECT_FALSE(ini.EntryNotFound());
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_THROW(ini.SectionName(0), VbError);
    EXPECT_EQ(ini.Section(), "");
    EXPECT_EQ(ini.FileName(), "");
}

TEST_F(CImpulseTest, WriteValueRemovesOnEmptyAndUsesTheCurrentSection) {
    const std::string f = dir.file("sr.ini");
    cImpulse ini;
    ini.SetFileName(f);
    ini.SetSection("Settings");
    ini.WriteValue("PaletteIndex", 0, "", "", "3");
    // A section passed in the call wins over the current one, and an empty section argument falls
    // back to it. Section and key names match without regard to case, as the reads below show.
    ini.WriteValue("Other", 0, "Palette 1", "", "x");
    EXPECT_EQ(ini.ReadValue("paletteindex", 0, "", "d"), "3");
    EXPECT_EQ(ini.ReadValue("Other", 0, "palette 1", "d"), "x");
    // An empty value deletes the key, so the next read returns the default and sets the not-found
    // flag.
    ini.WriteValue("PaletteIndex", 0, "", "", "");
    EXPECT_EQ(ini.ReadValue("PaletteIndex", 0, "", "d"), "d");
    EXPECT_TRUE(ini.EntryNotFound());
    ExpectConfigParserAgrees(f);
}

TEST_F(CImpulseTest, DeleteSectionWithAnEmptyNameRemovesNothing) {
    const std::string f = dir.file("sr.ini");
    cImpulse ini(f, "Settings");
    ini.WriteValue("k", 0, "", "", "1");
    ini.WriteValue("k", 0, "B", "", "2");
    // An empty name does not fall back to the current section here, unlike in ReadValue and
    // WriteValue. A fallback would wipe out "Settings".
    ini.DeleteSection("");
    EXPECT_EQ(ini.ReadValue("k"), "1");
    ini.DeleteSection("b");
    EXPECT_EQ(ini.ReadValue("k", 0, "B", "gone"), "gone");
    ExpectConfigParserAgrees(f);
}

TEST_F(CImpulseTest, LoadSectionNamesListsInFileOrder) {
    const std::string f = dir.file("palette.ini");
    WriteBytes(f, "[A]\nk=1\n[B]\n[C]\nk=3\n");
    cImpulse ini(f);
    ini.LoadSectionNames();
    ASSERT_EQ(ini.SectionCount(), 3);
    // Section names are numbered from 1 to SectionCount, so 0 and 4 are both out of range for
    // three sections. "B" is counted although it holds no keys.
    EXPECT_EQ(ini.SectionName(1), "A");
    EXPECT_EQ(ini.SectionName(3), "C");
    EXPECT_THROW(ini.SectionName(4), VbError);
    try {
        ini.SectionName(0);
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), sr::err::kSubscriptOutOfRange);
    }
    WriteBytes(f, "no section here\n");
    // Each load replaces the previous list, so the three earlier names must be gone. A missing
    // file also gives an empty list and raises nothing.
    ini.LoadSectionNames();
    EXPECT_EQ(ini.SectionCount(), 0) << "a file without sections lists nothing";
    ini.SetFileName(dir.file("missing.ini"));
    ini.LoadSectionNames();
    EXPECT_EQ(ini.SectionCount(), 0);
}

TEST_F(CImpulseTest, LongValueReadsBackAs1023Bytes) {
    const std::string f = dir.file("sr.ini");
    cImpulse ini(f, "Settings");
    ini.WriteValue("Long", 0, "", "", std::string(1100, 'v'));
    // A read returns at most 1023 bytes, so the last 77 of the 1100 are cut off. The shortened
    // value still counts as found.
    EXPECT_EQ(ini.ReadValue("Long"), std::string(1023, 'v'));
    EXPECT_FALSE(ini.EntryNotFound());
    ExpectConfigParserAgrees(f);
}

TEST_F(CImpulseTest, RefusedWritesRaiseAndLeaveTheFile) {
    const std::string f = dir.file("palette.ini");
    cImpulse ini(f, "P");
    ini.WriteValue("Path_1", 0, "", "", "a.wav");
    const std::string before = ReadBytes(f);
    // Each case would change the file's structure if written as it stands: a line break in the
    // value would start a second key, an equals sign would split the key, and the bracket with a
    // line break would open another section.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {{"", "Path_1", "a.wav\r\nPath_2=evil.wav"}, {"", "Path_1=x", "1"}, {"P]\n[Q", "k", "1"}};
    for (const auto& c : cases) {
        try {
            ini.WriteValue(c.key, 0, c.section, "", c.value);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would return from
            // the test.
            ADD_FAILURE() << c.key;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), sr::err::kInvalidCall);
        }
    }
    EXPECT_EQ(ReadBytes(f), before);
    ExpectConfigParserAgrees(f);
}

TEST_F(CImpulseTest, FailedWriteRaisesAFileError) {
    cImpulse ini(dir.file("no/folder/sr.ini"), "Settings");
    try {
        ini.WriteValue("k", 0, "", "", "1");
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), sr::err::kPathNotFound);
    }
    cImpulse proc("/proc/stingrack-test.ini", "S");
    EXPECT_THROW(proc.WriteValue("k", 0, "", "", "1"), VbError);

    const std::string folder = dir.file("ro");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    cImpulse ro(folder + "/sr.ini", "Settings");
    // This first write puts a file with a known value in place before the folder is locked, so the
    // last check can show that the refused write left it alone.
    ro.WriteValue("k", 0, "", "", "1");
    // Zero means that nothing was raised, so a write that wrongly succeeds fails the comparison
    // after the block.
    int number = 0;
    {
        // The lock lives only within this block; the checks run once it has been released. When
        // the folder cannot be locked, the test is skipped, as the write would prove nothing.
        sr::testing::ReadOnlyFolder lock(folder);
        if (!lock.ok())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        try {
            ro.WriteValue("k", 0, "", "", "2");
        } catch (const VbError& e) {
            number = e.number();
        }
    }
    EXPECT_EQ(number, sr::err::kPermissionDenied);
    EXPECT_EQ(ro.ReadValue("k"), "1");
}

TEST_F(CImpulseTest, CopySectionCopiesRemovesEmptiesAndKeepsTargetOnlyKeys) {
    const std::string f = dir.file("MIDI.ini");
    // The sections cover the merge rules: a=1 is copied, the empty b removes the target's b=9, c=3
    // stays because the source has no such key, and the line without an equals sign is not taken
    // as a key.
    WriteBytes(f, "[Source]\na=1\nb=\nstray line\n[Target]\nb=9\nc=3\n");
    cImpulse midi(f);
    sr::CopySection(midi, "source", "Target", f);
    EXPECT_EQ(midi.ReadValue("a", 0, "Target", "-"), "1");
    EXPECT_EQ(midi.ReadValue("b", 0, "Target", "-"), "-");
    EXPECT_EQ(midi.ReadValue("c", 0, "Target", "-"), "3");
    EXPECT_EQ(midi.ReadValue("stray line", 0, "Target", "-"), "-");
    sr::CopySection(midi, "Nothing", "Target", f); // an empty source changes nothing
    EXPECT_EQ(midi.ReadValue("c", 0, "Target", "-"), "3");
    ExpectConfigParserAgrees(f);
}

} // namespace

namespace {

TEST_F(CImpulseTest, WriteBatchWritesOnceAndReportsItsFailure) {
    const std::string f = dir.file("palette.ini");
    cImpulse palette(f, "Morning");
    {
        // While the batch is open, writes to this object are held back from the disk but its own
        // reads already see them. Commit puts all 96 keys in the file.
        sr::IniWriteBatch batch(palette);
        for (int i = 1; i <= 96; ++i)
            palette.WriteValue("Path_" + std::to_string(i), 0, "", "",
                               "jingle " + std::to_string(i) + ".wav");
        EXPECT_EQ(palette.ReadValue("path_96"), "jingle 96.wav");
        EXPECT_EQ(sr::testing::ReadBytes(f), "") << "nothing on disk before the commit";
        batch.Commit();
    }
    // Emptying the shared store makes the next read come from the file, which proves that the
    // commit reached the disk.
    sr::ini::IniStore::Instance().Clear();
    EXPECT_EQ(palette.ReadValue("Path_50"), "jingle 50.wav");
    ExpectConfigParserAgrees(f);

    cImpulse nowhere(dir.file("missing/palette.ini"), "P");
    sr::IniWriteBatch batch(nowhere);
    // With a batch open, a write into a missing folder raises nothing by itself; the error comes
    // from Commit, so callers must handle it there.
    nowhere.WriteValue("k", 0, "", "", "v");
    EXPECT_THROW(batch.Commit(), VbError);
}

} // namespace
