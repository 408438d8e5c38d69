#pragma once
// The memory a document's values live in: its objects, arrays, member and item storage, names and texts
// are taken in turn from a chain of blocks that is freed at once when the last value holding the
// document lets it go, so a parse makes a few dozen allocations however many values it reads. A store
// also keeps alive an object or array built outside any document, or a text made on its own.
//
// Counted references may be taken and dropped on any thread; taking memory is for one thread at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "online/json/json_value.h"

namespace sr::json {

class JsonStore {
public:
    // A store with one reference, held by the caller.
    static JsonStore* create() { return new JsonStore(); }

    void retain() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Memory aligned for any value the model holds; freed only with the store.
    void* allocate(size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<size_t>(m_end - m_at) < bytes)
            grow(bytes);
        void* at = m_at;
        m_at += bytes;
        return at;
    }
    template <class T> T* allocateArray(size_t count) { return static_cast<T*>(allocate(count * sizeof(T))); }
    std::u16string_view copy(std::u16string_view text);

    // Whatever else must live as long as the store (an object or array that a value was made from).
    std::shared_ptr<const void> keep;

    JsonStore(const JsonStore&) = delete;
    JsonStore& operator=(const JsonStore&) = delete;

private:
    static constexpr size_t kAlign = 8;
    JsonStore() = default;
    ~JsonStore();
    void grow(size_t bytes);

    struct Block {
        Block* previous;
    };
    char* m_at = nullptr;
    char* m_end = nullptr;
    Block* m_last = nullptr;
    size_t m_nextSize = 4096; // doubles with each block up to a cap, so a large document takes few
    std::atomic<uint32_t> m_refs{1};
};

// How the reader makes values in a document's store. Values made here refer to the store without
// counting; only JsonValue's copy counts, so the reader moves them and never copies them.
struct JsonBuild {
    static JsonValue text(std::u16string_view inStore, JsonStore& store) noexcept {
        JsonValue v;
        v.m_kind = JsonKind::Text;
        v.m_length = static_cast<uint32_t>(inStore.size());
        v.m_payload.ref = {inStore.data(), &store};
        return v;
    }
    static JsonObject* newObject(JsonStore& store);
    static JsonArray* newArray(JsonStore& store);
    static JsonValue of(JsonObject* object) noexcept {
        return reference(JsonKind::Object, object, object ? object->m_store : nullptr);
    }
    static JsonValue of(JsonArray* array) noexcept {
        return reference(JsonKind::Array, array, array ? array->m_store : nullptr);
    }
    // Take over members whose names are known to differ (or items), into storage of exactly their size;
    // only on an object or array without any.
    static void adopt(JsonObject& object, JsonObject::Member* first, JsonObject::Member* last);
    static void adopt(JsonArray& array, JsonValue* first, JsonValue* last);

private:
    static JsonValue reference(JsonKind kind, const void* node, JsonStore* store) noexcept {
        JsonValue v;
        if (node) {
            v.m_kind = kind;
            v.m_payload.ref = {node, store};
        }
        return v;
    }
};

} // namespace sr::json
