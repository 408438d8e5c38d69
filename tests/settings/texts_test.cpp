// The settings dialog's language texts on the real dialog: each key lands in every control it names, a
// missing or empty key keeps the design text, the composed texts, the lists refilled in the language with
// their setting selected (its handler run once), and the texts the block gives two other windows.
#include <map>

#include "language/language_values.h"
#include "language/ln_strings.h"
#include "language/window_registry.h"
#include "mainwindow/min_view_editor.h"
#include "platform/ui/control_text.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/ss_tab.h"
#include "settings/dialog_state.h"
#include "tests/language/test_main_text_state.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/fresh_state.h"
#include "tests/support/fresh_window_state.h"

namespace sr::settings {
namespace {

// These tests load language texts into the real settings dialog and read them back from its
// controls. A test writes a language.ini section with writeLanguage, calls LnStrings for
// "frmSett", and compares captions through text() or list contents through items(). The fixture
// registers the dialog and two other windows before any load, because the same call also writes
// captions on those. Settings, the announcer flag and the language values are shared state that a
// test sets before the call. Captions persist from one load to the next, so the order of loads
// within a test matters. The rows below pair a key with the control that shows its text.
struct Row {
    const char* key;
    const char* control;
    // The default -1 asks for a control that is not part of an array; 0 and up pick an element, so
    // {"mckTouchI", "lblCol", 3} reads lblCol(3).
    int index = -1;
};

// Every caption key of the dialog's own tabs with the control it names (the Support tab has its own
// tests); a key naming two controls has a row for each.
const Row kRows[] = {
    {"sbtHelp", "btHelp"},
    {"fxbtAddFXpreset", "btAddDISPpreset"},
    {"fxbtAddFXpreset", "btAddVUpreset"},
    {"fxbtDelFXpreset", "btDelDISPpreset"},
    {"fxbtDelFXpreset", "btDelVUpreset"},
    {"fxbtDelFXpreset", "btMIDIDelete"},
    {"slblDDformat", "lblDDformat"},
    {"slblTDformat", "lblTDformat"},
    {"slblDispBackground", "lblDispBackground"},
    {"slblDTCol", "lblDTCol"},
    {"slblCDCol", "lblCDCol"},
    {"slblRemWar", "lblRemWar"},
    {"slblWarnAll", "ckWarnAll"},
    {"slblBlinkWarn", "lblBlinkWarn"},
    {"slblRemCol", "lblRemCol"},
    {"sckDispCSec", "ckDispCSec"},
    {"sckClockEnabled", "ckClockEnabled", 0},
    {"sckDateEnabled", "ckClockEnabled", 1},
    {"sckDisPalName", "ckDisPalName"},
    {"sckLockDisPalName", "ckLockDisPalName"},
    {"slblColPal", "lblColPal"},
    {"slblDispColSet", "lblDispColSet"},
    {"sMIDIEnable", "ckMIDIEnable", 0},
    {"sMIDIAutoHide", "ckMIDIEnable", 1},
    {"sbtMIDIoutReset", "btMIDIOutReset"},
    {"sMIDIOutFixedEnable", "ckMIDIEnable", 2},
    {"slblMIDIOutFixedChan", "lblMIDIOutFixed", 0},
    {"slblMIDIpresets", "lblMIDIpresets"},
    {"sbtMIDIcopy", "btMIDICopy"},
    {"slblGenVol", "lblGenVol"},
    {"sbtDevices", "btDevices"},
    {"slblTasig", "lblTasig"},
    {"slblAmx", "lblAmx"},
    {"sckLogFadeOut", "ckLogFadeOut"},
    {"slblSampleDirLab", "lblSampleDirLab"},
    {"sfbtSelect", "btBrowseSampleDir"},
    {"sfbtReset", "btResetSampleDir"},
    {"sckImportFiles", "ckImportFiles"},
    {"sckOpenReloc", "ckOpenReloc"},
    {"sckAutoSave", "ckAutoSave"},
    {"sbtExport", "btExport"},
    {"sbtImport", "btImport"},
    {"sbtPurge", "btPurge"},
    {"slblProcPri", "lblProcPri"},
    {"sCkErrLog", "CkErrLog"},
    {"sbtClearLog", "btClearLog"},
    {"slblOverallApp", "lblOverallApp"},
    {"slblLang", "lblLang"},
    {"sbtLangEditor", "btLangEditor"},
    {"sckOnTop", "ckOnTop"},
    {"sckConfirmExit", "ckConfirmExit"},
    {"sckFullScreen", "ckFullScreen"},
    {"sbtMinimalView", "btMinimalView"},
    {"sckShutdownOnQuit", "ckShutdownOnQuit"},
    {"sckHoldExitToShutDown", "ckHoldExitToShutDown"},
    {"sckDisplayJingleSearch", "ckDisplayJingleSearch"},
    {"sckResultsInSearch", "ckResultsInSearch"},
    {"slblAutoClJSearchSec", "lblAutoClJSearchSec"},
    {"slblJSearchBlinks", "lblJSearchBlinks"},
    {"sckCenterLstPal", "ckCenterLstPal"},
    {"sckLoopLstPal", "ckLoopLstPal"},
    {"sckBringPalTab", "ckBringPalTab"},
    {"sckDarkLstPal", "ckDarkLstPal"},
    {"sckRevLstPalCol", "ckRevLstPalCol"},
    {"sckDarkMode", "ckDarkMode"},
    {"slblDarkModeText", "lblDarkModeText"},
    {"slblBtnColors", "lblBtnColors"},
    {"mckPlayStopI", "lblCol", 0},
    {"mckNoStopI", "lblCol", 1},
    {"mckAutoRepI", "lblCol", 2},
    {"mckTouchI", "lblCol", 3},
    {"mmnuLoop", "lblCol", 4},
    {"mmnuSeq", "lblCol", 5},
    {"mckFXI", "lblCol", 6},
    {"mckColorI", "lblCol", 7},
    {"mTabCt1", "lblCol", 8},
    {"mckAutoMixA", "lblCol", 9},
    {"mckAssign", "lblCol", 10},
    {"mbtSave", "lblCol", 11},
    {"slblTOEnabled", "lblCol", 12},
    {"slblMinOn", "lblCol", 13},
    {"slblBrightTresh", "lblBrightTresh"},
    {"slblJBtn", "lblJBtn"},
    {"slblBackground", "lblDarkModeBG"},
    {"slblBackground", "lblJPlayingColorBG"},
    {"slblJColors", "lblJColors"},
    {"slblJSize", "lblJSize"},
    {"slblText", "lblJText"},
    {"slblText", "lblJPlayingColorText"}, // written after slblJPlayingColorText
    {"slblJTextCB", "lblJTextCB"},        // DarkMode 0
    {"slblColForeCB", "lblColForeCB"},
    {"slblJNumbPos", "lblJNumbPos"},
    {"slblJLblFrmt", "lblJLblFrmt"},
    {"slblJLblSep", "lblJLblSep"},
    {"sckJDispDuration", "ckJDispDuration"},
    {"sckJU2Sp", "ckJU2Sp"},
    {"sckJoinedJButtons", "ckJoinedJButtons"},
    {"slblJLblFont", "lblJLblFont"},
    {"slblJinglesPerPalettes", "lblJingPerPal", 0},
    {"sJinglesRows", "lblJingPerPal", 1},
    {"sJinglesRows", "lblJingPerPal", 4},
    {"sJinglesCols", "lblJingPerPal", 2},
    {"slblHotJingles", "lblJingPerPal", 3},
    {"slblHotJinglesHeight", "lblJingPerPal", 5},
    {"ErrorSending", "lblJingPerPal", 22},
    {"slblJLblSt", "lblJLblSz"},
    {"sckJFontBold", "ckJFontBold"},
    {"sckJFontItalic", "ckJFontItalic"},
    {"slblJPlayingColor", "lblJPlayingColor"},
    {"slblJPlayingColorAnotherPal", "lblJPlayingColorAnotherPal"},
    {"slblJRemLev", "lblJRemLev"},
    {"slblJRemLevThickness", "lblJRemLevThickness"},
    {"slblBtnBright", "lblBtnBright"},
    {"sckInhibSpBar", "ckInhibSpBar"},
    {"slblVUmeters", "lblVUmeters"},
    {"sbtVUPos", "btVUPos", 0},
    {"sckTestVU", "ckTestVU"},
    {"sckVUGradient", "ckVUgradient"},
    {"sckVUSolid", "ckVUsolid"},
    {"sckVUPeak", "ckVUpeak"},
    {"slblVUPeakDelayms", "lblVUPeakDelayms"},
    {"slblVUBackground", "lblVUBackground"},
    {"slblVUpreset", "lblVUpreset"},
    {"slblVUspeed", "lblVUspeed"},
    {"slblVUspeed", "lblDispspeed"},
    {"sckVUresidual", "ckVUresidual"},
};

class SettingsTextsTest : public SettingsFrameTest {
protected:
    // The base fixture must be set up first, since the registrations here refer to its dialog and
    // its values.
    void SetUp() override {
        SettingsFrameTest::SetUp();
        // Must equal the section name that writeLanguage puts in the file, "[English]", or the
        // test's keys would not be found.
        sr::testing::TestSettings().Language = "English";
        // With the file counted as found, errMissFile must not touch btSound; the composed-texts
        // test switches this off for its second case.
        mainTexts.announcerFound = true;
        // Starts from an empty registry, so a load works with the three windows registered here.
        language::ClearLanguageWindows(texts);
        language::RegisterLanguageWindow(texts, "frmSett", []() -> ui::Form* { return &Sett(); });
        // A bare form with just the caption and the button the dialog's block writes to. Both get
        // a text of their own first, so a later check shows that the load replaced it.
        mixer = std::make_unique<ui::Form>(QStringLiteral("frmMixer"));
        mixer->setCaption(QStringLiteral("Audio devices"));
        mixer->add<ui::lvButtons_H>(QStringLiteral("btOK"))->setCaption(QStringLiteral("Close"));
        // The callback captures the fixture and looks the form up when called, so the registration
        // must not outlive the fixture.
        language::RegisterLanguageWindow(texts, "frmMixer", [this]() -> ui::Form* { return mixer.get(); });
        language::RegisterLanguageWindow(texts, "frmMinViewElmts", [this]() -> ui::Form* {
            return &mainwindow::MinViewElmts(sr::testing::TestSettings(), values);
        });
    }
    // The registry is emptied before the base tears down, because its callbacks reach into this
    // fixture and the base's state.
    void TearDown() override {
        language::ClearLanguageWindows(texts);
        SettingsFrameTest::TearDown();
    }
    // language.ini with one section: the probe text, then `body` (lines "key=text").
    void writeLanguage(const std::string& body) {
        // Each call replaces the whole file, so a key of an earlier call is gone from the next
        // one. The probe line ends with its own line break, so `body` has to start at a key and
        // end its lines the same way.
        mainwindow::testing::writeFile(path("language.ini"), "[English]\r\nmb_tmAnJin=Probe\r\n" + body);
    }
    // An unknown control gives "<no control>" instead of a null access. Comparing two such results
    // would still pass, so a misspelt control in the table shows up only where an exact text is
    // expected.
    std::string text(const char* control, int index = -1) {
        QWidget* w = Sett().control(QString::fromLatin1(control), index);
        return w ? ui::controlCaption(w).toStdString() : "<no control>";
    }
    // Copies the items in list order, so a whole list can be compared at once, empty items and
    // leading blanks included.
    static std::vector<std::string> items(ui::ComboBox* c) {
        std::vector<std::string> out;
        out.reserve(std::size_t(c->ListCount()));
        for (int i = 0; i < c->ListCount(); ++i)
            out.push_back(c->List(i).toStdString());
        return out;
    }
    // Declared before mainTexts, which is built from it; members are constructed in the order of
    // declaration.
    language::LanguageValues texts;
    // The dialog's block asks it whether the announce file was found.
    sr::testing::TestMainTextState mainTexts{texts};
    std::unique_ptr<ui::Form> mixer;
};

// Three loads in a row on one dialog: a section with the probe text alone, one with the table's
// keys, and one with a single empty key. The first has to come before the second, which replaces
// the design texts it compares with.
TEST_F(SettingsTextsTest, EachKeyLandsInEveryControlItNamesAndAMissingOrEmptyKeyKeepsTheDesignText) {
    // A section with none of the keys leaves every design text.
    std::map<std::string, std::string> design;
    // Captions are kept under control and index, such as "lblCol/3" or "ckOnTop/-1", because
    // elements of an array share a name.
    for (const Row& r : kRows)
        design[std::string(r.control) + "/" + std::to_string(r.index)] = text(r.control, r.index);
    writeLanguage("");
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    for (const Row& r : kRows)
        EXPECT_EQ(text(r.control, r.index), design[std::string(r.control) + "/" + std::to_string(r.index)]);

    std::string body;
    // The text is derived from the key, so a caption tells which key wrote it. A key with several
    // rows, such as slblText, is written several times with the same text, so it makes no
    // difference which line is read.
    for (const Row& r : kRows)
        body += std::string(r.key) + "=T " + r.key + "\r\n";
    // Three keys whose texts must not appear: the first loses to slblText, which is written later
    // to the same control, the second is for dark mode, and the third is for a missing signal
    // file.
    body += "slblJPlayingColorText=Overwritten\r\nslblJTextCBDM=Dark text\r\nerrMissFile=Gone\r\n";
    writeLanguage(body);

    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    for (const Row& r : kRows)
        EXPECT_EQ(text(r.control, r.index), std::string("T ") + r.key) << r.control << "(" << r.index << ")";
    EXPECT_EQ(text("btSound"), "Time_Announce.wav") << "read only while the signal file is missing";
    EXPECT_EQ(text("lblMIDIOutFixed", 1), "Velocity") << "the MIDI dialogs' block labels it";
    EXPECT_EQ(host.shown, 0);

    // A key of the next language that is empty or missing leaves the text of the one before.
    writeLanguage("sckOnTop=\r\n");
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    // The text kept is the one from the load before, not the design text: an empty value counts
    // like a missing key.
    EXPECT_EQ(text("ckOnTop"), "T sckOnTop");
    // No row names element 21, so its hourglass sign has to survive all three loads.
    EXPECT_EQ(text("lblJingPerPal", 21), "\u231B");
}

// Covers texts that depend on state, are put together with blanks, go to other windows, or are
// stored as values instead of captions.
TEST_F(SettingsTextsTest, ComposedTextsStateDependentKeysAndTheOtherWindows) {
    struct Case {
        int darkMode;
        // Zero means missing and any other value means found, so -1 is turned into true by the
        // comparison in the loop.
        int announcerFound;
        const char* textCB;
        const char* sound;
    };
    // The found case runs first, while btSound still has its design text; the second case
    // overwrites it with "Missing".
    const Case cases[] = {{0, -1, "Light", "Time_Announce.wav"}, {1, 0, "Dark", "Missing"}};
    writeLanguage(
        "sfrmSett=Options\r\nsTabSt0=Display\r\nsTabSt1=Sound\r\nsbtOK=Done\r\nsbtDevices=Devices\r\n"
        "slblJTextCB=Light\r\nslblJTextCBDM=Dark\r\nerrMissFile=Missing\r\n"
        "slblJPlayingColorText=Playing text\r\nshlpln=_fr\r\nsProcPrio=A,B,C,D,E\r\n");
    for (const Case& c : cases) {
        sr::testing::TestSettings().DarkMode = std::uint8_t(c.darkMode);
        mainTexts.announcerFound = c.announcerFound != 0;
        // The same file is read in both rounds, so a different caption can come only from DarkMode
        // or the announcer flag.
        language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
        EXPECT_EQ(text("lblJTextCB"), c.textCB);
        EXPECT_EQ(text("btSound"), c.sound);
    }
    frmSett& f = Sett();
    // The block puts two blanks before the title: "Options" becomes "  Options".
    EXPECT_EQ(f.Caption().toStdString(), "  Options");
    // The first tab gets a blank after its text and the second does not. The third has no key in
    // this section and keeps its design text.
    EXPECT_EQ(f.TabSt->TabCaption(0).toStdString(), "Display ");
    EXPECT_EQ(f.TabSt->TabCaption(1).toStdString(), "Sound");
    EXPECT_EQ(f.TabSt->TabCaption(2).toStdString(), "Interface");
    EXPECT_EQ(text("btOK"), "Done");
    // One key, sbtOK, labels three buttons: the dialog's own, the mixer's and the close button of
    // the minimal view editor.
    EXPECT_EQ(mixer->get<ui::lvButtons_H>(QStringLiteral("btOK"))->Caption().toStdString(), "Done");
    // The mixer's title comes from sbtDevices, the key of the dialog's device button, with the
    // same two blanks in front.
    EXPECT_EQ(mixer->Caption().toStdString(), "  Devices");
    EXPECT_EQ(mainwindow::MinViewElmts(sr::testing::TestSettings(), values).btClose->Caption().toStdString(),
              "Done");
    EXPECT_EQ(text("lblJPlayingColorText"), "Playing text") << "without slblText";
    EXPECT_EQ(texts.shlpln, "_fr");
    EXPECT_EQ(texts.sProcPrio, "A,B,C,D,E");

    // The next language has neither: the help suffix is emptied, the priorities are the built-in ones.
    writeLanguage("");
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    // Unlike captions, these two values do not carry over from the language before: a missing key
    // resets them, while the dialog's title below stays "  Options".
    EXPECT_EQ(texts.shlpln, "");
    EXPECT_EQ(texts.sProcPrio, "High,Above normal,Normal,Below normal,Low");
    EXPECT_EQ(f.Caption().toStdString(), "  Options");
}

// Loads the lists once with the dialog marked open and once marked closed. The refill happens both
// times; the handlers' effects are expected only the first time.
TEST_F(SettingsTextsTest, ListsAreRefilledInTheLanguageAndSelectTheirSettingWithTheHandlerRunOnce) {
    // A reference to the settings the dialog works on, so the checks further down see whatever the
    // handlers stored.
    config::Settings& s = sr::testing::TestSettings();
    s.JNumbPos = 1;
    s.HotJinglesPos = 2;
    s.JLabelFormat = 9; // no such item: the selection is skipped
    s.JRemLevPos = 0;
    s.JRemLevThickness = 2;
    s.BlinkTarget = 1;
    // A two-item list is completed from the built-in items; a blank after a comma starts the next item.
    writeLanguage("scmbJNumbPos=Cach\u00e9,\u00c0 gauche\r\nsHotJinglesPos=Non,, en haut\r\n"
                  "sJRemLevThickness=Fine,Normale,\u00c9paisse\r\n");
    // Has to be set before the load, since the handlers act only while the dialog counts as open.
    dialog.SettingsOpen = 1;
    // Drops draws recorded during setup, so the list compared below holds just those of this load.
    draws.clear();
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    frmSett& f = Sett();
    using V = std::vector<std::string>;
    // The file gives two items, so the third, "At right", comes from the built-in list. Setting 1
    // then selects the second item.
    EXPECT_EQ(items(f.cmbJNumbPos), (V{"Cach\u00e9", "\u00c0 gauche", "At right"}));
    EXPECT_EQ(f.cmbJNumbPos->ListIndex(), 1);
    // The text is split at commas alone: "Non,, en haut" gives three items. The empty middle one
    // is kept, not replaced by a built-in item, and the last keeps its leading blank.
    EXPECT_EQ(items(f.cmbHotJinglesPos), (V{"Non", "", " en haut"}));
    EXPECT_EQ(f.cmbHotJinglesPos->ListIndex(), 2);
    EXPECT_EQ(items(f.cmbJRemLevThickness), (V{"Fine", "Normale", "\u00c9paisse"}));
    EXPECT_EQ(f.cmbJRemLevThickness->ListIndex(), 2);
    // None of the three keys in the section belongs to this list, so it is filled with built-in
    // items throughout.
    EXPECT_EQ(items(f.cmbBlinkTarget), (V{"Apply to display", "Apply to remaining time bars",
                                          "Apply to display and remaining time bars"}));
    EXPECT_EQ(f.cmbBlinkTarget->ListIndex(), 1);
    EXPECT_EQ(f.cmbJLblFrmt->ListCount(), 7);
    // With seven items the highest index is 6, so 9 selects nothing. The setting itself must stay
    // 9 and not be overwritten with -1.
    EXPECT_EQ(f.cmbJLblFrmt->ListIndex(), -1);
    EXPECT_EQ(s.JLabelFormat, 9);
    // Each handler ran once, as a choice by the user: the number position relays the buttons out, the
    // hot-jingle position the whole window.
    EXPECT_EQ(draws, (std::vector<std::string>{"", "init"}));
    EXPECT_EQ(s.JNumbPos, 1);
    EXPECT_EQ(host.shown, 0) << "short lists and impossible selections raise no report";

    // While the dialog is not open the handlers do nothing.
    dialog.SettingsOpen = 0;
    // The entries of the first load must go, or the check for no draws would fail on them.
    draws.clear();
    language::LnStrings(texts, sr::testing::TestSettings(), "frmSett");
    EXPECT_TRUE(draws.empty());
    // Three items after a second load, not six, show that a list is emptied before it is refilled,
    // even with the dialog closed.
    EXPECT_EQ(items(f.cmbJNumbPos).size(), 3u);
}

} // namespace
} // namespace sr::settings
