// The normal view's bottom band and the tab contents: the worked examples as tables.
#include "mainwindow/panel_layout.h"
#include "mainwindow/tab_contents.h"

#include <gtest/gtest.h>

#include <map>

#include "mainwindow/main_controls.h"
#include "platform/ui/form.h"

using namespace sr::mainwindow;

namespace {

// Expected places for one client width. A panelWidth of 0 means that the row does not check the
// panel, and micLeft counts only when mic is true.
struct TabCase {
    std::int32_t width;
    bool mic;
    std::int32_t tab, panelLeft, panelWidth, micLeft;
};

// The four tabs' controls, each a control of its design name.
struct TabControls {
    // Declared before m, so the form exists when the constructor asks it for controls. The
    // pointers in m are used while this struct, and with it the form, is alive.
    sr::ui::Form form{QStringLiteral("frmMain")};
    MainControls m;
    // Taking the member by reference lets T follow from its declared type, so each control is
    // created as the class MainControls expects. The name must match the design name because the
    // tests look places up by it.
    template <class T> void make(T*& member, const char* name) {
        member = form.add<T>(QString::fromLatin1(name));
    }
    TabControls() {
        make(m.ckAssign, "ckAssign");
        make(m.btDelPal, "btDelPal");
        make(m.btSave, "btSave");
        make(m.btNew, "btNew");
        make(m.lstPal, "lstPal");
        make(m.txtSave, "txtSave");
        make(m.PalNameCar, "PalNameCar");
        make(m.ckTmAnnAM, "ckTmAnnAM");
        make(m.b_tmAnJinAM, "b_tmAnJinAM");
        make(m.ckTmAnn, "ckTmAnn");
        make(m.b_tmAnJin, "b_tmAnJin");
        make(m.cmbStream, "cmbStream");
        make(m.SlideVolLive, "SlideVolLive");
        make(m.ckNoAutomixLive, "ckNoAutomixLive");
        make(m.txtConDisp, "txtConDisp");
        make(m.ckPlayStream, "ckPlayStream");
        make(m.ckMixByTa, "ckMixByTa");
        make(m.btRemUrl, "btRemUrl");
        make(m.ckPlayStopI, "ckPlayStopI");
        make(m.ckAutoRepI, "ckAutoRepI");
        make(m.ckTouchI, "ckTouchI");
        make(m.ckNoStopI, "ckNoStopI");
        make(m.ckLoopI, "ckLoopI");
        make(m.ckFXI, "ckFXI");
        make(m.ckColorI, "ckColorI");
        make(m.btSettings, "btSettings");
        make(m.ps_LED, "ps_LED");
        make(m.ar_LED, "ar_LED");
        make(m.tc_LED, "tc_LED");
        make(m.ns_LED, "ns_LED");
        make(m.fx_LED, "fx_LED");
    }
};

} // namespace

// The parts stand side by side, 120 apart. Without a microphone the tabs take 120 + 4 * 1350 =
// 5520, so the panel starts at 5640 and runs to 11880. With one, the tabs end at 120 + 4 * 1245 =
// 5100, the microphone frame starts at 5220 and the panel moves on to 6765.
TEST(MainwindowTabArea, TabWidthPanelAndMicrophoneFrameByClientWidth) {
    const TabCase cases[] = {
        {12000, false, 1350, 5640, 6240, 0},
        {12000, true, 1245, 6765, 5115, 5220}, // floor(5017.5) / 4 rounds to 1254, snaps to 1245
        {13095, false, 1485, 0, 0, 0},         // 1486.75 rounds to 1487, snaps to 1485
    };
    for (const TabCase& c : cases) {
        TabAreaInput in;
        in.clientWidth = c.width;
        in.clientHeight = 8000;
        in.micInUse = c.mic;
        const TabArea a = ComputeTabArea(in);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(a.tabWidth, c.tab);
        EXPECT_EQ(a.tabFrame.width, 4 * c.tab);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a.tabButtons[std::size_t(i)].left, 120 + i * c.tab); // the buttons touch
        EXPECT_EQ(a.micVisible, c.mic);
        if (c.panelWidth) {
            EXPECT_EQ(a.panel.left, c.panelLeft);
            EXPECT_EQ(a.panel.width, c.panelWidth);
            EXPECT_EQ(a.panel.left + a.panel.width, c.width - 120);
        }
        if (c.mic) {
            EXPECT_EQ(a.mic.left, c.micLeft);
        }
        // The panel's bottom stands 120 above the window's; the tab buttons end level with it.
        EXPECT_EQ(a.panel.top, 8000 - 2535 - 120);
        EXPECT_EQ(a.tabButtons[0].bottom(), a.panel.top + 2535);
        EXPECT_EQ(a.tabFrame.top, a.panel.top);
    }
}

// Widths are held at 0 when the margins alone exceed the window, for the panel's own columns too.
TEST(MainwindowTabArea, AWindowNarrowerThanTheBandGivesNoNegativeWidth) {
    TabAreaInput in;
    in.clientWidth = 900;
    in.clientHeight = 1000;
    in.micInUse = true;
    const TabArea a = ComputeTabArea(in);
    EXPECT_EQ(a.tabWidth, 0);
    EXPECT_EQ(a.panel.width, 0);
    EXPECT_EQ(ComputePanelColumns(300).buttonWidth, 0);
}

// The second column starts at 120 plus the pitch, and each later one a pitch further: 1530, 2940,
// 4350, 5760 for a pitch of 1410. A pitch such as 1197 is not a whole number of pixels, so the
// lefts may fall between pixels while the button width stays a multiple of 15.
TEST(MainwindowPanelColumns, FiveColumnsFromThePanelWidth) {
    struct Case {
        std::int32_t panel, pitch, lefts[4], button, display;
    } const cases[] = {
        {7200, 1410, {1530, 2940, 4350, 5760}, 1290, 4095},
        {6135, 1197, {1317, 2514, 3711, 4908}, 1080, 3465},
    };
    for (const Case& c : cases) {
        const PanelColumns p = ComputePanelColumns(c.panel);
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(p.pitch, c.pitch);
        EXPECT_EQ(p.autoRepLeft, c.lefts[0]);
        EXPECT_EQ(p.touchLeft, c.lefts[1]);
        EXPECT_EQ(p.autoMixLeft, c.lefts[2]);
        EXPECT_EQ(p.stopLeft, c.lefts[3]);
        // The display shares its left edge with the second column.
        EXPECT_EQ(p.displayLeft, c.lefts[0]);
        EXPECT_EQ(p.buttonWidth, c.button);
        EXPECT_EQ(p.displayWidth, c.display);
    }
    EXPECT_EQ(ComputePanelColumns(7200).stopLeft + 1290, 7050); // STOP ALL ends 150 inside the panel
}

TEST(MainwindowPanelColumns, InitHomesFollowTheSearchButton) {
    // Indexes the homes by control name. A name listed twice would keep its last entry, and at()
    // throws on a missing one, which fails the test.
    auto byName = [](bool search) {
        std::map<std::string, ControlHome> m;
        for (const ControlHome& h : NormalViewHomes(search))
            m[h.name] = h;
        return m;
    };
    const auto on = byName(true), off = byName(false);
    EXPECT_EQ(on.at("btUp").height, 735);
    EXPECT_EQ(on.at("btDn").top, 1675);
    // Without the search button, up and down share its room: each grows from 735 to 1095, and the
    // down button ends at 1320 + 1095 = 2415, 120 above the bottom of the 2535 high panel.
    EXPECT_EQ(off.at("btUp").height, 1095);
    EXPECT_EQ(off.at("btDn").top, 1320);
    EXPECT_EQ(off.at("btDn").height, 1095);
    EXPECT_EQ(on.at("btSettings").container, "fraTab");
    EXPECT_EQ(on.at("btSettings").tab, 3);
    EXPECT_EQ(on.at("lstPal").tab, 0);
    EXPECT_EQ(on.at("ckTmAnn").face, "ROVEViz");
    EXPECT_TRUE(on.at("btExit").bold);
    EXPECT_EQ(on.at("btMicPush").container, "fraMic");
}

TEST(MainwindowTabContents, EachTabSpreadsItsControlsAcrossTheFrame) {
    const TabControls controls;
    // Keys the places by object name, which means following p.control. It therefore needs the
    // controls made by TabControls and would not work with an empty MainControls.
    auto places = [&](int tab, std::int32_t w) {
        std::map<std::string, TabPlace> m;
        for (const TabPlace& p : ComputeTabContents(controls.m, tab, w, 15))
            m[p.control->objectName().toStdString()] = p;
        return m;
    };
    const auto t0 = places(0, 5445), t1 = places(1, 5445), t2 = places(2, 5445), t3 = places(3, 5445);
    // Columns of 1320 with gaps of 120 give 120, 1560 and 3000. The list fills the rest, 5445 -
    // 3000 - 120 = 2325, and txtSave spans two columns and their gap, 2 * 1320 + 120 = 2760.
    EXPECT_EQ(t0.at("ckAssign").width, 1320);
    EXPECT_EQ(t0.at("btNew").left, 1560);
    EXPECT_EQ(t0.at("lstPal").left, 3000);
    EXPECT_EQ(t0.at("lstPal").width, 2325);
    EXPECT_EQ(t0.at("txtSave").width, 2760);
    EXPECT_EQ(t1.at("ckTmAnnAM").left, 4200);
    EXPECT_EQ(t1.at("b_tmAnJinAM").left, 4200);
    EXPECT_EQ(t1.at("ckTmAnn").width, 2280);
    // The list, the slider and the second check box end 120 inside the frame.
    EXPECT_EQ(t2.at("cmbStream").width, 5445 - 2400 - 120);
    EXPECT_EQ(t2.at("SlideVolLive").width, 5445 - 1935 - 120);
    EXPECT_EQ(t2.at("ckNoAutomixLive").width, 5445 - 1950 - 120);
    EXPECT_EQ(t2.at("ckPlayStream").width, 1650);
    EXPECT_EQ(t2.at("ckMixByTa").left, 1890);
    EXPECT_EQ(t2.at("ckMixByTa").width, 1665);
    // One gap after the check box before it: 1890 + 1665 + 120 = 3675.
    EXPECT_EQ(t2.at("btRemUrl").left, 3675);
    // The columns are 1305 apart: a button of 1200 and a gap of 105. The LEDs are placed from the
    // same lefts, so they move with their buttons.
    const std::int32_t cols[] = {150, 1455, 2760, 4065};
    const char* const row1[] = {"ckPlayStopI", "ckAutoRepI", "ckTouchI", "ckNoStopI"};
    const char* const leds[] = {"ps_LED", "ar_LED", "tc_LED", "ns_LED"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(t3.at(row1[c]).left, cols[c]);
        EXPECT_EQ(t3.at(row1[c]).width, 1200);
        EXPECT_EQ(t3.at(leds[c]).left, cols[c] + 360);
        EXPECT_EQ(t3.at(leds[c]).top, 180);
    }
    EXPECT_EQ(t3.at("btSettings").left, 4065);
    // This LED is placed from the right edge of the second column's button instead, 330 inside it.
    EXPECT_EQ(t3.at("fx_LED").left, 1455 + 1200 - 330);
    // Tabs count from 0 to 3; a number past the last yields no places and no failure.
    EXPECT_TRUE(ComputeTabContents(controls.m, 4, 5445, 15).empty());
}

TEST(MainwindowTabContents, ButtonWidthsSnapToWholePixels) {
    // Tab 0 rounds before snapping, tab 3 rounds down.
    struct Case {
        // Widths of 5460 and 5445 differ by a single pixel, yet the buttons on both tabs lose a
        // whole 15 twips, because a quarter of that pixel is enough to drop below the next
        // multiple. One twip more than 5445 changes nothing.
        std::int32_t width, tab0, tab3;
    } const cases[] = {{5460, 1335, 1215}, {5445, 1320, 1200}, {5446, 1320, 1200}};
    // No controls are made, as the widths do not depend on them. Just the first place's width is
    // read, and its control pointer is left alone.
    const MainControls none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ComputeTabContents(none, 0, c.width, 15).front().width, c.tab0);
        EXPECT_EQ(ComputeTabContents(none, 3, c.width, 15).front().width, c.tab3);
    }
}
