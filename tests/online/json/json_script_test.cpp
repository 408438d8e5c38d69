// The JSON command script: each case runs a script through a fresh instance whose prompts record what they
// were asked and answer input boxes with a fixed text.
#include "online/json/json_script.h"
#include "platform/error/vb_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sr::json;

namespace {

// Good enough for ASCII comparisons: a code unit from 0x80 up turns into a question mark, so
// different accented letters would compare equal.
std::string U8(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Widens byte by byte without decoding UTF-8, so scripts and answers in these tests must be ASCII.
std::u16string U16(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

class RecordingPrompts : public JsonScriptPrompts {
public:
    std::vector<std::string> shown;
    std::string answer = "typed";
    void Message(std::u16string_view text, std::u16string_view title, bool warning) override {
        // The prefix, title and text are joined by colons into one string, so a case can compare
        // the kind of dialog, its wording and the order of calls at once.
        shown.push_back((warning ? "warning:" : "info:") + U8(title) + ":" + U8(text));
    }
    std::u16string Input(std::u16string_view prompt, std::u16string_view title,
                         std::u16string_view def) override {
        shown.push_back("input:" + U8(title) + ":" + U8(prompt) + ":" + U8(def));
        return U16(answer);
    }
};

struct ScriptCase {
    const char* name;
    std::string script;
    std::string output;
    std::string shown; // the dialogs, joined by "|"
};

// Adds one pair of brackets to the count: Nested(40) holds x inside 41 arrays and Nested(42)
// inside 43. The two cases lie on either side of the limit without fixing its exact value.
std::string Nested(int levels) {
    return "[" + std::string(static_cast<size_t>(levels), '[') + "\"x\"" +
           std::string(static_cast<size_t>(levels), ']') + "]";
}

TEST(JsonScript, CasesProduceTheirTextAndDialogs) {
    // Comparisons work on text. "10" is not greater than "9" because the character 1 sorts before
    // 9. The switch ignores case and takes the first hit, so B selects the item labelled b and
    // returns 2, before the exact B is reached.
    const std::vector<ScriptCase> cases = {
        {"text_and_set_then_get",
         R"(["a", {"set": {"name": "v", "value": "42"}}, "b", {"get": {"name": "v"}}])", "ab42", ""},
        {"get_missing_uses_default", R"([{"get": {"name": "none", "default": "dflt"}}])", "dflt", ""},
        {"alert_name_any_case", R"([{"Alert": {"message": "hello", "title": "T"}}])", "", "info:T:hello"},
        {"input", R"([{"input": {"prompt": "Name?", "title": "Ask", "default": "x"}}])", "typed",
         "input:Ask:Name?:x"},
        {"if_eq_ignores_case",
         R"([{"if": {"value1": "Abc", "value2": "aBC", "type": "eq", "true": "yes", "false": "no"}}])", "yes",
         ""},
        {"if_gt_by_characters",
         R"([{"if": {"value1": "10", "value2": "9", "type": "gt", "true": "yes", "false": "no"}}])", "no",
         ""},
        {"if_unknown_type",
         R"([{"if": {"value1": "a", "value2": "a", "type": "ne", "true": "yes", "false": "no"}}])", "no", ""},
        {"switch_first_match",
         R"([{"switch": {"default": "d", "case": "B", "items": [{"case": "a", "return": "1"}, {"case": "b", "return": "2"}, {"case": "B", "return": "3"}]}}])",
         "2", ""},
        {"switch_no_match",
         R"([{"switch": {"default": "d", "case": "z", "items": [{"case": "a", "return": "1"}]}}])", "d", ""},
        {"unknown_command", R"([{"foo": {"a": 1, "b": 2}}])", "<%FOO(1,2)%>", ""},
        {"unknown_command_with_text", R"([{"bar": "t"}])", "<%BAR(t)%>", ""},
        {"return_not_evaluated", R"([{"return": "plain"}])", "plain", ""},
        {"plain_values", R"([null, [true, false, null, 1.5, "s"]])", "nulltruefalsenull1.5s", ""},
        {"nested_within_limit", Nested(40), "x", ""},
        {"nested_beyond_limit", Nested(42), "ERROR: Nesting level exceeded.", ""},
        {"parse_error", "[\"a\", {", "", "warning:Parser Error:"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrompts prompts;
        // A new script and recorder for each case keep variables and dialogs of earlier cases out
        // of the result.
        cJSONScript script(prompts);
        EXPECT_EQ(U8(script.Eval(U16(c.script))), c.output);
        std::string shown;
        for (const std::string& s : prompts.shown)
            shown += (shown.empty() ? "" : "|") + s;
        // The search may match at offset 0 alone, which makes it a test for the beginning of the
        // text.
        if (std::string(c.name) == "parse_error")
            EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown; // followed by the reader's own words
        else
            EXPECT_EQ(shown, c.shown);
    }
}

TEST(JsonScript, VariablesOutliveOneEvalAndWrongKindsRaise) {
    RecordingPrompts prompts;
    cJSONScript script(prompts);
    // The value of set is itself a command. It is run first, and the answer "typed" is what gets
    // stored; set adds nothing to the output.
    EXPECT_EQ(U8(script.Eval(u"[{\"set\": {\"name\": \"k\", \"value\": {\"input\": {\"prompt\": \"p\"}}}}]")),
              "");
    EXPECT_EQ(U8(script.Eval(u"[{\"get\": {\"name\": \"k\"}}]")), "typed");
    // A number directly in the outer array raises, whereas 1.5 inside a nested array is written
    // out in plain_values.
    EXPECT_THROW(script.Eval(u"[5]"), sr::VbError);
    EXPECT_THROW(
        script.Eval(u"[{\"switch\": {\"case\": \"a\", \"items\": [{\"case\": 1, \"return\": \"x\"}]}}]"),
        sr::VbError);
    EXPECT_EQ(U8(script.Eval(u"[\"after\"]")), "after") << "the depth is back to 0 after a raise";
}

} // namespace
