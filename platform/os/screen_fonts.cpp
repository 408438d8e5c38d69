/*
 * Lists the font families Qt knows and looks one up by name, asking the font database afresh on
 * each call.
 */
#include "platform/os/screen_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

namespace sr::os {

std::vector<std::string> ScreenFontNames() {
    std::vector<std::string> names;
    if (!QGuiApplication::instance())
        return names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(family.toStdString());
    return names;
}

bool ScreenFontExists(const std::string& name) {
    if (!QGuiApplication::instance())
        return false;
    const QString wanted = QString::fromStdString(name);
    // Kept in a local because begin and end must belong to the same list.
    const QStringList families = QFontDatabase::families();
    // Whole names are compared: "dejavu sans" finds "DejaVu Sans", "dejavu" does not.
    return std::any_of(families.begin(), families.end(),
                       [&](const QString& f) { return f.compare(wanted, Qt::CaseInsensitive) == 0; });
}

} // namespace sr::os
