#include "mainwindow/tab_contents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {
namespace {

std::int32_t nonNegative(std::int32_t v) {
    return std::max(v, 0);
}

} // namespace

std::vector<TabPlace> ComputeTabContents(int tab, std::int32_t w, std::int32_t twipsPerPixel,
                                         const TabDesign& d) {
    const std::int32_t p = std::max(twipsPerPixel, 1);
    std::vector<TabPlace> out;
    switch (tab) {
    case 0: {
        const std::int32_t b = nonNegative(SnapDown(RoundEven((w - 120) / 4.0), p));
        out.push_back({"ckAssign", 120, b});
        out.push_back({"btDelPal", 120, b});
        out.push_back({"btSave", 120 + b + 120, b});
        out.push_back({"btNew", 120 + b + 120, b});
        out.push_back({"lstPal", 120 + b + 120 + b + 120, nonNegative(w - 2 * b - 480)});
        out.push_back({"txtSave", 120, 2 * b + 120});
        out.push_back({"PalNameCar", 120, 2 * b + 120});
        break;
    }
    case 1: {
        const std::int32_t amLeft = w - d.ckTmAnnAMWidth - 120;
        const std::int32_t width = nonNegative(w - d.ckTmAnnLeft - d.ckTmAnnAMWidth - 240);
        out.push_back({"ckTmAnnAM", amLeft});
        out.push_back({"b_tmAnJinAM", amLeft});
        out.push_back({"ckTmAnn", -1, width});
        out.push_back({"b_tmAnJin", -1, width});
        break;
    }
    case 2: {
        out.push_back({"cmbStream", -1, nonNegative(w - d.streamLeft - 120)});
        out.push_back({"SlideVolLive", -1, nonNegative(w - d.volumeLeft - 120)});
        out.push_back({"ckNoAutomixLive", -1, nonNegative(w - d.noAutomixLeft - 120)});
        out.push_back({"txtConDisp", -1, nonNegative(w - 240)});
        const std::int32_t c = nonNegative(SnapDown(RoundEven(std::floor(double(w - 480)) / 3), p));
        const std::int32_t mixWidth = nonNegative(w - 2 * c - 480);
        out.push_back({"ckPlayStream", -1, c});
        out.push_back({"ckMixByTa", c + 240, mixWidth});
        out.push_back({"btRemUrl", c + 240 + mixWidth + 120, c});
        break;
    }
    case 3: {
        const std::int32_t dw = nonNegative(SnapDown(std::floor((w - 120) / 4.0 - 120), p));
        static const char* const kRow1[] = {"ckPlayStopI", "ckAutoRepI", "ckTouchI", "ckNoStopI"};
        static const char* const kRow2[] = {"ckLoopI", "ckFXI", "ckColorI", "btSettings"};
        static const char* const kLeds[] = {"ps_LED", "ar_LED", "tc_LED", "ns_LED"};
        std::int32_t left = 150;
        for (int col = 0; col < 4; ++col) {
            out.push_back({kRow1[col], left, dw});
            out.push_back({kRow2[col], left, dw});
            out.push_back({kLeds[col], left + 360, -1, d.ledTops[col] + 60});
            if (col == 1)
                out.push_back({"fx_LED", left + dw - 330, -1, d.fxTop + 60});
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
        if (settings.MinimalView == 1 || f.WindowState() == 1 || tab < 0 || tab > 3)
            return;
        QWidget* frame = f.fixed.fraTab[std::size_t(tab)];
        if (!frame)
            return;
        const MainControls& m = f.fixed;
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
        for (const TabPlace& p : ComputeTabContents(tab, width, RoundEven(ui::TwipsPerPixel()), d)) {
            QWidget* c = f.control(QString::fromStdString(p.name));
            // Only the controls that live in this tab move (btSettings is borrowed by the minimal view).
            if (!c || c->parentWidget() != frame)
                continue;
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
