/*
 * Implements values that either hold plain data or point at a text, object or array living in a
 * JsonStore. A copied value counts a reference to that store, while one made by JsonBuild does
 * not, so m_counted decides whether destruction releases anything. Objects and arrays place their
 * members and items in the same kind of store, taking one of their own at the first add if they
 * have none. Objects also switch from a linear search to a hash index once they are large enough.
 * Failed conversions and lookups are reported as VbError.
 */
#include "online/json/json_value.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "online/json/json_store.h"
#include "platform/error/vb_error.h"

namespace sr::json {

// Many values per reply: their size is most of a document's memory.
static_assert(sizeof(JsonValue) == 24);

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

// An object or array made outside any document takes a store of its own on its first member or item.
JsonStore& storeOfOwn(JsonStore*& store, bool& own) {
    // A node built by JsonBuild already has a store, so own stays false and its destructor will
    // not release the document's memory.
    if (!store) {
        store = JsonStore::create();
        own = true;
    }
    return *store;
}

// m_length has 32 bits; a longer text is refused instead of being cut short.
uint32_t textLength(size_t length) {
    if (length > UINT32_MAX)
        throw std::bad_alloc();
    return static_cast<uint32_t>(length);
}

} // namespace

JsonValue::JsonValue(std::u16string_view value) : m_kind(JsonKind::Text), m_length(textLength(value.size())) {
    if (value.empty()) {
        // An empty text has no store, so copying it counts nothing and destroying it releases
        // nothing.
        m_payload.ref = {u"", nullptr};
        return;
    }
    JsonStore* store = JsonStore::create();
    try {
        m_payload.ref = {store->copy(value).data(), store};
    } catch (...) {
        // The destructor does not run for a value whose constructor throws, so the new store has
        // to be released here.
        store->release();
        throw;
    }
    m_counted = true;
}

JsonValue::JsonValue(std::shared_ptr<JsonObject> value) {
    if (const JsonObject* node = value.get())
        holdShared(JsonKind::Object, node, std::move(value)); // the pointer first: arguments have no order
}

JsonValue::JsonValue(std::shared_ptr<JsonArray> value) {
    if (const JsonArray* node = value.get())
        holdShared(JsonKind::Array, node, std::move(value)); // the pointer first: arguments have no order
}

// The store serves only as a counter here: copies of the value count the store, and its last
// release destroys keep and with it this share of the node.
void JsonValue::holdShared(JsonKind kind, const void* node, std::shared_ptr<const void> owner) {
    JsonStore* store = JsonStore::create();
    store->keep = std::move(owner);
    m_payload.ref = {node, store};
    m_kind = kind;
    m_counted = true;
}

// Reached from the copy constructor, where m_counted is still false. The copy takes its reference
// even if the source holds none, which is how a value copied out of a document keeps that document
// alive.
void JsonValue::retainStore() noexcept {
    m_payload.ref.store->retain();
    m_counted = true;
}

void JsonValue::releaseStore() noexcept {
    m_payload.ref.store->release();
}

std::u16string JsonValue::asText() const {
    switch (kind()) {
    case JsonKind::Empty:
        return {};
    case JsonKind::Null:
        throw VbError(kInvalidUseOfNull, "Invalid use of Null");
    case JsonKind::Boolean:
        return m_payload.boolean ? u"True" : u"False";
    case JsonKind::Number:
        return m_payload.number.toText();
    case JsonKind::Text:
        return std::u16string(text());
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
        // True counts as -1, as in Visual Basic.
        return Decimal(m_payload.boolean ? -1 : 0);
    case JsonKind::Number:
        return m_payload.number;
    case JsonKind::Text:
        return Decimal::fromText(text());
    default:
        typeMismatch();
    }
}

bool JsonValue::asBoolean() const {
    switch (kind()) {
    case JsonKind::Empty:
        return false;
    case JsonKind::Boolean:
        return m_payload.boolean;
    case JsonKind::Text: {
        const std::u16string_view t = text();
        // Only these spellings are matched; any other text, such as "TRUE", goes to
        // Decimal::fromText, and a number is true unless zero.
        if (t == u"True" || t == u"true")
            return true;
        if (t == u"False" || t == u"false")
            return false;
        return !Decimal::fromText(t).isZero();
    }
    // Numbers are tested against zero; Null, objects and arrays raise their errors inside
    // asNumber.
    default:
        return !asNumber().isZero();
    }
}

const JsonObject& JsonValue::object() const {
    if (!isObject())
        typeMismatch();
    return *static_cast<const JsonObject*>(m_payload.ref.node);
}

const JsonArray& JsonValue::array() const {
    if (!isArray())
        typeMismatch();
    return *static_cast<const JsonArray*>(m_payload.ref.node);
}

const JsonValue& JsonValue::operator[](std::u16string_view name) const {
    // Checked before object(), which would raise a type mismatch instead of error 424.
    if (!isObject())
        throw VbError(kObjectRequired, "Object required");
    return object().item(name);
}

JsonObject::~JsonObject() {
    if (!m_ownStore)
        return; // a document's: its store goes with the document
    // Members lie in the store's blocks, so they must be destroyed, dropping the references they
    // count, before the store is released.
    std::destroy_n(m_members, m_count);
    m_store->release();
}

JsonStore& JsonObject::store() {
    return storeOfOwn(m_store, m_ownStore);
}

std::vector<std::u16string> JsonObject::keys() const {
    std::vector<std::u16string> names;
    names.reserve(m_count);
    for (const Member& member : *this)
        names.emplace_back(member.first);
    return names;
}

const JsonValue& JsonObject::item(std::u16string_view name) const {
    const uint32_t at = find(name);
    return at == kNone ? emptyValue() : m_members[at].second;
}

uint32_t JsonObject::find(std::u16string_view name) const {
    // Probing starts at the hash's slot and steps on, wrapping at the mask, until the name or a
    // free slot turns up. It ends because the table has at least two slots per member of capacity.
    if (m_index) {
        for (size_t slot = std::hash<std::u16string_view>{}(name)&m_indexMask;;
             slot = (slot + 1) & m_indexMask) {
            const uint32_t entry = m_index[slot];
            if (entry == 0)
                return kNone;
            if (m_members[entry - 1].first == name)
                return entry - 1;
        }
    }
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_members[i].first == name)
            return i;
    return kNone;
}

void JsonObject::add(std::u16string_view name, JsonValue value) {
    // Checked before anything is changed, so a duplicate name leaves the object as it was.
    if (find(name) != kNone)
        throw VbError(kKeyExists, "This key is already associated with an element of this collection");
    if (m_count == m_capacity)
        reserve(m_capacity < 4 ? 8 : m_capacity * 2);
    // The name is copied because members keep only a view, and the caller's text may not outlive
    // the object.
    const std::u16string_view kept = store().copy(name);
    new (m_members + m_count) Member{kept, std::move(value)};
    ++m_count;
    // The 16th member triggers the first build; from then on each new member is entered singly,
    // and reserve rebuilds the table when capacity grows.
    if (m_index)
        indexMember(m_count - 1);
    else if (m_count >= kIndexFrom)
        buildIndex();
}

// The old storage stays in the store until the store goes: growing is for objects built member by
// member, which the reader does only for large ones.
void JsonObject::reserve(uint32_t capacity) {
    auto* members = store().allocateArray<Member>(capacity);
    for (uint32_t i = 0; i < m_count; ++i)
        new (members + i) Member{m_members[i].first, std::move(m_members[i].second)};
    // The moved-from values left in the old storage are empty and count nothing, so that storage
    // needs no destruction.
    m_members = members;
    m_capacity = capacity;
    if (m_index)
        buildIndex();
}

// The size is a power of two so that masking can replace a modulo. A capacity of 20 needs 40 slots
// and gets 64, with mask 63.
void JsonObject::buildIndex() {
    uint32_t size = 32;
    while (size < m_capacity * 2)
        size *= 2;
    m_index = store().allocateArray<uint32_t>(size);
    std::fill(m_index, m_index + size, 0u);
    m_indexMask = size - 1;
    for (uint32_t i = 0; i < m_count; ++i)
        indexMember(i);
}

void JsonObject::indexMember(uint32_t position) noexcept {
    size_t slot = std::hash<std::u16string_view>{}(m_members[position].first) & m_indexMask;
    while (m_index[slot] != 0)
        slot = (slot + 1) & m_indexMask;
    // Stored as position + 1 because 0 marks a free slot: the first member is entered as 1, and
    // find subtracts the 1 again.
    m_index[slot] = position + 1;
}

JsonArray::~JsonArray() {
    if (!m_ownStore)
        return;
    // Items go before the store whose blocks hold them, as in JsonObject.
    std::destroy_n(m_items, m_count);
    m_store->release();
}

JsonStore& JsonArray::store() {
    return storeOfOwn(m_store, m_ownStore);
}

const JsonValue& JsonArray::item(int32_t position) const {
    // With three items, positions 1 to 3 read m_items[0] to m_items[2]; 0 and 4 raise error 9.
    if (position < 1 || position > count())
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    return m_items[static_cast<size_t>(position - 1)];
}

// Taking the value by value lets a caller pass one of this array's own items: the copy exists
// before growth moves the originals away.
void JsonArray::add(JsonValue value) {
    if (m_count == m_capacity) {
        // From empty, capacity runs 4, 8, 16; an array adopted with exactly 5 items goes to 10 on
        // its next add.
        const uint32_t capacity = m_capacity < 4 ? 4 : m_capacity * 2;
        auto* items = store().allocateArray<JsonValue>(capacity);
        for (uint32_t i = 0; i < m_count; ++i)
            new (items + i) JsonValue(std::move(m_items[i]));
        m_items = items;
        m_capacity = capacity;
    }
    new (m_items + m_count) JsonValue(std::move(value));
    ++m_count;
}

} // namespace sr::json
