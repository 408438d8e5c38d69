/*
 * Serves memory by moving a pointer through a chain of malloc blocks, and builds a document's
 * objects and arrays inside it. JsonStore::allocate calls grow when the current block cannot hold
 * a request; grow links a new block, and the destructor follows those links to free the chain.
 * JsonBuild places empty nodes in the store, and adopt then moves their collected members or items
 * into it.
 */
#include "online/json/json_store.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace sr::json {

namespace {

// Blocks double up to this size: large enough that a 10 MB document takes a few dozen, small enough
// that the last one wastes little.
constexpr size_t kLargestBlock = size_t{1} << 20;

} // namespace

// Frees blocks from newest to oldest without running destructors of what was placed in them; keep
// is released afterwards, as a member.
JsonStore::~JsonStore() {
    while (m_last) {
        Block* previous = m_last->previous;
        std::free(m_last);
        m_last = previous;
    }
}

void JsonStore::grow(size_t bytes) {
    const size_t header = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
    size_t size = m_nextSize;
    // With an 8-byte header, a request of 5000 bytes while m_nextSize is 4096 gets a block of
    // 5008, and m_nextSize stays 4096.
    if (size < bytes + header)
        size = bytes + header; // a long text or a large object's storage gets a block of its own size
    else if (m_nextSize < kLargestBlock)
        m_nextSize *= 2;
    auto* block = static_cast<Block*>(std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    // Linked only after malloc succeeded, so a failure leaves the chain intact. Whatever was left
    // of the previous block is not used again.
    block->previous = m_last;
    m_last = block;
    m_at = reinterpret_cast<char*>(block) + header;
    m_end = reinterpret_cast<char*>(block) + size;
}

std::u16string_view JsonStore::copy(std::u16string_view text) {
    if (text.empty())
        return {};
    auto* at = allocateArray<char16_t>(text.size());
    std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
    return {at, text.size()};
}

JsonObject* JsonBuild::newObject(JsonStore& store) {
    // m_ownStore stays false and no reference is counted, so the object's destructor leaves the
    // store alone.
    auto* object = new (store.allocate(sizeof(JsonObject))) JsonObject();
    object->m_store = &store;
    return object;
}

JsonArray* JsonBuild::newArray(JsonStore& store) {
    auto* array = new (store.allocate(sizeof(JsonArray))) JsonArray();
    array->m_store = &store;
    return array;
}

void JsonBuild::adopt(JsonObject& object, JsonObject::Member* first, JsonObject::Member* last) {
    const auto count = static_cast<uint32_t>(last - first);
    if (count == 0)
        return;
    object.m_members = object.m_store->allocateArray<JsonObject::Member>(count);
    for (uint32_t i = 0; i < count; ++i)
        new (object.m_members + i) JsonObject::Member{first[i].first, std::move(first[i].second)};
    // Must precede buildIndex, which sizes its table from m_capacity.
    object.m_count = object.m_capacity = count;
    if (count >= JsonObject::kIndexFrom)
        object.buildIndex();
}

void JsonBuild::adopt(JsonArray& array, JsonValue* first, JsonValue* last) {
    const auto count = static_cast<uint32_t>(last - first);
    if (count == 0)
        return;
    array.m_items = array.m_store->allocateArray<JsonValue>(count);
    for (uint32_t i = 0; i < count; ++i)
        new (array.m_items + i) JsonValue(std::move(first[i]));
    array.m_count = array.m_capacity = count;
}

} // namespace sr::json
