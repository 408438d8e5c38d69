// The shipped language table: both sections hold every key of the main window's block and of the
// module-wide lists, with a usable probe text and lists of the right length; the file is UTF-8 and no
// key stands twice in a section (the reader takes the first, so a later copy would never show).
#include <gtest/gtest.h>

#include <QString>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/cimpulse.h"
#include "language/language_values.h"
#include "tests/platform/ini/ini_test_util.h"

namespace sr::language::testing {
namespace {

const std::string kShipped = SR_SOURCE_DIR "/language/language_original.ini";

// Every key the main window's block reads, and the lists of the module-wide values.
const char* const kMainWindowKeys[] = {
    "mmnuMIDI",        "mmnuAss",         "mmnuClr",       "mmnuASDir",     "mmnuJPath",
    "mmnuCopy",        "mmnuCut",         "mmnuPaste",     "mmnuRename",    "mmnuReloc",
    "mmnuCol",         "mmnuLoop",        "mmnuSeq",       "mmnuTa",        "mmnuFX",
    "mmnuNoStop",      "mlblL",           "mlblR",         "mckAssign",     "mbtSave",
    "mlblPalNameCar",  "mbtDelpal",       "mbtNew",        "mlblMinute",    "mlblSecond",
    "mlblDelay",       "mckTmAnn",        "errMissFile",   "mb_tmAnJin",    "mlblRemLoc",
    "fxlblVol",        "mckAutoDuckLive", "mckPlayStream", "mckStopStream", "mckMixByTa",
    "mbtRemUrl",       "mStrNoCo",        "mckPlayStopI",  "mckAutoRepI",   "mckTouchI",
    "mckNoStopI",      "mckLoopI",        "mckFXI",        "mckColorI",     "mbtSettings",
    "mTabCt0",         "mTabCt1",         "mTabCt2",       "mTabCt3",       "mbtUp",
    "mbtSearchJingle", "mbtDn",           "mckAutoRep",    "mckTouch",      "mckAutoMix",
    "mckAutoMixA",     "mckAutoMixB",     "mbtStop",       "mbtExitSD",     "mbtExit",
    "mbtMicPush",      "mbtMicTO",        "mDayNames",     "mMonthNames",   "mMonthNamesShort",
};
// Keys whose shipped text may be empty.
const std::set<std::string> kMayBeEmpty = {"shlpln"};

// The keys of one section, read straight from the file.
std::set<std::string> keysOf(const std::string& section) {
    std::ifstream in(kShipped, std::ios::binary);
    std::set<std::string> keys;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind('[', 0) == 0)
            inside = line == "[" + section + "]";
        else if (inside && !line.empty() && line[0] != ';' && line.find('=') != std::string::npos)
            keys.insert(line.substr(0, line.find('=')));
    }
    return keys;
}

TEST(ShippedLanguageTable, BothSectionsHoldEveryMainWindowKey) {
    sr::testing::TempFolder fresh; // a fresh view of the file
    const std::string french = "Fran\u00e7ais";
    cImpulse ini(kShipped);
    ini.LoadSectionNames();
    ASSERT_EQ(ini.SectionCount(), 2);
    EXPECT_EQ(ini.SectionName(1), "English");
    EXPECT_EQ(ini.SectionName(2), french);

    for (const std::string& section : {std::string("English"), french}) {
        SCOPED_TRACE(section);
        for (const char* key : kMainWindowKeys) {
            const std::string text = ini.ReadValue(key, 0, section, "");
            EXPECT_FALSE(ini.EntryNotFound()) << key;
            if (!kMayBeEmpty.count(key)) {
                EXPECT_FALSE(text.empty()) << key;
            }
        }
        for (const char* key : {"sProcPrio", "shlpln"}) {
            ini.ReadValue(key, 0, section, "");
            EXPECT_FALSE(ini.EntryNotFound()) << key;
        }
        EXPECT_FALSE(ini.ReadValue("mb_tmAnJin", 0, section, "").empty());
        EXPECT_EQ(SplitList(ini.ReadValue("mDayNames", 0, section, "")).size(), 7u);
        EXPECT_EQ(SplitList(ini.ReadValue("mMonthNames", 0, section, "")).size(), 12u);
        EXPECT_EQ(SplitList(ini.ReadValue("mMonthNamesShort", 0, section, "")).size(), 12u);
        EXPECT_EQ(SplitList(ini.ReadValue("sProcPrio", 0, section, "")).size(), 5u);
    }
    // A translation covers what the English section offers, and nothing else.
    EXPECT_EQ(keysOf(french), keysOf("English"));
    EXPECT_EQ(ini.ReadValue("mTabCt1", 0, french, ""), "Annonce horaire");
}

TEST(ShippedLanguageTable, IsUtf8WithEachKeyOncePerSectionAndFullLists) {
    std::ifstream in(kShipped, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    ASSERT_FALSE(text.empty());
    // Bytes that are not UTF-8 turn into replacement characters; the file holds none of its own.
    EXPECT_FALSE(
        QString::fromUtf8(text.data(), qsizetype(text.size())).contains(QChar::ReplacementCharacter));

    std::map<std::string, std::set<std::string>> seen;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind('[', 0) == 0) {
            section = line.substr(1, line.size() - 2);
        } else if (!section.empty() && !line.empty() && line[0] != ';' &&
                   line.find('=') != std::string::npos) {
            std::string key = QString::fromStdString(line.substr(0, line.find('='))).toLower().toStdString();
            EXPECT_TRUE(seen[section].insert(key).second) << "[" << section << "] repeats " << key;
        }
    }
    EXPECT_EQ(seen.size(), 2u);

    // The lists of the settings dialog, the keyboard rows: as many items as their controls in both
    // languages.
    const std::pair<const char*, std::size_t> lists[] = {{"scmbBlinkTargets", 3},
                                                         {"scmbJNumbPos", 3},
                                                         {"sHotJinglesPos", 3},
                                                         {"scmbJLblFrmts", 7},
                                                         {"scmbJRemLevPos", 3},
                                                         {"sJRemLevThickness", 3},
                                                         {"mKb1", 10},
                                                         {"mKb2", 10},
                                                         {"mKb3", 7}};
    cImpulse ini(kShipped);
    for (const std::string& name : {std::string("English"), std::string("Fran\u00e7ais")})
        for (const auto& [key, items] : lists)
            EXPECT_EQ(SplitList(ini.ReadValue(key, 0, name, "")).size(), items) << name << " " << key;
}

} // namespace
} // namespace sr::language::testing
