// The stages around the grid on the real main window, offscreen: every meter position without overlap,
// the minimal view's strip, the relayout after a resize and the controls' accessible names.
#include "mainwindow/display_layout.h"
#include "mainwindow/layout_stages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include "audio/slot_load.h"
#include "core/config/settings_load.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/meter_layout.h"
#include "mainwindow/minimal_strip.h"
#include "mainwindow/panel_layout.h"
#include "peakbar/glowbar.h"
#include "tests/mainwindow/window/window_fixture.h"

using namespace sr;
using namespace sr::mainwindow;
using sr::mainwindow::testing::WindowTest;
using sr::mainwindow::testing::writeFile;

namespace {

std::int32_t twips(double v) {
    return RoundEven(v);
}

TwipRect rectOf(const QWidget* w) {
    using namespace ui::geometry;
    return {twips(left(w)), twips(top(w)), twips(width(w)), twips(height(w))};
}

// A control's place on the window in pixels.
QRect onWindow(const QWidget* w) {
    // Controls have different parents, so their own positions cannot be compared. Mapping them to
    // the window gives one common origin.
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Asks whether the control would show if the window were shown, so a hidden parent counts as
// hidden. A null pointer counts as not shown.
bool shown(const QWidget* w) {
    return w && w->isVisibleTo(w->window());
}

// Prepares a window with one hot row, the jingle search and a palette of one jingle, and records
// the requests to fill in the language texts.
class StagesTest : public WindowTest {
protected:
    // The extra settings go first so that they win over the keys below. As they are joined
    // directly to those keys, each one must end with its own line break.
    void prepare(const std::string& extra) {
        writeFile(path("sr.ini"),
                  "[Settings]\r\n" + extra +
                      "JinglesRows=6\r\nJinglesCols=5\r\nHotJinglesRows=1\r\nHotJinglesHeight=2\r\n"
                      "DisplayJingleSearch=1\r\nPaletteIndex=Morning\r\n");
        writeFile(path("palette.ini"), "[Morning]\r\nPath_0=/srv/jingles/café & crème.wav\r\n");
        showMainWindow();
        // Connected after the window is shown, so the list starts with the requests made by the
        // passes of the test.
        startupCalls.lnStrings = [this](const std::string& form) { languageFills.push_back(form); };
    }
    std::vector<std::string> languageFills;
};

} // namespace

// Goes through six meter positions with three hot row positions each, 18 layouts on one window, so
// leftovers from the previous position would show up as an overlap. The frames are then compared
// with ComputeMeters.
TEST_F(StagesTest, MainwindowEveryMeterPositionLaysOutWithoutOverlap) {
    prepare("VUPos=r\r\nHotJinglesPos=2\r\n");
    frmMain& f = MainForm();
    // One window through every position, as the settings dialog's position button steps it.
    for (const char* pos : {"l", "r", "t", "b", "d", "n"}) {
        for (const char* hot : {"0", "1", "2"}) {
            SCOPED_TRACE(std::string("VUPos ") + pos + " HotJinglesPos " + hot);
            sr::testing::TestSettings().VUPos = pos;
            sr::testing::TestSettings().HotJinglesPos = std::uint8_t(std::stoi(hot));
            FormDraw(sr::testing::TestSettings(), "init");
            // Lets pending resize and layout events finish before the positions are read.
            QCoreApplication::processEvents();

            std::vector<std::pair<std::string, QRect>> visible;
            // Hidden controls are left out, because they may keep a stale position that overlaps
            // others.
            auto add = [&](const std::string& name, QWidget* w) {
                if (shown(w))
                    visible.push_back({name, onWindow(w)});
            };
            add("fraPanel", f.control("fraPanel"));
            add("fraMic", f.control("fraMic"));
            for (int i = 0; i < 4; ++i) {
                add("fraTab" + std::to_string(i), f.control("fraTab", i));
                add("ckTab" + std::to_string(i), f.control("ckTab", i));
            }
            if (std::string(pos) != "d") { // in the display, the meters stand inside the panel
                add("VuL", f.control("VuL"));
                add("VuR", f.control("VuR"));
            }
            for (int slot : frmMain::slotsInUse(sr::testing::TestSettings()))
                add("b_jingle" + std::to_string(slot), f.button(slot));
            // Compares each pair once. Controls that merely touch do not intersect, so joined
            // edges pass.
            for (std::size_t a = 0; a < visible.size(); ++a)
                for (std::size_t b = a + 1; b < visible.size(); ++b)
                    EXPECT_FALSE(visible[a].second.intersects(visible[b].second))
                        << visible[a].first << " and " << visible[b].first;
            // Every visible control lies inside the window.
            for (const auto& [name, r] : visible)
                EXPECT_TRUE(f.rect().contains(r)) << name;

            // The meter frame and the grid frame stand where the stage's arithmetic puts them.
            MeterInput in;
            // The input is read from the window after the pass, with the same init flag the pass
            // was given, so that the calculation can be repeated outside it.
            in.vuPos = pos;
            in.init = true;
            in.width = twips(f.ScaleWidth());
            in.height = twips(f.ScaleHeight());
            in.stripHeight = twips(f.picture("fraTabMin")->Height());
            in.panelHeight = kPanelHeight;
            in.hotHeight = twips(f.picture("fraHotJingles")->Height());
            in.hotJinglesPos = std::stoi(hot);
            in.displayWidth = twips(f.picture("picDispBack")->Width());
            const MeterResult want = ComputeMeters(in, {});
            EXPECT_EQ(twips(f.picture("fraJingles")->Left()), want.places.jinglesLeft);
            EXPECT_EQ(twips(f.picture("fraJingles")->Width()), want.places.jinglesWidth);
            EXPECT_EQ(f.picture("fraVu")->Visible(), want.places.vuVisible);
            // The meter frame's rectangle has a meaning only when the frame is shown.
            if (want.places.vuVisible) {
                EXPECT_EQ(rectOf(f.picture("fraVu")), want.places.vu);
            }
            EXPECT_EQ(dialog.glyph, *want.dialog.positionGlyph);

            // One picture for each meter position is enough, so the other two hot row positions
            // are not saved.
            if (std::string(hot) == "2") {
                const QImage shot = f.grab().toImage();
                const QString out = QDir(QString(SR_BIN_DIR) + "/../artefacts")
                                        .filePath(QString("mainwindow_meters_%1.png").arg(pos));
                QDir().mkpath(QFileInfo(out).path());
                EXPECT_TRUE(shot.save(out));
            }
        }
    }
}

// Checks the panel, microphone and tab frames against ComputeTabArea and the panel's columns
// against ComputePanelColumns, first with the microphone frame and then in single-output mode.
TEST_F(StagesTest, MainwindowBandBelowTheGridFollowsTheWindowWidth) {
    prepare("VUPos=r\r\nHotJinglesPos=2\r\nInputEnabled=1\r\n");
    frmMain& f = MainForm();
    FormDraw(sr::testing::TestSettings(), "init");
    TabAreaInput in;
    in.clientWidth = twips(f.ScaleWidth());
    in.clientHeight = twips(f.ScaleHeight());
    // Matches InputEnabled=1 in the settings above; the two have to agree for the expected widths
    // to be right.
    in.micInUse = true;
    const TabArea a = ComputeTabArea(in);
    EXPECT_EQ(rectOf(f.picture("fraPanel")), a.panel);
    EXPECT_EQ(rectOf(f.picture("fraMic")), a.mic);
    EXPECT_TRUE(f.picture("fraMic")->Visible());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rectOf(f.control("ckTab", i)), a.tabButtons[std::size_t(i)]);
    EXPECT_EQ(twips(ui::geometry::width(f.control("fraTab", 0))), a.tabFrame.width);
    const PanelColumns c = ComputePanelColumns(a.panel.width);
    EXPECT_EQ(twips(ui::geometry::left(f.control("btStop"))), c.stopLeft);
    EXPECT_EQ(twips(ui::geometry::width(f.control("ckTouch"))), c.buttonWidth);
    EXPECT_EQ(twips(ui::geometry::width(f.control("picDispBack"))), c.displayWidth);
    // The display's toggles stand under it; the palette list fills the palettes tab.
    const int display = 1095 + (sr::testing::TestSettings().DisPalName == 1 ? 180 : 0);
    EXPECT_EQ(twips(ui::geometry::top(f.control("ckAutoRep"))), display + 225);
    // The toggles start 225 below the display height, and 345 - 225 = 120 twips remain free under
    // them.
    EXPECT_EQ(twips(ui::geometry::height(f.control("ckAutoRep"))), kPanelHeight - display - 345);
    EXPECT_EQ(twips(ui::geometry::left(f.control("lstPal")) + ui::geometry::width(f.control("lstPal"))),
              a.tabFrame.width - 120);
    // One init pass asks for the texts exactly once, and for the main form.
    EXPECT_EQ(languageFills, std::vector<std::string>{"frmMain"});
    EXPECT_TRUE(f.control("MicOL")->isVisibleTo(&f));

    // Single-output mode keeps the microphone frame hidden and gives the tabs the wider formula.
    sr::testing::TestSettings().DeviceSingleActive = 1;
    FormDraw(sr::testing::TestSettings(), "init");
    EXPECT_FALSE(f.picture("fraMic")->Visible());
    in.micInUse = false;
    EXPECT_EQ(rectOf(f.picture("fraPanel")), ComputeTabArea(in).panel);
}

// Switches to the minimal view and back. Controls move between the panel and the strip in a pass
// with "init"; a plain pass must leave them with their parents even though the setting has
// changed.
TEST_F(StagesTest, MainwindowMinimalViewBorrowsThePanelOnlyInAnInitPass) {
    prepare("VUPos=r\r\nHotJinglesPos=2\r\nInputEnabled=1\r\n");
    frmMain& f = MainForm();
    FormDraw(sr::testing::TestSettings(), "init");
    ui::PictureBox* panel = f.picture("fraPanel");
    ui::PictureBox* strip = f.picture("fraTabMin");
    sr::testing::TestSettings().MinimalView = 1;
    FormDraw(sr::testing::TestSettings(), ""); // a plain pass moves nothing between the panel and the strip
    EXPECT_EQ(f.control("btExit")->parentWidget(), panel);
    EXPECT_EQ(f.get<ui::lvButtons_H>("btExit")->Caption(), "Exit");

    FormDraw(sr::testing::TestSettings(), "init");
    EXPECT_EQ(f.control("btExit")->parentWidget(), strip);
    // In the strip the button shows a symbol: the letter "e" drawn in the icon face in place of
    // the word.
    EXPECT_EQ(f.get<ui::lvButtons_H>("btExit")->Caption(), "e");
    EXPECT_EQ(f.get<ui::lvButtons_H>("btExit")->FontName(), kIconFace);
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(strip->Visible());
    // Built from the settings given to prepare(): the search is on in the fixture's own keys and
    // the input in the extra ones.
    StripInput in;
    in.clientWidth = twips(f.ScaleWidth());
    in.displayJingleSearch = true;
    in.inputEnabled = true;
    const StripLayout r = ComputeMinimalStrip(in);
    EXPECT_EQ(twips(ui::geometry::width(strip)), r.width);
    EXPECT_EQ(twips(ui::geometry::left(f.control("btExit"))), r.exitLeft);
    EXPECT_EQ(twips(ui::geometry::left(f.control("picDispBack"))), r.displayLeft);
    EXPECT_EQ(twips(ui::geometry::width(f.control("lstPal"))), r.paletteListWidth);
    for (std::size_t i = 0; i < kStripBits.size(); ++i) {
        // The bit doubles as the index of the MinBt control, while the element widths are ordered
        // by position in kStripBits. Both are needed, and the width is checked for elements left
        // out of the strip as well.
        const int bit = kStripBits[i];
        const bool chosen =
            std::any_of(r.shown.begin(), r.shown.end(), [&](const StripElement& e) { return e.bit == bit; });
        EXPECT_EQ(f.control(StripElementControl(bit))->isVisibleTo(&f), chosen) << bit;
        EXPECT_EQ(twips(ui::geometry::width(f.control("MinBt", bit))), r.elementWidths[i]);
    }
    // The strip stands at the bottom; the meters and the grid end above it.
    EXPECT_EQ(twips(ui::geometry::top(strip)), twips(f.ScaleHeight()) - r.height - 120);
    EXPECT_FALSE(onWindow(f.control("VuR")).intersects(onWindow(strip)));
    // The play modes whose toggles are not in the strip show on the display.
    sr::testing::TestSettings().AutoMix = 1;
    sr::testing::TestSettings().Touch = 1;
    PlayModeIcons(sr::testing::TestSettings(), f.grid());
    // The play mode letter depends on whether the toggle itself can be seen: if AutoMix has its
    // button in the strip, the display leaves the letter out.
    EXPECT_EQ(f.label("lblPlayMode", 0)->Caption(), f.control("ckAutoMix")->isVisibleTo(&f) ? "" : "a");

    // Back to the normal view: every borrowed control goes home with its font and caption back.
    sr::testing::TestSettings().MinimalView = 0;
    languageFills.clear();
    // Writes the text the way a language fill would. The caption was "e" before, so the pass has
    // to ask for the texts when it returns to the normal view.
    startupCalls.lnStrings = [&](const std::string& form) {
        languageFills.push_back(form);
        f.get<ui::lvButtons_H>("btExit")->setCaption("Exit");
    };
    FormDraw(sr::testing::TestSettings(), "init");
    EXPECT_EQ(f.control("btExit")->parentWidget(), panel);
    EXPECT_EQ(f.get<ui::lvButtons_H>("btExit")->Caption(), "Exit");
    EXPECT_EQ(f.get<ui::lvButtons_H>("btExit")->FontName(), "Arial");
    // The borrowed controls came from different parents, so each must return to its own: the
    // settings button to tab 3 and the palette list to tab 0.
    EXPECT_EQ(f.control("btSettings")->parentWidget(), f.control("fraTab", 3));
    EXPECT_EQ(f.control("lstPal")->parentWidget(), f.control("fraTab", 0));
    EXPECT_FALSE(strip->Visible());
    EXPECT_EQ(f.label("lblPlayMode", 0)->Caption(), "");
}

// Sends several size changes in a row and checks that they lead to a single layout pass, which
// ends the dialog's grid wait once.
TEST_F(StagesTest, MainwindowAResizeLaysTheWindowOutOnceItSettles) {
    prepare("VUPos=t\r\nHotJinglesPos=1\r\n");
    frmMain& f = MainForm();
    FormDraw(sr::testing::TestSettings(), "init");
    // The init pass above has already ended the wait, so the count starts again from 0.
    dialog.gridWaitsEnded = 0;
    for (int w : {1100, 1200, 1300})
        f.resize(w, 800); // a burst of size changes
    QElapsedTimer t;
    t.start();
    // Waits for the first pass, up to 5 seconds, and continues as soon as it has run.
    while (t.elapsed() < 5000 && dialog.gridWaitsEnded == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.restart();
    // Keeps handling events for another 200 ms, so that a second, unwanted pass would have time to
    // be counted.
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dialog.gridWaitsEnded, 1); // one plain pass for the burst
    // The meter frame keeps 120 twips free on both sides. With the meters at the top the bars lie
    // flat, and each is 330 twips shorter than the frame.
    EXPECT_EQ(twips(f.picture("fraVu")->Width()), twips(f.ScaleWidth()) - 240);
    EXPECT_EQ(twips(f.picture("fraPanel")->Top()), twips(f.ScaleHeight()) - kPanelHeight - 120);
    auto* vuL = f.get<peakbar::Glowbar>("VuL");
    EXPECT_TRUE(vuL->Horizontal());
    EXPECT_EQ(twips(ui::geometry::width(vuL)), twips(f.ScaleWidth()) - 240 - 330);
}

// The accessible name gives the text a user sees, and the description gives the control's name in
// the code, with the index in brackets for an array. UI automation can therefore find a control
// whatever its caption says.
TEST_F(StagesTest, MainwindowControlsAreFoundByTheirAccessibleNames) {
    prepare("VUPos=r\r\n");
    frmMain& f = MainForm();
    FormDraw(sr::testing::TestSettings(), "init");
    EXPECT_EQ(f.control("btStop")->accessibleName(), "STOP ALL");
    EXPECT_EQ(f.control("btStop")->accessibleDescription(), "btStop");
    EXPECT_EQ(f.control("ckTab", 2)->accessibleDescription(), "ckTab(2)");
    EXPECT_EQ(f.button(0)->accessibleDescription(), "b_jingle(0)");
    EXPECT_EQ(f.control("VuL")->accessibleDescription(), "VuL");
    f.button(0)->setCaption("News && Weather");
    // The name follows a later change of the caption, and the doubled ampersand is read as one.
    EXPECT_EQ(f.button(0)->accessibleName(), "News & Weather");
}
