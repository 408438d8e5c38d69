#pragma once
// The Glowbar level-meter control ("peakbar.Glowbar"): a vertical or horizontal bar in three colour zones,
// solid or blended, drawn as one block or in one-pixel stripes, growing from either end, with a peak marker
// that holds for PeakDelay ms and then falls one pixel per 10 ms tick. Everything inside is in pixels.
// Hosts set its properties directly or late-bound through the dispatch identifiers, store its design in a
// PropertyBag, and may ignore its events. UI thread only.
#include "peakbar/glowbar_core.h"
#include "peakbar/peakbar_export.h"
#include "peakbar/property_bag.h"

#include <QVariant>
#include <QWidget>
#include <memory>

class QTimer;

namespace peakbar {

// Dispatch identifiers of the control's interface.
namespace dispid {
inline constexpr int Border = 0x68030000;
inline constexpr int HiColor = 0x68030001;
inline constexpr int MidColor = 0x68030002;
inline constexpr int LowColor = 0x68030003;
inline constexpr int BackColor = 0x68030004;
inline constexpr int ShowPeak = 0x68030005;
inline constexpr int MaxLevel = 0x68030006;
inline constexpr int HiLevel = 0x68030007;
inline constexpr int MidLevel = 0x68030008;
inline constexpr int Level = 0x68030009;
inline constexpr int Horizontal = 0x6803000A;
inline constexpr int Reverse = 0x6803000B;
inline constexpr int PeakDelay = 0x6803000C;
inline constexpr int Gradient = 0x6803000D;
inline constexpr int Solid = 0x6803000E;
} // namespace dispid

// Event numbers of the event interface.
namespace eventid {
inline constexpr int Click = 1;
inline constexpr int MouseDown = 2;
inline constexpr int MouseUp = 3;
inline constexpr int MouseMove = 4;
inline constexpr int DblClick = 5;
} // namespace eventid

class PEAKBAR_EXPORT Glowbar : public QWidget, private GlowbarCoreListener {
    Q_OBJECT
public:
    static constexpr const char* kProgId = "peakbar.Glowbar";
    static constexpr const char* kClassId = "{5E7A0C43-9B1D-4F6E-A2C8-3D41B7E90F15}";
    static constexpr int kBorderWidth = 2; // pixels of the 3-D border on each side

    // Initialize. The host then applies InitProperties (a new instance) or ReadProperties (its design).
    explicit Glowbar(QWidget* parent = nullptr);
    ~Glowbar() override;

    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Properties in interface order.
    bool Gradient() const { return m_core->Gradient(); }
    void setGradient(bool v) { m_core->setGradient(v); }
    int PeakDelay() const { return m_core->PeakDelay(); }
    void setPeakDelay(int v) { m_core->setPeakDelay(v); }
    bool Reverse() const { return m_core->Reverse(); }
    void setReverse(bool v) { m_core->setReverse(v); }
    bool Solid() const { return m_core->Solid(); }
    void setSolid(bool v) { m_core->setSolid(v); }
    bool Horizontal() const { return m_core->Horizontal(); }
    // Exchanges the control's width and height on every set, also when the value does not change.
    void setHorizontal(bool v);
    int Level() const { return m_core->Level(); }
    void setLevel(int v) { m_core->setLevel(v); }
    int MidLevel() const { return m_core->MidLevel(); }
    void setMidLevel(int v) { m_core->setMidLevel(v); }
    int HiLevel() const { return m_core->HiLevel(); }
    void setHiLevel(int v) { m_core->setHiLevel(v); }
    int MaxLevel() const { return m_core->MaxLevel(); }
    void setMaxLevel(int v) { m_core->setMaxLevel(v); }
    bool ShowPeak() const { return m_core->ShowPeak(); }
    void setShowPeak(bool v) { m_core->setShowPeak(v); }
    std::int32_t BackColor() const { return m_core->BackColor(); }
    void setBackColor(std::int32_t c) { m_core->setBackColor(c); }
    std::int32_t LowColor() const { return m_core->LowColor(); }
    void setLowColor(std::int32_t c) { m_core->setLowColor(c); }
    std::int32_t MidColor() const { return m_core->MidColor(); }
    void setMidColor(std::int32_t c) { m_core->setMidColor(c); }
    std::int32_t HiColor() const { return m_core->HiColor(); }
    void setHiColor(std::int32_t c) { m_core->setHiColor(c); }
    bool Border() const { return m_core->Border(); }
    void setBorder(bool v);

    // Late-bound access. Booleans travel as 16-bit integers (True = -1). Unknown identifiers or names
    // return an invalid QVariant / false.
    static int dispIdOfName(const QString& name);
    QVariant GetProperty(int dispId) const;
    bool SetProperty(int dispId, const QVariant& value);
    QVariant GetProperty(const QString& name) const { return GetProperty(dispIdOfName(name)); }
    bool SetProperty(const QString& name, const QVariant& value) {
        return SetProperty(dispIdOfName(name), value);
    }

    // Test hooks: the drawn bar (client area pixels), one tick of the peak timer, and the inner state.
    // With the manual peak timer on (for every instance), the 10 ms timer never runs by itself: a test steps
    // it with tickPeakTimer() while peakTimerRunning() says it would be running.
    static void setManualPeakTimer(bool on);
    const QImage& backBuffer() const { return m_core->backBuffer(); }
    void tickPeakTimer();
    bool peakTimerRunning() const;
    const GlowbarCore& core() const { return *m_core; }

signals:
    void Click();
    void DblClick();
    // Button (1 left, 2 right, 4 middle), Shift (1 Shift, 2 Ctrl, 4 Alt), X and Y in pixels.
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    // The host's property-changed notice (a designer saves the property).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void propertyChanged(const QString& name) override;
    void clkChanged(bool on) override;
    void bufferChanged() override;
    void updateSurfaceSize();
    QPointF clientPos(const QPointF& widgetPos) const;

    std::unique_ptr<GlowbarCore> m_core;
    QTimer* m_clk = nullptr;
    bool m_pressedLeft = false;
};

} // namespace peakbar
