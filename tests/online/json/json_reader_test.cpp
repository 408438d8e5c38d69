/*
 * Pins down what the lenient JSON reader accepts, what it records when it gives up, and how much
 * of the value survives. Most tests are tables: an input goes through parseJsonText, and a check
 * then looks at the value and the error text of the one result. Error texts are mostly compared in
 * full, so wording, position and the number of lines are part of the contract. A failed parse
 * still returns what was read up to that point, which is why many cases check both halves of the
 * result. The last test covers ParseJson, whose errors are fetched by a separate call after the
 * parse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "online/json/json_reader.h"
#include "tests/online/json/json_test_text.h"

namespace sr::json {
namespace {

using test::T;
using test::U8;

struct ReaderCase {
    const char* what;
    std::string input; // UTF-8
    // An ASSERT inside a check leaves that function alone, so the remaining cases of the table
    // still run.
    std::function<void(const JsonParseResult&)> check;
};

int lineCount(const std::u16string& errors) {
    int lines = 0;
    // Stepping on by 2 passes the line end just found. "Invalid JSON" carries no line end and
    // therefore counts as 0 lines.
    for (size_t at = errors.find(u"\r\n"); at != std::u16string::npos; at = errors.find(u"\r\n", at + 2))
        ++lines;
    return lines;
}

void runCases(const std::vector<ReaderCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " | input: " + c.input);
        const JsonParseResult r = parseJsonText(T(c.input));
        // Both traces stay in scope while the check runs, so a failed expectation prints the case,
        // its input and the error text without repeating them itself.
        SCOPED_TRACE("errors: " + U8(r.errors));
        c.check(r);
    }
}

TEST(JsonReader, EdgeCasesOfTheReader) {
    runCases({
        {"blanks then an array of two numbers", "   [1, 2]",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             ASSERT_TRUE(r.value.isArray());
             ASSERT_EQ(r.value.array().count(), 2);
             // Items are numbered from 1, so item(1) is the first.
             EXPECT_EQ(r.value.array().item(1).asNumber().toInt64(), 1);
             EXPECT_EQ(r.value.array().item(2).asNumber().toInt64(), 2);
         }},
        {"a text that starts with x gives nothing", "x[1]",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.value.isEmpty());
             // This message stands alone, without position, quoted text or line end, unlike the
             // lines recorded once an array or object has been entered.
             EXPECT_EQ(r.errors, u"Invalid JSON");
         }},
        {"single-quoted names and strings", "{'name':'Jingle \"1\"', \"b\":'x'}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value[u"name"].asText(), u"Jingle \"1\"");
             EXPECT_EQ(r.value[u"b"].asText(), u"x");
         }},
        {"blanks in a quoted name are dropped", "{\"a b\": 1, \"c\td\": 2}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             // The list also fixes the order: names come back in the order they were read. The tab
             // in the second name is dropped just like the space in the first.
             EXPECT_EQ(r.value.object().keys(), (std::vector<std::u16string>{u"ab", u"cd"}));
         }},
        {"members without commas are all read", "{\"a\":1 \"b\":\"two\" \"c\":[3]}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.object().keys(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
         }},
        {"a repeated name keeps the first value and stops the object", "{\"a\":1,\"a\":2,\"b\":3}",
         [](const JsonParseResult& r) {
             EXPECT_EQ(lineCount(r.errors), 1);
             EXPECT_TRUE(r.errors.ends_with(u": a\r\n"));
             ASSERT_EQ(r.value.object().count(), 1);
             EXPECT_EQ(r.value[u"a"].asNumber().toInt64(), 1);
             // The text after the refused name is not read into this object, so b is missing
             // although it is well formed.
             EXPECT_FALSE(r.value.object().exists(u"b"));
         }},
        {"backslash before q gives q", R"(["\q"])",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.array().item(1).asText(), u"q");
         }},
        {"escape u00e9 gives e acute", R"(["caf\u00e9"])",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.array().item(1).asText(), u"caf\u00e9");
         }},
        {"escape u0041 followed by BC gives ABC", R"(["\u0041BC"])",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             // The escape takes exactly four characters. B and C are hex digits too, but they come
             // after 0041 and stay ordinary text.
             EXPECT_EQ(r.value.array().item(1).asText(), u"ABC");
         }},
        {"text after the outer closing bracket is ignored", "[1] this is not JSON {",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.array().count(), 1);
         }},
        {"a block comment before the object", "/* reply of the site */ {\"a\":1}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value[u"a"].asNumber().toInt64(), 1);
         }},
        {"a line comment before the object", "// reply\r\n{\"a\":1}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value[u"a"].asNumber().toInt64(), 1);
         }},
        {"tru records its position and ends the array there", "[1, tru, 3]",
         [](const JsonParseResult& r) {
             // Positions count from 1: the bracket is 1, the digit 2, the comma 3, the blank 4 and
             // the t 5. The rest of the text is quoted after the position.
             EXPECT_EQ(r.errors, u"Invalid Boolean at position 5 : tru, 3]\r\n");
             // The failed literal still takes a place as the second item, while the 3 behind it is
             // not read.
             ASSERT_EQ(r.value.array().count(), 2);
             EXPECT_FALSE(r.value.array().item(2).asBoolean());
         }},
        {"an object cut off after a number", "{\"restattempts\":5",
         [](const JsonParseResult& r) {
             EXPECT_EQ(r.errors, u"Missing '}': {\"restattempts\":5\r\n");
             ASSERT_TRUE(r.value.object().exists(u"restattempts"));
             // The text ends straight after the 5. The member is kept under its name, but its
             // value stays empty instead of reading as 5.
             EXPECT_TRUE(r.value[u"restattempts"].isEmpty());
         }},
    });
}

TEST(JsonReader, FillerBetweenTokens) {
    // Each input holds one array of the items 1 and 2 when the filler is passed over as designed.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"( [1, 2] )", true},
        {"[1, /* two */ 2] ", true},
        {"[1, // one\n 2]", true},
        {"*/ a line comment\n[1, 2]", true}, // "*/" outside a comment starts a line comment
        {"/ [1, 2]", true},                  // a lone slash is passed over
        {"* [1, 2]", true},                  // and so is a lone star
        {"/*\r\n block \r\n*/[1, 2]", true}, // line ends do not end a block comment
        {"/* two stars **/ [1, 2]", false},  // the second star clears the slash: the comment goes on
        {"// the whole text is a comment [1, 2]", false},
    };
    for (const auto& [input, readable] : cases) {
        SCOPED_TRACE(input);
        const JsonParseResult r = parseJsonText(T(input));
        if (readable) {
            EXPECT_TRUE(r.errors.empty()) << U8(r.errors);
            // This ASSERT stands in the test body, so a failure ends the whole test and skips the
            // remaining inputs, unlike one inside a check run by runCases.
            ASSERT_TRUE(r.value.isArray());
            EXPECT_EQ(r.value.array().count(), 2);
        } else {
            // When the comment swallows the rest of the text, no bracket is ever reached. The
            // result is the message for a text without object or array, not one about a missing
            // bracket.
            EXPECT_EQ(r.errors, u"Invalid JSON");
        }
    }
}

TEST(JsonReader, FailedLiteralEndsWithOneLineInsteadOfLooping) {
    // Literals are matched with their exact case, so nulL fails. The first letter decides the
    // message: t and f report a Boolean, n reports a null. In the second input the n is character
    // 6, after the bracket, the three characters of "x" and a blank.
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"[tru]", u"Invalid Boolean at position 2 : tru]\r\n"},
        {"[\"x\" nulL]", u"Invalid null value at position 6 : nulL]\r\n"},
        {"[fals]", u"Invalid Boolean at position 2 : fals]\r\n"},
        {"[nul]", u"Invalid null value at position 2 : nul]\r\n"},
        {"[n]", u"Invalid null value at position 2 : n]\r\n"},
        {"{\"a\": nil, \"b\": 1}", u"Invalid null value at position 7 : nil, \"b\": 1}\r\n"},
        // The enclosing arrays and objects end as well: reading on from the same place would fail again.
        {"[[tru], 2]", u"Invalid Boolean at position 3 : tru], 2]\r\n"},
        {"{\"a\":[tru],\"b\":1}", u"Invalid Boolean at position 7 : tru],\"b\":1}\r\n"},
    };
    for (const auto& [input, errors] : cases) {
        SCOPED_TRACE(input);
        const JsonParseResult r = parseJsonText(T(input));
        // Comparing the whole text also proves that the enclosing containers add no line of their
        // own, such as one for a missing bracket.
        EXPECT_EQ(r.errors, errors);
        EXPECT_TRUE(r.value.isArray() || r.value.isObject());
    }
    const JsonParseResult r = parseJsonText(u"{\"a\":1, \"b\": nul, \"c\": 3}");
    // A name whose value fails is kept with an empty value, and the object ends there, so c is
    // absent.
    EXPECT_EQ(r.value.object().keys(), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_TRUE(r.value[u"b"].isEmpty());
}

TEST(JsonReader, NestingIsLimited) {
    // Gives balanced brackets: nested(2) is [[]]. Any error therefore comes from the depth and not
    // from a missing bracket.
    const auto nested = [](int levels) {
        return std::u16string(static_cast<size_t>(levels), u'[') +
               std::u16string(static_cast<size_t>(levels), u']');
    };
    // The limit itself is still allowed; the first refused level is one more.
    const JsonParseResult deepest = parseJsonText(nested(kMaxJsonDepth));
    EXPECT_TRUE(deepest.errors.empty()) << U8(deepest.errors);

    const JsonParseResult tooDeep = parseJsonText(nested(kMaxJsonDepth + 1));
    // The 513th bracket is also character 513 because nothing stands between the brackets. The
    // quote is cut to 20 characters: that bracket and the first 19 closing ones.
    EXPECT_EQ(tooDeep.errors,
              u"Nesting deeper than 512 levels at position 513 : [" + std::u16string(19, u']') + u"\r\n");
    EXPECT_TRUE(tooDeep.value.isArray());

    // 100,000 opening brackets, and as many nested objects: one error line, no exhausted stack.
    const JsonParseResult brackets = parseJsonText(std::u16string(100000, u'['));
    // None of the open arrays is closed in this text, yet the depth line is the only one.
    // Unwinding through the outer levels must not add a missing-bracket line for them.
    EXPECT_EQ(lineCount(brackets.errors), 1);
    EXPECT_TRUE(brackets.errors.starts_with(u"Nesting deeper than 512 levels at position 513 : "));
    std::u16string objects;
    for (int i = 0; i < 100000; ++i)
        objects += u"{\"a\":";
    const JsonParseResult members = parseJsonText(objects);
    EXPECT_EQ(lineCount(members.errors), 1);
    // Compared only up to the position. Each level takes five characters here, so the 513th brace
    // stands at 512 * 5 + 1 = 2561, not at 513 as with bare brackets.
    EXPECT_TRUE(members.errors.starts_with(u"Nesting deeper than 512 levels at position "));
}

TEST(JsonReader, NumberProblemsAreRecordedByTheEnclosingValue) {
    runCases({
        {"malformed number in an array names the text after it", "[1.2.3, 4]",
         [](const JsonParseResult& r) {
             // In an array there is no name to report, so the line quotes what follows the
             // malformed number. The array ends there and the 4 is not read.
             EXPECT_EQ(r.errors, u"Type mismatch: , 4]\r\n");
             EXPECT_EQ(r.value.array().count(), 0);
         }},
        {"malformed number in an object names the member", "{\"a\":1, \"n\":--2}",
         [](const JsonParseResult& r) {
             EXPECT_EQ(r.errors, u"Type mismatch: n\r\n");
             // Unlike a failed literal, a malformed number adds no member: a is kept and n does
             // not appear.
             EXPECT_EQ(r.value.object().count(), 1);
         }},
        {"a number beyond the decimal range", "{\"n\":1e40}",
         [](const JsonParseResult& r) { EXPECT_EQ(r.errors, u"Overflow: n\r\n"); }},
        {"a trailing comma leaves no value to read", "[1,]",
         [](const JsonParseResult& r) { EXPECT_EQ(r.errors, u"Type mismatch: ]\r\n"); }},
        {"an array cut off after a number", "[1",
         [](const JsonParseResult& r) {
             EXPECT_EQ(r.errors, u"Missing ']': [1\r\n");
             ASSERT_EQ(r.value.array().count(), 1);
             // As with a cut-off object, the item is there but empty, because the text stops right
             // after the digit.
             EXPECT_TRUE(r.value.array().item(1).isEmpty());
         }},
        {"the missing-bracket line quotes the last 20 characters", "[\"0123456789\", \"abcdefghij\"",
         [](const JsonParseResult& r) { EXPECT_EQ(r.errors, u"Missing ']': 56789\", \"abcdefghij\"\r\n"); }},
        {"a leading comma is passed over, and numbers read leniently", "[,+1, 007, .5, 2., 1E2]",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             std::u16string texts;
             for (const JsonValue& v : r.value.array())
                 texts += v.asText() + u" ";
             // asText gives the plain form of the number and not its spelling in the input: 007
             // becomes 7, .5 becomes 0.5, 2. becomes 2 and 1E2 becomes 100.
             EXPECT_EQ(texts, u"1 7 0.5 2 100 ");
         }},
    });
}

// Members and items of nested containers are read on one shared stack, and a large object changes how
// it keeps its names partway: each container must still get exactly its own members, in order.
TEST(JsonReader, NestedAndLargeContainersEachKeepTheirOwnMembers) {
    // Even members are plain numbers, and odd ones are an array holding the number and an object:
    // m2 is 2, while m3 is [3,{"k":3}]. The text ends in a comma, ready for the members the case
    // appends.
    std::string large = "{";
    for (int i = 0; i < 20; ++i)
        large +=
            "\"m" + std::to_string(i) + "\":" +
            (i % 2 ? "[" + std::to_string(i) + ",{\"k\":" + std::to_string(i) + "}]" : std::to_string(i)) +
            ",";
    runCases({
        {"a large object with nested values", large + "\"m3\":99,\"after\":1}",
         [](const JsonParseResult& r) {
             EXPECT_EQ(r.errors,
                       u"This key is already associated with an element of this collection: m3\r\n");
             const JsonObject& o = r.value.object();
             ASSERT_EQ(o.count(), 20);
             int i = 0;
             for (const auto& [name, value] : o) {
                 EXPECT_EQ(name, u"m" + T(std::to_string(i)));
                 // Brings both shapes down to the same number. For i = 17 it takes the second item
                 // of the array, {"k":17}, and looks up k; for i = 16 the value is the number
                 // itself.
                 const JsonValue& v = i % 2 ? value.array().item(2)[u"k"] : value;
                 EXPECT_EQ(v.asNumber().toInt64(), i);
                 ++i;
             }
             EXPECT_EQ(r.value[u"m17"].array().item(1).asNumber().toInt64(), 17);
             // Two items mean that m3 still holds its first value, the array [3,{"k":3}], and not
             // the 99 given under the repeated name.
             EXPECT_EQ(r.value[u"m3"].array().count(), 2);
             EXPECT_FALSE(o.exists(u"after"));
         }},
        // The outer object reads on where the inner one stopped: what followed the refused name is its own.
        {"a refused name inside stops only the inner object",
         "{\"b\":[[1,2],[]],\"c\":{},\"a\":{\"x\":1,\"x\":2,\"y\":3}}",
         [](const JsonParseResult& r) {
             EXPECT_EQ(lineCount(r.errors), 1);
             // The outer object goes on reading where the inner one stopped and so takes y. The
             // brace meant for the inner object then closes the outer one, and the last brace is
             // ignored as text after the end, which leaves a single error line.
             EXPECT_EQ(r.value.object().keys(), (std::vector<std::u16string>{u"b", u"c", u"a", u"y"}));
             EXPECT_EQ(r.value[u"a"].object().keys(), (std::vector<std::u16string>{u"x"}));
             EXPECT_EQ(r.value[u"b"].array().count(), 2);
             EXPECT_EQ(r.value[u"b"].array().item(1).array().item(2).asNumber().toInt64(), 2);
             // The empty array and the empty object next to it must stay empty, though they share
             // the stack with filled neighbours.
             EXPECT_EQ(r.value[u"b"].array().item(2).array().count(), 0);
             EXPECT_EQ(r.value[u"c"].object().count(), 0);
         }},
    });
}

TEST(JsonReader, MemberNames) {
    runCases({
        {"an apostrophe inside a double-quoted name", R"({"it's":1, "b":2})",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.object().keys(), (std::vector<std::u16string>{u"it's", u"b"}));
         }},
        {"a colon inside quotes belongs to the name", R"({"a:b":1})",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_TRUE(r.value.object().exists(u"a:b"));
         }},
        {"unquoted names", "{loginstatus: \"LOGGED\", vnum: 3}",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value[u"loginstatus"].asText(), u"LOGGED");
         }},
        {"names are compared exactly", R"({"Name":1, "name":2})",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value[u"Name"].asNumber().toInt64(), 1);
             EXPECT_EQ(r.value[u"name"].asNumber().toInt64(), 2);
             // The lookup is as exact as the reading: a spelling that was not read finds nothing
             // and gives an empty value.
             EXPECT_TRUE(r.value[u"NAME"].isEmpty());
         }},
        {"backslashes in names are kept as they are", R"({"a\\b":1})",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             // The input holds two backslashes and so does the expected name. Escapes are resolved
             // in string values but not in names.
             EXPECT_TRUE(r.value.object().exists(u"a\\\\b"));
         }},
        {"a closing quote not followed by a colon", R"({"a" "b"})",
         [](const JsonParseResult& r) {
             // Character 6 is the quote that opens "b", where a colon was due. The line names the
             // key, and reading goes on, so the next string still becomes its value.
             EXPECT_EQ(r.errors, u"Invalid Key at position 6 : a\r\n");
             EXPECT_EQ(r.value[u"a"].asText(), u"b");
         }},
        {"accented names", R"({"Générique & « intro »":"Öl $1"})",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             // Blanks are dropped from names but not from values, so the lookup must use the name
             // without blanks while the text keeps the one before $1.
             EXPECT_EQ(U8(r.value[T("Générique&«intro»")].asText()), "Öl $1");
         }},
    });
}

TEST(JsonReader, Strings) {
    runCases({
        {"the short escapes", R"(["\"\\\/\'\b\f\n\r\t"])",
         [](const JsonParseResult& r) {
             EXPECT_TRUE(r.errors.empty());
             EXPECT_EQ(r.value.array().item(1).asText(), u"\"\\/'\b\f\n\r\t");
         }},
        {"a short u escape reads its hex digits and skips four characters", R"(["\u12xyz"])",
         [](const JsonParseResult& r) { EXPECT_EQ(r.value.array().item(1).asText(), u"\u0012z"); }},
        {"a surrogate pair stays two code units", R"(["\ud834\udd1e"])",
         [](const JsonParseResult& r) { EXPECT_EQ(r.value.array().item(1).asText(), u"\U0001D11E"); }},
        {"the other quote inside a string", R"(['say "hi"', "it's"])",
         [](const JsonParseResult& r) {
             EXPECT_EQ(r.value.array().item(1).asText(), u"say \"hi\"");
             EXPECT_EQ(r.value.array().item(2).asText(), u"it's");
         }},
        {"an unterminated string keeps what was read", R"(["abc)",
         [](const JsonParseResult& r) {
             // The string itself reports nothing when the text ends inside it; the one line comes
             // from the array that was never closed.
             EXPECT_EQ(r.errors, u"Missing ']': [\"abc\r\n");
             EXPECT_EQ(r.value.array().item(1).asText(), u"abc");
         }},
        {"UTF-8 text", "[\"Ünïcødé ♪ 𝄞\"]",
         [](const JsonParseResult& r) { EXPECT_EQ(U8(r.value.array().item(1).asText()), "Ünïcødé ♪ 𝄞"); }},
    });
    // A string far longer than one chunk of the builder.
    const std::u16string long_text(100000, u'x');
    const JsonParseResult r = parseJsonText(u"[\"" + long_text + u"\\n\"]");
    // The escape follows the long run, so the joined text must hold the complete run and then the
    // line feed, in that order.
    EXPECT_EQ(r.value.array().item(1).asText(), long_text + u"\n");
}

TEST(JsonReader, ValuesOfEveryKind) {
    const JsonParseResult r = parseJsonText(
        T(R"({"t":true, "f":false, "n":null, "num":-12.50, "s":"x", "o":{"k":[]}, "a":[1,[2]]})"));
    ASSERT_TRUE(r.errors.empty()) << U8(r.errors);
    const JsonValue& v = r.value;
    EXPECT_TRUE(v[u"t"].asBoolean());
    // The kind is checked as well as the value, since a result of false alone does not show that a
    // Boolean was read.
    EXPECT_TRUE(v[u"f"].isBoolean());
    EXPECT_FALSE(v[u"f"].asBoolean());
    EXPECT_TRUE(v[u"n"].isNull());
    // The decimal's text drops the closing zero of -12.50.
    EXPECT_EQ(v[u"num"].asText(), u"-12.5");
    EXPECT_EQ(v[u"s"].kind(), JsonKind::Text);
    EXPECT_TRUE(v[u"o"][u"k"].isArray());
    EXPECT_EQ(v[u"a"].array().item(2).array().item(1).asNumber().toInt64(), 2);
    // A missing member is empty, which differs from the null read for n. Its text is "" and its
    // number is 0, so a caller can read optional members without testing for them first.
    EXPECT_TRUE(v[u"missing"].isEmpty());
    EXPECT_EQ(v[u"missing"].asText(), u"");
    EXPECT_TRUE(v[u"missing"].asNumber().isZero());
}

TEST(JsonReader, LastErrorsAreKeptPerParse) {
    // A failing parse comes first on purpose: the empty error text after the next parse then
    // proves that the old message was cleared. The n does not lead to a null error, because
    // outside a container no literal is read.
    EXPECT_TRUE(ParseJson(std::string_view("nothing")).isEmpty());
    EXPECT_EQ(JsonParseErrors(), u"Invalid JSON");
    const JsonValue v = ParseJson(std::string_view("{\"titre\":\"Été\"}"));
    EXPECT_TRUE(JsonParseErrors().empty());
    EXPECT_EQ(v[u"titre"].asText(), u"\u00c9t\u00e9");
    // Bytes that are no UTF-8 become U+FFFD rather than failing the parse.
    const JsonValue bad = ParseJson(std::string_view("[\"\xff\"]"));
    EXPECT_EQ(bad.array().item(1).asText(), u"\uFFFD");
}

} // namespace
} // namespace sr::json
