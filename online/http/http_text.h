#pragma once
// Text helpers of the HTTP client: the header map (names compared without regard to case, insertion
// order kept), the attribute parser for header values such as "Content-Type" and "Set-Cookie", and the
// table from charset names to code pages.
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace sr::online {

class HttpHeaderMap {
public:
    // A new name goes last; a name set again keeps its place and takes the new value.
    void Set(const QString& name, const QString& value);
    // Stores the value only when the name is not there yet.
    void Add(const QString& name, const QString& value);
    void Remove(const QString& name);
    bool Contains(const QString& name) const { return find(name) >= 0; }
    QString Value(const QString& name) const;
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<std::pair<QString, QString>>& Items() const { return m_items; }
    // Every header as name ": " value, joined with CR LF.
    QString Join() const;

private:
    qsizetype find(const QString& name) const;
    std::vector<std::pair<QString, QString>> m_items;
};

// A header value split at ";": every part trimmed, in order, and the named attributes (name=value,
// quotes removed; the first occurrence of a name wins).
struct HttpAttributes {
    std::vector<QString> parts;
    HttpHeaderMap named;
    QString Part(std::size_t index) const { return index < parts.size() ? parts[index] : QString(); }
};
HttpAttributes ParseHttpAttributes(const QString& value);

// The code page for a charset name; 0 (the system's ANSI code page) when the name is unknown.
std::int32_t HttpCharsetCodePage(const QString& charset);

} // namespace sr::online
