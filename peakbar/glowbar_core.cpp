/*
 * Turns the meter's values into pixel positions and paints a back buffer from them. Setters store
 * and notify the listener, and those that affect the picture then repaint; a new scale, mark or
 * orientation goes through CalcPositions, which derives the positions again before DrawMeter runs.
 * The peak marker is shared by setLevel, which raises it or starts its hold, and ClkTick, which
 * lowers it until it meets the bar. DrawMeter does nothing while loading is set, so CalcPositions
 * has to run once the flag is cleared.
 */
#include "peakbar/glowbar_core.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace peakbar {

namespace {

// Stored colours carry red in the lowest byte, the reverse of QRgb, so 0x0000FF comes out as pure
// red. A negative value names a palette colour by its low byte, and unlisted bytes fall back to
// the button colour.
QRgb toRgb(std::int32_t c) {
    if (c < 0) {
        // A system colour as background: resolve it against the application palette.
        const QPalette p = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::palette()
                               : QPalette();
        switch (static_cast<std::uint32_t>(c) & 0xFFu) {
        case 0x05:
            return p.color(QPalette::Base).rgb();
        case 0x08:
            return p.color(QPalette::Text).rgb();
        case 0x12:
            return p.color(QPalette::ButtonText).rgb();
        default:
            return p.color(QPalette::Button).rgb();
        }
    }
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::int32_t fromRgb(QRgb c) {
    return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}

int red(std::int32_t c) {
    return c & 0xFF;
}
int green(std::int32_t c) {
    return (c >> 8) & 0xFF;
}
int blue(std::int32_t c) {
    return (c >> 16) & 0xFF;
}

} // namespace

std::int32_t nearest(double x) {
    const double f = std::floor(x);
    const double d = x - f;
    std::int64_t r = static_cast<std::int64_t>(f);
    // An exact half goes up only from an odd floor: 2.5 gives 2 and 3.5 gives 4. Testing for
    // non-zero also covers negative odd floors, whose remainder is -1, so -2.5 gives -2.
    if (d > 0.5 || (d == 0.5 && (r % 2 != 0)))
        ++r;
    return static_cast<std::int32_t>(r);
}

std::int32_t levelColour(double p, bool gradient, std::int32_t midPos, std::int32_t hiPos,
                         const ZoneColours& z) {
    // The later test wins, so the high zone takes over where both marks share a pixel. With marks
    // at 60 and 80, position 59 is low, 60 is middle and 80 is high.
    if (!gradient) {
        std::int32_t c = z.low;
        if (p >= midPos)
            c = z.mid;
        if (p >= hiPos)
            c = z.hi;
        return c;
    }
    // Leaving here above the high mark also keeps the second blend's divisor positive: what
    // reaches it has midPos <= p <= hiPos, and equal marks are caught before it.
    if (p > hiPos)
        return z.hi;
    auto blend = [](double t, int from, int to) { return nearest(t * (to - from) + from); };
    int r, g, b;
    if (p < midPos) {
        // For p = 30 and midPos = 60, t is 0.5; red going from 0 to 255 gives 127.5, which rounds
        // to 128.
        const double t = p / midPos;
        r = blend(t, red(z.low), red(z.mid));
        g = blend(t, green(z.low), green(z.mid));
        b = blend(t, blue(z.low), blue(z.mid));
    } else if (hiPos == midPos) {
        // A blend of no width (a short bar): the middle mark shows the middle colour.
        return z.mid;
    } else {
        const double t = (p - midPos) / static_cast<double>(hiPos - midPos);
        r = blend(t, red(z.mid), red(z.hi));
        g = blend(t, green(z.mid), green(z.hi));
        b = blend(t, blue(z.mid), blue(z.hi));
    }
    return r + 256 * g + 65536 * b;
}

GlowbarCore::GlowbarCore(GlowbarCoreListener& listener) : m_listener(listener) {
    if (m_maxLevel < 1)
        m_maxLevel = 100;
}

void GlowbarCore::changed(const char* name) {
    m_listener.propertyChanged(QString::fromLatin1(name));
}

void GlowbarCore::notifyBuffer() {
    m_listener.bufferChanged();
}

// Only real changes reach the listener. The flag is stored first, so a listener that asks
// clkEnabled() during the call gets the new state.
void GlowbarCore::setClk(bool on) {
    if (on == m_clkEnabled)
        return;
    m_clkEnabled = on;
    m_listener.clkChanged(on);
}

// ---- setters ----

void GlowbarCore::setGradient(bool v) {
    m_gradient = v;
    changed("Gradient");
    DrawMeter();
}

void GlowbarCore::setPeakDelay(int v) {
    // Nothing is redrawn, since the delay only matters to ClkTick; a hold in progress is measured
    // against the new limit at its next tick.
    m_peakDelay = std::clamp(v, 0, 5000);
    changed("PeakDelay");
}

void GlowbarCore::setReverse(bool v) {
    // Positions count from the bar's base whichever end that is, so they stay valid; drawPosition
    // alone maps them to the other end.
    m_reverse = v;
    changed("Reverse");
    clearSurface();
    DrawMeter();
}

void GlowbarCore::setSolid(bool v) {
    m_solid = v;
    changed("Solid");
    DrawMeter();
}

void GlowbarCore::setHorizontal(bool v) {
    m_horizontal = v;
    changed("Horizontal");
    // span() now measures the other side of the surface, so the stored positions no longer fit.
    CalcPositions();
}

void GlowbarCore::setLevel(int v) {
    if (v > m_maxLevel)
        v = m_maxLevel;
    if (v < 0)
        v = 0;
    m_level = v;
    // The full scale maps to the last pixel index: on a 100-pixel side the span is 99, and level
    // 50 of 100 gives 49.5, drawn at 50.
    const int newPos = nearest(static_cast<double>(m_level) * span() / m_maxLevel);
    // This needs the old m_levelPos, so it must run before the assignment below. A further drop
    // with the marker already detached does not restart the hold.
    if (newPos < m_peakPos && m_levelPos == m_peakPos) {
        // The marker rode on the bar and the bar dropped below it: start holding.
        m_peakHold = 0;
        setClk(m_showPeak);
    }
    m_levelPos = newPos;
    // A bar that overtakes the marker carries it along, and the timer has nothing left to lower.
    if (m_peakPos < m_levelPos) {
        m_peakPos = m_levelPos;
        m_peakHold = 0;
        setClk(false);
    }
    changed("Level");
    DrawMeter();
}

void GlowbarCore::setMidLevel(int v) {
    // The lower bound is applied last and wins: while HiLevel is 0, any value ends up as 1. Set
    // HiLevel first when applying both.
    if (v >= m_hiLevel)
        v = m_hiLevel - 1;
    if (v < 1)
        v = 1;
    m_midLevel = v;
    changed("MidLevel");
    CalcPositions();
}

void GlowbarCore::setHiLevel(int v) {
    if (v > m_maxLevel)
        v = m_maxLevel;
    if (v <= m_midLevel)
        v = m_midLevel + 1;
    m_hiLevel = v;
    changed("HiLevel");
    CalcPositions();
}

void GlowbarCore::setMaxLevel(int v) {
    v = std::clamp(v, 10, 10000);
    // Lowering the scale pushes the marks down in turn: with marks at 80 and 60, a maximum of 50
    // gives 49 and 48. A high mark equal to the new maximum stays.
    if (v < m_hiLevel)
        m_hiLevel = v - 1;
    if (m_midLevel >= m_hiLevel)
        m_midLevel = m_hiLevel - 1;
    // Must be stored before setLevel, which clamps and scales by it.
    m_maxLevel = v;
    if (m_level > v)
        setLevel(v);
    changed("MaxLevel");
    changed("HiLevel");
    changed("MidLevel");
    changed("Level");
    clearSurface();
    CalcPositions();
}

void GlowbarCore::setShowPeak(bool v) {
    m_showPeak = v;
    changed("ShowPeak");
    // The timer starts even if the marker sits on the bar; the first tick then switches it off.
    setClk(v);
    DrawMeter();
}

void GlowbarCore::setBackColor(std::int32_t c) {
    m_backColor = c;
    changed("BackColor");
    DrawMeter();
}

void GlowbarCore::setLowColor(std::int32_t c) {
    // Zone colours are split into channels for blending, so palette references, which are
    // negative, are refused without a store or a notice. BackColor accepts them.
    if (c < 0)
        return;
    m_zones.low = c;
    changed("LowColor");
    DrawMeter();
}

void GlowbarCore::setMidColor(std::int32_t c) {
    if (c < 0)
        return;
    m_zones.mid = c;
    changed("MidColor");
    DrawMeter();
}

void GlowbarCore::setHiColor(std::int32_t c) {
    if (c < 0)
        return;
    m_zones.hi = c;
    changed("HiColor");
    DrawMeter();
}

void GlowbarCore::setBorder(bool v) {
    m_border = v;
    changed("Border");
}

// ---- surface and drawing ----

void GlowbarCore::setSurfaceSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (m_image.width() != width || m_image.height() != height) {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(toRgb(m_backColor));
    }
    // Even an unchanged size recomputes, which drops a held marker.
    if (!m_loading)
        CalcPositions();
}

void GlowbarCore::clearSurface() {
    if (!m_image.isNull())
        m_image.fill(toRgb(m_backColor));
    notifyBuffer();
}

// An empty surface gives a span of -1, so DrawMeter's loop does not run. A running timer is left
// on; its next tick finds the marker on the bar and stops it.
void GlowbarCore::CalcPositions() {
    m_lastY = nearest(static_cast<double>(m_image.height()) - 1);
    m_lastX = nearest(static_cast<double>(m_image.width()) - 1);
    const int s = span();
    m_levelPos = nearest(static_cast<double>(m_level) * s / m_maxLevel);
    m_midPos = nearest(static_cast<double>(m_midLevel) * s / m_maxLevel);
    m_hiPos = nearest(static_cast<double>(m_hiLevel) * s / m_maxLevel);
    m_peakPos = m_levelPos;
    m_peakHold = 0;
    clearSurface();
    DrawMeter();
}

void GlowbarCore::drawPosition(int p, std::int32_t colour) {
    if (m_image.isNull())
        return;
    const QRgb rgb = toRgb(colour);
    const int w = m_image.width();
    const int h = m_image.height();
    if (m_horizontal) {
        const int x = m_reverse ? m_lastX - p : p;
        // Positions outside the surface are ignored; DrawPeak relies on this when it clears the
        // pixel beyond a marker at the very end.
        if (x < 0 || x >= w)
            return;
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = rgb;
    } else {
        const int y = m_reverse ? p : m_lastY - p;
        if (y < 0 || y >= h)
            return;
        QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        std::fill(line, line + w, rgb);
    }
}

void GlowbarCore::DrawMeter() {
    if (m_loading)
        return;
    // A solid bar keeps this true throughout. Otherwise it starts false and alternates, so odd
    // positions are lit and even ones show the background.
    bool stripe = m_solid;
    const int s = span();
    for (int p = 0; p <= s; ++p) {
        std::int32_t colour =
            p > m_levelPos ? m_backColor : levelColour(p, m_gradient, m_midPos, m_hiPos, m_zones);
        // Without the zero test a solid bar at position 0 would still light its first pixel.
        if (m_levelPos == 0 || !stripe)
            colour = m_backColor;
        drawPosition(p, colour);
        if (!m_solid)
            stripe = !stripe;
    }
    if (m_peakPos > m_levelPos && m_showPeak)
        DrawPeak();
    notifyBuffer();
}

void GlowbarCore::DrawPeak() {
    std::int32_t colour = levelColour(m_peakPos, m_gradient, m_midPos, m_hiPos, m_zones);
    if (m_peakPos == 0)
        colour = m_backColor;
    drawPosition(m_peakPos, colour);
    // The marker falls one pixel at a time, so clearing the pixel just above it removes its
    // previous image.
    drawPosition(m_peakPos + 1, m_backColor);
    notifyBuffer();
}

void GlowbarCore::ClkTick() {
    // With a delay of 50 the count reaches 50 on the fifth tick, and that same tick already lowers
    // the marker by one. The count then stays there, so each later tick lowers it again.
    if (m_peakHold < m_peakDelay)
        m_peakHold += 10;
    if (m_peakHold >= m_peakDelay && m_peakPos > m_levelPos)
        --m_peakPos;
    if (m_peakPos == m_levelPos)
        setClk(false);
    // Also needed on the tick that stops the timer, to erase the marker's last place above the
    // bar.
    DrawPeak();
}

// Reverses drawPosition's mapping and samples one pixel, as a position has one colour across the
// bar. A palette background reads back as its resolved colour, so -1 can only mean outside.
std::int32_t GlowbarCore::pixelAtPosition(int p) const {
    if (m_image.isNull())
        return -1;
    int x, y;
    if (m_horizontal) {
        x = m_reverse ? m_lastX - p : p;
        y = 0;
    } else {
        x = 0;
        y = m_reverse ? p : m_lastY - p;
    }
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return -1;
    return fromRgb(m_image.pixel(x, y));
}

} // namespace peakbar
