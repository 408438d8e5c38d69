/*
 * Splits a remaining time into single digits and puts them on the labels of the big display.
 * DigitsFor does the arithmetic without touching a control, and ShowDigits writes its result. The
 * warning functions colour the same digits and take the blink timer's Enabled as the record of
 * whether a warning runs. Labels are written only when text, visibility or colour differs, so
 * repeated calls with the same time change nothing.
 */
#include "mainwindow/remaining_display.h"

#include <cmath>
#include <cstdio>

#include "core/config/settings_values.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"

namespace sr::mainwindow {
namespace {

void setCaption(ui::Label* l, const std::string& text) {
    if (l) {
        const QString t = QString::fromStdString(text);
        if (l->Caption() != t)
            l->setCaption(t);
    }
}

void setVisible(ui::Label* l, bool on) {
    if (l && l->Visible() != on)
        l->setVisible(on);
}

} // namespace

// 75.34 s gives M 1 and S 15, shown as 1:15.34; 754 s gives 12 minutes, so minD is 1 and min is 2.
// The 0.1 s test comes before the rounding, unlike in TickSeconds, so 0.096 gives 0 here.
DisplayDigits DigitsFor(double remaining, bool hundredths) {
    // T: the remaining time as text, "0" below 0.1 s; R its value in hundredths.
    const double R = remaining < 0.1 ? 0.0 : std::round(remaining * 100.0) / 100.0;
    DisplayDigits d;
    const auto M = static_cast<long long>(std::floor(R / 60.0));
    const long long S = static_cast<long long>(std::floor(R)) - 60 * M;
    char sec[8];
    std::snprintf(sec, sizeof sec, "%02lld", S);
    if (R >= 60) {
        const std::string m = std::to_string(M);
        if (m.size() == 1) {
            // Only the visibility is set. The digit's text stays unset, and ShowDigits then leaves
            // the caption of the hidden label as it was.
            d.minDVisible = false;
            d.minCVisible = false;
        } else if (m.size() == 2) {
            d.minD = m.substr(0, 1);
            d.minDVisible = true;
            d.minCVisible = false;
        } else if (m.size() == 3) {
            d.minC = m.substr(0, 1);
            d.minD = m.substr(1, 1);
            d.minCVisible = d.minDVisible = true;
        }
        d.min = m.substr(m.size() - 1);
        d.minVisible = true;
        // GCC 12 sees an impossible overlap in the inlined string copy.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        d.sepms = ":";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    } else {
        d.minCVisible = d.minDVisible = false;
        d.minVisible = false;
        d.sepms.clear();
    }
    d.secD = std::string(1, sec[0]);
    d.secU = std::string(1, sec[1]);
    // R written with two decimals: the first and second decimal digits.
    char two[32];
    // R was rounded before the minutes and seconds were taken from it, so the parts agree: 59.996
    // becomes 1:00.00 and not 59 seconds beside .00.
    std::snprintf(two, sizeof two, "%.2f", R);
    const std::string t(two);
    const std::size_t dot = t.find('.');
    d.misD = t.substr(dot + 1, 1);
    d.misC = hundredths ? t.substr(dot + 2, 1) : std::string();
    return d;
}

std::string DigitsText(const DisplayDigits& d) {
    std::string out;
    if (d.minCVisible.value_or(false))
        out += d.minC.value_or("");
    if (d.minDVisible.value_or(false))
        out += d.minD.value_or("");
    if (d.minVisible)
        out += d.min;
    out += d.sepms + d.secD + d.secU + "." + d.misD + d.misC;
    return out;
}

// An unset optional leaves its label alone. Captions are written before a label is shown, so a
// digit does not appear with its old text.
void ShowDigits(const GridState& grid, const DisplayDigits& d) {
    const MainControls& c = GridControls(grid);
    if (d.minC)
        setCaption(c.lblPosMinC, *d.minC);
    if (d.minCVisible)
        setVisible(c.lblPosMinC, *d.minCVisible);
    if (d.minD)
        setCaption(c.lblPosMinD, *d.minD);
    if (d.minDVisible)
        setVisible(c.lblPosMinD, *d.minDVisible);
    if (d.minVisible)
        setCaption(c.lblPosMin, d.min);
    setVisible(c.lblPosMin, d.minVisible);
    setCaption(c.sepms, d.sepms);
    setCaption(c.lblPosSecD, d.secD);
    setCaption(c.lblPosSecU, d.secU);
    setCaption(c.lblPosMisD, d.misD);
    setCaption(c.lblPosMisC, d.misC);
}

// Stops the timer and restores the colour itself; a later StopWarning finds the timer off and does
// nothing.
void ShowZeroAfterWarning(const GridState& grid, ui::Timer& warnBlink, const config::Settings& s,
                          bool hundredths) {
    warnBlink.setEnabled(false);
    const MainControls& c = GridControls(grid);
    for (ui::Label* l : {c.lblPosMinC, c.lblPosMinD, c.lblPosMin})
        setVisible(l, false);
    setCaption(c.sepms, "");
    setCaption(c.lblPosSecD, "0");
    setCaption(c.lblPosSecU, "0");
    setCaption(c.lblPosMisD, "0");
    setCaption(c.lblPosMisC, hundredths ? "0" : "");
    SetDigitColour(grid, s.CountDownColor);
}

void SetDigitColour(const GridState& grid, int colour) {
    for (ui::Label* l : GridControls(grid).timeDigits())
        if (l && l->ForeColor() != ui::OleColor(colour))
            l->setForeColor(colour);
}

// The early return keeps the digits from being set back to RemainColor on each tick while the
// timer runs.
void StartWarning(const GridState& grid, ui::Timer& t, const config::Settings& s) {
    if (t.Enabled())
        return;
    t.setEnabled(true);
    SetDigitColour(grid, s.RemainColor);
}

void StopWarning(const GridState& grid, ui::Timer& t, const config::Settings& s) {
    if (!t.Enabled())
        return;
    t.setEnabled(false);
    SetDigitColour(grid, s.CountDownColor);
}

} // namespace sr::mainwindow
