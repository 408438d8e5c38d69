// The dialog's level-meter, display and audio options on the real window over the main window: the
// presets files (first contents, add, replace question, case-only renames, delete, damaged sections,
// refused names), the slider periods, the zone marks, the meter position, the date formats, the auto-mix
// steps, the import folder name and the time-announce signal file.
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "audio/slot_play.h"
#include "core/config/data_files.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "mainwindow/captions.h"
#include "mainwindow/date_texts.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "peakbar/glowbar.h"
#include "platform/audio/audio_testing.h"
#include "platform/audio/bass_api.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message_box.h"
#include "settings/colour_boxes.h"
#include "settings/dialog_state.h"
#include "settings/option_rules.h"
#include "settings/presets.h"
#include "tests/audio/engine_fixture.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridState, sr::testing::FreshErrorTrap,
                                  sr::testing::FreshEngineShared>();
} // namespace

namespace sr::settings {
namespace {

// Reads without text mode, so line ends count in the comparisons. A file that cannot be opened
// gives the same empty array as an empty one.
QByteArray bytesOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the order of the list, so a comparison with its result checks the sorting as well as the
// names.
QStringList itemsOf(const ui::ComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->ListCount(); ++i)
        out << c->List(i);
    return out;
}

// Adds the presets files, a language file and, on request, a silent audio graph to the dialog
// fixture. The dialog reaches the presets through the run state's paths, while the two ini objects
// here open the same files from outside, so a test can damage a preset or read back what the
// dialog wrote.
class OptionsTest : public SettingsFrameTest {
protected:
    void SetUp() override {
        SettingsFrameTest::SetUp();
        SetProgramFolder(m_folder);
        config::CreateVUpresetsIfMissing(path("VUpresets.ini"));
        config::CreateDISPpresetsIfMissing(path("DISPpresets.ini"));
        sr::testing::runState().VUpresetsPath = path("VUpresets.ini");
        sr::testing::runState().DISPpresetsPath = path("DISPpresets.ini");
        VUpresetsIni.SetFileName(path("VUpresets.ini"));
        DISPpresetsIni.SetFileName(path("DISPpresets.ini"));
        LanguageIni().SetFileName(path("language.ini"));
        LanguageIni().SetSection("English");
        mainwindow::testing::writeFile(path("language.ini"),
                                       "[English]\r\nfxMsrp=Replace?\r\nfxMsdp=Delete?\r\n");
        ui::MsgBoxScript::enable();
        ui::DialogScript::enable();
    }
    void TearDown() override {
        ui::MsgBoxScript::disable();
        ui::DialogScript::disable();
        // Audio is freed only when startGraph ran to its end; most tests here never start it.
        if (graph)
            audio::FreeBASS(*engineShared);
        SettingsFrameTest::TearDown();
    }
    // The preset files as the test reads and writes them beside the dialog.
    cImpulse VUpresetsIni, DISPpresetsIni;
    // Mixer mode on the silent device with a manual clock.
    void startGraph() {
        // The manual clock and the silent device are settings of the whole process, so a static
        // makes the switch once however many tests start a graph. From then on sound moves only
        // when a test calls step.
        static const bool once = [] {
            sr::audioplat::testing::useManualClock(true);
            sr::audioplat::testing::setHardwareEnabled(false);
            return true;
        }();
        (void)once;
        sr::testing::TestSettings().DeviceSingleActive = 0;
        sr::testing::TestEngine().graph = {}; // each test's own graph
        // The graph is emptied and given its device before SetupMixers, which builds on these
        // values. The flag is set last, so TearDown frees only a finished setup.
        sr::testing::TestEngine().graph.OutDevice = {1, 0};
        audio::SetupMixers(*engineShared);
        graph = true;
    }
    bool graph = false;
    // The dialog filled and opened over the shown main window.
    frmSett& openDialog() {
        // The main window is shown first because the option handlers act on its meters, buttons
        // and labels as soon as a control changes.
        showMainWindow();
        FillSettingsDialog();
        OpenSettings(dialog);
        return Sett();
    }
    // The result is dereferenced unchecked, so the name must be that of a meter on the main form,
    // VuL or VuR in these tests.
    static peakbar::Glowbar& meter(const char* name) {
        return *mainwindow::MainForm().get<peakbar::Glowbar>(QString::fromLatin1(name));
    }
};

TEST_F(OptionsTest, AFirstStartWritesThePresetsFilesOfTheDefaultsAndNeverRewritesThem) {
    const std::string golden = std::string(SR_SOURCE_DIR) + "/tests/data/settings/";
    EXPECT_EQ(bytesOf(path("VUpresets.ini")), bytesOf(golden + "VUpresets.ini"));
    EXPECT_EQ(bytesOf(path("DISPpresets.ini")), bytesOf(golden + "DISPpresets.ini"));
    const QByteArray own = "[Mine]\r\nVUGradient=0\r\n";
    // The replacement has other contents than the defaults, so a second creation that wrote
    // anything would show in the bytes.
    mainwindow::testing::writeFile(path("VUpresets.ini"), own.toStdString());
    config::CreateVUpresetsIfMissing(path("VUpresets.ini"));
    EXPECT_EQ(bytesOf(path("VUpresets.ini")), own) << "an existing file stays as it is";
}

// Walks through the life of a preset: a new name is written without a question, a listed name asks
// first, another spelling replaces silently, and deleting asks as well. Answers are pushed before
// each click because the message box opens inside the handler.
TEST_F(OptionsTest, PresetsAreAddedReplacedOnlyAfterAYesRenamedByCaseAndDeleted) {
    frmSett& f = openDialog();
    EXPECT_EQ(itemsOf(f.cmbVUpreset), (QStringList{"Initial", "LCD", "Negative LCD", "VFD"}));
    EXPECT_FALSE(f.btAddVUpreset->isEnabled());

    // A new name: written at once with the dialog's values, listed, both buttons on.
    f.ckVUsolid->setValue(ui::vbChecked);
    f.picHilvl->setBackColor(0x123456);
    f.cmbVUpreset->setText(QStringLiteral("Studio A"));
    EXPECT_TRUE(f.btAddVUpreset->isEnabled());
    f.btAddVUpreset_Click();
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
    EXPECT_EQ(VUpresetsIni.ReadValue("VUSolid", 0, "Studio A", ""), "1");
    // Colours are stored as decimal text: 0x123456 is written as 1193046.
    EXPECT_EQ(VUpresetsIni.ReadValue("HiColor", 0, "Studio A", ""), std::to_string(0x123456));
    EXPECT_TRUE(itemsOf(f.cmbVUpreset).contains("Studio A"));
    EXPECT_TRUE(f.btAddVUpreset->isEnabled() && f.btDelVUpreset->isEnabled());

    // A listed name asks; No leaves the file byte for byte.
    const QByteArray before = bytesOf(path("VUpresets.ini"));
    f.cmbVUpreset->setText(QStringLiteral("Initial"));
    ui::MsgBoxScript::push(ui::vbNo);
    f.btAddVUpreset_Click();
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    const ui::MsgBoxCall ask = ui::MsgBoxScript::calls().back();
    EXPECT_EQ(ask.prompt, "Replace?\r\nInitial");
    // The second button is the default, so a hasty Enter answers No and keeps the preset.
    EXPECT_EQ(ask.buttons, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    EXPECT_EQ(ask.title, "Stingrack");
    EXPECT_EQ(bytesOf(path("VUpresets.ini")), before);
    // Yes: written anew at the end of the file.
    ui::MsgBoxScript::push(ui::vbYes);
    f.btAddVUpreset_Click();
    VUpresetsIni.LoadSectionNames();
    // Section names are counted from 1, so the count is also the index of the last one. Finding
    // Initial there shows that the old section was removed and a new one appended.
    EXPECT_EQ(VUpresetsIni.SectionName(VUpresetsIni.SectionCount()), "Initial");

    // Another spelling of a listed name is not asked about and replaces it.
    const std::size_t asked = ui::MsgBoxScript::calls().size();
    // The question depends on an exact match with the list, and "vfd" is not "VFD". The file
    // treats both as the same section, so the old entry goes and the new spelling takes its place
    // in the list.
    f.cmbVUpreset->setText(QStringLiteral("vfd"));
    f.btAddVUpreset_Click();
    EXPECT_EQ(ui::MsgBoxScript::calls().size(), asked);
    EXPECT_TRUE(itemsOf(f.cmbVUpreset).contains("vfd"));
    EXPECT_FALSE(itemsOf(f.cmbVUpreset).contains("VFD"));

    // Delete asks with the typed name; a name that is no preset changes nothing but empties the list's text.
    f.cmbDISPpreset->setText(QStringLiteral("LCD"));
    ui::MsgBoxScript::push(ui::vbYes);
    f.btDelDISPpreset_Click();
    EXPECT_EQ(ui::MsgBoxScript::calls().back().prompt, "Delete?\r\nLCD");
    EXPECT_EQ(itemsOf(f.cmbDISPpreset), (QStringList{"Negative LCD", "VFD"}));
    const QByteArray disp = bytesOf(path("DISPpresets.ini"));
    // The question is answered with Yes here too, so only the missing section keeps the file
    // unchanged. The name box is emptied, and with no name both buttons turn off.
    f.cmbDISPpreset->setText(QStringLiteral("Nothing"));
    ui::MsgBoxScript::push(ui::vbYes);
    f.btDelDISPpreset_Click();
    EXPECT_EQ(bytesOf(path("DISPpresets.ini")), disp);
    EXPECT_TRUE(f.cmbDISPpreset->Text().isEmpty());
    EXPECT_FALSE(f.btAddDISPpreset->isEnabled() || f.btDelDISPpreset->isEnabled());
}

// A preset name becomes an ini section header, where "]" would end it early and a line break would
// split it. Such names must leave the file untouched. The second half selects presets that lack
// keys or hold a word in place of a number, and expects all or nothing: no control or setting may
// take over part of a preset.
TEST_F(OptionsTest, ANameASectionHeaderCannotCarryIsRefusedAndADamagedPresetChangesNothing) {
    frmSett& f = openDialog();
    const QByteArray before = bytesOf(path("VUpresets.ini"));
    for (const char* name : {"a]b", "two\nlines"}) {
        f.cmbVUpreset->setText(QString::fromUtf8(name));
        f.btAddVUpreset_Click();
        // vbExclamation is 48 and shares its bits with vbCritical (16) and vbQuestion (32).
        // Comparing the masked value with the whole constant therefore accepts neither of those
        // two icons.
        EXPECT_EQ(ui::MsgBoxScript::calls().back().buttons & ui::vbExclamation, ui::vbExclamation) << name;
        EXPECT_EQ(bytesOf(path("VUpresets.ini")), before) << name;
    }

    // A section without one of its keys: no control, setting or meter changes.
    VUpresetsIni.WriteValue("VUSolid", 0, "Broken", "", "1");
    VUpresetsIni.WriteValue("BackColor", 0, "Broken", "", "255");
    DISPpresetsIni.WriteValue("DateTimeColor", 0, "Half", "", "255");
    DISPpresetsIni.WriteValue("PalColor", 0, "Half", "", "red");
    config::Settings& s = sr::testing::TestSettings();
    // A full copy of the settings taken before the selection, so later checks compare with the
    // values in force and not with assumed defaults.
    const config::Settings kept = s;
    const int solid = f.ckVUsolid->Value();
    // The section was written behind the dialog's back after its list had been filled, so the
    // entry is added by hand before it can be selected.
    f.cmbVUpreset->AddItem(QStringLiteral("Broken"));
    f.cmbVUpreset->setListIndex(f.cmbVUpreset->findText(QStringLiteral("Broken")));
    EXPECT_EQ(f.ckVUsolid->Value(), solid);
    EXPECT_EQ(s.VUBackCol.toText(), kept.VUBackCol.toText());
    EXPECT_NE(ErrorReportTopic.find("cmbVUpreset_Click"), std::string::npos) << ErrorReportTopic;
    f.cmbDISPpreset->AddItem(QStringLiteral("Half"));
    f.cmbDISPpreset->setListIndex(f.cmbDISPpreset->findText(QStringLiteral("Half")));
    EXPECT_EQ(s.DateTimeColor, kept.DateTimeColor);
    EXPECT_EQ(f.DTColsel->BackColor(), kept.DateTimeColor);

    // A whole preset applies every value at once.
    f.cmbVUpreset->setListIndex(f.cmbVUpreset->findText(QStringLiteral("LCD")));
    // The same path with a complete preset shows the effect at each place: check box, stored
    // setting and running meter.
    EXPECT_EQ(f.ckVUsolid->Value(), ui::vbChecked);
    EXPECT_EQ(s.VUSolid, 1);
    EXPECT_EQ(s.VUBackCol.toText(), "47031");
    EXPECT_EQ(meter("VuR").LowColor(), 40349);
    f.cmbDISPpreset->setListIndex(f.cmbDISPpreset->findText(QStringLiteral("LCD")));
    EXPECT_EQ(s.DispBackCol, 47031);
    EXPECT_EQ(s.PalColor, 4369);
    EXPECT_EQ(f.picDispBackground->BackColor(), 47031);
    EXPECT_TRUE(f.btAddDISPpreset->isEnabled() && f.btDelDISPpreset->isEnabled());
}

// Checks three formulas. The meter period is ten times the slider's distance from 0: -10 gives 100
// ms. The blink period is 10000 divided by the value and cut to a whole number: 32 gives 312. The
// display period is 110 minus the speed: 10 gives 100 ms.
TEST_F(OptionsTest, SlidersGiveTheirTimerPeriods) {
    frmSett& f = openDialog();
    mainwindow::GridTimers& t = timers;
    struct Case {
        ui::Slider* slider;
        int value;
        const ui::Timer* timer;
        int period;
    } cases[] = {
        {f.SlideVU, -10, &t.TimerVU, 100},
        {f.SlideVU, -1, &t.TimerVU, 10},
        {f.SlideWarningBlink, 1, &t.TimerWarnBlink, 10000},
        {f.SlideWarningBlink, 32, &t.TimerWarnBlink, 312},
        {f.SlideWarningBlink, 100, &t.TimerWarnBlink, 100},
        {f.SlideWarningBlink, 0, &t.TimerWarnBlink, 0},
        {f.SlideDispspeed, 10, &t.TimerDispAndJButtons, 100},
        {f.SlideDispspeed, 100, &t.TimerDispAndJButtons, 10},
    };
    for (const Case& c : cases) {
        // Scroll is raised with the value directly, as when the user drags the slider.
        c.slider->Scroll.raise(c.value);
        EXPECT_EQ(c.timer->Interval(), c.period) << c.slider->objectName().toStdString() << " " << c.value;
    }
    EXPECT_EQ(sr::testing::TestSettings().VUspeed, 10);
    EXPECT_EQ(sr::testing::TestSettings().BlinkWarn, 0);
    // Zero cannot be divided by, so it stands for no blinking: the interval is 0 and the timer
    // stays inactive.
    EXPECT_FALSE(t.TimerWarnBlink.active()) << "a blink speed of 0 never ticks";
    f.SlideVU->DblClick.raise();
    // The stored speed is 11 plus the slider value, so the default -4 is stored as 7 and runs at
    // 40 ms.
    EXPECT_EQ(f.SlideVU->Value(), -4);
    EXPECT_EQ(sr::testing::TestSettings().VUspeed, 7);
    EXPECT_EQ(t.TimerVU.Interval(), 40);
    f.SlideDispspeed->DblClick.raise();
    EXPECT_EQ(sr::testing::TestSettings().Dispspeed, 70);
    EXPECT_EQ(t.TimerDispAndJButtons.Interval(), 40);
    // Stored speeds past their scales run at the scale's ends.
    EXPECT_EQ(mainwindow::MeterTimerInterval(20), 10);
    EXPECT_EQ(mainwindow::RefreshInterval(115), 10);
    EXPECT_EQ(mainwindow::WarnBlinkInterval(250), 100);
}

// The middle mark lies in 1 to 98 and the high mark in 2 to 99, with the middle always below the
// high one. The mark being typed wins and the other moves out of its way: with 70 and 75, typing
// 80 in the middle lifts the high mark to 81; with 70 and 90, typing 60 in the high one lowers the
// middle to 59. An emptied middle box counts as the lowest value, 1.
TEST_F(OptionsTest, TheMiddleAndHighMarksPushEachOtherAndReachBothMeters) {
    frmSett& f = openDialog();
    // The meters count three units for each percent: 70 becomes 210 and 90 becomes 270.
    EXPECT_EQ(meter("VuL").MidLevel(), 210);
    EXPECT_EQ(meter("VuR").HiLevel(), 270);
    struct Case {
        const char *mid, *hi; // the fields before
        bool typeHigh;        // which one is typed
        const char* typed;
        const char *midAfter, *hiAfter;
    } cases[] = {
        {"70", "90", false, "0", "1", "90"},   {"70", "90", false, "99", "98", "99"},
        {"70", "75", false, "80", "80", "81"}, {"70", "90", true, "1", "1", "2"},
        {"70", "90", true, "100", "70", "99"}, {"70", "90", true, "60", "59", "60"},
        {"8", "90", true, "10", "8", "10"},    {"70", "90", false, "", "1", "90"},
    };
    for (const Case& c : cases) {
        // The high mark goes to its top first, so that setting the middle one cannot push it.
        // Otherwise the marks left by the case before could change this case's starting pair.
        f.TxtVUHi->setText(QStringLiteral("99"));
        f.TxtVUMid->setText(QString::fromLatin1(c.mid));
        f.TxtVUHi->setText(QString::fromLatin1(c.hi));
        (c.typeHigh ? f.TxtVUHi : f.TxtVUMid)->setText(QString::fromLatin1(c.typed));
        const std::string where = std::string(c.mid) + "/" + c.hi + " typed " + c.typed;
        EXPECT_EQ(f.TxtVUMid->Text(), c.midAfter) << where;
        EXPECT_EQ(f.TxtVUHi->Text(), c.hiAfter) << where;
        EXPECT_EQ(sr::testing::TestSettings().VUMid.toText(), c.midAfter) << where;
        EXPECT_EQ(sr::testing::TestSettings().VUHi.toText(), c.hiAfter) << where;
        EXPECT_EQ(meter("VuL").HiLevel(), std::atoi(c.hiAfter) * 3) << where;
    }
    f.TxtVUPeakDelay->setText(QStringLiteral("6000"));
    EXPECT_EQ(f.TxtVUPeakDelay->Text(), "5000");
    f.TxtVUPeakDelay->setText(QStringLiteral("250"));
    EXPECT_EQ(meter("VuR").PeakDelay(), 250);
    // The live handler refuses text with a letter and keeps 250. This differs from Close, whose
    // repair drops the letters and would read "12x" as 12.
    f.TxtVUPeakDelay->setText(QStringLiteral("12x"));
    EXPECT_EQ(sr::testing::TestSettings().VUPeakDelay.toText(), "250") << "pasted text keeps the hold time";
}

// The cycle runs l, d, n, t, r, b and back to l. Entering d clears the peak setting and disables
// its box, and leaving d does not restore it. In n the meter options are hidden, but the position
// button has to stay visible, as it is the way out.
TEST_F(OptionsTest, ThePositionButtonCyclesAndTheDisplayPositionTurnsThePeakOff) {
    frmSett& f = openDialog();
    config::Settings& s = sr::testing::TestSettings();
    s.VUPos = "l";
    f.ckVUpeak->setValue(ui::vbChecked);
    f.btVUPos_Click();
    EXPECT_EQ(s.VUPos, "d");
    EXPECT_EQ(s.VUPeak, 0);
    EXPECT_FALSE(f.ckVUpeak->isEnabled());
    EXPECT_FALSE(meter("VuL").ShowPeak());
    f.btVUPos_Click();
    EXPECT_EQ(s.VUPos, "n");
    EXPECT_FALSE(f.ckVUgradient->isVisible());
    EXPECT_TRUE(f.btVUPos[0]->isVisible());
    for (const char* next : {"t", "r", "b", "l"}) {
        f.btVUPos_Click();
        EXPECT_EQ(s.VUPos, next);
        EXPECT_TRUE(f.ckVUgradient->isVisible());
    }
    EXPECT_EQ(s.VUPeak, 0) << "the peak stays off after leaving the display";
    // A stored letter outside the cycle is left as it is; the click does not fall back to a
    // default.
    s.VUPos = "x";
    f.btVUPos_Click();
    EXPECT_EQ(s.VUPos, "x");
    // One for each click: two to reach n, four back round to l and one on the unknown letter. That
    // last click relays the window out even though the position does not change.
    EXPECT_EQ(std::count(draws.begin(), draws.end(), "init"), 7);
}

// The date is passed in as ready-made parts, so neither today's date nor the system language can
// alter the result. Choosing a list entry stores its format, and the same format then builds the
// line: the four entries are four orders of the same parts.
TEST_F(OptionsTest, TheDateFormatsOfTheListForAFixedDate) {
    frmSett& f = openDialog();
    const mainwindow::DateParts wednesday{"Wed", "September", "02", "2020"};
    const char* lines[] = {"Wed 02 September 2020", "September 02 Wed 2020", "Wed September 02 2020",
                           "2020 September 02 Wed"};
    ASSERT_EQ(f.cmbDate->ListCount(), 4);
    for (int i = 0; i < 4; ++i) {
        f.cmbDate->setListIndex(i);
        EXPECT_EQ(mainwindow::DateLine(wednesday, sr::testing::TestSettings().DateFormat), lines[i]);
    }
    // Entry 1 is a 12-hour format, so hour 14 reads as 02 with PM.
    f.cmbTime->setListIndex(1);
    EXPECT_EQ(mainwindow::FormatClockTime(14, 5, 9, sr::testing::TestSettings().TimeFormat), "02:05:09 PM");
}

// Slider values go to the nearest multiple of 50, and a value exactly halfway goes to the even
// multiple: 75 is 1.5 steps and becomes 100, while 125 is 2.5 steps and also becomes 100. 25 is
// half a step and falls to 0, which the lower limit raises to 1.
TEST_F(OptionsTest, AutoMixStepsImportNameAndPriority) {
    frmSett& f = openDialog();
    const std::pair<int, int> steps[] = {{1, 1},    {25, 1},    {26, 50},    {74, 50},
                                         {75, 100}, {125, 100}, {4975, 5000}};
    for (auto [value, ms] : steps) {
        f.SlideAmix->Scroll.raise(value);
        EXPECT_EQ(sr::testing::TestSettings().AutoMixTime, ms) << value;
        EXPECT_EQ(f.TxtAmix->Text().toInt(), ms) << value;
    }
    // Two limits apply at different times: typing is held to 10000, and Close then repairs the
    // field to its own maximum of 5000.
    f.TxtAmix->setText(QStringLiteral("12000"));
    EXPECT_EQ(f.TxtAmix->Text(), "10000");
    f.btOK_Click();
    EXPECT_EQ(sr::testing::TestSettings().AutoMixTime, 5000);
    // Close has hidden the dialog, so it is opened again for the remaining controls.
    OpenSettings(dialog);

    // The name becomes a folder, so it has to be valid on Windows: a colon is not allowed, CON is
    // a reserved device name, and a trailing dot would be dropped by the system.
    const std::pair<const char*, const char*> names[] = {
        {"a:b", "a_b"}, {"CON", "CON_"}, {"Import.", "Import"}};
    for (auto [typed, kept] : names) {
        f.txtImportFolderName->setText(QString::fromLatin1(typed));
        EXPECT_EQ(f.txtImportFolderName->Text(), kept) << typed;
    }

    f.cmbProcPrio->Clear();
    for (const char* p : {"High", "Above normal", "Normal", "Below normal", "Low"})
        f.cmbProcPrio->AddItem(QString::fromLatin1(p));
    // These are the Windows priority classes in the order of the list. Above normal is 0x8000,
    // which reads as -32768 in a signed 16-bit number, and the setting keeps that form.
    const std::int32_t classes[] = {128, -32768, 32, 16384, 64};
    for (int i = 4; i >= 0; --i) {
        f.cmbProcPrio->setListIndex(i);
        EXPECT_EQ(sr::testing::TestSettings().ProcPriority, classes[i]) << i;
    }
}

TEST_F(OptionsTest, CaptionFormatsAndSeparatorsOnRealFileNames) {
    frmSett& f = openDialog();
    const config::Settings& s = sr::testing::TestSettings();
    // Builds a caption in two steps: btCaption makes the text from the file name under the current
    // settings, and RewriteCaption then splits it at the separator and adds the duration. The
    // settings are read anew on each call, so changing a control between calls is enough.
    auto caption = [&](const std::string& file) {
        const std::string c = audio::btCaption(*sr::testing::TestEngine().settings, path(file));
        return mainwindow::RewriteCaption(c, "0:03.4", false, "", "",
                                          {s.JLabelSeparator, s.JDispDuration == 1})
            .caption;
    };
    // Duration off, underscores as blanks and no separator: with these fixed, the cases below
    // differ only in the letter format and the file name.
    f.ckJDispDuration->setValue(ui::vbUnchecked);
    f.ckJU2Sp->setValue(ui::vbChecked);
    f.TxtJLblSep->setText(QString());
    struct Case {
        int format;
        const char* file;
        const char* shown;
    } cases[] = {
        {3, "my (best) jingle_01.mp3", "My (Best) Jingle 01"},
        {4, "DJ MIX.wav", "Dj Mix"},
        {6, "DJ MIX.wav", "Dj mix"},
        {2, "intro.notaudio", "INTRO.NOTAUDIO"},
        {0, "Intro_Loud.flac", "Intro Loud"},
    };
    // Format 3 raises the first letter of each word, even after a bracket; 4 does so and lowers
    // the rest, so DJ becomes Dj; 6 raises only the first letter of the whole name; 2 raises all;
    // 0 keeps the letters. An audio extension is cut off, while .notaudio is not known as one and
    // stays.
    for (const Case& c : cases) {
        f.cmbJLblFrmt->setListIndex(c.format);
        EXPECT_EQ(caption(c.file), c.shown) << c.file << " format " << c.format;
    }
    f.cmbJLblFrmt->setListIndex(0);
    f.TxtJLblSep->setText(QStringLiteral("_"));
    EXPECT_EQ(caption("Top_Of_Hour.wav"), "Top Of Hour")
        << "underscores are blanks before the separator is looked for";
    // With the underscores kept, each one is now found as the separator and turns into a line
    // break. The duration, once switched on, follows on a line of its own.
    f.ckJU2Sp->setValue(ui::vbUnchecked);
    EXPECT_EQ(caption("Top_Of_Hour.wav"), "Top\r\nOf\r\nHour");
    f.ckJDispDuration->setValue(ui::vbChecked);
    EXPECT_EQ(caption("Top_Of_Hour.wav"), "Top\r\nOf\r\nHour\r\n0:03.4");
}

// The ini file is written before the dialog opens so that the fill finds a grid of 8 by 12. Recall
// then has something to change, which is why its button is on. Afterwards the grid is 6 by 5 in
// the settings and in both lists, the button is off again, and the busy marker must be back at 0.
TEST_F(OptionsTest, RecallFromEightByTwelveGivesSixByFive) {
    mainwindow::testing::writeFile(path("sr.ini"), "[Settings]\r\nJinglesRows=8\r\nJinglesCols=12\r\n");
    frmSett& f = openDialog();
    config::Settings& s = sr::testing::TestSettings();
    ASSERT_EQ(f.cmbJingRows->Text(), "8");
    ASSERT_TRUE(f.btRecallSRP->isEnabled());
    f.btRecallSRP_Click();
    EXPECT_EQ(s.JinglesRows, 6);
    EXPECT_EQ(s.JinglesCols, 5);
    EXPECT_EQ(f.cmbJingRows->Text(), "6");
    EXPECT_EQ(f.cmbJingCols->Text(), "5");
    EXPECT_TRUE(f.cmbJingRows->isEnabled() && f.cmbJingCols->isEnabled());
    EXPECT_FALSE(f.btRecallSRP->isEnabled());
    EXPECT_FALSE(f.get<ui::Label>(QStringLiteral("lblJingPerPal"), 22)->isVisible());
    EXPECT_EQ(values.RecallGridBusy, 0);
}

TEST_F(OptionsTest, ColourBoxesTakeTheirDefaultsOnARightClickAndACancelledDialogChangesNothing) {
    frmSett& f = openDialog();
    config::Settings& s = sr::testing::TestSettings();
    // The table gives each box's key, its default and a pointer to its member of Settings, so one
    // loop covers every button colour, including any added to the table later. The planted
    // 0x010203 makes a restored default visible.
    for (const ButtonColourBox& box : buttonColourBoxes()) {
        s.*(box.value) = 0x010203;
        f.ButtonColorPick("right", box.key, 0x010203);
        EXPECT_EQ(s.*(box.value), box.rightClick) << box.name;
        ui::DialogScript::pushCancel();
        f.ButtonColorPick("left", box.key, s.*(box.value));
        EXPECT_EQ(s.*(box.value), box.rightClick) << box.name << " after a cancel";
    }
    // The label, meter and display boxes: a cancel leaves box and value alone.
    s.VULowCol = config::SettingVariant::fromNumber(0x111111);
    f.picLowlvl->setBackColor(0x111111);
    s.DateTimeColor = 0x222222;
    f.DTColsel->setBackColor(0x222222);
    s.PlayingColor = 0x333333;
    f.ColPJ->setBackColor(0x333333);
    const std::size_t before = ui::DialogScript::calls().size();
    for (ui::PictureBox* box : {f.picLowlvl, f.DTColsel, f.ColPJ}) {
        ui::DialogScript::pushCancel();
        // Button 1 is the left one and opens the colour dialog; button 2, used further down, is
        // the right one and restores the default with no dialog.
        box->MouseDown.raise(1, 0, 0.f, 0.f);
    }
    // Three more calls prove that each box really opened its dialog. Without this the unchanged
    // colours would also pass if the clicks had done nothing.
    EXPECT_EQ(ui::DialogScript::calls().size(), before + 3);
    EXPECT_EQ(s.VULowCol.toText(), std::to_string(0x111111));
    EXPECT_EQ(f.picLowlvl->BackColor(), 0x111111);
    EXPECT_EQ(s.DateTimeColor, 0x222222);
    EXPECT_EQ(s.PlayingColor, 0x333333);
    EXPECT_EQ(f.ColPJ->BackColor(), 0x333333);
    // A right click on the meter and display boxes puts their defaults back.
    f.picLowlvl->MouseDown.raise(2, 0, 0.f, 0.f);
    f.DTColsel->MouseDown.raise(2, 0, 0.f, 0.f);
    EXPECT_EQ(s.VULowCol.toText(), "65280");
    EXPECT_EQ(meter("VuL").LowColor(), 65280);
    EXPECT_EQ(s.DateTimeColor, 33023);
}

// Starts jingle 3 from a palette file, then changes the number of rows while it sounds. The
// relayout must neither stop nor reopen the stream, so the test remembers the handle and compares
// it afterwards: a new handle would mean a restarted jingle, even if something were playing.
TEST_F(OptionsTest, AGridChangeWhileAJinglePlaysKeepsItPlayingFromThePaletteBefore) {
    frmSett& f = openDialog();
    startGraph();
    config::Settings& s = sr::testing::TestSettings();
    s.PaletteIndex = "Test";
    s.PlayingColorAnotherPal = 0x00AA00;
    sr::testing::WriteTone(path("tone.wav"), 5);
    // The slot number is part of the key: Path_3 in the section Test is the file of slot 3 in that
    // palette.
    cImpulse(path("palette.ini")).WriteValue("Path_3", 0, "Test", "", path("tone.wav"));
    // The names come first and the streams second, since the streams are opened from the path read
    // for the slot; only then can the slot be played.
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 3, "Test", 0);
    audio::openStreams(sr::testing::TestEngine(), 3);
    std::int16_t velocity = -1;
    audio::clPlay(sr::testing::TestEngine(), 3, velocity);
    sr::audioplat::testing::step(4000);
    const HSTREAM stream = sr::testing::TestEngine().slotTable.jingles[3].play();
    ASSERT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);

    f.cmbJingRows->setListIndex(f.cmbJingRows->findText(QStringLiteral("5")));
    EXPECT_EQ(s.JinglesRows, 5);
    // Slots are counted from 0, so the highest one is rows times columns less 1.
    EXPECT_EQ(s.MaxJID, 5 * s.JinglesCols - 1);
    sr::audioplat::testing::step(4000);
    EXPECT_EQ(sr::testing::TestEngine().slotTable.jingles[3].play(), stream)
        << "the playing jingle keeps its streams";
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // After the change the playing jingle is marked as belonging to another palette, in the colour
    // set for that above.
    EXPECT_EQ(mainwindow::MainForm().button(3)->BackColor(), 0x00AA00);
    EXPECT_FALSE(f.cmbJingRows->isEnabled()) << "the lists wait for the relayout's end";
}

// Rules that need no window. The view goes from full to minimal, then to minimal on top, and back
// to full. The top flag means nothing in the full view, so {0, 1} moves on like {0, 0}, and an
// unknown view of 2 stays put.
TEST(SettingsRules, TheViewCycleAndThePaletteListColours) {
    const std::pair<ViewState, ViewState> views[] = {
        {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 0}}, {{2, 0}, {2, 0}}, {{0, 1}, {1, 0}}};
    for (auto [now, next] : views)
        EXPECT_EQ(NextView(now), next) << int(now.minimalView) << "," << int(now.minimalTop);
    // In dark mode the palette list takes the given pair of colours, otherwise black on white; the
    // reversed flag swaps the two in either mode.
    const std::int32_t back = 0x112233, pal = 0x445566;
    struct Case {
        std::uint8_t dark, reversed;
        PaletteListColours colours;
    } cases[] = {{1, 0, {back, pal}}, {1, 1, {pal, back}}, {0, 0, {0xFFFFFF, 0}}, {0, 1, {0, 0xFFFFFF}}};
    for (const Case& c : cases)
        EXPECT_EQ(PaletteListColoursFor(c.dark, c.reversed, back, pal), c.colours)
            << int(c.dark) << "," << int(c.reversed);
    EXPECT_EQ(VUspeedFromSlider(-10), 1);
    EXPECT_EQ(VUspeedFromSlider(-1), 10);
    // Blanks around a preset number are allowed, but it must be plain digits that fit the colour's
    // type: the exponent in "4e3" is refused, and so are eleven digits, which exceed 32 bits.
    EXPECT_EQ(PresetNumber(" 47031 "), 47031);
    EXPECT_FALSE(PresetNumber("4e3"));
    EXPECT_FALSE(PresetNumber("99999999999"));
    // The length is given so that the string keeps its zero byte; built from the literal alone it
    // would end after "a" and be a valid name.
    EXPECT_FALSE(PresetNameAllowed(std::string("a\0b", 3)));
    EXPECT_TRUE(PresetNameAllowed("Studio [A"));
}

// The first part follows the volume from slider to mixer, the second the choice of the
// announcement file. A new file may replace the current signal only once it has opened, so the
// handle of the working stream is kept and compared after a bad file and after a cancel.
TEST_F(OptionsTest, TheVolumeSliderSetsTheOutputLevelAndTheSignalFileIsSwappedInOnlyWhenItOpens) {
    frmSett& f = openDialog();
    startGraph();
    config::Settings& s = sr::testing::TestSettings();
    f.SlideVol->Scroll.raise(25);
    // The level slides to its new value, and with the manual clock it moves only as sound is
    // rendered. Reading it before this step would give a value on the way.
    sr::audioplat::testing::step(8000); // past the 50 ms slide
    float level = -1;
    ASSERT_TRUE(
        BASS_ChannelGetAttribute(sr::testing::TestEngine().graph.MainOutMixer, BASS_ATTRIB_VOLDSP, &level));
    EXPECT_NEAR(level, 0.25, 1e-3);
    EXPECT_EQ(s.DeviceVolume[0], 25);
    EXPECT_EQ(f.txtVol->Caption(), "25 %");
    f.SlideVol->DblClick.raise();
    sr::audioplat::testing::step(8000);
    ASSERT_TRUE(
        BASS_ChannelGetAttribute(sr::testing::TestEngine().graph.MainOutMixer, BASS_ATTRIB_VOLDSP, &level));
    EXPECT_NEAR(level, 1.0, 1e-3);

    // A signal inside the program folder is stored relative; the announce delay is held to its length.
    QDir().mkpath(QString::fromStdString(path("Sounds")));
    sr::testing::WriteTone(path("Sounds/ta.wav"), 3.4, 440, 0);
    // The tone lasts 3.4 seconds, so a delay of 5 would lie beyond its end. It is cut to the whole
    // seconds of the signal, which is 3.
    s.TimeAnnDel = 5;
    ui::DialogScript::pushFile(QString::fromStdString(path("Sounds/ta.wav")));
    f.btSound->Click.raise();
    ASSERT_EQ(ui::DialogScript::calls().size(), 1u);
    EXPECT_EQ(s.TimeAnnouncer, "Sounds/ta.wav");
    const HSTREAM working = sr::testing::TestEngine().state.TAStream;
    ASSERT_NE(working, 0u);
    EXPECT_EQ(s.TimeAnnDel, 3);
    EXPECT_EQ(f.btSound->Caption(), "ta");

    // A file that is no audio: named in red on the button, and the working announcement stays.
    mainwindow::testing::writeFile(path("notes.wav"), "this is not audio");
    // The file exists and has the right ending, so the refusal has to come from trying to open it.
    // The button then shows the full name with its extension, unlike the "ta" of a good file.
    ui::DialogScript::pushFile(QString::fromStdString(path("notes.wav")));
    f.btSound->Click.raise();
    EXPECT_EQ(sr::testing::TestEngine().state.TAStream, working);
    EXPECT_GT(BASS_ChannelGetLength(working, BASS_POS_BYTE), 0u);
    EXPECT_EQ(s.TimeAnnouncer, "Sounds/ta.wav");
    EXPECT_EQ(f.btSound->Caption(), "notes.wav");
    EXPECT_TRUE(f.btSound->font().bold());

    // Cancelled: nothing changes.
    ui::DialogScript::pushCancel();
    f.btSound->Click.raise();
    EXPECT_EQ(sr::testing::TestEngine().state.TAStream, working);

    // Opened again while the stored signal opens, the button that was red reads in black.
    OpenSettings(dialog);
    ASSERT_FALSE(f.isVisible());
    OpenSettings(dialog);
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.btSound->ForeColor(), ui::OleColor(0x000000));
    sr::testing::TestEngine().state.TAStream = 0;
}

} // namespace
} // namespace sr::settings
