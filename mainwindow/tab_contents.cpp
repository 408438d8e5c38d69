/*
 * Splits the width of a tab frame into columns of controls and applies the result to the main
 * window. ComputeTabContents is pure arithmetic in twips: it names controls and returns places
 * without touching a widget. TabDraw reads the current design values from the controls, passes
 * them in and writes the places back. None of the values it reads is one it writes for the same
 * control, so drawing again at the same width gives the same layout.
 */
#include "mainwindow/tab_contents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_controls.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {
namespace {

// A frame narrower than its margins would give a negative width, which TabDraw takes as "leave as
// it is"; zero makes the control collapse instead.
std::int32_t nonNegative(std::int32_t v) {
    return std::max(v, 0);
}

} // namespace

std::vector<TabPlace> ComputeTabContents(const MainControls& m, int tab, std::int32_t w,
                                         std::int32_t twipsPerPixel, const TabDesign& d) {
    // The snapping step must be at least one twip to have multiples.
    const std::int32_t p = std::max(twipsPerPixel, 1);
    std::vector<TabPlace> out;
    switch (tab) {
    case 0: {
        // Two button columns and a list, with gaps of 120. At w = 6000 and p = 15, b = 5880 / 4 =
        // 1470: the columns start at 120 and 1710, the list at 3300 with width 2580, ending at
        // 5880.
        const std::int32_t b = nonNegative(SnapDown(RoundEven((w - 120) / 4.0), p));
        out.push_back({m.ckAssign, 120, b});
        out.push_back({m.btDelPal, 120, b});
        out.push_back({m.btSave, 120 + b + 120, b});
        out.push_back({m.btNew, 120 + b + 120, b});
        out.push_back({m.lstPal, 120 + b + 120 + b + 120, nonNegative(w - 2 * b - 480)});
        // Spans both button columns and the gap between them.
        out.push_back({m.txtSave, 120, 2 * b + 120});
        out.push_back({m.PalNameCar, 120, 2 * b + 120});
        break;
    }
    case 1: {
        const std::int32_t amLeft = w - d.ckTmAnnAMWidth - 120;
        // Stops the left button 120 short of the AM button. With the default design and w = 6000,
        // the AM button starts at 4755 and the left one runs from 1800 to 4635.
        const std::int32_t width = nonNegative(w - d.ckTmAnnLeft - d.ckTmAnnAMWidth - 240);
        out.push_back({m.ckTmAnnAM, amLeft});
        out.push_back({m.b_tmAnJinAM, amLeft});
        out.push_back({m.ckTmAnn, -1, width});
        out.push_back({m.b_tmAnJin, -1, width});
        break;
    }
    case 2: {
        out.push_back({m.cmbStream, -1, nonNegative(w - d.streamLeft - 120)});
        out.push_back({m.SlideVolLive, -1, nonNegative(w - d.volumeLeft - 120)});
        out.push_back({m.ckNoAutomixLive, -1, nonNegative(w - d.noAutomixLeft - 120)});
        out.push_back({m.txtConDisp, -1, nonNegative(w - 240)});
        // The outer two buttons get a snapped third and the middle one takes the remainder. At w =
        // 6000 and p = 15, 1840 snaps to 1830, the middle is 1860 wide and the last button ends at
        // 5880.
        const std::int32_t c = nonNegative(SnapDown(RoundEven(std::floor(double(w - 480)) / 3), p));
        const std::int32_t mixWidth = nonNegative(w - 2 * c - 480);
        out.push_back({m.ckPlayStream, -1, c});
        out.push_back({m.ckMixByTa, c + 240, mixWidth});
        out.push_back({m.btRemUrl, c + 240 + mixWidth + 120, c});
        break;
    }
    case 3: {
        // At w = 6000 and p = 15, dw is 1350 and the columns start at 150, 1605, 3060 and 4515.
        const std::int32_t dw = nonNegative(SnapDown(std::floor((w - 120) / 4.0 - 120), p));
        const std::array<QWidget*, 4> row1 = {m.ckPlayStopI, m.ckAutoRepI, m.ckTouchI, m.ckNoStopI};
        const std::array<QWidget*, 4> row2 = {m.ckLoopI, m.ckFXI, m.ckColorI, m.btSettings};
        const std::array<QWidget*, 4> leds = {m.ps_LED, m.ar_LED, m.tc_LED, m.ns_LED};
        std::int32_t left = 150;
        for (std::size_t col = 0; col < 4; ++col) {
            out.push_back({row1[col], left, dw});
            out.push_back({row2[col], left, dw});
            out.push_back({leds[col], left + 360, -1, d.ledTops[col] + 60});
            if (col == 1)
                out.push_back({m.fx_LED, left + dw - 330, -1, d.fxTop + 60});
            left += dw + 105;
        }
        break;
    }
    default:
        break;
    }
    return out;
}

void TabDraw(const config::Settings& settings, int tab) {
    Trap("frmMain.TabDraw", [&] {
        frmMain& f = MainForm();
        // The range check on tab must come before it indexes fraTab.
        if (settings.MinimalView == 1 || f.WindowState() == 1 || tab < 0 || tab > 3)
            return;
        QWidget* frame = f.fixed.fraTab[std::size_t(tab)];
        if (!frame)
            return;
        const MainControls& m = f.fixed;
        // A control that does not exist keeps the default from TabDesign.
        TabDesign d;
        if (auto* c = m.ckTmAnn)
            d.ckTmAnnLeft = RoundEven(ui::geometry::left(c));
        if (auto* c = m.ckTmAnnAM)
            d.ckTmAnnAMWidth = RoundEven(ui::geometry::width(c));
        const std::array<QWidget*, 4> row1 = {m.ckPlayStopI, m.ckAutoRepI, m.ckTouchI, m.ckNoStopI};
        for (std::size_t i = 0; i < row1.size(); ++i)
            if (auto* c = row1[i])
                d.ledTops[i] = RoundEven(ui::geometry::top(c));
        if (auto* c = m.ckFXI)
            d.fxTop = RoundEven(ui::geometry::top(c));
        if (auto* c = m.cmbStream)
            d.streamLeft = RoundEven(ui::geometry::left(c));
        if (auto* c = m.SlideVolLive)
            d.volumeLeft = RoundEven(ui::geometry::left(c));
        if (auto* c = m.ckNoAutomixLive)
            d.noAutomixLeft = RoundEven(ui::geometry::left(c));
        const std::int32_t width = RoundEven(ui::geometry::width(frame));
        for (const TabPlace& p : ComputeTabContents(m, tab, width, RoundEven(ui::TwipsPerPixel()), d)) {
            QWidget* c = p.control;
            // Only the controls that live in this tab move (btSettings is borrowed by the minimal view).
            if (!c || c->parentWidget() != frame)
                continue;
            // Zero is a real place; only negative values leave the property alone.
            if (p.left >= 0)
                ui::geometry::setLeft(c, p.left);
            if (p.width >= 0)
                ui::geometry::setWidth(c, p.width);
            if (p.top >= 0)
                ui::geometry::setTop(c, p.top);
        }
    });
}

} // namespace sr::mainwindow
