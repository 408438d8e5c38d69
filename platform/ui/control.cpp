#include "platform/ui/control.h"

#include <QHash>

namespace sr::ui {

namespace {
struct ControlNameRecord {
    QString name;
    int index = -1;
};

// Names by widget: a lookup here is a pointer hash where a dynamic property would search the class's
// property tables by string on every call (the refresh tick looks controls up thousands of times a
// second). Never destroyed, so that widgets destroyed at exit can still remove themselves.
QHash<const QWidget*, ControlNameRecord>& nameRecords() {
    static auto* records = new QHash<const QWidget*, ControlNameRecord>();
    return *records;
}

std::uint64_t g_generation = 1;
std::uint64_t g_paintGeneration = 1;
} // namespace

QString controlName(const QWidget* w) {
    const auto it = nameRecords().constFind(w);
    return it == nameRecords().constEnd() ? QString() : it->name;
}

int controlIndex(const QWidget* w) {
    const auto it = nameRecords().constFind(w);
    return it == nameRecords().constEnd() ? -1 : it->index;
}

std::uint64_t controlTreeGeneration() {
    return g_generation;
}
void bumpControlTreeGeneration() {
    ++g_generation;
}

std::uint64_t paintGeneration() {
    return g_paintGeneration;
}
void notePaintChange() {
    ++g_paintGeneration;
}

void setControlName(QWidget* w, const QString& name, int index) {
    ++g_generation;
    auto& records = nameRecords();
    if (!records.contains(w))
        QObject::connect(w, &QObject::destroyed, [w] { nameRecords().remove(w); });
    records.insert(w, {name, index});
    w->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
    // Screen readers (and the end-to-end tests) see the program name where the bridge publishes no id.
    w->setAccessibleDescription(w->objectName());
}

} // namespace sr::ui
