/*
 * Checks how seconds2msd writes a duration, given as a number or as text, with one decimal and,
 * from just under a minute, with minutes. Text input accepts either decimal mark, and text that
 * cannot be read gives an empty result. The prefix and suffix come from the shared core state.
 */
#include <gtest/gtest.h>

#include "core/time_text.h"
#include "tests/core/core_fixture.h"

namespace {

class TimeText : public sr::testing::CoreFixture {};

TEST_F(TimeText, DurationsWithoutPrefixOrSuffix) {
    // Rounding comes before the split into minutes: 59.97 becomes 60.0 and so 1:00.0. The minute
    // form already starts at 59.5, as 0:59.5. Minutes never turn into hours: 3725.3 is 62 * 60 +
    // 5.3.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0.0"},
        {5, "5.0"},
        {9.96, "10.0"},
        {42.74, "42.7"},
        {42.75, "42.8"},
        {1.25, "1.3"},
        {1.2449, "1.2"},
        {59.0, "59.0"},
        {59.5, "0:59.5"},
        {59.97, "1:00.0"},
        {65.26, "1:05.3"},
        {69.04, "1:09.0"},
        {600, "10:00.0"},
        {3725.3, "62:05.3"},
        {32819.9, "546:59.9"},
        {32820, "547:00.0"},
        {360000, "6000:00.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sr::seconds2msd(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(TakeReportedSite(), "") << "long jingles raise no error";
}

TEST_F(TimeText, TextValues) {
    EXPECT_EQ(sr::seconds2msd("65,26"), "1:05.3");
    EXPECT_EQ(sr::seconds2msd("65.26"), "1:05.3");
    sr::SetNumberFormat({",", "."});
    EXPECT_EQ(sr::seconds2msd("65,26"), "1:05.3") << "a comma reads as the decimal mark in any locale";
    sr::SetNumberFormat({".", ","});
    EXPECT_EQ(sr::seconds2msd(""), "");
    EXPECT_EQ(sr::seconds2msd("abc"), "");
    EXPECT_EQ(TakeReportedSite(), "seconds2msd (core/time_text.cpp)");
}

TEST_F(TimeText, PrefixAndSuffixFrameTheText) {
    core.prefix = "(";
    core.suffix = ")";
    EXPECT_EQ(sr::seconds2msd(5.0), "(5.0)");
    EXPECT_EQ(sr::seconds2msd(""), "") << "an empty value gets no frame";
}

} // namespace
