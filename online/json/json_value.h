#pragma once
// The JSON value model: empty, null, boolean, number (Decimal), text (UTF-16), object (members kept in
// the order they were added, names compared exactly) and array (items counted from 1). Objects and
// arrays are shared by reference, as the dictionaries and lists they stand for.
//
// A value is 24 bytes. The values of a parsed document, their names and texts live in the document's
// store (json_store.h) and refer to it without counting; a value copied out of the document, and the one
// the reader returns, counts a reference to the store, so the document lives as long as any value
// taken from it. A value references whatever it refers to until it is destroyed; references to members
// and items (const JsonValue&) are valid while the value that holds their object or array lives.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/json/decimal.h"

namespace sr::json {

class JsonObject;
class JsonArray;
class JsonStore;
struct JsonBuild;

enum class JsonKind : uint8_t { Empty, Null, Boolean, Number, Text, Object, Array };

class JsonValue {
public:
    JsonValue() noexcept = default; // empty
    static JsonValue null() {
        JsonValue v;
        v.m_kind = JsonKind::Null;
        return v;
    }
    JsonValue(bool value) noexcept : m_kind(JsonKind::Boolean) { m_payload.boolean = value; }
    JsonValue(Decimal value) noexcept : m_kind(JsonKind::Number) { m_payload.number = value; }
    JsonValue(std::u16string_view value);
    JsonValue(const std::u16string& value) : JsonValue(std::u16string_view(value)) {}
    JsonValue(const char16_t* text) : JsonValue(std::u16string_view(text)) {}
    // Any other pointer would silently become a boolean.
    JsonValue(const void*) = delete;
    JsonValue(std::shared_ptr<JsonObject> value);
    JsonValue(std::shared_ptr<JsonArray> value);

    JsonValue(const JsonValue& other) noexcept : m_kind(other.m_kind), m_length(other.m_length) {
        m_payload = other.m_payload;
        if (refersToStore())
            retainStore();
    }
    JsonValue(JsonValue&& other) noexcept
        : m_kind(other.m_kind), m_counted(other.m_counted), m_length(other.m_length) {
        m_payload = other.m_payload;
        other.m_kind = JsonKind::Empty;
        other.m_counted = false;
    }
    JsonValue& operator=(JsonValue other) noexcept {
        swap(other);
        return *this;
    }
    ~JsonValue() {
        if (m_counted)
            releaseStore();
    }

    JsonKind kind() const noexcept { return m_kind; }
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
    friend struct JsonBuild;

    struct Ref {
        const void* node; // the characters of a text, the JsonObject or the JsonArray
        JsonStore* store; // where it lives; none for an empty text
    };
    union Payload {
        Payload() noexcept : ref{nullptr, nullptr} {}
        Ref ref;
        Decimal number;
        bool boolean;
    };

    bool refersToStore() const noexcept { return m_kind >= JsonKind::Text && m_payload.ref.store != nullptr; }
    // An object or array made outside any document: a store of its own keeps it.
    void holdShared(JsonKind kind, const void* node, std::shared_ptr<const void> owner);
    void retainStore() noexcept;
    void releaseStore() noexcept;
    void swap(JsonValue& other) noexcept {
        std::swap(m_kind, other.m_kind);
        std::swap(m_counted, other.m_counted);
        std::swap(m_length, other.m_length);
        std::swap(m_payload, other.m_payload);
    }
    std::u16string_view text() const noexcept {
        return {static_cast<const char16_t*>(m_payload.ref.node), m_length};
    }

    JsonKind m_kind = JsonKind::Empty;
    bool m_counted = false; // holds one reference to the store
    uint32_t m_length = 0;  // of a text
    Payload m_payload;
};

class JsonObject {
public:
    struct Member {
        std::u16string_view first; // the name, held where the object's members are
        JsonValue second;
    };

    JsonObject() = default;
    ~JsonObject();
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    int32_t count() const noexcept { return static_cast<int32_t>(m_count); }
    std::vector<std::u16string> keys() const;
    // The value of a member; the empty value when there is none of that name.
    const JsonValue& item(std::u16string_view name) const;
    bool exists(std::u16string_view name) const { return find(name) != kNone; }
    // Adds a member at the end; error 457 when the name is taken (nothing changes then).
    void add(std::u16string_view name, JsonValue value);

    const Member* begin() const noexcept { return m_members; }
    const Member* end() const noexcept { return m_members + m_count; }

private:
    friend struct JsonBuild;
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kIndexFrom = 16; // small objects are searched in order, larger ones hashed

    uint32_t find(std::u16string_view name) const;
    JsonStore& store();
    void reserve(uint32_t capacity);
    void buildIndex();
    void indexMember(uint32_t position) noexcept;

    Member* m_members = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    // Open addressing over positions + 1 (0 is a free slot), twice the capacity in size; large objects only.
    uint32_t* m_index = nullptr;
    uint32_t m_indexMask = 0;
    bool m_ownStore = false; // made outside a document: the store and the members' values are its own
    JsonStore* m_store = nullptr;
};

class JsonArray {
public:
    JsonArray() = default;
    ~JsonArray();
    JsonArray(const JsonArray&) = delete;
    JsonArray& operator=(const JsonArray&) = delete;

    int32_t count() const noexcept { return static_cast<int32_t>(m_count); }
    // The item at a position from 1 to count; error 9 outside.
    const JsonValue& item(int32_t position) const;
    void add(JsonValue value);

    const JsonValue* begin() const noexcept { return m_items; }
    const JsonValue* end() const noexcept { return m_items + m_count; }

private:
    friend struct JsonBuild;
    JsonStore& store();

    JsonValue* m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    bool m_ownStore = false;
    JsonStore* m_store = nullptr;
};

} // namespace sr::json
