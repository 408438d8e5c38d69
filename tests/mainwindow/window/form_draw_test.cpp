/*
 * Runs the main window's layout pass, FormDraw, on a real window and compares the controls with
 * the separate layout functions, such as StackFrames, ComputeGrid and ComputeHotRows. The fixture
 * writes the settings and palette files, shows the window, opens the names of the slots and writes
 * the captions; a test then changes what it needs and asks for a pass. Other cases call TopLeds or
 * RewriteJingle directly, or walk through the start-up procedures. The later tests cover passes
 * that fail part way or have to be refused.
 */
#include "mainwindow/form_draw.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_save.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frame_stacking.h"
#include "mainwindow/grid_geometry.h"
#include "mainwindow/hot_rows.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/main_values.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/satellites.h"
#include "platform/audio/bass_api.h"
#include "platform/error/vb_error.h"
#include "platform/ui/window_ops.h"
#include "tests/core/recording_host.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::mainwindow;
using sr::mainwindow::testing::WindowTest;
using sr::mainwindow::testing::writeFile;

namespace {

// Each of the four values is rounded on its own, so a rectangle read from a widget can be compared
// exactly with the whole twips of the layout functions.
TwipRect rectOf(const QWidget* w) {
    using namespace ui::geometry;
    return {RoundEven(left(w)), RoundEven(top(w)), RoundEven(width(w)), RoundEven(height(w))};
}

// Prepares a window with six rows of five buttons and two hot rows below, of which a few slots
// have files and the rest are empty. Tests that need another shape pass their own settings to
// prepare().
class LayoutPassTest : public WindowTest {
protected:
    // The text is joined directly to the keys that follow, so each setting in it must end with its
    // own line break. With "JinglesRows=4" passed in, the later "JinglesRows=6" is still in the
    // file but is not the one read.
    void prepare(const std::string& extraSettings = "") {
        // The first of two equal keys is the one read: the test's own values go first.
        writeFile(path("sr.ini"),
                  "[Settings]\r\n" + extraSettings +
                      "JDispDuration=0\r\nJinglesRows=6\r\nJinglesCols=5\r\nHotJinglesPos=2\r\n"
                      "HotJinglesRows=2\r\nHotJinglesHeight=2\r\nVUPos=n\r\nJNumbPos=2\r\n"
                      "JRemLevPos=1\r\nJRemLevThickness=1\r\nJLabelFormat=4\r\nJU2Sp=1\r\n"
                      "JLabelFont=DejaVu Sans\r\nJLabelAutoSize=1\r\nPaletteIndex=Morning\r\n");
        // Slots 0, 7, 12 and 29 get files: the first and the last cell of the 6 x 5 grid and two
        // between them. The names carry an underscore, an ampersand and accented letters for the
        // caption checks.
        writeFile(path("palette.ini"),
                  "[Morning]\r\nPath_0=/srv/jingles/morning_show.mp3\r\nBTNCol_0=#FF8000\r\n"
                  "Path_7=/srv/jingles/news & weather.wav\r\nBTNCol_7=#202080\r\n"
                  "Path_12=/srv/jingles/café_crème.ogg\r\nPath_29=/srv/jingles/LAST_ONE.flac\r\n");
        // Hot slots have their own file and count from 0 there; Path_0 belongs to slot 96, whose
        // caption is checked as "Applause".
        writeFile(path("HotJingles.ini"), "[HotJingles]\r\nPath_0=/srv/jingles/applause.wav\r\n");
        showMainWindow();
        // The slots in use run over the grid and the hot rows. Those below the hot base read their
        // names from the palette section, the others from the hot section with the last argument
        // set to -1.
        for (int slot : frmMain::slotsInUse(sr::testing::TestSettings())) {
            if (slot < audio::kHotSlotBase)
                audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot),
                                 "Morning", 0);
            else
                audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot),
                                 "HotJingles", -1);
        }
        // Captions are built from the opened names, so this has to come after the loop.
        RewriteJingle(sr::testing::TestSettings());
    }
};

} // namespace

TEST_F(LayoutPassTest, MainwindowGridMatchesTheLayoutArithmetic) {
    prepare();
    frmMain& f = MainForm();
    const config::Settings& s = sr::testing::TestSettings();
    FormDraw(sr::testing::TestSettings(), "init");

    // The frames: the panel below, the grid above it, the hot rows under the grid.
    auto* jingles = f.picture("fraJingles");
    // The heights are taken from the window after the pass, so this part checks how the frames are
    // stacked and not how tall they are. The hot frame's height is checked further down against
    // ComputeHotRows.
    StackingInput in;
    in.innerHeight = f.ScaleHeight();
    in.stripHeight = f.picture("fraTabMin")->Height();
    in.hotHeight = f.picture("fraHotJingles")->Height();
    in.panelHeight = f.picture("fraPanel")->Height();
    in.hotJinglesPos = 2;
    const StackingResult stack = StackFrames(in);
    EXPECT_EQ(RoundEven(jingles->Top()), stack.jinglesTop);
    EXPECT_EQ(RoundEven(jingles->Height()), stack.jinglesHeight);
    EXPECT_EQ(RoundEven(f.picture("fraHotJingles")->Top()), *stack.hotTop);
    EXPECT_EQ(jingles->Left(), 120);

    // The expected grid is computed from the frame size the pass produced, with 5 columns, 6 rows
    // and a spacing of 120 twips. An error in the frame would therefore show in the stacking
    // checks above and not here.
    const GridGeometry g = ComputeGrid({jingles->Width(), jingles->Height(), 120, 5, 6, GridAnchor::Middle});
    for (int i = 0; i <= 29; ++i) {
        EXPECT_EQ(rectOf(f.button(i)), g.cell(i)) << "slot " << i;
        // Satellites: the bar at the top, the LED row under it, the badge bottom-right.
        const TwipRect b = g.cell(i);
        // The bar is inset by 30 twips on the left and at the top, and thickness 1 makes it 30
        // high. It ends at 60, and the LED row at 75 leaves 15 twips between them.
        EXPECT_EQ(rectOf(f.picture("JRemLev", i)), (TwipRect{b.left + 30, b.top + 30, g.remLevWidth, 30}));
        EXPECT_EQ(RoundEven(f.picture("pm_Jingle", i)->Top()), b.top + 75);
        const SatelliteColumns c = PlaceSatellitesH(i, b, g.remLevWidth, 2);
        EXPECT_EQ(RoundEven(f.picture("picbtnumber", i)->Left()), c.badgeLeft);
        EXPECT_TRUE(f.picture("picbtnumber", i)->Visible());
        EXPECT_FALSE(f.picture("JremBG", i)->Visible()); // the track is transparent by default
    }
    const HotRowsLayout hot = ComputeHotRows({f.Height(), 2, 2, false, 120});
    // Two hot rows of five give slots 96 to 105. Slot 101 has k = 5, the first button of the
    // second row; grid cell 5 also starts a row, so the left edges can be taken from the grid
    // cells as they are.
    for (int k = 0; k < 10; ++k) {
        const int slot = 96 + k;
        const TwipRect b = rectOf(f.button(slot));
        EXPECT_EQ(b.left, g.cell(k).left) << slot;
        EXPECT_EQ(b.width, g.buttonWidth);
        EXPECT_EQ(b.top, k < 5 ? hot.firstTop : hot.secondTop);
        EXPECT_EQ(b.height, hot.rowHeight);
    }
    EXPECT_EQ(RoundEven(f.picture("fraHotJingles")->Height()), hot.frameHeight);

    // Captions: formatted, "&" shown as itself, no access keys; the font follows the button height.
    EXPECT_EQ(f.button(0)->Caption(), "Morning Show");
    // A single ampersand in a button caption would be taken as the mark of an access key. It is
    // doubled in the caption, and the text drawn shows one.
    EXPECT_EQ(f.button(7)->Caption(), "News && Weather");
    EXPECT_EQ(f.button(7)->displayText(), "News & Weather");
    EXPECT_TRUE(f.button(7)->accessKey().isNull());
    EXPECT_EQ(f.button(12)->Caption(), "Café Crème");
    EXPECT_EQ(f.button(96)->Caption(), "Applause");
    EXPECT_EQ(f.button(3)->FontSize(), CaptionFontSize(g.buttonHeight, s.JLabelFontSize, true));

    // For review: the rendered window, left in the build folder (not part of the sources).
    const QImage shot = f.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString out = QDir(QString(SR_BIN_DIR) + "/../tests").filePath("mainwindow_grid.png");
    EXPECT_TRUE(shot.save(out));
}

// Joined buttons have no spacing, so the grid is computed with 0 and anchored at the bottom. The
// settings passed in also move the hot rows above the grid and put a remaining-time bar with a
// visible track at the lower edge.
TEST_F(LayoutPassTest, MainwindowJoinedButtonsWithHotRowsAboveSitOnTheFrameBottom) {
    prepare("JoinedJButtons=1\r\nHotJinglesPos=1\r\nJRemLevPos=2\r\nJRemLevThickness=0\r\nJRemLevTrBg=0\r\n");
    frmMain& f = MainForm();
    // This flag must be set before the pass, because the pass picks the track colour. Slot 4 then
    // has to show JRemLevColBgPl.
    sr::testing::TestEngine().slotTable.jingles[4].ReloadPending = audio::kTrue;
    FormDraw(sr::testing::TestSettings(), "");
    auto* jingles = f.picture("fraJingles");
    const GridGeometry g = ComputeGrid({jingles->Width(), jingles->Height(), 0, 5, 6, GridAnchor::Bottom});
    // The last cell ends exactly at the frame's height, so no rounding remainder is left below the
    // grid.
    EXPECT_EQ(g.cell(29).bottom(), RoundEven(jingles->Height()));
    for (int i = 0; i <= 29; ++i)
        EXPECT_EQ(rectOf(f.button(i)), g.cell(i)) << "slot " << i;
    EXPECT_FALSE(f.shape("fraJinglesBorder")->Visible());
    EXPECT_LT(f.picture("fraHotJingles")->Top(), jingles->Top());
    // A bottom bar with its track on every button; a button still playing from before shows the other colour.
    const TwipRect b = g.cell(4);
    EXPECT_EQ(RoundEven(f.picture("JRemLev", 4)->Top()), b.top + b.height - 15 - 45);
    EXPECT_TRUE(f.picture("JremBG", 4)->Visible());
    EXPECT_EQ(f.picture("JremBG", 4)->BackColor(), sr::testing::TestSettings().JRemLevColBgPl);
}

// Calls TopLeds for single slots. Wrong positions and heights are planted first, so a slot that
// was left alone can be told from one that was laid out again.
TEST_F(LayoutPassTest, MainwindowTopLedsTouchesOnlyTheSlotAskedForInUse) {
    prepare("JinglesRows=4\r\nJinglesCols=4\r\n");
    frmMain& f = MainForm();
    FormDraw(sr::testing::TestSettings(), "");
    // Neither value is what the pass gives these slots, so it can remain after the call just where
    // TopLeds did not reach.
    for (int slot : {4, 5, 6}) {
        f.picture("pm_Jingle", slot)->setTop(1);
        f.picture("JRemLev", slot)->setHeight(15);
    }
    sr::testing::TestSettings().JRemLevThickness = 2;
    TopLeds(sr::testing::TestSettings(), 5);
    // The bar grows by 15 twips for each step of thickness: 30 at 1, as in the grid test, and 45
    // at 2.
    EXPECT_EQ(f.picture("JRemLev", 5)->Height(), 45);
    EXPECT_EQ(f.picture("JRemLev", 4)->Height(), 15);
    EXPECT_EQ(f.picture("pm_Jingle", 6)->Top(), 1);
    TopLeds(sr::testing::TestSettings(), 20); // above MaxJID 15: nothing
    EXPECT_EQ(f.picture("JRemLev", 6)->Height(), 15);
}

// Checks that the selection box takes the place of the number badge, and that it appears for slots
// with a usable file: slot 0 gets one, slot 1 has no file and slot 12 failed to load.
TEST_F(LayoutPassTest, MainwindowSelectionBoxesKeepTheBadgeCornerAcrossAPass) {
    prepare();
    frmMain& f = MainForm();
    modifiers.SelectorsShown = -1;
    sr::testing::TestEngine().slotTable.jingles[12].LoadError = 2;
    FormDraw(sr::testing::TestSettings(), "");
    // The flag matters during the pass. It is cleared straight after, and the boxes are checked as
    // the pass left them.
    modifiers.SelectorsShown = 0;
    EXPECT_TRUE(f.checkBox("ckJingSel", 0)->Visible());
    EXPECT_FALSE(f.picture("picbtnumber", 0)->Visible());
    const TwipRect box = SelectionBox(rectOf(f.button(0)));
    EXPECT_EQ(RoundEven(f.checkBox("ckJingSel", 0)->Left()), box.left);
    EXPECT_FALSE(f.checkBox("ckJingSel", 1)->Visible());  // no file
    EXPECT_FALSE(f.checkBox("ckJingSel", 12)->Visible()); // failed to load
}

TEST_F(LayoutPassTest, MainwindowMeterSourceGlyphAndWindowValues) {
    prepare();
    frmMain& f = MainForm();
    // Asks for a meter source that needs an auxiliary output. There is none, so the pass has to
    // put the setting back to 0 and hide the source label.
    sr::testing::TestSettings().VUchan = 1;
    FormDraw(sr::testing::TestSettings(), "");
    EXPECT_FALSE(f.label("lblVUSrc")->Visible()); // no auxiliary output
    EXPECT_EQ(sr::testing::TestSettings().VUchan, 0);
    EXPECT_EQ(sr::testing::TestSettings().WindowMode, 0);
    // The pass writes the window's size back to the settings. The test with the minimised window
    // relies on this to detect a pass that ran.
    EXPECT_EQ(sr::testing::TestSettings().WinWidth, RoundEven(f.Width()));
    EXPECT_TRUE(f.picture("picSizeGrip", 3)->Visible());
    // Each lock taken during the pass has been released again, so the count is back at 0.
    EXPECT_EQ(f.updateLocks, 0);
}

// Follows the start-up order: load the window, fix the grid size, then load the form, which
// creates the button groups. The size must be set between the two calls, or the groups would be
// made for another grid.
TEST_F(WindowTest, MainwindowStartUpProceduresReachTheWindow) {
    LoadMainWindow(*freshSettings, *freshRun, *engineShared,
                   {display, modifiers, *paletteFiles, theme, *freshGrid}, values, timers, gridMidi);
    sr::testing::TestSettings().JinglesRows = 4;
    sr::testing::TestSettings().JinglesCols = 4;
    // 4 x 4 grid buttons plus two hot rows of 4 give 24. The last slots are therefore 15 in the
    // grid and 96 + 7 = 103 in the hot rows, the two checked below.
    sr::testing::TestSettings().TotalJButtons = 24;
    LoadFormAtStart(*freshSettings, *freshRun, *engineShared,
                    {display, modifiers, *paletteFiles, theme, *freshGrid}, values, timers, gridMidi,
                    saveHooks,
                    "frmMain"); // creates the grid's groups
    EXPECT_EQ(sr::testing::TestEngine().slotTable.arrays.JButtonExists[15], 1);
    EXPECT_EQ(sr::testing::TestEngine().slotTable.arrays.JButtonExists[103], 1);
    sr::testing::TestSettings().JU2Sp = 1; // the caption rule follows the settings
    EXPECT_EQ(audio::btCaption(*sr::testing::TestEngine().settings, "/a/b_c.wav"), "b c");
    // The stored name differs in case from the usual spelling, so the lookup must ignore case.
    EXPECT_TRUE(FontExists("ms sans serif"));
    EXPECT_FALSE(FontExists("No Such Face 123"));
    // 20 is added to each component and the result stops at 255: 128 becomes 148 twice, and the
    // middle component is at its limit already. The sum spells the colour out with red in the low
    // byte.
    EXPECT_EQ(ShadeColor(0x80FF80, 20), 148 + 255 * 256 + 148 * 65536);
}

// Makes one stage of the pass throw and checks that the error is reported, that both locks are
// released and that the following pass works again. The global error state is changed for this and
// put back at the end.
TEST_F(LayoutPassTest, MainwindowAFailingStageEndsThePassAndLeavesTheWindowUnlocked) {
    prepare();
    frmMain& f = MainForm();
    sr::testing::RecordingHost host;
    SetErrorReportHost(&host);
    ErrorCount = 0;
    // Raises the limit for this test; the last line sets it to 4 again.
    ErrorCountMax = 1000;
    ErrorReportTopic.clear();
    {
        // Takes the place of the settings dialog in the pass and throws when told the meter
        // position, which stops the pass after the window has been locked but before the grid wait
        // is ended.
        struct Failing : DialogSeen {
            using DialogSeen::DialogSeen;
            void showMeterPosition(const std::string&) override {
                throw VbError(5, "Invalid procedure call or argument");
            }
        } failing{values};
        FormDraw(sr::testing::TestSettings(), "init");
        // FormDraw traps the error itself, so nothing is thrown into the test. The report names
        // the procedure that failed.
        EXPECT_NE(ErrorReportTopic.find("frmMain.FormDraw"), std::string::npos) << ErrorReportTopic;
        EXPECT_EQ(f.updateLocks, 0);
        EXPECT_EQ(ui::lockedWindow(), nullptr);
        EXPECT_EQ(failing.gridWaitsEnded, 0); // the steps after the failure did not run
    }
    // The failing dialog was destroyed at the brace above, so the fixture's own dialog must be
    // connected again before another pass calls into it.
    values.dialogLayout = &dialog;
    dialog.gridWaitsEnded = 0;
    // On a loaded machine the window's own settle pass after a resize can run inside a pass's event
    // pump and end the wait once more: count that it ended, and that a busy pass adds nothing.
    FormDraw(sr::testing::TestSettings(), ""); // the next pass lays the window out again
    EXPECT_GE(dialog.gridWaitsEnded, 1);
    // The count so far serves as the baseline, because the number of earlier settle passes is not
    // fixed.
    const int ended = dialog.gridWaitsEnded;
    values.RecallGridBusy = 1; // a grid reset in progress keeps its wait state
    FormDraw(sr::testing::TestSettings(), "");
    EXPECT_EQ(dialog.gridWaitsEnded, ended);
    values.RecallGridBusy = 0;
    // The host is a local object, so it has to be unregistered before the test returns.
    SetErrorReportHost(nullptr);
    ErrorCountMax = 4;
}

// Uses marker values to prove that a pass was refused: a completed pass would replace WinWidth
// with the window's real width. The first half sets the not-ready flag, the second half minimises
// the window.
TEST_F(LayoutPassTest, MainwindowAPassWhileMinimisedOrNotReadyChangesNothing) {
    prepare();
    frmMain& f = MainForm();
    sr::testing::TestSettings().WinWidth = 1234;
    sr::testing::runState().MainNotReady = 1;
    FormDraw(sr::testing::TestSettings(), "init");
    sr::testing::runState().MainNotReady = 0;
    EXPECT_EQ(sr::testing::TestSettings().WinWidth, 1234);
    f.setWindowStateValue(1);
    // Some platforms ignore the request to minimise. The second half would then run an ordinary
    // pass and prove nothing, so the test is skipped.
    if (f.WindowState() != 1)
        GTEST_SKIP() << "the platform does not minimise";
    // 7 is a marker that has to survive the pass.
    values.CurWinState = 7;
    FormDraw(sr::testing::TestSettings(), "");
    EXPECT_EQ(values.CurWinState, 7);
    EXPECT_EQ(sr::testing::TestSettings().WinWidth, 1234);
}

// A redraw of the captions keeps saying what is wrong with a button's file: missing, or there but not
// audio (never a playable-looking caption with a zero duration).
TEST_F(LayoutPassTest, CaptionsRedrawnKeepAMissingAndANonAudioFileApart) {
    // Written before prepare() shows the window. The texts differ from one another, so a check can
    // tell which key was used.
    writeFile(path("language.ini"),
              "[English]\r\nErrorHover=File not found\r\nErrorNotAudio=Cannot be read as "
              "audio\r\nerrNotAudio=Not audio\r\nBASS_ERROR_FILEFORM=Unknown format\r\n");
    prepare("JDispDuration=1\r\n");
    LanguageIni().SetSection("English");
    audio::JingleSlot& gone = sr::testing::TestEngine().slotTable.jingles[0];
    // A missing file sets FileMissing, and a file that exists but cannot be read as audio sets
    // DecodeFailed below. The captions must follow that difference, although both slots also carry
    // a load error.
    gone.FileMissing = audio::kTrue;
    gone.LoadError = BASS_ERROR_FILEOPEN;
    audio::JingleSlot& text = sr::testing::TestEngine().slotTable.jingles[7];
    text.DecodeFailed = audio::kTrue;
    text.LoadError = BASS_ERROR_FILEFORM;
    RewriteJingle(sr::testing::TestSettings());
    frmMain& f = MainForm();
    // With the duration display on, the caption has a second line, and the error text stands
    // there.
    EXPECT_EQ(f.button(0)->Caption().toStdString(), "Morning Show... \r\nFile not found");
    EXPECT_EQ(f.button(7)->Caption().toStdString(), "News && Weather... \r\nCannot be read as audio");
    // The tooltip joins the short text with the text for the BASS error code in brackets.
    EXPECT_EQ(f.button(7)->ToolTipText().toStdString(), "Not audio (Unknown format)");
    // Slot 12 has a file and no error flag, so it must not pick up the text of its neighbours.
    EXPECT_EQ(f.button(12)->Caption().toStdString().find("Cannot"), std::string::npos)
        << f.button(12)->Caption().toStdString();
}
