/*
 * Converts between twips, points and pixels; where the caller gives no ratio, the logical dpi
 * comes from the override, else the primary screen, else 96.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace sr::ui {

namespace {
double g_dpiOverride = 0.0;

double logicalDpi() {
    if (g_dpiOverride > 0.0)
        return g_dpiOverride;
    // Screens exist only under a QGuiApplication; a plain QCoreApplication, or none at all, falls
    // through to 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const double dpi = s->logicalDotsPerInchY();
            if (dpi > 0.0)
                return dpi;
        }
    }
    return 96.0;
}
} // namespace

long long roundHalfEven(double x) {
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return static_cast<long long>(f) + 1;
    if (diff < 0.5)
        return static_cast<long long>(f);
    // Only exact halves get here: 2.5 stays 2, 3.5 becomes 4, and -2.5 (floor -3, odd) becomes -2.
    const long long fi = static_cast<long long>(f);
    return (fi % 2 == 0) ? fi : fi + 1;
}

double TwipsPerPixel() {
    return 1440.0 / logicalDpi();
}

void setLogicalDpiOverride(double dpi) {
    g_dpiOverride = dpi;
}

int twipsToPixels(double twips, double tpp) {
    return static_cast<int>(roundHalfEven(twips / tpp));
}
int twipsToPixels(double twips) {
    return twipsToPixels(twips, TwipsPerPixel());
}
double pixelsToTwips(int pixels, double tpp) {
    return pixels * tpp;
}
double pixelsToTwips(int pixels) {
    return pixelsToTwips(pixels, TwipsPerPixel());
}

double pointsToPixels(double points) {
    // A point is 1/72 inch, so 9 points at 96 dpi give 12 pixels.
    return points * logicalDpi() / 72.0;
}

} // namespace sr::ui
