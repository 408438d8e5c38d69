/*
 * Keeps a control's design values as an ordered list of names and variants, and converts it to and
 * from text lines. Names match in any letter case and stay unique, because WriteProperty removes
 * an old entry before it adds one. load feeds each line through WriteProperty, so the last of
 * several lines with one name wins.
 */
#include "peakbar/property_bag.h"

#include <QList>

namespace peakbar {

namespace {
bool sameValue(const QVariant& a, const QVariant& b) {
    // Booleans may come back from text as -1, so if either side is a Boolean only truth counts,
    // and -1 equals true.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA);
    const qlonglong y = b.toLongLong(&okB);
    if (okA && okB)
        return x == y;
    return a == b;
}
} // namespace

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    for (const auto& [n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            // Removal comes before the default test, so writing a default also deletes an older
            // value. A rewritten name moves to the end.
            m_items.erase(it);
            break;
        }
    }
    if (defaultValue.isValid() && sameValue(value, defaultValue))
        return;
    m_items.emplace_back(name, value);
}

bool PropertyBag::contains(const QString& name) const {
    for (const auto& item : m_items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::vector<QString> PropertyBag::names() const {
    std::vector<QString> out;
    for (const auto& item : m_items)
        out.push_back(item.first);
    return out;
}

QByteArray PropertyBag::save() const {
    QByteArray out;
    for (const auto& [name, value] : m_items) {
        QString text;
        if (value.typeId() == QMetaType::Bool)
            text = value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        else
            text = value.toString();
        out += name.toUtf8() + " = " + text.toUtf8() + "\n";
    }
    return out;
}

PropertyBag PropertyBag::load(const QByteArray& text) {
    PropertyBag bag;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (line.isEmpty() || eq <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq).trimmed());
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool ok = false;
        // Only whole numbers are accepted, so a saved text value is dropped on load and a Boolean
        // returns as an integer.
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || name.isEmpty())
            continue;
        bag.WriteProperty(name, QVariant(n));
    }
    return bag;
}

} // namespace peakbar
