/*
 * Checks the upkeep of the data files beside sr.ini: rotating backups, refreshing the language
 * file, creating or completing preset files, and rescuing what is readable from a damaged INI
 * file. The tests mostly put known bytes into the fixture's temporary folder, call a function,
 * often twice, and compare the resulting bytes, because a repeated call must leave a finished file
 * alone. File times matter for the language rules, and RewriteCounter watches renames where the
 * number of writes matters.
 */
#include <gtest/gtest.h>

#include <utime.h>

#include "core/cimpulse.h"
#include "core/config/data_files.h"
#include "core/config/file_ops.h"
#include "platform/error/vb_error.h"
#include "tests/core/config/config_fixture.h"

namespace sr::config {
namespace {

using testing::ConfigTest;
using testing::readFile;
using testing::writeFile;

// Moves the access and modification times into the past. Files written in the same test have
// almost equal times, so the age rules need an explicit gap.
void setAge(const std::string& path, long secondsAgo) {
    struct utimbuf t;
    t.actime = t.modtime = ::time(nullptr) - secondsAgo;
    ::utime(path.c_str(), &t);
}

TEST_F(ConfigTest, BackupsRotateFiveGenerationsOnlyWhenTheFileChanged) {
    for (int n = 1; n <= 5; ++n)
        writeFile(path("palette_backup" + std::to_string(n) + ".ini"), "gen" + std::to_string(n));
    writeFile(path("palette.ini"), "new");
    // Expected shift: palette.ini goes to backup 1, gen1 to backup 2 and gen4 to backup 5, so gen5
    // drops out.
    RotateBackups(m_folder, "palette");
    EXPECT_EQ(readFile(path("palette_backup1.ini")), "new");
    EXPECT_EQ(readFile(path("palette_backup2.ini")), "gen1");
    EXPECT_EQ(readFile(path("palette_backup5.ini")), "gen4");

    RotateBackups(m_folder, "palette"); // unchanged: nothing moves
    EXPECT_EQ(readFile(path("palette_backup2.ini")), "gen1");

    writeFile(path("HotJingles.ini"), "");
    RotateBackups(m_folder, "HotJingles");
    EXPECT_TRUE(fileExists(path("HotJingles_backup1.ini")));
    EXPECT_FALSE(fileExists(path("HotJingles_backup2.ini")));
}

TEST_F(ConfigTest, PaletteVersionCopyIsMadeOnce) {
    writeFile(path("palette.ini"), "one");
    MakePaletteVersionCopy(m_folder);
    writeFile(path("palette.ini"), "two");
    MakePaletteVersionCopy(m_folder);
    EXPECT_EQ(readFile(path(PaletteVersionCopyName())), "one");
}

TEST_F(ConfigTest, LanguageFileRefreshRules) {
    const std::string original = path("language_original.ini"), language = path("language.ini");
    writeFile(original, "[English]\r\nshipped=1\r\n");
    EXPECT_THROW(RefreshLanguageFile(language, path("missing.ini")), VbError);
    RefreshLanguageFile(language, original);
    EXPECT_EQ(readFile(language), readFile(original));

    // The header and line ends add 13 bytes, giving 25013, which is above the length at which a
    // file counts as short; the 24999 bytes used below are under it.
    const std::string big = "[English]\r\n" + std::string(25000, ';') + "\r\n";
    writeFile(language, big); // long enough and newer than the shipped file: kept
    setAge(original, 100);
    RefreshLanguageFile(language, original);
    EXPECT_EQ(readFile(language), big);

    setAge(language, 200); // older than the shipped file: replaced
    RefreshLanguageFile(language, original);
    EXPECT_EQ(readFile(language), readFile(original));

    // This file is newer than the shipped one, which is still aged 100 seconds, so its length
    // alone causes the replacement.
    writeFile(language, std::string(24999, ';')); // short: replaced at every start
    RefreshLanguageFile(language, original);
    EXPECT_EQ(readFile(language), readFile(original));
}

TEST_F(ConfigTest, PresetFilesGetTheirDefaultSectionsOnlyWhenCreated) {
    CreateDISPpresetsIfMissing(path("DISPpresets.ini"));
    CreateVUpresetsIfMissing(path("VUpresets.ini"));
    CreateFXpresetsIfMissing(path("FXpresets.ini"));
    CreateUrlsFileIfMissing(path("urls.txt"));
    cImpulse DISPpresetsIni(path("DISPpresets.ini")), VUpresetsIni(path("VUpresets.ini")),
        FXpresetsIni(path("FXpresets.ini"));
    EXPECT_EQ(DISPpresetsIni.ReadValue("DispBackCol", 0, "LCD", ""), "47031");
    EXPECT_EQ(VUpresetsIni.ReadValue("HiColor", 0, "Negative LCD", ""), "52942");
    EXPECT_EQ(FXpresetsIni.ReadValue("FXP", 0, "Reverb 1 sec", ""), "0,0,0,0,0,0,0,1004,0,0,0");
    VUpresetsIni.LoadSectionNames();
    // Sections are numbered from 1, and LoadSectionNames has to run before the count and names are
    // read.
    ASSERT_EQ(VUpresetsIni.SectionCount(), 4);
    EXPECT_EQ(VUpresetsIni.SectionName(1), "Initial");
    EXPECT_EQ(VUpresetsIni.SectionName(4), "Negative LCD");
    EXPECT_EQ(readFile(path("urls.txt")), std::string(kDefaultStreamAddress) + "\r\n");

    // The user may drop a default section; the next creation call must not bring it back, so the
    // count stays at 2.
    DISPpresetsIni.DeleteSection("VFD");
    CreateDISPpresetsIfMissing(path("DISPpresets.ini"));
    DISPpresetsIni.LoadSectionNames();
    EXPECT_EQ(DISPpresetsIni.SectionCount(), 2);
}

TEST_F(ConfigTest, EachPresetFileIsCreatedInOneRewrite) {
    testing::RewriteCounter rewrites;
    CreateDISPpresetsIfMissing(path("DISPpresets.ini"));
    CreateVUpresetsIfMissing(path("VUpresets.ini"));
    CreateFXpresetsIfMissing(path("FXpresets.ini"));
    EXPECT_EQ(rewrites.of("DISPpresets.ini"), 1);
    EXPECT_EQ(rewrites.of("VUpresets.ini"), 1);
    EXPECT_EQ(rewrites.of("FXpresets.ini"), 1);
    CreateVUpresetsIfMissing(path("VUpresets.ini"));
    EXPECT_EQ(rewrites.of("VUpresets.ini"), 1) << "a complete file is not written again";
}

// A first write cut short (an empty file, or the defaults up to some key inside a section) is completed
// to exactly the file a whole first write makes; a file that differs in any other way, one trimmed to
// whole default sections included, is the user's and stays.
TEST_F(ConfigTest, APresetFileCutShortIsCompletedByTheNextStart) {
    CreateVUpresetsIfMissing(path("VUpresets.ini"));
    const std::string whole = readFile(path("VUpresets.ini"));
    for (std::size_t cut :
         {std::size_t(0), whole.find("VUSolid=1"), whole.find("MidColor=32896"), whole.size() - 10}) {
        SCOPED_TRACE(cut);
        // The cut is moved back to just after the last line break at or before it, so the file
        // holds whole lines. A cut standing at the start of a line stays where it is, and cut 0
        // finds no break and gives an empty file.
        writeFile(path("VUpresets.ini"), whole.substr(0, whole.rfind("\r\n", cut) == std::string::npos
                                                             ? 0
                                                             : whole.rfind("\r\n", cut) + 2));
        CreateVUpresetsIfMissing(path("VUpresets.ini"));
        EXPECT_EQ(readFile(path("VUpresets.ini")), whole);
    }
    // A foreign section, a default key with another value, and two texts that stop exactly before
    // a section header; the last two look like a file the user trimmed, not like a broken write.
    for (const std::string& own :
         {std::string("[Mine]\r\nVUGradient=1\r\n"), std::string("[Initial]\r\nVUSolid=0\r\n"),
          whole.substr(0, whole.find("[VFD]")), whole.substr(0, whole.find("[LCD]"))}) {
        writeFile(path("VUpresets.ini"), own);
        CreateVUpresetsIfMissing(path("VUpresets.ini"));
        EXPECT_EQ(readFile(path("VUpresets.ini")), own);
    }
    CreateFXpresetsIfMissing(path("FXpresets.ini"));
    const std::string fx = readFile(path("FXpresets.ini"));
    writeFile(path("FXpresets.ini"), fx.substr(0, fx.find("[Treble boost]")));
    CreateFXpresetsIfMissing(path("FXpresets.ini"));
    EXPECT_EQ(readFile(path("FXpresets.ini")), fx.substr(0, fx.find("[Treble boost]")));
}

TEST_F(ConfigTest, DamagedIniTextIsToldFromASoundOne) {
    // The literal with \xE7 is split because the a of "ais" would be read as another hex digit.
    // The row with the NUL passes its length, 3+2+3+1+2 = 11, since a plain C string would end at
    // the NUL.
    struct Row {
        const char* name;
        std::string text;
        bool damaged;
    } rows[] = {
        {"sound", "[Settings]\r\nTouch=1\r\n; note\r\n\r\n[Other]\nx = y\n", false},
        {"Windows-1252 accents",
         "[Fran\xE7"
         "ais]\r\nmckAutoMix=Mix \xE9t\xE9\r\n",
         false},
        {"a DOS end mark", "[A]\r\nx=1\r\n\x1A", false},
        {"empty", "", false},
        {"a section without its bracket", "[English]\r\nA=1\r\n[Deutsch\r\nA=2\r\n", true},
        {"a NUL byte", std::string("[A]\r\nx=1\0\r\n", 11), true},
        {"random bytes", "\x8F\x02\xA7[Settings]\x01\xFF\x10=\x7F", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsDamagedIniText(r.text), r.damaged) << r.name;
}

TEST_F(ConfigTest, WhatCanBeReadOfADamagedFileStaysEachSectionOnce) {
    const std::string damaged =
        std::string("\x03\x9C garbage\r\nLead=1\r\n[Settings]\r\nTouch=1\r\n[Bro\x05ken]\r\n"
                    "nonsense without equals\r\n[settings]\r\nTheme=2\r\n[Half\r\n"
                    "; kept\r\n[Other]\nA=\x01\nB=2\n");
    // Lead=1 stays although it precedes any section. [settings] matches [Settings] without regard
    // to case, so Theme=2 joins the first one. Headers with a control byte or no closing bracket
    // go, as do A with its control byte and the line without an equals sign; bare line feeds
    // become CR LF.
    EXPECT_EQ(ReadableIniText(damaged),
              "Lead=1\r\n[Settings]\r\nTouch=1\r\nTheme=2\r\n; kept\r\n[Other]\r\nB=2\r\n");
}

TEST_F(ConfigTest, ADamagedFileIsKeptAsideAndRewrittenWithWhatCanBeRead) {
    // The length 4 is needed because the junk begins with a NUL, which would otherwise give an
    // empty string.
    const std::string damaged =
        "[Morning]\r\nPath_0=Audio_Sample/intro.wav\r\n" + std::string("\x00\x91\x02\xFF", 4);
    writeFile(path("palette.ini"), damaged);
    const std::string aside = SetAsideIfDamaged(path("palette.ini"));
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.rfind(path("palette.ini.damaged-"), 0), 0u) << aside;
    EXPECT_EQ(readFile(aside), damaged) << "kept byte for byte";
    EXPECT_EQ(readFile(path("palette.ini")), "[Morning]\r\nPath_0=Audio_Sample/intro.wav\r\n");

    // Told once: the rewritten file is sound; a second damage in the same second gets a name of its own.
    EXPECT_TRUE(SetAsideIfDamaged(path("palette.ini")).empty());
    writeFile(path("palette.ini"), damaged);
    const std::string again = SetAsideIfDamaged(path("palette.ini"));
    EXPECT_NE(again, aside);
    EXPECT_EQ(readFile(again), damaged);
    EXPECT_TRUE(SetAsideIfDamaged(path("missing.ini")).empty());

    // The palettes' backups then hold only what could be read, and the notice names them.
    RotateBackups(m_folder, "palette");
    EXPECT_EQ(readFile(path("palette_backup1.ini")), readFile(path("palette.ini")));
    // aside.substr drops the folder and its slash, as the notice gives bare names and states the
    // folder separately. sr.ini gets no list of backups, and its kept copy need not exist, since
    // the test never creates it.
    const std::string notice =
        DamagedFilesNotice(m_folder, {{"palette.ini", aside}, {"sr.ini", path("sr.ini.damaged-x")}});
    EXPECT_NE(notice.find("palette.ini: kept as " + aside.substr(m_folder.size() + 1) +
                          "; its backups: "
                          "palette_backup1.ini"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("sr.ini: kept as sr.ini.damaged-x\r\n"), std::string::npos) << notice;
    EXPECT_NE(notice.find("All these files are in " + m_folder + "."), std::string::npos) << notice;
}

} // namespace
} // namespace sr::config
