/*
 * Computes twip positions and sizes for the tab buttons, microphone frame and panel along the
 * window's bottom edge. The functions share no state: ComputeTabArea divides the client width,
 * ComputePanelColumns splits a panel width such as the one it returns, and NormalViewHomes lists
 * the fixed values that do not depend on the window size.
 */
#include "mainwindow/panel_layout.h"

#include <algorithm>
#include <cmath>

namespace sr::mainwindow {
namespace {

// Takes 64 bits so that a subtraction can go far below zero before the clamp without overflowing.
std::int32_t nonNegative(std::int64_t v) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(v, 0));
}

} // namespace

TabArea ComputeTabArea(const TabAreaInput& in) {
    TabArea a;
    // Keeps the snapping step at one or more, even for a zero or negative input.
    const std::int32_t p = std::max(in.twipsPerPixel, 1);
    const double sw = in.clientWidth;
    // Four tabs share about half the width. A client of 15000 without the microphone gives 6900,
    // so tabs of 1725; with a microphone frame of 1425 it gives 6517.5, floored and quartered to
    // 1629, then snapped to 1620.
    const double half = in.micInUse ? (sw - in.micWidth + 660) / 2 - 600 : sw / 2 - 600;
    a.tabWidth = nonNegative(SnapDown(RoundEven(std::floor(half) / 4), p));

    a.panel.height = in.panelHeight;
    a.panel.top = in.clientHeight - in.panelHeight - 120;
    a.tabFrame = {in.tabFrameLeft, a.panel.top, 4 * a.tabWidth, 0};
    const std::int32_t tabTop = a.panel.top + in.panelHeight - in.tabButtonHeight;
    for (int i = 0; i < 4; ++i)
        a.tabButtons[std::size_t(i)] = {in.tabFrameLeft + i * a.tabWidth, tabTop, a.tabWidth,
                                        in.tabButtonHeight};

    const std::int32_t w0 = a.tabFrame.width;
    // The 480 is four margins of 120, which counts the tab frame's left as 120. At 15000 the panel
    // is 6615 wide from 8265, and the microphone frame starts at 6720.
    if (in.micInUse) {
        a.panel.width = nonNegative(std::int64_t(in.clientWidth) - in.micWidth - w0 - 480);
        a.panel.left = in.clientWidth - a.panel.width - 120;
        a.micVisible = true;
        a.mic = {a.panel.left - in.micWidth - 120, a.panel.top, in.micWidth, in.panelHeight};
    } else {
        a.panel.width = nonNegative(std::int64_t(in.clientWidth) - w0 - 360);
        a.panel.left = in.clientWidth - a.panel.width - 120;
    }
    return a;
}

PanelColumns ComputePanelColumns(std::int32_t panelWidth) {
    PanelColumns c;
    const double p = panelWidth;
    // A panel of 7740 has a pitch of 1518 and columns at 120, 1638, 3156, 4674 and 6192, with
    // buttons of 1407 snapped to 1395.
    c.pitch = RoundEven((p - 150) / 5);
    c.autoRepLeft = RoundEven((p - 150) / 5 + 120);
    c.touchLeft = c.autoRepLeft + c.pitch;
    c.autoMixLeft = c.touchLeft + c.pitch;
    c.stopLeft = c.autoMixLeft + c.pitch;
    c.buttonWidth = nonNegative(SnapDown(RoundEven((p - 705) / 5), 15));
    c.displayLeft = c.autoRepLeft;
    c.displayWidth = 3 * c.buttonWidth + 225;
    return c;
}

std::vector<ControlHome> NormalViewHomes(bool search) {
    const char* sans = "MS Sans Serif";
    std::vector<ControlHome> h;
    h.push_back({"btExit", "fraPanel", -1, -1, 120, -1, 1095, "Arial", 12, true, false});
    h.push_back({"btSettings", "fraTab", 3, -1, 1080, -1, 855, sans, 8, false, false});
    h.push_back({"btStop", "fraPanel", -1, -1, 1320, -1, 1095, "Arial", 12, true, false});
    for (const char* t : {"ckAutoRep", "ckTouch", "ckAutoMix"})
        h.push_back({t, "fraPanel", -1, -1, -1, -1, -1, sans, 8, false, true});
    // With search on, btUp spans 120 to 855 and btDn 1675 to 2410, leaving room for btSearch at
    // 960 to 1590. Without it they fill 120 to 1215 and 1320 to 2415.
    h.push_back({"btUp", "fraPanel", -1, 120, 120, -1, search ? 735 : 1095, sans, 8, false, false});
    h.push_back({"lstPal", "fraTab", 0, 3000, 120, -1, 1815, "", 0, false, false});
    h.push_back(
        {"btDn", "fraPanel", -1, 120, search ? 1675 : 1320, -1, search ? 735 : 1095, sans, 8, false, false});
    h.push_back({"picDispBack", "fraPanel", -1, -1, 120, -1, -1, "", 0, false, false});
    h.push_back({"btSearch", "fraPanel", -1, 120, 960, -1, 630, sans, 8, false, false});
    h.push_back({"ckPlayStream", "fraTab", 2, 120, 1080, -1, 495, sans, 8, false, true});
    h.push_back({"ckTmAnn", "fraTab", 1, 1800, 120, -1, 855, "ROVEViz", 8, false, true});
    h.push_back({"b_tmAnJin", "fraTab", 1, 1800, 1080, -1, 855, sans, 8, false, true});
    h.push_back({"btMicTO", "fraMic", -1, 120, 120, 1215, 1095, sans, 8, false, true});
    h.push_back({"btMicPush", "fraMic", -1, 120, 1320, 1215, 1095, sans, 8, false, true});
    h.push_back({"MicOL", "fraMic", -1, -1, -1, -1, -1, "", 0, false, true});
    return h;
}

} // namespace sr::mainwindow
