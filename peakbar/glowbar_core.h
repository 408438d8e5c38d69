#pragma once
// The Glowbar's state, rules and drawing without a window: property clamps and cascades, pixel positions,
// zone colours, the peak-hold state machine and a back buffer that holds the drawn bar. The Glowbar control
// wraps it with a widget, a border, a 10 ms timer and mouse events. Colours are 0x00BBGGRR.
// UI thread only.
#include "peakbar/peakbar_export.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace peakbar {

// Nearest whole number, halves to the even neighbour.
PEAKBAR_EXPORT std::int32_t nearest(double x);

// The colour of position p of a bar (LevelColor): three solid zones, or two linear blends.
struct ZoneColours {
    std::int32_t low = 0x00FF00, mid = 0x00FFFF, hi = 0x0000FF;
};
PEAKBAR_EXPORT std::int32_t levelColour(double p, bool gradient, std::int32_t midPos, std::int32_t hiPos,
                                        const ZoneColours& zones);

// What the core tells the control that wraps it.
class PEAKBAR_EXPORT GlowbarCoreListener {
public:
    virtual ~GlowbarCoreListener() = default;
    // After every set that stores, with the property's name (the host's property-changed notice).
    virtual void propertyChanged(const QString& name) = 0;
    // The peak timer switched on or off.
    virtual void clkChanged(bool on) = 0;
    // The back buffer changed.
    virtual void bufferChanged() = 0;
};

class PEAKBAR_EXPORT GlowbarCore {
public:
    // Initialize: full scale 100, everything else zero, timer off. The listener outlives the core.
    explicit GlowbarCore(GlowbarCoreListener& listener);

    // ---- properties (the setters apply the clamps, cascades and redraws of the control) ----
    bool Gradient() const { return m_gradient; }
    void setGradient(bool v);
    int PeakDelay() const { return m_peakDelay; }
    void setPeakDelay(int v);
    bool Reverse() const { return m_reverse; }
    void setReverse(bool v);
    bool Solid() const { return m_solid; }
    void setSolid(bool v);
    bool Horizontal() const { return m_horizontal; }
    // Stores and recomputes; the control exchanges its width and height before the recompute.
    void setHorizontal(bool v);
    void storeHorizontal(bool v) { m_horizontal = v; }
    int Level() const { return m_level; }
    void setLevel(int v);
    int MidLevel() const { return m_midLevel; }
    void setMidLevel(int v);
    int HiLevel() const { return m_hiLevel; }
    void setHiLevel(int v);
    int MaxLevel() const { return m_maxLevel; }
    void setMaxLevel(int v);
    bool ShowPeak() const { return m_showPeak; }
    void setShowPeak(bool v);
    std::int32_t BackColor() const { return m_backColor; }
    void setBackColor(std::int32_t c);
    std::int32_t LowColor() const { return m_zones.low; }
    void setLowColor(std::int32_t c);
    std::int32_t MidColor() const { return m_zones.mid; }
    void setMidColor(std::int32_t c);
    std::int32_t HiColor() const { return m_zones.hi; }
    void setHiColor(std::int32_t c);
    bool Border() const { return m_border; }
    void setBorder(bool v);

    // Directly stored values (ReadProperties' last five), no clamps.
    void storeReverse(bool v) { m_reverse = v; }
    void storePeakDelay(int v) { m_peakDelay = v; }
    void storeGradient(bool v) { m_gradient = v; }
    void storeSolid(bool v) { m_solid = v; }

    bool Loading() const { return m_loading; }
    void setLoading(bool v) { m_loading = v; }

    // ---- surface ----
    // The drawing surface's size in pixels (the control's client area). Recomputes when not loading.
    void setSurfaceSize(int width, int height);
    int surfaceWidth() const { return m_image.width(); }
    int surfaceHeight() const { return m_image.height(); }
    // Recompute positions from the surface size, drop a held marker, clear and redraw (CalcPositions).
    void CalcPositions();
    void DrawMeter();
    void DrawPeak();
    void clearSurface();
    // The peak timer's tick: hold count, fall, stop at the bar, draw the marker.
    void ClkTick();

    // ---- observed state ----
    bool clkEnabled() const { return m_clkEnabled; }
    int LastX() const { return m_lastX; }
    int LastY() const { return m_lastY; }
    int LevelPos() const { return m_levelPos; }
    int MidPos() const { return m_midPos; }
    int HiPos() const { return m_hiPos; }
    int PeakPos() const { return m_peakPos; }
    int PeakHold() const { return m_peakHold; }
    const QImage& backBuffer() const { return m_image; }
    // The colour drawn at a bar position (0 .. span), read back from the buffer.
    std::int32_t pixelAtPosition(int p) const;

private:
    int span() const { return m_horizontal ? m_lastX : m_lastY; }
    void drawPosition(int p, std::int32_t colour);
    void setClk(bool on);
    void changed(const char* name);
    void notifyBuffer();

    GlowbarCoreListener& m_listener;
    // properties
    int m_maxLevel = 100, m_hiLevel = 0, m_midLevel = 0, m_level = 0;
    int m_peakDelay = 0;
    bool m_showPeak = false, m_horizontal = false, m_reverse = false, m_gradient = false, m_solid = false;
    bool m_border = false;
    std::int32_t m_backColor = 0;
    ZoneColours m_zones{0, 0, 0};
    // derived
    int m_lastX = -1, m_lastY = -1;
    int m_levelPos = 0, m_midPos = 0, m_hiPos = 0, m_peakPos = 0, m_peakHold = 0;
    bool m_loading = false;
    bool m_clkEnabled = false;
    QImage m_image;
};

} // namespace peakbar
