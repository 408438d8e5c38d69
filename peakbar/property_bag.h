#pragma once
// Named stored values of a control's design, in the order written. A value equal to the default given on
// write is not stored; a missing name reads as the default given on read. The bag saves to and loads from
// "Name = value" lines so that a host can keep it with its window design.
#include "peakbar/peakbar_export.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace peakbar {

class PEAKBAR_EXPORT PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // A null default always writes.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant());

    bool contains(const QString& name) const;
    // Stored names in write order.
    std::vector<QString> names() const;
    void clear() { m_items.clear(); }

    // One "Name = value" line per stored value; integers and Booleans (True = -1) as decimal.
    QByteArray save() const;
    // Damaged lines are skipped; returns the bag with every readable value.
    static PropertyBag load(const QByteArray& text);

private:
    std::vector<std::pair<QString, QVariant>> m_items;
};

} // namespace peakbar
