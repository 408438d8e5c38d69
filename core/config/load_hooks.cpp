/*
 * Plain stand-alone answers for the settings load, taken from Qt and the system's screen fonts.
 */
#include "core/config/load_hooks.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

#include "platform/os/screen_fonts.h"

namespace sr::config {

bool defaultFontExists(const std::string& fontName) {
    return os::ScreenFontExists(fontName);
}

// Shifts and clamps each of the three bytes separately, so none carries into its neighbour:
// 0xF01020 with offset 32 gives 0xFF3040. The bits above them are dropped.
int32_t defaultShadeColor(int32_t colour, int16_t offset) {
    auto part = [&](int shift) { return std::clamp(((colour >> shift) & 0xFF) + offset, 0, 255); };
    return part(0) | (part(8) << 8) | (part(16) << 16);
}

// Any system language other than French gives 1033.
int defaultThreadLocale() {
    return QLocale::system().language() == QLocale::French ? 1036 : 1033;
}

std::string defaultToday() {
    return QDate::currentDate().toString("yyyy-MM-dd").toStdString();
}

} // namespace sr::config
