#include "online/json/json_reader.h"

#include <memory>
#include <new>
#include <vector>

#include "online/json/json_store.h"
#include "online/json/utf_text.h"
#include "platform/error/vb_error.h"

namespace sr::json {

namespace {

thread_local std::u16string t_lastErrors;

constexpr int kEnd = -1;

bool isNumberChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool startsFiller(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'(' || c == u')' || c == u'/' ||
           c == u'*';
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::u16string decimalText(size_t n) {
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return out;
}

// One parse: the text, the current position (0-based here, reported 1-based) and the error text.
class Reader {
public:
    explicit Reader(std::u16string_view text) : m_text(text), m_store(JsonStore::create()) {}
    ~Reader() { m_store->release(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The value refers to the store of the document; the caller's copy counts its own reference.
    JsonValue parse();
    std::u16string& errors() { return m_errors; }

private:
    int ch() const { return m_pos < m_text.size() ? m_text[m_pos] : kEnd; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    std::u16string position() const { return decimalText(m_pos + 1); }
    std::u16string_view rest() const { return atEnd() ? std::u16string_view() : m_text.substr(m_pos); }
    std::u16string_view next20() const { return atEnd() ? std::u16string_view() : m_text.substr(m_pos, 20); }
    std::u16string_view last20() const {
        return m_text.size() > 20 ? m_text.substr(m_text.size() - 20) : m_text;
    }
    void addError(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {},
                  std::u16string_view d = {}) {
        m_errors.append(a).append(b).append(c).append(d).append(u"\r\n");
    }
    bool enterLevel();

    void SkipJsonFiller() {
        // Most calls stand on a token already: only these characters can start filler.
        if (m_pos < m_text.size() && !startsFiller(m_text[m_pos]))
            return;
        skipFillerRun();
    }
    void skipFillerRun();
    JsonValue ParseJsonValue();
    JsonObject* ParseJsonObject();
    JsonArray* ParseJsonArray();
    JsonValue ParseJsonString();
    JsonValue ParseJsonNumber();
    JsonValue ParseJsonBoolean();
    JsonValue ParseJsonNull();
    std::u16string_view ParseJsonKey();

    std::u16string_view m_text;
    size_t m_pos = 0;
    std::u16string m_errors;
    JsonStore* m_store;       // where the document's values, names and texts go
    std::u16string m_scratch; // a name or text with escapes or dropped blanks, before it goes to the store
    // Members and items of the open objects and arrays, innermost last.
    std::vector<JsonObject::Member> m_members;
    std::vector<JsonValue> m_items;
    static constexpr size_t kGatherUpTo = 16; // names are compared one by one while gathering

    bool gathered(size_t base, std::u16string_view name) const {
        for (size_t i = base; i < m_members.size(); ++i)
            if (m_members[i].first == name)
                return true;
        return false;
    }
    int m_depth = 0;
    // Set by a failed literal or too deep a nesting: every open object and array ends where it is, since
    // reading on from a position that did not advance would only repeat the failure.
    bool m_stopped = false;
};

JsonValue Reader::parse() {
    m_pos = 0;
    m_errors.clear();
    try {
        SkipJsonFiller();
        if (ch() == u'{')
            return JsonBuild::of(ParseJsonObject());
        if (ch() == u'[')
            return JsonBuild::of(ParseJsonArray());
        m_errors = u"Invalid JSON";
    } catch (const VbError& e) {
        addError(utf8ToText(e.description()));
    } catch (const std::bad_alloc&) {
        addError(u"Out of memory");
    }
    return JsonValue();
}

void Reader::skipFillerRun() {
    bool slashSeen = false;
    bool inComment = false;
    bool inBlock = false;
    for (; m_pos < m_text.size(); ++m_pos) {
        switch (m_text[m_pos]) {
        case u'\r':
        case u'\n':
            if (!inBlock) {
                slashSeen = false;
                inComment = false;
            }
            break;
        case u'\t':
        case u' ':
        case u'(':
        case u')':
            break;
        case u'/':
            if (!inBlock) {
                if (slashSeen) { // "//": a comment to the end of the line
                    slashSeen = false;
                    inComment = true;
                } else {
                    slashSeen = true;
                    inComment = false;
                    inBlock = false;
                }
            } else if (slashSeen) { // "*/" ends the block comment
                inBlock = false;
                slashSeen = false;
                inComment = false;
            }
            break;
        case u'*':
            if (slashSeen) { // "/*": a block comment
                slashSeen = false;
                inComment = true;
                inBlock = true;
            } else {
                slashSeen = true;
            }
            break;
        default:
            if (!inComment)
                return;
            break;
        }
    }
}

bool Reader::enterLevel() {
    if (m_depth >= kMaxJsonDepth) {
        addError(u"Nesting deeper than 512 levels at position ", position(), u" : ", next20());
        m_stopped = true;
        return false;
    }
    ++m_depth;
    return true;
}

JsonValue Reader::ParseJsonValue() {
    SkipJsonFiller();
    switch (ch()) {
    case u'{':
        return JsonBuild::of(ParseJsonObject());
    case u'[':
        return JsonBuild::of(ParseJsonArray());
    case u'"':
    case u'\'':
        return ParseJsonString();
    case u't':
    case u'f':
        return ParseJsonBoolean();
    case u'n':
        return ParseJsonNull();
    default:
        return ParseJsonNumber();
    }
}

JsonObject* Reader::ParseJsonObject() {
    SkipJsonFiller();
    if (ch() != u'{') {
        addError(u"Invalid Object at position ", position(), u" : ", rest());
        return JsonBuild::newObject(*m_store);
    }
    if (!enterLevel())
        return nullptr;
    JsonObject* object = JsonBuild::newObject(*m_store);
    ++m_pos;
    // Members gather on the reader's stack and move into storage of their exact size when the object
    // ends. A large object, or a name met twice, goes to the object itself, which hashes the names of a
    // large one and refuses a taken name as add does.
    const size_t base = m_members.size();
    bool inPlace = false;
    const auto moveGathered = [&] {
        JsonBuild::adopt(*object, m_members.data() + base, m_members.data() + m_members.size());
        m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(base), m_members.end());
        inPlace = true;
    };
    for (;;) {
        SkipJsonFiller();
        if (ch() == u'}') {
            ++m_pos;
            break;
        }
        if (ch() == u',') {
            ++m_pos;
            SkipJsonFiller();
        }
        if (atEnd()) {
            addError(u"Missing '}': ", last20());
            break;
        }
        std::u16string_view name;
        try {
            name = ParseJsonKey();
            JsonValue value = ParseJsonValue();
            if (!inPlace && (m_members.size() - base >= kGatherUpTo || gathered(base, name)))
                moveGathered();
            if (inPlace)
                object->add(name, std::move(value));
            else
                m_members.push_back({name, std::move(value)});
        } catch (const VbError& e) {
            addError(utf8ToText(e.description()), u": ", name);
            break;
        }
        if (m_stopped)
            break;
    }
    if (!inPlace)
        moveGathered();
    --m_depth;
    return object;
}

JsonArray* Reader::ParseJsonArray() {
    SkipJsonFiller();
    if (ch() != u'[') {
        addError(u"Invalid Array at position ", position(), u" : ", next20());
        return JsonBuild::newArray(*m_store);
    }
    if (!enterLevel())
        return nullptr;
    JsonArray* array = JsonBuild::newArray(*m_store);
    ++m_pos;
    // Items gather on the reader's stack and move into storage of their exact size when the array ends.
    const size_t base = m_items.size();
    for (;;) {
        SkipJsonFiller();
        if (ch() == u']') {
            ++m_pos;
            break;
        }
        if (ch() == u',') {
            ++m_pos;
            SkipJsonFiller();
        }
        if (atEnd()) {
            addError(u"Missing ']': ", last20());
            break;
        }
        try {
            JsonValue item = ParseJsonValue();
            m_items.push_back(std::move(item));
        } catch (const VbError& e) {
            addError(utf8ToText(e.description()), u": ", next20());
            break;
        }
        if (m_stopped)
            break;
    }
    JsonBuild::adopt(*array, m_items.data() + base, m_items.data() + m_items.size());
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(base), m_items.end());
    --m_depth;
    return array;
}

std::u16string_view Reader::ParseJsonKey() {
    SkipJsonFiller();
    if (ch() == u'"') {
        // The usual name: double quotes around characters that are all kept. Anything else (blanks
        // inside, no closing quote) takes the character-by-character way from the quote.
        size_t end = m_pos + 1;
        const size_t n = m_text.size();
        while (end < n) {
            const char16_t c = m_text[end];
            if (c == u'"' || c == u'\r' || c == u'\n' || c == u'\t' || c == u' ')
                break;
            ++end;
        }
        if (end < n && m_text[end] == u'"') {
            const std::u16string_view name = m_store->copy(m_text.substr(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            SkipJsonFiller();
            if (ch() != u':') {
                addError(u"Invalid Key at position ", position(), u" : ", name);
                return name;
            }
            ++m_pos;
            return name;
        }
    }
    std::u16string& name = m_scratch;
    name.clear();
    bool inDouble = false;
    bool inSingle = false;
    while (m_pos < m_text.size()) {
        const char16_t c = m_text[m_pos];
        // A quote of the other kind inside a quoted name is part of the name ("it's").
        if ((c == u'"' && !inSingle) || (c == u'\'' && !inDouble)) {
            bool& inside = c == u'"' ? inDouble : inSingle;
            inside = !inside;
            ++m_pos;
            if (!inside) {
                SkipJsonFiller();
                if (ch() != u':') {
                    addError(u"Invalid Key at position ", position(), u" : ", name);
                    return m_store->copy(name);
                }
            }
            continue;
        }
        ++m_pos;
        switch (c) {
        case u':':
            if (!inDouble && !inSingle)
                return m_store->copy(name);
            name.push_back(c);
            break;
        case u'\r':
        case u'\n':
        case u'\t':
        case u' ':
            break;
        default:
            name.push_back(c);
            break;
        }
    }
    return m_store->copy(name);
}

JsonValue Reader::ParseJsonString() {
    SkipJsonFiller();
    const char16_t quote = m_text[m_pos];
    ++m_pos;
    const size_t n = m_text.size();
    {
        // A text without escapes is taken in one piece.
        size_t end = m_pos;
        while (end < n && m_text[end] != quote && m_text[end] != u'\\')
            ++end;
        if (end < n && m_text[end] == quote) {
            const std::u16string_view text = m_store->copy(m_text.substr(m_pos, end - m_pos));
            m_pos = end + 1;
            return JsonBuild::text(text, *m_store);
        }
    }
    std::u16string& out = m_scratch;
    out.clear();
    while (m_pos < n) {
        const char16_t c = m_text[m_pos];
        if (c == quote) {
            ++m_pos;
            break;
        }
        if (c != u'\\') {
            // Copy the run of plain characters up to the next quote or backslash in one piece.
            size_t end = m_pos + 1;
            while (end < n && m_text[end] != quote && m_text[end] != u'\\')
                ++end;
            out.append(m_text.substr(m_pos, end - m_pos));
            m_pos = end;
            continue;
        }
        ++m_pos;
        if (m_pos >= n)
            break;
        const char16_t e = m_text[m_pos];
        switch (e) {
        case u'"':
        case u'\\':
        case u'/':
        case u'\'':
            out.push_back(e);
            ++m_pos;
            break;
        case u'b':
            out.push_back(u'\b');
            ++m_pos;
            break;
        case u'f':
            out.push_back(u'\f');
            ++m_pos;
            break;
        case u'n':
            out.push_back(u'\n');
            ++m_pos;
            break;
        case u'r':
            out.push_back(u'\r');
            ++m_pos;
            break;
        case u't':
            out.push_back(u'\t');
            ++m_pos;
            break;
        case u'u': {
            unsigned value = 0;
            for (size_t k = m_pos + 1; k < m_pos + 5 && k < n; ++k) {
                const int d = hexDigit(m_text[k]);
                if (d < 0)
                    break;
                value = value * 16 + static_cast<unsigned>(d);
            }
            out.push_back(static_cast<char16_t>(value));
            m_pos = m_pos + 5 < n ? m_pos + 5 : n;
            break;
        }
        default:
            break; // read again as an ordinary character; the backslash is dropped
        }
    }
    return JsonBuild::text(m_store->copy(out), *m_store);
}

JsonValue Reader::ParseJsonNumber() {
    SkipJsonFiller();
    const size_t start = m_pos;
    while (m_pos < m_text.size() && isNumberChar(m_text[m_pos]))
        ++m_pos;
    if (atEnd())
        return JsonValue();
    return JsonValue(Decimal::fromText(m_text.substr(start, m_pos - start)));
}

JsonValue Reader::ParseJsonBoolean() {
    SkipJsonFiller();
    const std::u16string_view here = rest();
    if (here.substr(0, 4) == u"true") {
        m_pos += 4;
        return JsonValue(true);
    }
    if (here.substr(0, 5) == u"false") {
        m_pos += 5;
        return JsonValue(false);
    }
    addError(u"Invalid Boolean at position ", position(), u" : ", here);
    m_stopped = true;
    return JsonValue(false);
}

JsonValue Reader::ParseJsonNull() {
    SkipJsonFiller();
    const std::u16string_view here = rest();
    if (here.substr(0, 4) == u"null") {
        m_pos += 4;
        return JsonValue::null();
    }
    addError(u"Invalid null value at position ", position(), u" : ", here);
    m_stopped = true;
    return JsonValue();
}

} // namespace

JsonParseResult parseJsonText(std::u16string_view text) {
    Reader reader(text);
    JsonParseResult result;
    const JsonValue document = reader.parse();
    result.value = document; // counts its own reference: the document outlives the reader
    result.errors = std::move(reader.errors());
    return result;
}

JsonValue ParseJson(std::u16string_view text) {
    JsonParseResult result = parseJsonText(text);
    t_lastErrors = std::move(result.errors);
    return std::move(result.value);
}

JsonValue ParseJson(std::string_view utf8) {
    return ParseJson(std::u16string_view(utf8ToText(utf8)));
}

const std::u16string& JsonParseErrors() {
    return t_lastErrors;
}

} // namespace sr::json
