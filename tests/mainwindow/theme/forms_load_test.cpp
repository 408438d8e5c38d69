/*
 * Checks how settings become visible state when a window is filled, first through the small pure
 * functions and then through FormsLoad on real controls. The pure functions decide list colours,
 * meter marks, timer intervals, the touch and autorepeat pair, and what the delete key acts on.
 * FormsLoad picks the window by its name and reaches the shortcut list and the update window
 * through the ThemedWindows object held by the theme, so that pointer has to be set before the
 * call. Filling is expected to be repeatable: a second call creates no controls.
 */
#include "mainwindow/forms_load.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "core/config/settings_values.h"
#include "mainwindow/delete_key.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "peakbar/glowbar.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/geometry.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/support/installing.h"

using namespace sr;
using namespace sr::mainwindow;
using sr::mainwindow::testing::WindowTest;
using sr::mainwindow::testing::writeFile;

TEST(FormFill, PaletteListColoursByTheTwoOptions) {
    // With dark at 1 the two palette colours are used, and rev decides which of them is the
    // background. Other dark values give plain black and white, as the row with 2 shows, while a
    // rev of 5 still counts as reversed.
    struct Case {
        int dark, rev;
        std::int32_t back, fore;
    } const cases[] = {{1, 1, 0x00FFFF, 0x000040},
                       {1, 0, 0x000040, 0x00FFFF},
                       {0, 1, 0, 0xFFFFFF},
                       {0, 0, 0xFFFFFF, 0},
                       {2, 5, 0, 0xFFFFFF}};
    for (const Case& c : cases) {
        const ListColours l = PaletteListColours(c.dark, c.rev, 0x00FFFF, 0x000040);
        EXPECT_EQ(l.back, c.back) << c.dark << "," << c.rev;
        EXPECT_EQ(l.fore, c.fore) << c.dark << "," << c.rev;
    }
}

TEST(FormFill, MeterMarksReachTheComputedZonesWhateverTheMeterHeld) {
    // The design's marks (high 90) and a later fill (high 270) both end at 210 and 270.
    for (int held : {90, 270, 300}) {
        // The marks are percentages of the maximum: 70 of 300 is 210 and 90 of 300 is 270. The
        // mark already held changes only the order of writing: 210 is not below 90, so the high
        // mark goes first, but it is below 270, so the middle one does.
        const MeterMarks m = MeterZoneMarks(70, 90, 300, held);
        EXPECT_EQ(m.mid, 210);
        EXPECT_EQ(m.hi, 270);
        EXPECT_EQ(m.hiFirst, 210 >= held) << held;
    }
    EXPECT_EQ(MeterZoneMarks(12.5, 90, 100, 90).mid, 12) << "halves go to the even neighbour";

    // Through the real control: the order keeps the clamp from lowering the mid mark.
    peakbar::Glowbar meter;
    meter.setMaxLevel(1000);
    meter.setMidLevel(60);
    meter.setHiLevel(90);
    meter.setMaxLevel(300);
    const MeterMarks m = MeterZoneMarks(70, 90, 300, meter.HiLevel());
    if (m.hiFirst)
        meter.setHiLevel(m.hi), meter.setMidLevel(m.mid);
    else
        meter.setMidLevel(m.mid), meter.setHiLevel(m.hi);
    EXPECT_EQ(meter.MidLevel(), 210);
    EXPECT_EQ(meter.HiLevel(), 270);
}

TEST(FormFill, TimersAndToggles) {
    // A higher speed gives a shorter interval, and the results at 0 and 11 show the limits of 100
    // and 10.
    EXPECT_EQ(MeterTimerInterval(7), 40);
    EXPECT_EQ(MeterTimerInterval(10), 10);
    EXPECT_EQ(MeterTimerInterval(11), 10) << "a speed past the scale runs at its end";
    EXPECT_EQ(MeterTimerInterval(0), 100);
    EXPECT_EQ(ResolveGlobalToggles(1, 1).touch, 1);
    EXPECT_EQ(ResolveGlobalToggles(1, 1).autorepeat, 0) << "touch play wins";
    EXPECT_EQ(ResolveGlobalToggles(0, 1).autorepeat, 1);
}

TEST(DeleteKey, TargetByTheLastControlAndTheTab) {
    // A slot number in the control's name beats both the tab and lastSlot. Any other named control
    // leads to the palette on tab 0 only, and an empty name leads nowhere. The match is
    // case-sensitive, so b_jingle-3 is not taken for a button. The slot stays 0 unless the target
    // is a jingle.
    struct Case {
        const char* last;
        int tab, lastSlot;
        DeleteTarget::Kind kind;
        int slot;
    } const cases[] = {
        {"b_Jingle-17", 2, 3, DeleteTarget::Jingle, 17}, {"b_Jingle-101", 0, -1, DeleteTarget::Jingle, 101},
        {"b_Jingle", 0, 7, DeleteTarget::Jingle, 7}, // a release names no slot: the one released on
        {"b_Jingle", 0, -1, DeleteTarget::Nothing, 0},   {"btStop", 0, 7, DeleteTarget::Palette, 0},
        {"btStop", 1, -1, DeleteTarget::Nothing, 0},     {"", 0, 7, DeleteTarget::Nothing, 0},
        {"b_jingle-3", 1, -1, DeleteTarget::Nothing, 0}};
    for (const Case& c : cases) {
        const DeleteTarget t = DeleteTargetFor(c.last, c.tab, c.lastSlot);
        EXPECT_EQ(t.kind, c.kind) << c.last << " on tab " << c.tab;
        EXPECT_EQ(t.slot, c.slot) << c.last;
    }
}

class MainFillTest : public WindowTest {};

TEST_F(MainFillTest, TheMainWindowTakesTheSettingsAndASecondFillCreatesNothing) {
    // Touch and Autorepeat are both on to force the conflict between them, and VULowCol holds text
    // that is no colour, which the fill has to get past.
    writeFile(path("sr.ini"),
              "[Settings]\r\nDarkMode=1\r\nTouch=1\r\nAutorepeat=1\r\nAutoMix=2\r\n"
              "DarkLstPal=0\r\nRevLstPalCol=1\r\nBlinkWarn=32\r\nVUspeed=7\r\nDispspeed=70\r\n"
              "MinimalView=0\r\nDispCSec=0\r\nVUMid=70\r\nVUHi=90\r\nVULowCol=oops\r\n");
    showMainWindow();
    // Set before the fill because the meter marks are computed from it: 70 and 90 percent of 300
    // give the 210 and 270 expected below.
    values.VUMax = 300;
    const std::size_t before = MainForm().controls().size();
    FormsLoad(sr::testing::TestSettings(), theme, "frmMain");
    const config::Settings& s = sr::testing::TestSettings();
    frmMain& f = MainForm();

    EXPECT_EQ(theme.ThemeBackColor, s.DarkBackColor);
    EXPECT_EQ(s.Autorepeat, 0) << "touch play wins";
    EXPECT_EQ(ui::controlBackColor(f.control("ckTouch")).value(), s.tcColorShaded);
    EXPECT_EQ(ui::controlBackColor(f.control("ckAutoRep")).value(), theme.ThemeBackColor);
    EXPECT_EQ(ui::controlBackColor(f.control("ckAutoMix")).value(), s.amColorInvShaded);
    EXPECT_EQ(ui::controlBackColor(f.control("lstPal")).value(), 0);
    EXPECT_EQ(ui::controlForeColor(f.control("lstPal")).value(), 0xFFFFFF);
    EXPECT_EQ(timers.TimerWarnBlink.Interval(), 312);
    EXPECT_EQ(timers.TimerVU.Interval(), 40);
    EXPECT_EQ(timers.TimerDispAndJButtons.Interval(), 40);
    auto* vu = f.get<peakbar::Glowbar>("VuL");
    // A fatal check, since the lines after it dereference the pointer.
    ASSERT_NE(vu, nullptr);
    EXPECT_EQ(vu->MidLevel(), 210);
    EXPECT_EQ(vu->HiLevel(), 270);
    EXPECT_FALSE(f.label("lblPosMisC")->Visible());
    EXPECT_EQ(f.label("lblErr")->Left(), 2820);

    FormsLoad(sr::testing::TestSettings(), theme, "frmMain");
    EXPECT_EQ(f.controls().size(), before) << "a second fill creates no control";
    // Neither call has an expectation after it; the test only requires that an unknown name and
    // this window's name return normally.
    FormsLoad(sr::testing::TestSettings(), theme, "frmNoSuchWindow");
    FormsLoad(sr::testing::TestSettings(), theme, "frmMIDISettings");
}

// The shortcut list takes its width and the height of its list and button; the update window comes back to
// its first state after a download changed it, in the theme's colours.
TEST(FormFill, ShortcutListAndUpdateWindow) {
    // At 96 dots per inch a pixel is 15 twips, so the expected sizes do not depend on the screen
    // of the machine running the test.
    ui::setLogicalDpiOverride(96);
    ui::Form list(QStringLiteral("frmShortcuts"));
    list.add<ui::PictureBox>("picIntContainer")->Move(0, 0, 11625, 3495);
    list.add<ui::lvButtons_H>("btOK")->Move(5760, 3600, 2775, 735);
    // Stands in for the application's windows: the fill asks it for controls and gets whatever the
    // test last stored in the two members. The search window is empty because it is not filled
    // here.
    struct Windows : ThemedWindows {
        SearchWindowControls searchWindow() override { return {}; }
        ShortcutListControls shortcutList() override { return list; }
        UpdateWindowControls updateWindow() override { return update; }
        ShortcutListControls list;
        UpdateWindowControls update;
    } windows;
    // The form, its button and its container must be known before FormsLoad. The width becomes the
    // container's 11625 plus 90, which is 11715.
    windows.list = {&list, list.control("btOK"), list.control("picIntContainer")};
    ThemeState theme;
    theme.windows = &windows;
    FormsLoad(sr::testing::TestSettings(), theme, "frmShortcuts");
    EXPECT_EQ(ui::geometry::width(&list), 11715);
    EXPECT_EQ(ui::geometry::height(&list), 4890);

    QWidget update;
    update.setObjectName("frmUpdateNews");
    // Returns a plain QWidget pointer, which is why the check box and the text browser are cast
    // back to their own types. The parent widget deletes all of these controls.
    auto named = [&](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    auto* ok = named(new QPushButton("Close", &update), "btOK");
    auto* download = named(new QPushButton("Download and install", &update), "btDownload");
    auto* ignore = named(new QPushButton("Ignore this update", &update), "btCancel");
    auto* label = named(new QLabel("Download in progress...", &update), "lblDownload");
    auto* meter = named(new peakbar::Glowbar(&update), "DLmeter");
    auto* check =
        qobject_cast<QCheckBox*>(named(new QCheckBox("Check update on startup", &update), "ckCheckUpdate"));
    auto* page = qobject_cast<QTextBrowser*>(named(new QTextBrowser(&update), "WebBrowser1"));
    page->setPlainText("Version 9 is out");
    // What a download leaves: the buttons hidden or moved, the label and meter shown.
    download->hide();
    ignore->hide();
    ok->move(300, 10);
    label->show();
    meter->show();
    check->hide();
    // A child counts as visible only while its parent is shown, so the isVisible checks below
    // depend on this call.
    update.show();

    // Equal channels give the same QColor whichever end of the number holds red.
    theme.ThemeBackColor = 0x202020;
    theme.ThemeForeColor = 0xFFFFFF;
    windows.update = {&update, ok, download, ignore, label, meter, check, page};
    // The second pass also runs the fill on a window that has already been reset.
    for (const int checkUpdate : {0, 1}) {
        sr::testing::TestSettings().CheckUpdate = std::uint8_t(checkUpdate);
        FormsLoad(sr::testing::TestSettings(), theme, "frmUpdateNews");
        EXPECT_EQ(check->isChecked(), checkUpdate == 1);
    }
    // Left edges in twips. They are 3840 apart and each button is 3495 wide, which leaves a gap of
    // 345; the first one lands on pixel 960 / 15 = 64.
    const std::pair<QWidget*, int> lefts[] = {{ok, 960}, {download, 4800}, {ignore, 8640}};
    for (const auto& [b, left] : lefts) {
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_EQ(b->x(), ui::twipsToPixels(left));
        EXPECT_EQ(b->width(), ui::twipsToPixels(3495));
        EXPECT_EQ(b->palette().color(QPalette::Button), QColor(0x20, 0x20, 0x20));
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(meter->isVisible());
    EXPECT_TRUE(page->toPlainText().isEmpty());
    EXPECT_EQ(update.palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
}
