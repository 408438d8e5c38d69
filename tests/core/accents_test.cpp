/*
 * Checks accent folding against fixed pairs, then sorting that ignores accents and case. The sort
 * tests cover whole vectors, an inner range, and the one-item and empty cases, where the reported
 * site tells the two apart.
 */
#include <gtest/gtest.h>

#include "core/accents.h"
#include "tests/core/core_fixture.h"

using namespace sr;

namespace {

class Accents : public sr::testing::CoreFixture {};

TEST_F(Accents, FoldingUsesTheFixedTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Élégie Ça", "Elegie Ca"},
        {"ÀÁÂÃÄÅàáâãäåÒÓÔÕÖØòóôõöøÈÉÊËèéêëÌÍÎÏìíîïÙÚÛÜùúûüÿÑñÇç",
         "AAAAAAaaaaaaOOOOOOooooooEEEEeeeeIIIIiiiiUUUUuuuuyNnCc"},
        {"ÝýÆæßŒœŸ", "ÝýÆæßŒœŸ"},
        {"plain text 123", "plain text 123"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoAccents(c.in), c.out);
        EXPECT_EQ(SansAccents(c.in), c.out);
    }
}

TEST_F(Accents, QuickSortIsAccentAndCaseBlind) {
    std::vector<std::string> v = {"b", "A", "à", "c"};
    // Bounds of 0 and 0 sort the whole vector here, not just its first item. "A" and "à" compare
    // equal, so either order is accepted.
    QuickSort(v, 0, 0);
    EXPECT_TRUE((v[0] == "A" && v[1] == "à") || (v[0] == "à" && v[1] == "A"));
    EXPECT_EQ(v[2], "b");
    EXPECT_EQ(v[3], "c");

    std::vector<std::string> lines = {"Volume=5", "[Settings]", "9Lives=1", "élan=2", "Alpha=3", "zeta=4"};
    QuickSort(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"9Lives=1", "[Settings]", "Alpha=3", "élan=2", "Volume=5",
                                               "zeta=4"}));

    std::vector<std::string> one = {"x"};
    QuickSort(one);
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    EXPECT_EQ(TakeReportedSite(), "");

    std::vector<std::string> empty;
    QuickSort(empty);
    EXPECT_EQ(TakeReportedSite(), "QuickSort (core/accents.cpp)");
}

TEST_F(Accents, QuickSortSortsASubrangeAndManyItems) {
    std::vector<std::string> v = {"z", "d", "c", "b", "a"};
    // Both bounds are inclusive: items 1 to 3 are sorted, while "z" and "a" stay in place.
    QuickSort(v, 1, 3);
    EXPECT_EQ(v, (std::vector<std::string>{"z", "b", "c", "d", "a"}));
    std::vector<std::string> many;
    // 7919 shares no factor with 1000, so the keys are Key1000 to Key1999, each once, in scrambled
    // order; i = 999 gives Key1081.
    for (int i = 999; i >= 0; --i)
        many.push_back("Key" + std::to_string(1000 + (i * 7919) % 1000));
    QuickSort(many);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

} // namespace
