/*
 * Keeps values in the order they were added, reachable by index or by a key compared without
 * regard to case, and reads them back as bytes, text or a number. Key lookups are linear searches,
 * and the readers give null, empty text or 0 for a value they do not handle.
 */
#include "tls/tls_collection.h"

#include <cctype>

namespace sr::tls {
namespace {

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

bool TlsCollection::Add(TlsValue value, std::string_view key) {
    // Items without a key may repeat and are reached by index; a key already in use is refused and
    // the old value stays.
    if (!key.empty() && Find(key) != nullptr)
        return false;
    m_items.push_back(Entry{std::string(key), std::move(value)});
    return true;
}

const TlsValue* TlsCollection::ItemAt(int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    // Points into the collection, so it must not be kept across Add or Remove.
    return &m_items[static_cast<size_t>(index)].value;
}

const TlsValue* TlsCollection::Find(std::string_view key) const {
    if (key.empty())
        return nullptr;
    for (const Entry& e : m_items) {
        if (SameKey(e.key, key))
            return &e.value;
    }
    return nullptr;
}

bool TlsCollection::Remove(std::string_view key) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (!key.empty() && SameKey(it->key, key)) {
            // Later items move down one index.
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

bool CollectionLookup(const TlsCollection& collection, std::string_view key, TlsValue& item) {
    const TlsValue* found = collection.Find(key);
    if (found == nullptr)
        return false;
    item = *found;
    return true;
}

int32_t pvCollectionCount(const TlsCollection& collection) {
    return collection.Count();
}

TlsValue pvCollectionFirst(const TlsCollection& collection, std::initializer_list<std::string_view> keys) {
    // The order of keys sets the priority, not the order of the items.
    for (std::string_view key : keys) {
        if (const TlsValue* found = collection.Find(key))
            return *found;
    }
    return {};
}

const Bytes* ValueBytes(const TlsValue& v) {
    return std::get_if<Bytes>(&v);
}

std::string ValueText(const TlsValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<int64_t>(&v))
        return std::to_string(*n);
    return {};
}

int64_t ValueLong(const TlsValue& v) {
    // Text is not parsed: a string 12 gives 0.
    if (const auto* n = std::get_if<int64_t>(&v))
        return *n;
    return 0;
}

} // namespace sr::tls
