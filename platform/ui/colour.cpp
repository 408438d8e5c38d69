/*
 * Translates between the program's colour values and QColor. A negative value is a system colour,
 * looked up in the application palette at the time of the call; other values are unpacked byte by
 * byte. Resolving a system colour chains both directions to get a plain number.
 */
#include "platform/ui/colour.h"

#include <QGuiApplication>
#include <QPalette>

namespace sr::ui {

namespace {

// Without a QGuiApplication instance the cast gives null, and a default palette is used.
QPalette appPalette() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                        : QPalette();
}

QColor systemQColor(std::uint32_t index) {
    const QPalette p = appPalette();
    switch (index) {
    case 0x05:
        return p.color(QPalette::Active, QPalette::Base);
    case 0x06:
        return p.color(QPalette::Active, QPalette::Shadow);
    case 0x07:
    case 0x08:
        return p.color(QPalette::Active, QPalette::Text);
    case 0x09:
        return p.color(QPalette::Active, QPalette::HighlightedText);
    case 0x02:
    case 0x0D:
        return p.color(QPalette::Active, QPalette::Highlight);
    case 0x0E:
        return p.color(QPalette::Active, QPalette::HighlightedText);
    case 0x10:
        return p.color(QPalette::Active, QPalette::Dark);
    case 0x11:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 0x12:
        return p.color(QPalette::Active, QPalette::ButtonText);
    case 0x14:
        return p.color(QPalette::Active, QPalette::Light);
    case 0x17:
        return p.color(QPalette::Active, QPalette::ToolTipText);
    case 0x18:
        return p.color(QPalette::Active, QPalette::ToolTipBase);
    case 0x01:
        // The palette has no desktop role, so the window colour with its brightness divided by 1.5
        // stands in.
        return p.color(QPalette::Active, QPalette::Window).darker(150);
    case 0x00:
    case 0x04:
    case 0x0F:
    default:
        return p.color(QPalette::Active, QPalette::Button);
    }
}

} // namespace

QColor toQColor(OleColor c) {
    // The low byte is the index: 0x8000000F gives 0x0F, the button face.
    if (isSystemColour(c))
        return systemQColor(static_cast<std::uint32_t>(c) & 0xFFu);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

OleColor fromQColor(const QColor& c) {
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

OleColor resolveColour(OleColor c) {
    // The result is fixed at this moment and does not follow later palette changes.
    return isSystemColour(c) ? fromQColor(toQColor(c)) : (c & 0x00FFFFFF);
}

} // namespace sr::ui
