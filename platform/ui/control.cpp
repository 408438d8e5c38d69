#include "platform/ui/control.h"

namespace sr::ui {

QString controlName(const QWidget* w) {
    return w->property("_sr_name").toString();
}

int controlIndex(const QWidget* w) {
    const QVariant v = w->property("_sr_index");
    return v.isValid() ? v.toInt() : -1;
}

namespace {
std::uint64_t g_generation = 1;
}

std::uint64_t controlTreeGeneration() {
    return g_generation;
}
void bumpControlTreeGeneration() {
    ++g_generation;
}

void setControlName(QWidget* w, const QString& name, int index) {
    ++g_generation;
    w->setProperty("_sr_name", name);
    w->setProperty("_sr_index", index);
    w->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
    // Screen readers (and the end-to-end tests) see the program name where the bridge publishes no id.
    w->setAccessibleDescription(w->objectName());
}

} // namespace sr::ui
