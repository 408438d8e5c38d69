#pragma once
// The engine's ordered collection: values in insertion order, each with an optional text key (compared
// without regard to ASCII case). Holds certificate chains, key descriptions and the peer's offered
// extensions.
#include "tls/tls_bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sr::tls {

using TlsValue = std::variant<std::monostate, int64_t, std::string, Bytes>;

class TlsCollection {
public:
    // Appends a value; false (nothing added) when the key is already in use.
    bool Add(TlsValue value, std::string_view key = {});
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    // Zero-based; nullptr when out of range.
    const TlsValue* ItemAt(int32_t index) const;
    const TlsValue* Find(std::string_view key) const;
    bool Remove(std::string_view key);
    void Clear() { m_items.clear(); }

private:
    struct Entry {
        std::string key;
        TlsValue value;
    };
    std::vector<Entry> m_items;
};

// False when the collection holds nothing under the key; otherwise true with a copy of the item. Never
// raises.
bool CollectionLookup(const TlsCollection& collection, std::string_view key, TlsValue& item);

int32_t pvCollectionCount(const TlsCollection& collection);

// The item under the first of the keys that the collection holds, or an empty value.
TlsValue pvCollectionFirst(const TlsCollection& collection, std::initializer_list<std::string_view> keys);

// Typed views of a value; empty/0 for a value of another kind.
const Bytes* ValueBytes(const TlsValue& v);
std::string ValueText(const TlsValue& v);
int64_t ValueLong(const TlsValue& v);

} // namespace sr::tls
