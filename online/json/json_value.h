#pragma once
// The JSON value model: empty, null, boolean, number (Decimal), text (UTF-16), object (members kept in
// the order they were added, names compared exactly) and array (items counted from 1). Objects and
// arrays are shared by reference, as the dictionaries and lists they stand for.
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "online/json/decimal.h"

namespace sr::json {

class JsonObject;
class JsonArray;

enum class JsonKind { Empty, Null, Boolean, Number, Text, Object, Array };

class JsonValue {
public:
    JsonValue() = default; // empty
    static JsonValue null() { return JsonValue(NullTag{}); }
    JsonValue(bool value) : m_value(value) {}
    JsonValue(Decimal value) : m_value(value) {}
    JsonValue(std::u16string value) : m_value(std::move(value)) {}
    JsonValue(const char16_t* text) : m_value(std::u16string(text)) {}
    // Any other pointer would silently become a boolean.
    JsonValue(const void*) = delete;
    JsonValue(std::shared_ptr<JsonObject> value);
    JsonValue(std::shared_ptr<JsonArray> value);

    JsonKind kind() const noexcept { return static_cast<JsonKind>(m_value.index()); }
    bool isEmpty() const noexcept { return kind() == JsonKind::Empty; }
    bool isNull() const noexcept { return kind() == JsonKind::Null; }
    bool isBoolean() const noexcept { return kind() == JsonKind::Boolean; }
    bool isNumber() const noexcept { return kind() == JsonKind::Number; }
    bool isText() const noexcept { return kind() == JsonKind::Text; }
    bool isObject() const noexcept { return kind() == JsonKind::Object; }
    bool isArray() const noexcept { return kind() == JsonKind::Array; }

    // Plain values read as each other where that makes sense: empty reads as "" and 0, a number as its
    // text, a boolean as "True"/"False" or -1/0. Null, objects and arrays raise error 94 or 13.
    std::u16string asText() const;
    Decimal asNumber() const;
    bool asBoolean() const;

    // The object or array itself; error 13 for any other kind.
    const JsonObject& object() const;
    const JsonArray& array() const;

    // A member of an object by name (empty when missing); error 424 when this is no object.
    const JsonValue& operator[](std::u16string_view name) const;

private:
    struct NullTag {};
    explicit JsonValue(NullTag tag) : m_value(tag) {}

    std::variant<std::monostate, NullTag, bool, Decimal, std::u16string, std::shared_ptr<JsonObject>,
                 std::shared_ptr<JsonArray>>
        m_value;
};

class JsonObject {
public:
    using Member = std::pair<std::u16string, JsonValue>;

    int32_t count() const noexcept { return static_cast<int32_t>(m_members.size()); }
    std::vector<std::u16string> keys() const;
    // The value of a member; the empty value when there is none of that name.
    const JsonValue& item(std::u16string_view name) const;
    bool exists(std::u16string_view name) const { return find(name) != kNone; }
    // Adds a member at the end; error 457 when the name is taken (nothing changes then).
    void add(const std::u16string& name, JsonValue value);
    // The same, taking the name over only once it is accepted (a refused name stays with the caller).
    void add(std::u16string&& name, JsonValue value);
    // Takes over members whose names are known to differ (an object the reader finished), into storage
    // of exactly their size; only on an object without members.
    void adopt(Member* first, Member* last);

    auto begin() const noexcept { return m_members.begin(); }
    auto end() const noexcept { return m_members.end(); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kIndexFrom = 16; // small objects are searched in order, larger ones hashed

    size_t find(std::u16string_view name) const;

    // Looked up by view, without a copy of the name.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const noexcept {
            return std::hash<std::u16string_view>{}(name);
        }
    };

    // Only large objects have one: kept apart, so that the many small ones stay small.
    using Index = std::unordered_map<std::u16string, size_t, NameHash, std::equal_to<>>;
    void buildIndex();

    std::vector<Member> m_members;
    std::unique_ptr<Index> m_index;
};

class JsonArray {
public:
    int32_t count() const noexcept { return static_cast<int32_t>(m_items.size()); }
    // The item at a position from 1 to count; error 9 outside.
    const JsonValue& item(int32_t position) const;
    void add(JsonValue value) {
        if (m_items.empty())
            m_items.reserve(4);
        m_items.push_back(std::move(value));
    }
    // Takes over the items (an array the reader finished) into storage of exactly their size; only on an
    // array without items.
    void adopt(JsonValue* first, JsonValue* last) {
        m_items.assign(std::make_move_iterator(first), std::make_move_iterator(last));
    }

    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

private:
    std::vector<JsonValue> m_items;
};

} // namespace sr::json
