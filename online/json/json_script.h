#pragma once
// cJSONScript: a small command language written as JSON. A script is an array whose texts are copied to the
// output and whose command objects run ("alert", "input", "switch", "set", "get", "if", "return"; any other
// name becomes a "<%NAME(params)%>" placeholder); the result is all produced text. Variables live as long as
// the instance. Messages and input go through the prompts the owner supplies. A value of the wrong kind
// raises VbError to the caller of Eval.
#include "online/json/json_value.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sr::json {

// The dialogs a script may open, supplied by whoever runs it.
class JsonScriptPrompts {
public:
    virtual ~JsonScriptPrompts() = default;
    // A message box: information for "alert", a warning for a script that does not parse.
    virtual void Message(std::u16string_view text, std::u16string_view title, bool warning) = 0;
    // An input box; empty when the user cancels.
    virtual std::u16string Input(std::u16string_view prompt, std::u16string_view title,
                                 std::u16string_view defaultText) = 0;
};

class cJSONScript {
public:
    explicit cJSONScript(JsonScriptPrompts& prompts) : m_prompts(prompts) {}

    std::u16string Eval(std::u16string_view sJSON);
    std::u16string ExecCommand(const JsonValue& oValue);

    // Deeper evaluations than this give kNestingMessage in place of their output.
    static constexpr int32_t kMaxNesting = 40;
    static constexpr const char16_t* kNestingMessage = u"ERROR: Nesting level exceeded.";

private:
    std::u16string pvExecObject(const JsonObject& object);
    std::u16string pvArg(const JsonValue& arg, std::u16string_view name);

    JsonScriptPrompts& m_prompts;
    std::map<std::u16string, std::u16string> m_variables;
    int32_t m_depth = 0;
};

} // namespace sr::json
