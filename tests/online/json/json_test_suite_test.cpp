/*
 * Runs the reader over a corpus in which the start of a file name states the expected outcome: y_
 * should be accepted, n_ rejected, and i_ may go either way. The reader departs from that on
 * purpose in places, so two maps list the exceptions with a reason for each. casesStartingWith
 * picks the files of one group, parseFile turns each into a result, and the tests consult the map
 * for that group before judging it. An exception is itself checked, so a change in the reader's
 * behaviour shows up whichever way it goes. A last test ties the maps to files that exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "online/json/json_reader.h"
#include "online/json/utf_text.h"

namespace sr::json {
namespace {

namespace fs = std::filesystem;

// The source directory comes in as a macro from the build, so the tests find the corpus whatever
// directory they are started from.
const fs::path kCorpus = fs::path(SR_SOURCE_DIR) / "tests/data/jsontestsuite/test_parsing";

struct Refusal {
    // Written for people reading the table; the tests compare the error text alone.
    std::string reason;
    // Holds just the beginning of the message, because the reader may go on with a member name or
    // quoted text that depends on the file.
    std::u16string errorsStart;
};

// "y_" cases the reader gives an error line for, by rules it keeps on purpose.
const std::map<std::string, Refusal> kAcceptedButRefused = {
    {"y_number.json", {"beyond the decimal range of the number kind: an Overflow line", u"Overflow: "}},
    {"y_number_real_exponent.json",
     {"beyond the decimal range of the number kind: an Overflow line", u"Overflow: "}},
    {"y_number_real_fraction_exponent.json",
     {"beyond the decimal range of the number kind: an Overflow line", u"Overflow: "}},
    {"y_object_duplicated_key.json",
     {"a repeated name keeps the first value and stops the object", u"This key is already associated"}},
    {"y_object_duplicated_key_and_value.json",
     {"a repeated name keeps the first value and stops the object", u"This key is already associated"}},
    {"y_string_space.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_false.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_int.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_negative_real.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_null.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_string.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_lonely_true.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
    {"y_structure_string_empty.json",
     {"only an object or an array is a JSON text here: Invalid JSON", u"Invalid JSON"}},
};

// "n_" cases the lenient reader reads without an error line, by rules it keeps on purpose.
const std::map<std::string, std::string> kRejectedButRead = {
    {"n_array_1_true_without_comma.json", "no comma is needed between items"},
    {"n_array_comma_after_close.json", "text after the outer closing bracket is ignored"},
    {"n_array_comma_and_number.json", "a comma before an item is passed over"},
    {"n_array_extra_close.json", "text after the outer closing bracket is ignored"},
    {"n_array_inner_array_no_comma.json", "no comma is needed between items"},
    {"n_array_missing_value.json", "a comma before an item is passed over"},
    {"n_array_star_inside.json", "a lone '*' between tokens is filler"},
    {"n_number_+1.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_-01.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_-2..json", "numbers are read by the lenient decimal conversion"},
    {"n_number_.2e-3.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_0.e1.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_1_000.json",
     "no comma is needed between items: a blank ends the number 1 and 000.0 is the next"},
    {"n_number_2.e+3.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_2.e-3.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_2.e3.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_neg_int_starting_with_zero.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_neg_real_without_int_part.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_real_without_fractional_part.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_starting_with_dot.json", "numbers are read by the lenient decimal conversion"},
    {"n_number_with_leading_zero.json", "numbers are read by the lenient decimal conversion"},
    {"n_object_bracket_key.json",
     "names need no quotes: every character up to the colon is part of the name"},
    {"n_object_key_with_single_quotes.json", "names need no quotes: every character up to the colon is part "
                                             "of the name; strings may be in single quotes"},
    {"n_object_missing_key.json",
     "names need no quotes: every character up to the colon is part of the name (here none)"},
    {"n_object_non_string_key.json",
     "names need no quotes: every character up to the colon is part of the name"},
    {"n_object_non_string_key_but_huge_number_instead.json",
     "names need no quotes: every character up to the colon is part of the name"},
    {"n_object_single_quote.json", "names may be in single quotes"},
    {"n_object_trailing_comment.json", "text after the outer closing bracket is ignored"},
    {"n_object_trailing_comment_open.json", "text after the outer closing bracket is ignored"},
    {"n_object_trailing_comment_slash_open.json", "text after the outer closing bracket is ignored"},
    {"n_object_trailing_comment_slash_open_incomplete.json",
     "text after the outer closing bracket is ignored"},
    {"n_object_two_commas_in_a_row.json",
     "a comma before a member is passed over; the second is read as part of the next name"},
    {"n_object_unquoted_key.json",
     "names need no quotes: every character up to the colon is part of the name"},
    {"n_object_with_trailing_garbage.json", "text after the outer closing bracket is ignored"},
    {"n_string_backslash_00.json", "a backslash before a character that is no escape is dropped"},
    {"n_string_escape_x.json", "a backslash before a character that is no escape is dropped"},
    {"n_string_escaped_ctrl_char_tab.json", "a backslash before a character that is no escape is dropped"},
    {"n_string_escaped_emoji.json", "a backslash before a character that is no escape is dropped"},
    {"n_string_incomplete_surrogate_escape_invalid.json",
     "a backslash before a character that is no escape is dropped"},
    {"n_string_invalid_backslash_esc.json", "a backslash before a character that is no escape is dropped"},
    {"n_string_invalid_unicode_escape.json",
     "\\u reads as many of its four characters as are hex digits (none gives 0)"},
    {"n_string_invalid_utf8_after_escape.json",
     "a backslash before a character that is no escape is dropped"},
    {"n_string_single_quote.json", "strings may be in single quotes"},
    {"n_string_unescaped_ctrl_char.json",
     "characters inside a string are taken as they are, control characters too"},
    {"n_string_unescaped_newline.json",
     "characters inside a string are taken as they are, control characters too"},
    {"n_string_unescaped_tab.json",
     "characters inside a string are taken as they are, control characters too"},
    {"n_structure_array_trailing_garbage.json", "text after the outer closing bracket is ignored"},
    {"n_structure_array_with_extra_array_close.json", "text after the outer closing bracket is ignored"},
    {"n_structure_double_array.json", "text after the outer closing bracket is ignored"},
    {"n_structure_object_followed_by_closing_object.json", "text after the outer closing bracket is ignored"},
    {"n_structure_object_with_comment.json", "comments between tokens are filler"},
    {"n_structure_object_with_trailing_garbage.json", "text after the outer closing bracket is ignored"},
    {"n_structure_trailing_#.json", "text after the outer closing bracket is ignored"},
};

std::vector<fs::path> casesStartingWith(const std::string& prefix) {
    std::vector<fs::path> files;
    // Looks at this one directory without going into subdirectories.
    for (const auto& entry : fs::directory_iterator(kCorpus))
        if (entry.is_regular_file() && entry.path().filename().string().starts_with(prefix))
            files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps failures in the same order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

JsonParseResult parseFile(const fs::path& file) {
    // Binary mode keeps line ends and control characters as they are in the file. Several cases
    // are about exactly such bytes, and a translation would change what is tested.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument are needed. Without them the line would
    // declare a function named bytes instead of building a string from the stream.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseJsonText(utf8ToText(bytes));
}

// Turns the UTF-16 error text into UTF-8 so that a failing expectation can print it.
std::string shown(const JsonParseResult& r) {
    return textToUtf8(r.errors);
}

TEST(JsonTestSuite, AcceptedCasesParse) {
    const auto files = casesStartingWith("y_");
    // Guards against a run that proves nothing: with few or no files the loop below would pass
    // without having tested the reader. ASSERT ends the test here, and the message points to the
    // directory.
    ASSERT_GT(files.size(), 90u) << "corpus missing at " << kCorpus;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const JsonParseResult r = parseFile(file);
        // The entry found is kept in the condition, so its expected beginning is at hand without a
        // second lookup.
        if (const auto refused = kAcceptedButRefused.find(name); refused != kAcceptedButRefused.end()) {
            // An entry has to go on failing in the way it describes. If the reader starts to
            // accept such a file, its error text is empty, does not begin with the expected words,
            // and the test asks for the entry to be removed.
            EXPECT_TRUE(r.errors.starts_with(refused->second.errorsStart)) << name << ": " << shown(r);
            // Skips the checks for accepted files, which demand an empty error text and would
            // contradict the entry.
            continue;
        }
        EXPECT_TRUE(r.errors.empty()) << name << ": " << shown(r);
        // An empty error text is not enough: the parse must also have produced one of the two
        // kinds the reader takes as a whole text.
        EXPECT_TRUE(r.value.isArray() || r.value.isObject()) << name;
    }
}

TEST(JsonTestSuite, RejectedCasesGiveAnErrorLine) {
    const auto files = casesStartingWith("n_");
    // The same guard as for the accepted files, with a bound suited to this larger group.
    ASSERT_GT(files.size(), 180u) << "corpus missing at " << kCorpus;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const JsonParseResult r = parseFile(file);
        // Membership is all that counts here; the mapped reason is not compared. A listed file
        // must be read without an error, so making the reader stricter means taking the entry out.
        if (kRejectedButRead.count(name)) {
            EXPECT_TRUE(r.errors.empty()) << name << " is listed as read but now fails: " << shown(r);
            continue;
        }
        // Any n_ file not in the map has to leave an error text. A new leniency in the reader
        // therefore fails here until the file is listed with the rule that explains it. The
        // wording of the error is left open.
        EXPECT_FALSE(r.errors.empty()) << name;
    }
}

TEST(JsonTestSuite, UndecidedCasesEndCleanly) {
    const auto files = casesStartingWith("i_");
    ASSERT_GT(files.size(), 30u) << "corpus missing at " << kCorpus;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Returning at all is part of what is tested for these files, whatever the outcome.
        const JsonParseResult r = parseFile(file);
        // Either outcome is fine; a value must come with no error or with lines that say what failed.
        EXPECT_TRUE(r.errors.empty() || r.errors == u"Invalid JSON" || r.errors.ends_with(u"\r\n"));
    }
}

// The other tests look up names taken from the directory, so an entry with a misspelt or outdated
// name would simply go unused there. Going through the maps themselves brings it to light.
TEST(JsonTestSuite, ExceptionListsNameRealFiles) {
    for (const auto& [name, refusal] : kAcceptedButRefused)
        EXPECT_TRUE(fs::exists(kCorpus / name)) << name;
    for (const auto& [name, reason] : kRejectedButRead)
        EXPECT_TRUE(fs::exists(kCorpus / name)) << name;
}

} // namespace
} // namespace sr::json
