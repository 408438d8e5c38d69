#include "online/json/json_value.h"

#include "platform/error/vb_error.h"

namespace sr::json {

namespace {

constexpr int kInvalidUseOfNull = 94;
constexpr int kObjectRequired = 424;
constexpr int kKeyExists = 457;

const JsonValue& emptyValue() {
    static const JsonValue empty;
    return empty;
}

[[noreturn]] void typeMismatch() {
    throw VbError(err::kTypeMismatch, "Type mismatch");
}

} // namespace

JsonValue::JsonValue(std::shared_ptr<JsonObject> value) : m_value(std::move(value)) {
    if (!std::get<std::shared_ptr<JsonObject>>(m_value))
        m_value = std::monostate{};
}

JsonValue::JsonValue(std::shared_ptr<JsonArray> value) : m_value(std::move(value)) {
    if (!std::get<std::shared_ptr<JsonArray>>(m_value))
        m_value = std::monostate{};
}

std::u16string JsonValue::asText() const {
    switch (kind()) {
    case JsonKind::Empty:
        return {};
    case JsonKind::Null:
        throw VbError(kInvalidUseOfNull, "Invalid use of Null");
    case JsonKind::Boolean:
        return std::get<bool>(m_value) ? u"True" : u"False";
    case JsonKind::Number:
        return std::get<Decimal>(m_value).toText();
    case JsonKind::Text:
        return std::get<std::u16string>(m_value);
    default:
        typeMismatch();
    }
}

Decimal JsonValue::asNumber() const {
    switch (kind()) {
    case JsonKind::Empty:
        return Decimal();
    case JsonKind::Null:
        throw VbError(kInvalidUseOfNull, "Invalid use of Null");
    case JsonKind::Boolean:
        return Decimal(std::get<bool>(m_value) ? -1 : 0);
    case JsonKind::Number:
        return std::get<Decimal>(m_value);
    case JsonKind::Text:
        return Decimal::fromText(std::get<std::u16string>(m_value));
    default:
        typeMismatch();
    }
}

bool JsonValue::asBoolean() const {
    switch (kind()) {
    case JsonKind::Empty:
        return false;
    case JsonKind::Boolean:
        return std::get<bool>(m_value);
    case JsonKind::Text: {
        const auto& t = std::get<std::u16string>(m_value);
        if (t == u"True" || t == u"true")
            return true;
        if (t == u"False" || t == u"false")
            return false;
        return !Decimal::fromText(t).isZero();
    }
    default:
        return !asNumber().isZero();
    }
}

const JsonObject& JsonValue::object() const {
    if (!isObject())
        typeMismatch();
    return *std::get<std::shared_ptr<JsonObject>>(m_value);
}

const JsonArray& JsonValue::array() const {
    if (!isArray())
        typeMismatch();
    return *std::get<std::shared_ptr<JsonArray>>(m_value);
}

const JsonValue& JsonValue::operator[](std::u16string_view name) const {
    if (!isObject())
        throw VbError(kObjectRequired, "Object required");
    return object().item(name);
}

std::vector<std::u16string> JsonObject::keys() const {
    std::vector<std::u16string> names;
    names.reserve(m_members.size());
    for (const auto& member : m_members)
        names.push_back(member.first);
    return names;
}

const JsonValue& JsonObject::item(std::u16string_view name) const {
    const size_t at = find(name);
    return at == kNone ? emptyValue() : m_members[at].second;
}

size_t JsonObject::find(std::u16string_view name) const {
    if (m_index) {
        const auto it = m_index->find(name);
        return it == m_index->end() ? kNone : it->second;
    }
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i].first == name)
            return i;
    return kNone;
}

void JsonObject::add(const std::u16string& name, JsonValue value) {
    add(std::u16string(name), std::move(value));
}

void JsonObject::add(std::u16string&& name, JsonValue value) {
    if (find(name) != kNone)
        throw VbError(kKeyExists, "This key is already associated with an element of this collection");
    if (m_members.empty())
        m_members.reserve(8); // most objects are small: one allocation instead of four
    m_members.emplace_back(std::move(name), std::move(value));
    if (m_index)
        m_index->emplace(m_members.back().first, m_members.size() - 1);
    else if (m_members.size() >= kIndexFrom)
        buildIndex();
}

void JsonObject::buildIndex() {
    m_index = std::make_unique<Index>();
    m_index->reserve(m_members.size() * 2);
    for (size_t i = 0; i < m_members.size(); ++i)
        m_index->emplace(m_members[i].first, i);
}

void JsonObject::adopt(Member* first, Member* last) {
    m_members.assign(std::make_move_iterator(first), std::make_move_iterator(last));
    if (m_members.size() >= kIndexFrom)
        buildIndex();
}

const JsonValue& JsonArray::item(int32_t position) const {
    if (position < 1 || position > count())
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    return m_items[static_cast<size_t>(position - 1)];
}

} // namespace sr::json
