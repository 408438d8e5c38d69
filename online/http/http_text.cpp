/*
 * Keeps headers in a plain vector of name and value pairs that find scans from the front, ignoring
 * case. Set and Add look a name up before they append, so a name is stored at most once whatever
 * its spelling. ParseHttpAttributes fills the same kind of map and so inherits that rule.
 * HttpCharsetCodePage stands apart: it tries a fixed table first and a numeric suffix second.
 */
#include "online/http/http_text.h"

#include <QStringList>

namespace sr::online {

qsizetype HttpHeaderMap::find(const QString& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// The name keeps the spelling it was first stored with: setting "content-type" after
// "Content-Type" changes only the value.
void HttpHeaderMap::Set(const QString& name, const QString& value) {
    const qsizetype i = find(name);
    if (i >= 0)
        m_items[static_cast<std::size_t>(i)].second = value;
    else
        m_items.emplace_back(name, value);
}

void HttpHeaderMap::Add(const QString& name, const QString& value) {
    if (find(name) < 0)
        m_items.emplace_back(name, value);
}

void HttpHeaderMap::Remove(const QString& name) {
    const qsizetype i = find(name);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

// An absent name and a stored empty value both come back empty; Contains tells them apart.
QString HttpHeaderMap::Value(const QString& name) const {
    const qsizetype i = find(name);
    return i >= 0 ? m_items[static_cast<std::size_t>(i)].second : QString();
}

QString HttpHeaderMap::Join() const {
    QString out;
    for (const auto& [name, value] : m_items) {
        // The separator goes in front of each header but the first, so the result has no CR LF at
        // its end.
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += name + QStringLiteral(": ") + value;
    }
    return out;
}

namespace {

QString unquote(QString text) {
    text = text.trimmed();
    // A lone quote is both first and last character; the length check leaves it as it stands.
    if (text.size() > 1 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

} // namespace

HttpAttributes ParseHttpAttributes(const QString& value) {
    HttpAttributes out;
    if (value.isEmpty())
        return out;
    for (const QString& raw : value.split(QLatin1Char(';'))) {
        const QString part = raw.trimmed();
        // Empty parts are kept so that indexes follow the semicolons: "a;;b" gives "a", "" and
        // "b".
        out.parts.push_back(part);
        if (part.isEmpty())
            continue;
        // Only the first "=" divides, so "a=b=c" is the name "a" with the value "b=c". A part
        // without one is stored as a name with an empty value.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = unquote(eq < 0 ? part : part.left(eq));
        const QString val = eq < 0 ? QString() : unquote(part.mid(eq + 1));
        out.named.Add(name, val);
    }
    return out;
}

std::int32_t HttpCharsetCodePage(const QString& charset) {
    static const struct {
        const char* name;
        std::int32_t codePage;
    } kTable[] = {
        {"utf-8", 65001},      {"utf-7", 65000},    {"utf-16", 1200},        {"utf-32", 12000},
        {"iso-8859-1", 28591}, {"latin1", 28591},   {"iso-8859-2", 28592},   {"latin2", 28592},
        {"iso-8859-3", 28593}, {"latin3", 28593},   {"iso-8859-4", 28594},   {"latin4", 28594},
        {"iso-8859-5", 28595}, {"cyrillic", 28595}, {"iso-8859-6", 28596},   {"arabic", 28596},
        {"iso-8859-7", 28597}, {"greek", 28597},    {"iso-8859-8", 28598},   {"hebrew", 28598},
        {"iso-8859-9", 28599}, {"latin5", 28599},   {"iso-8859-13", 28603},  {"iso-8859-15", 28605},
        {"latin-9", 28605},    {"koi8-r", 20866},   {"koi8-u", 21866},       {"us-ascii", 20127},
        {"shift_jis", 932},    {"gb2312", 936},     {"ks_c_5601-1987", 949}, {"big5", 950},
        {"cp1025", 21025},
    };
    const QString name = charset.toLower();
    // The table must come before the prefixes: "cp1025" is 21025 here, while the "cp" prefix would
    // make it 1025.
    for (const auto& entry : kTable) {
        if (name == QLatin1String(entry.name))
            return entry.codePage;
    }
    for (const char* prefix : {"windows-", "dos-", "cp", "x-cp", "ibm"}) {
        const QLatin1String p(prefix);
        if (!name.startsWith(p))
            continue;
        qsizetype end = p.size();
        // At most nine digits are taken, so the number cannot exceed 999999999 and fits 32 bits.
        // Whatever follows the digits is ignored.
        while (end < name.size() && name.at(end).isDigit() && end - p.size() < 9)
            ++end;
        const std::int32_t number = name.mid(p.size(), end - p.size()).toInt();
        if (number != 0)
            return number;
    }
    return 0;
}

} // namespace sr::online
