/*
 * Runs a small script written as JSON and returns the text it produces. Eval parses the script and
 * joins the results of the outer array's items. ExecCommand turns a value into text and hands
 * objects to pvExecObject, where each member name selects a command; the commands fetch their
 * arguments through pvArg, which calls ExecCommand again, so arguments can be commands themselves.
 * Variables, the prompt interface and the nesting depth are members shared by all these calls,
 * which makes evaluation order matter.
 */
#include "online/json/json_script.h"

#include "online/json/json_reader.h"
#include "online/json/string_builder.h"
#include "platform/error/vb_error.h"

#include <algorithm>
#include <cwctype>

namespace sr::json {

namespace {

// Works on one UTF-16 unit at a time, so the length never changes and the current C locale decides
// how letters outside ASCII are mapped.
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

std::u16string Upper(std::u16string text) {
    for (char16_t& c : text)
        c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// The fallback is static so that the returned reference stays valid after the call; in the other
// case it is only good while arg lives.
const JsonValue& Member(const JsonValue& arg, std::u16string_view name) {
    static const JsonValue empty;
    return arg.isObject() ? arg.object().item(name) : empty;
}

} // namespace

std::u16string cJSONScript::Eval(std::u16string_view sJSON) {
    const JsonParseResult parsed = parseJsonText(sJSON);
    if (!parsed.errors.empty() || parsed.value.isEmpty()) {
        m_prompts.Message(parsed.errors, u"Parser Error", true);
        return {};
    }
    cStringBuilder out;
    const JsonArray& items = parsed.value.array();
    // Items are numbered from 1, so the loop includes count().
    for (int32_t i = 1; i <= items.count(); ++i) {
        const JsonValue& item = items.item(i);
        if (item.isNull())
            out.Append(u"null");
        else if (item.isText())
            out.Append(item.asText());
        else if (item.isObject() || item.isArray())
            out.Append(ExecCommand(item));
        else
            throw VbError(err::kTypeMismatch, "Type mismatch");
    }
    return out.toString();
}

// Every call runs the argument again, including any prompt or assignment inside it, so a caller
// that needs the value twice must keep the result.
std::u16string cJSONScript::pvArg(const JsonValue& arg, std::u16string_view name) {
    return ExecCommand(Member(arg, name));
}

std::u16string cJSONScript::ExecCommand(const JsonValue& oValue) {
    // Too deep a nesting is not raised: the message becomes the text of that value and ends up in
    // the output like any other result.
    if (m_depth > kMaxNesting)
        return kNestingMessage;
    // The destructor lowers the count on every exit, including a thrown type mismatch. Since
    // m_depth outlives the call, a missed decrement would shrink the nesting left for later ones.
    struct Depth {
        int32_t& d;
        explicit Depth(int32_t& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(m_depth);
    switch (oValue.kind()) {
    case JsonKind::Null:
        return u"null";
    case JsonKind::Text:
        return oValue.asText();
    case JsonKind::Boolean:
        return oValue.asBoolean() ? u"true" : u"false";
    case JsonKind::Array: {
        cStringBuilder out;
        // Results are joined without a separator.
        for (const JsonValue& item : oValue.array())
            out.Append(ExecCommand(item));
        return out.toString();
    }
    case JsonKind::Object:
        return pvExecObject(oValue.object());
    default: {
        std::u16string text = oValue.asText();
        std::replace(text.begin(), text.end(), u',', u'.');
        return text;
    }
    }
}

std::u16string cJSONScript::pvExecObject(const JsonObject& object) {
    cStringBuilder out;
    JsonValue arg;
    for (const auto& [memberName, value] : object) {
        const std::u16string text = value.isText() ? value.asText() : std::u16string();
        if (!value.isText()) {
            // A command takes a text, an object or an array; null, a boolean or a number raises,
            // whatever the command name.
            if (!value.isObject() && !value.isArray())
                throw VbError(err::kTypeMismatch, "Type mismatch");
            arg = value;
        }
        const std::u16string name = Lower(std::u16string(memberName));
        if (name == u"alert") {
            const std::u16string message = pvArg(arg, u"message");
            m_prompts.Message(message, pvArg(arg, u"title"), false);
        } else if (name == u"input") {
            // Prompt and title are fetched into locals first because C++ leaves the order of
            // function arguments open, and fetching one may itself show a prompt or set a
            // variable.
            const std::u16string prompt = pvArg(arg, u"prompt");
            const std::u16string title = pvArg(arg, u"title");
            out.Append(m_prompts.Input(prompt, title, pvArg(arg, u"default")));
        } else if (name == u"switch") {
            // The default is evaluated before any entry is compared, so its side effects happen
            // even when a case matches.
            std::u16string result = pvArg(arg, u"default");
            const std::u16string wanted = Lower(pvArg(arg, u"case"));
            const JsonValue& items = Member(arg, u"items");
            if (!items.isEmpty()) {
                for (const JsonValue& entry : items.array()) {
                    const JsonValue& c = Member(entry, u"case");
                    if (!c.isText() && !c.isEmpty())
                        throw VbError(err::kTypeMismatch, "Type mismatch");
                    // The entry's case is compared as literal text, ignoring letter case, and is
                    // not executed. An empty one matches an empty wanted text. The first match
                    // wins, and only its "return" is run.
                    if (Lower(c.isText() ? c.asText() : std::u16string()) == wanted) {
                        result = ExecCommand(Member(entry, u"return"));
                        break;
                    }
                }
            }
            out.Append(result);
        } else if (name == u"set") {
            const std::u16string variable = pvArg(arg, u"name");
            m_variables[variable] = pvArg(arg, u"value");
        } else if (name == u"get") {
            std::u16string result = ExecCommand(JsonValue(m_variables[pvArg(arg, u"name")]));
            // A variable holding empty text is treated like one that was never set: the default is
            // used.
            if (result.empty())
                result = pvArg(arg, u"default");
            out.Append(result);
        } else if (name == u"if") {
            const std::u16string first = pvArg(arg, u"value1");
            const std::u16string second = pvArg(arg, u"value2");
            const std::u16string type = Lower(pvArg(arg, u"type"));
            bool holds = false;
            // Only "eq" ignores letter case. The others compare the texts unit by unit, so "10" is
            // less than "9". An unknown type leaves holds false and selects the "false" argument.
            if (type == u"eq")
                holds = Lower(first) == Lower(second);
            else if (type == u"gt")
                holds = first > second;
            else if (type == u"lt")
                holds = first < second;
            else if (type == u"gte")
                holds = first >= second;
            else if (type == u"lte")
                holds = first <= second;
            // Only the chosen branch is executed, so prompts and assignments in the other one do
            // not happen.
            out.Append(pvArg(arg, holds ? u"true" : u"false"));
        } else if (name == u"return") {
            out.Append(text);
        } else {
            // An unknown name is written out as a tag: a lone member "abc" holding
            // {"a":"1","b":"2"} gives <%ABC(1,2)%>. These parameters are taken as text and not run
            // through ExecCommand.
            std::u16string params = text;
            bool first = text.empty();
            if (arg.isObject()) {
                for (const auto& [n, v] : arg.object()) {
                    if (!first)
                        params += u',';
                    params += v.asText();
                    first = false;
                }
            }
            out.Append(u"<%" + Upper(std::u16string(memberName)) + u"(" + params + u")%>");
        }
    }
    return out.toString();
}

} // namespace sr::json
