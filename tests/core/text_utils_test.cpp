/*
 * Pins the results of small helpers for text, numbers, colours, arrays, list widgets, key
 * filtering and window handling, mostly as pairs of input and expected output. Helpers given
 * unusable numbers return a fallback and report their site, which TakeReportedSite reads back.
 * Number format and language file are shared state, so a test that changes them affects its own
 * later expectations and has to put the format back before going on. The widget tests work on real
 * Qt objects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "core/text_utils.h"
#include "core/vb_strings.h"
#include "core/widgets/window_utils.h"
#include "tests/core/core_fixture.h"
#include "tests/core/qt_app_env.h"

using namespace sr;

namespace {

class TextUtils : public sr::testing::CoreFixture {};

TEST_F(TextUtils, Texts) {
    // Qt captions read a single ampersand as a shortcut mark, and a doubled one shows as one
    // character.
    EXPECT_EQ(Ampersand("A&B"), "A&&B");
    EXPECT_EQ(br2chr13("one<br>two<br>three"), "one\r\ntwo\r\nthree");
    EXPECT_EQ(br2chr13("<BR>"), "<BR>") << "only the lower-case form";
    EXPECT_EQ(br2space("a<br>b"), "a b");
    EXPECT_EQ(CannotBeEmpty("", "d"), "d");
    EXPECT_EQ(CannotBeEmpty("x", "d"), "x");
    EXPECT_EQ(ReturnNumbers("v1.2-b34"), "1234");
    // The dots go as well, so a version text becomes one run of digits.
    EXPECT_EQ(ReturnNonAlpha("2.0.13"), "2013");
    // A blank becomes %20 rather than a plus, and a character outside ASCII is written byte by
    // byte from its UTF-8 form, so é gives two escapes.
    EXPECT_EQ(EncodeAmpersands("a&b=c d~-._é"), "a%26b%3Dc%20d~-._%C3%A9");
}

TEST_F(TextUtils, BytesToUnits) {
    // Units step by 1024: 1536 / 1024 gives 1.50 KB. Without a language list the units end at TB,
    // so 2^50 stays 1024.00 TB. Plain bytes show no decimals even though two are asked for.
    struct Case {
        double size;
        const char* text;
    } cases[] = {{512, "512 bytes"},
                 {0, "0 bytes"},
                 {1536, "1.50 KB"},
                 {1048576, "1.00 MB"},
                 {1073741824.0 * 3.5, "3.50 GB"},
                 {1099511627776.0 * 2, "2.00 TB"},
                 {1125899906842624.0, "1024.00 TB"}};
    for (const auto& c : cases)
        EXPECT_EQ(BytesToUnits(c.size, 2), c.text) << c.size;
    EXPECT_EQ(BytesToUnits("1536", 2), "1.50 KB");
    // Text that is not a number gives an empty result instead of an error.
    EXPECT_EQ(BytesToUnits("big", 2), "");
    SetNumberFormat({",", "."});
    EXPECT_EQ(BytesToUnits(1536, 2), "1,50 KB");
    SetNumberFormat({".", ","});
    WriteLanguage("[English]\r\nSizeUnits=o,Ko,Mo,Go,To,Po\r\n");
    EXPECT_EQ(BytesToUnits(1536, 2), "1.50 Ko");
    EXPECT_EQ(BytesToUnits(1125899906842624.0, 2), "1.00 Po") << "2^50 uses the sixth name";
    // With only two names, 3 MB cannot move past the second: 3 * 1024 = 3072 K.
    WriteLanguage("[English]\r\nSizeUnits=B,K\r\n");
    EXPECT_EQ(BytesToUnits(3 * 1048576.0, 1), "3072.0 K") << "a short list stays in its last unit";
}

TEST_F(TextUtils, NumbersAndColours) {
    // The result is the multiple at or below the value: 66 * 15 = 990. For -1 that is -15, not 0,
    // so the rounding goes down rather than toward zero.
    EXPECT_EQ(GetMultipleOf(1000, 15), 990);
    EXPECT_EQ(GetMultipleOf(-1, 15), -15);
    EXPECT_EQ(GetMultipleOf(30, 15), 30);
    EXPECT_EQ(TakeReportedSite(), "");
    // A step of zero has no multiples; the helper returns 0 and reports the error.
    EXPECT_EQ(GetMultipleOf(5, 0), 0);
    EXPECT_EQ(TakeReportedSite(), "GetMultipleOf (core/text_utils.cpp)");
    EXPECT_EQ(Hex2Digits(10), "0A");
    EXPECT_EQ(Hex2Digits(255), "FF");
    EXPECT_EQ(Hex2Digits(0), "00");
    EXPECT_EQ(Hex2Digits(256), "");
    EXPECT_EQ(TakeReportedSite(), "Hex2Digits (core/text_utils.cpp)");
    EXPECT_EQ(ColorToHex(0), "000000");
    EXPECT_EQ(ColorToHex(0x0080FF), "FF8000") << "orange: red 255 in the low byte";
    // The top byte is dropped and the rest is written from the low byte up: 56 red, 34 green, 12
    // blue.
    EXPECT_EQ(ColorToHex(static_cast<std::int32_t>(0xFF123456u)), "563412");
}

TEST_F(TextUtils, HexDigitsAndNamesWithoutCase) {
    // The rejected characters include the direct ASCII neighbours of the valid ranges: / and :
    // around the digits, @ before A, and G and g after F and f. An off-by-one range check would
    // fail here.
    const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15}, {'f', 15}, {'g', -1},
                                           {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {' ', -1}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(HexDigitValue(c), value) << c;
    EXPECT_TRUE(EqualsNoCase("Palette 1", "pALETTE 1"));
    EXPECT_FALSE(EqualsNoCase("Palette 1", "Palette 12"));
    EXPECT_FALSE(EqualsNoCase("\xC3\xA9", "\xC3\x89")) << "only ASCII letters fold";
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_TRUE(StartsWithNoCase("PATH_12", "path_"));
    // A text shorter than the prefix cannot match, even when all of it agrees.
    EXPECT_FALSE(StartsWithNoCase("Pat", "path_"));
}

TEST_F(TextUtils, Arrays) {
    std::vector<std::string> a(1); // a fresh array: one empty element
    // The single empty element counts as a free slot, so the first add fills it instead of leaving
    // a blank entry in front.
    AddToArray("x", a, false);
    EXPECT_EQ(a, std::vector<std::string>{"x"});
    AddToArray("y", a, false);
    EXPECT_EQ(a, (std::vector<std::string>{"x", "y"}));
    // The last argument asks for unique values: with true a present value is not added again, with
    // false it is.
    AddToArray("x", a, true);
    EXPECT_EQ(a.size(), 2u);
    AddToArray("x", a, false);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_TRUE(in_array("y", a));
    EXPECT_FALSE(in_array("Y", a));
    EXPECT_FALSE(in_array("y", {}));
    // A vector without elements has no slot to fill, so the value is appended.
    std::vector<std::string> never;
    AddToArray("z", never, true);
    EXPECT_EQ(never, std::vector<std::string>{"z"});
}

TEST_F(TextUtils, ClassicStringFunctionsCountCharacters) {
    // The text has 6 characters but 8 UTF-8 bytes, so byte counting would fail here and would cut
    // inside a letter below.
    EXPECT_EQ(Len("Élégie"), 6);
    EXPECT_EQ(Left("Élégie", 2), "Él");
    EXPECT_EQ(Right("Élégie", 3), "gie");
    EXPECT_EQ(Mid("Élégie", 2, 3), "lég");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Mid("abc", 2), "bc");
    EXPECT_EQ(InStr("Ça va, ça va", "va"), 4);
    // Positions count from 1. The first "va" starts at 4, so a search from 5 finds the next one,
    // at 11; the result still counts from the start of the text.
    EXPECT_EQ(InStr(5, "Ça va, ça va", "va"), 11);
    EXPECT_EQ(InStr("abc", "z"), 0);
    EXPECT_EQ(InStrRev("a/b/c", "/"), 4);
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Join({"a", "b"}, "|"), "a|b");
    // Only blanks are trimmed: the last one goes, and the tab before it stops the trimming.
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(UCase("élan"), "ÉLAN");
    EXPECT_EQ(LCase("ÉLAN"), "élan");
    // The literal is split because a hex escape takes every hex digit after it, and b is one.
    std::string bad = "a\xFF"
                      "b";
    // A byte that is not valid UTF-8 counts as one character and comes back unchanged.
    EXPECT_EQ(Len(bad), 3);
    EXPECT_EQ(Mid(bad, 2, 1), "\xFF");
}

TEST_F(TextUtils, ListAndComboHelpers) {
    QComboBox combo;
    combo.addItems({"Alpha", "Beta", "alpha"});
    EXPECT_TRUE(in_combo(combo, "Beta"));
    EXPECT_FALSE(in_combo(combo, "beta"));
    EXPECT_EQ(GetCmbIndex(combo, "alpha"), 2);
    EXPECT_EQ(GetCmbIndex(combo, "ALPHA"), -1);
    SelectListItem(combo, "Beta");
    EXPECT_EQ(combo.currentIndex(), 1);
    // A text that is not in the list leaves the selection where it was.
    SelectListItem(combo, "Gamma");
    EXPECT_EQ(combo.currentIndex(), 1);
    QListWidget list;
    list.addItems({"one", "two"});
    SelectListItem(list, "two");
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(TextUtils, NumericBoxKeys) {
    EXPECT_EQ(DigitKeyPress(nullptr, '7', 1), '7');
    EXPECT_EQ(DigitKeyPress(nullptr, 8, 1), 0) << "backspace is dropped";
    EXPECT_EQ(DigitKeyPress(nullptr, 'a', 1), 0);
    // The last argument switches digit entry on: with 0 even a digit is swallowed.
    EXPECT_EQ(DigitKeyPress(nullptr, '7', 0), 0);
    std::int16_t key = '5';
    DigitKeyDown(nullptr, key, 1);
    EXPECT_EQ(key, '5');
    // DigitKeyDown changes the key in place. The code '5' passes, but the keypad's 5 is 101 and is
    // set to 0.
    key = 96 + 5; // a keypad digit's key code
    DigitKeyDown(nullptr, key, 1);
    EXPECT_EQ(key, 0);
    QLineEdit box("12345");
    SelectAllText(box);
    EXPECT_EQ(box.selectedText(), "12345");
}

TEST_F(TextUtils, TopMostWindow) {
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    EXPECT_NE(SetTopMostWindow(&w, 1), 0);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a shown window when its flags change, so the helper has to show it again.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_EQ(SetTopMostWindow(&w, 0), 0);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(TextUtils, HbSleepKeepsTimersRunning) {
    int ticks = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start(1);
    // A Qt timer fires only while events are handled, so even a 1 ms timer stays silent here; the
    // 30 ms wait below must let it run.
    hb_sleep(0);
    EXPECT_EQ(ticks, 0) << "hb_sleep(0) handles no events";
    QElapsedTimer clock;
    clock.start();
    hb_sleep(30);
    EXPECT_GE(clock.elapsed(), 30);
    EXPECT_GT(ticks, 0);
}

} // namespace
