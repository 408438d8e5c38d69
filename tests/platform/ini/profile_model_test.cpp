/*
 * Applies random edits to one INI file through the profile calls and keeps a nested map beside it
 * that says what a reader should find. Section and key names are folded in the map, so spellings
 * that differ only in case share one entry, as they must in the file. After each edit all name
 * pairs are read back and compared with the map. At intervals the store is emptied, which forces a
 * new read from disk, and a second parser checks the same file.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"
#include "tests/platform/ini/configparser_check.h"
#include "tests/platform/ini/ini_test_util.h"

using namespace sr::ini;

namespace {

// Removes spaces and tabs at both ends and gives an empty string when nothing else is there. For "
// padded  " the first kept position is 2 and the last is 7, so 6 characters remain.
std::string Trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Random writes and removals with awkward names and values, checked after every step against a plain
// model and, every few steps, against configparser.
TEST(ProfileModel, RandomEditsMatchAModelAndASecondReader) {
    sr::testing::TempFolder dir;
    const std::string f = dir.file("palette.ini");
    sr::testing::WriteBytes(f, "; made by hand\r\n[Existing]\r\nPath_1=a.wav\r\n\r\n");
    const std::vector<std::string> sections = {
        "Existing", "existing", "Palette Élégie", "ÉLÉGIE", "HotJingles", "A & B $x;", "p1"};
    const std::vector<std::string> keys = {"Path_1", "path_1", "PlayMod_12", "Clé",
                                           "CLÉ",    "a b",    "x$y",        "FXV_3"};
    const std::vector<std::string> values = {
        "1",           "a=b",         "[Settings]", "; not a comment",  "#hash", "  padded  ", "Élégie & Ça",
        "quote \"q\"", "$HOME;rm -x", "",           "0,0,0,0,0,44100,0"};
    // folded section -> folded key -> value
    std::map<std::string, std::map<std::string, std::string>> model;
    // The model must start with what the file already holds, or the first check would fail on this
    // key.
    model["existing"]["path_1"] = "a.wav";
    std::mt19937 rng(20261216);
    auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };

    for (int step = 0; step < 120; ++step) {
        const std::string s = pick(sections), k = pick(keys);
        // Of ten values, 0 to 6 write a key, 7 and 8 remove one and 9 removes a whole section, so
        // the file tends to grow between removals.
        const int op = static_cast<int>(rng() % 10);
        if (op < 7) {
            const std::string v = pick(values);
            ASSERT_TRUE(WritePrivateProfileString(s, k, v, f).ok());
            // Reading drops the blanks around a value, so the model stores the trimmed form of
            // what was written.
            model[FoldName(s)][FoldName(k)] = Trimmed(v);
        } else if (op < 9) {
            // A missing value removes the key; below, a missing key removes the section. Both must
            // report success even when there is nothing to remove, which happens often with random
            // picks.
            ASSERT_TRUE(WritePrivateProfileString(s, k, std::nullopt, f).ok());
            if (model.count(FoldName(s)))
                model[FoldName(s)].erase(FoldName(k));
        } else {
            ASSERT_TRUE(WritePrivateProfileString(s, std::nullopt, std::nullopt, f).ok());
            model.erase(FoldName(s));
        }
        // All 7 × 8 = 56 pairs are read, not just the one that was edited, so an edit that damages
        // another key or fails to reach another spelling is caught at its own step.
        for (const auto& sec : sections)
            for (const auto& key : keys) {
                auto si = model.find(FoldName(sec));
                const bool present = si != model.end() && si->second.count(FoldName(key));
                // The default is a text that is not among the values, so a missing key cannot be
                // mistaken for one with an empty value.
                const std::string got = GetPrivateProfileString(sec, key, "<none>", 1024, f);
                ASSERT_EQ(got, present ? si->second.at(FoldName(key)) : "<none>")
                    << "step " << step << " " << sec << "/" << key;
            }
        // True at steps 19, 39 and so on up to 119, six times in all.
        if (step % 20 == 19) {
            IniStore::Instance().Clear(); // and the same from a fresh read of the file
            sr::testing::ExpectConfigParserAgrees(f);
        }
    }
    EXPECT_EQ(sr::testing::ReadBytes(f).rfind("; made by hand\r\n", 0), 0u) << "the comment stays first";
}

} // namespace
