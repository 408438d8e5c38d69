#include "mainwindow/settings_fill.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <map>

#include "core/config/ini_binding.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"
#include "platform/ui/form.h"
#include "tests/support/fresh_core_state.h"

using namespace sr;
using namespace sr::mainwindow;

namespace {

// A dialog that records what the fill wrote, control by control, under each control's design name.
class RecordedDialog : public SettingsDialogControls {
public:
    RecordedDialog() { makeControls(); }

    // Reading a missing key with [] inserts a zero or an empty string, so a test that must tell
    // "not written" from "written as 0" uses count or find.
    std::map<std::string, int> ticks, enabled, selected;
    std::map<std::string, std::int32_t> colours;
    std::map<std::string, std::string> texts, secrets;
    std::map<std::string, std::vector<std::string>> items;
    std::map<std::string, std::pair<int, int>> sliders; // max (-1 none), value
    std::vector<std::string> locked;
    int tab = -1;
    std::string taCaption;
    std::int32_t taColour = -1;
    bool taBold = false;

    // The toolkit names an array's element "name(index)".
    static std::string key(const QWidget* w) { return w->objectName().toStdString(); }
    const SettingsControls& table() const override { return m_controls; }
    void setTick(QWidget* c, int v) override { ticks[key(c)] = v; }
    void setEnabled(QWidget* c, bool on) override { enabled[key(c)] = on; }
    void setColour(QWidget* c, std::int32_t v) override { colours[key(c)] = v; }
    void setText(QWidget* w, const std::string& t) override { texts[key(w)] = t; }
    std::string text(QWidget* w) override { return text(key(w)); }
    // Answers as a combo box would: the selected item if there is one, otherwise the text last
    // set. An index of -1 falls through to the text. A recorded index must lie within the recorded
    // list.
    std::string text(const std::string& c) {
        if (auto it = selected.find(c); it != selected.end() && it->second >= 0 && items.count(c))
            return items[c][std::size_t(it->second)];
        return texts.count(c) ? texts[c] : std::string();
    }
    // Kept apart from texts, so that a password sent through the ordinary setText would show up in
    // the wrong map.
    void setSecret(ui::TextBox* c, const std::string& s) override { secrets[key(c)] = s; }
    // The minimum is not recorded. A slider whose maximum the fill leaves alone is stored with -1.
    void setSlider(ui::Slider* c, int, std::optional<int> max, int v) override {
        sliders[key(c)] = {max.value_or(-1), v};
    }
    // A new list drops the old selection, so an index from an earlier fill cannot point into
    // different items.
    void setItems(QWidget* w, const std::vector<std::string>& list) override {
        const std::string c = key(w);
        items[c] = list;
        selected.erase(c);
    }
    // Selects the first exact match. Without a match nothing is recorded, and after setItems that
    // means no selection.
    void selectText(QWidget* w, const std::string& t) override {
        const std::string c = key(w);
        const auto& list = items[c];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == t)
                return void(selected[c] = int(i));
    }
    void selectIndex(QWidget* w, int i) override { selected[key(w)] = i; }
    void setTab(int t) override { tab = t; }
    void setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) override {
        taCaption = caption, taColour = colour, taBold = bold;
    }
    // Grows with each fill, so a count is meaningful only after a known number of them.
    void lockList(ui::ComboBox* c) override { locked.push_back(key(c)); }
    void sizeWindow() override {}
    void placeInterfacePanel() override {}

private:
    // Creates a control of the type the member points to, names it and stores the pointer. With an
    // index the recorded key becomes, for example, "ckClockEnabled(0)"; the default of -1 is for
    // controls that are not part of an array.
    template <class T> void make(T*& member, const char* name, int index = -1) {
        member = m_form.add<T>(QString::fromLatin1(name), index);
    }
    // The controls the fill writes, named as the dialog's design names them.
    void makeControls() {
        SettingsControls& c = m_controls;
        make(c.cmbDate, "cmbDate"), make(c.cmbTime, "cmbTime"), make(c.cmbDISPpreset, "cmbDISPpreset");
        make(c.picDispBackground, "picDispBackground"), make(c.DTColsel, "DTColsel");
        make(c.CDColSel, "CDColSel"), make(c.ColSel, "ColSel"), make(c.ColPal, "ColPal");
        make(c.TxtWarTim, "TxtWarTim"), make(c.ckWarnAll, "ckWarnAll"), make(c.ckDispCSec, "ckDispCSec");
        make(c.SlideWarningBlink, "SlideWarningBlink"), make(c.SlideDispspeed, "SlideDispspeed");
        make(c.ckDisPalName, "ckDisPalName"), make(c.ckLockDisPalName, "ckLockDisPalName");
        make(c.btAddDISPpreset, "btAddDISPpreset"), make(c.btDelDISPpreset, "btDelDISPpreset");
        make(c.cmbVUpreset, "cmbVUpreset"), make(c.btAddVUpreset, "btAddVUpreset");
        make(c.btDelVUpreset, "btDelVUpreset");
        for (int i = 0; i < 3; ++i)
            make(c.ckMIDIEnable.at(std::size_t(i)), "ckMIDIEnable", i);
        make(c.cmbMIDIOutFixedChan, "cmbMIDIOutFixedChan"), make(c.txtMIDIOutVel, "txtMIDIOutVel");
        make(c.SlideVol, "SlideVol"), make(c.txtVol, "txtVol"), make(c.btSound, "btSound");
        make(c.TxtAmix, "TxtAmix"), make(c.ckLogFadeOut, "ckLogFadeOut"), make(c.SlideAmix, "SlideAmix");
        make(c.lblSampleDir, "lblSampleDir"), make(c.ckImportFiles, "ckImportFiles");
        make(c.txtImportFolderName, "txtImportFolderName"), make(c.ckOpenReloc, "ckOpenReloc");
        make(c.ckAutoSave, "ckAutoSave"), make(c.cmbProcPrio, "cmbProcPrio"), make(c.CkErrLog, "CkErrLog");
        make(c.cmbLang, "cmbLang"), make(c.ckFullScreen, "ckFullScreen");
        for (int i = 0; i < 2; ++i)
            make(c.ckClockEnabled.at(std::size_t(i)), "ckClockEnabled", i);
        make(c.ckJoinedJButtons, "ckJoinedJButtons"), make(c.ckOnTop, "ckOnTop");
        make(c.ckConfirmExit, "ckConfirmExit"), make(c.ckShutdownOnQuit, "ckShutdownOnQuit");
        make(c.ckHoldExitToShutDown, "ckHoldExitToShutDown");
        make(c.ckDisplayJingleSearch, "ckDisplayJingleSearch"),
            make(c.ckResultsInSearch, "ckResultsInSearch");
        make(c.TxtAutoClJSearch, "TxtAutoClJSearch"), make(c.TxtBlinksJSearch, "TxtBlinksJSearch");
        make(c.ckCenterLstPal, "ckCenterLstPal"), make(c.ckLoopLstPal, "ckLoopLstPal");
        make(c.ckBringPalTab, "ckBringPalTab"), make(c.ckDarkLstPal, "ckDarkLstPal");
        make(c.ckRevLstPalCol, "ckRevLstPalCol"), make(c.ckDarkMode, "ckDarkMode");
        make(c.ColDarkBack, "ColDarkBack"), make(c.ColDarkFore, "ColDarkFore");
        // Paired with ButtonColourBoxes by position. The loop below runs to the size of that
        // array, so this list needs at least as many names, in the same order.
        const char* const boxes[] = {"Colps",  "Colns", "Colar", "Coltc",  "Collp", "Colsq", "Colfx",
                                     "Colcol", "Colta", "Colam", "Colass", "Colsp", "Colto", "Colmo"};
        for (std::size_t i = 0; i < c.ButtonColourBoxes.size(); ++i)
            make(c.ButtonColourBoxes.at(i), boxes[i]);
        make(c.SlideShade, "SlideShade"), make(c.SlideThreshold, "SlideThreshold");
        make(c.Support.web, "web"), make(c.Support.lblVersionVal, "lblVersionVal");
        make(c.cmbJingCols, "cmbJingCols"), make(c.cmbJingRows, "cmbJingRows");
        make(c.cmbHotJinglesRows, "cmbHotJinglesRows"), make(c.cmbHotJinglesPos, "cmbHotJinglesPos");
        make(c.cmbHotJinglesHeight, "cmbHotJinglesHeight"), make(c.btRecallSRP, "btRecallSRP");
        make(c.ColPJ, "ColPJ"), make(c.ColPJF, "ColPJF"), make(c.ColPJAnotherPal, "ColPJAnotherPal");
        make(c.ColJRemLev, "ColJRemLev"), make(c.ColJRemLevBg, "ColJRemLevBg");
        make(c.ColJRemLevBgPl, "ColJRemLevBgPl"), make(c.ckJRemLevTrBg, "ckJRemLevTrBg");
        make(c.TxtJLblSz, "TxtJLblSz"), make(c.ckJFontAutoSize, "ckJFontAutoSize");
        make(c.ckJFontBold, "ckJFontBold"), make(c.ckJFontItalic, "ckJFontItalic");
        make(c.ColFt, "ColFt"), make(c.ColFtCB, "ColFtCB"), make(c.ckJDispDuration, "ckJDispDuration");
        make(c.TxtJLblSep, "TxtJLblSep"), make(c.ckVUgradient, "ckVUgradient"),
            make(c.ckVUsolid, "ckVUsolid");
        make(c.ckVUpeak, "ckVUpeak"), make(c.ckVUresidual, "ckVUresidual"), make(c.ckJU2Sp, "ckJU2Sp");
        make(c.ckInhibSpBar, "ckInhibSpBar"), make(c.TxtVUPeakDelay, "TxtVUPeakDelay");
        make(c.TxtVUMid, "TxtVUMid"), make(c.TxtVUHi, "TxtVUHi"), make(c.picLowlvl, "picLowlvl");
        make(c.picMidlvl, "picMidlvl"), make(c.picHilvl, "picHilvl");
        make(c.picVUBackground, "picVUBackground"), make(c.Support.ckCheckUpdate, "ckCheckUpdate");
        make(c.Support.txtSuppUser, "txtSuppUser"), make(c.Support.txtSuppPwd, "txtSuppPwd");
        make(c.Support.lblBassVer, "lblBassVer"), make(c.cmbJLblFrmt, "cmbJLblFrmt");
        make(c.cmbJLblFont, "cmbJLblFont"), make(c.cmbJRemLevPos, "cmbJRemLevPos");
        make(c.cmbJNumbPos, "cmbJNumbPos"), make(c.cmbJRemLevThickness, "cmbJRemLevThickness");
        make(c.cmbBlinkTarget, "cmbBlinkTarget"), make(c.ColForeCB, "ColForeCB");
    }
    // Both members exist before the constructor's body calls makeControls, which adds controls to
    // the form and saves plain pointers to them in the table.
    ui::Form m_form{QStringLiteral("frmSett")};
    SettingsControls m_controls;
};

// A file of a fixed size (none: unreadable); the priority classes applied, in order.
struct RecordedSystem : SettingsFillSystem {
    std::optional<double> size = 4096;
    std::vector<std::int32_t> applied;
    std::optional<double> fileSize(const std::string&) override { return size; }
    void setProcessPriority(std::int32_t c) override { applied.push_back(c); }
};

class SettingsFillTest : public ::testing::Test {
protected:
    // Starts from the program's defaults, so each test sets only the values it is about. The
    // languages are deliberately unsorted, and the priority names are one comma-separated string
    // whose order gives the item numbers: High is 0 and Idle is 4.
    void SetUp() override {
        s = config::Settings{};
        config::PlainLoadHooks plainLoad;
        config::applyDefaults(s, sr::testing::runState(), false, plainLoad);
        context.languages = {"Français", "English", "Deutsch"};
        context.priorityNames = "High,Above normal,Normal,Below normal,Idle";
        context.missingFileText = "File missing!";
        context.timeAnnouncerFound = true;
        context.audioLibraryVersion = "2.4.17";
        // The caption as designed, with a placeholder for the fill to replace: "vbassver" becomes
        // "v2.4.17".
        dialog.texts["lblBassVer"] = "vbassver";
    }
    // The fill may correct values in s as well as write to the dialog. previousSize is the
    // announcer file size known so far, which the result can hand back.
    SettingsFillResult fill(double previousSize = 0) {
        return FillSettingsDialog(dialog, s, context, system, previousSize);
    }

    config::Settings s;
    SettingsFillContext context;
    RecordedDialog dialog;
    RecordedSystem system;
};

} // namespace

TEST_F(SettingsFillTest, ValuesAreLimitedAndTheListsSelected) {
    // Above the limit of 5000, so the text box, the slider and the stored setting must all come
    // down to it.
    s.AutoMixTime = 6000;
    // Channels count from 1 and list items from 0, so channel 16 is item 15.
    s.MIDIOutFixedChan = 16;
    s.DeviceVolume[0] = 100;
    s.ErrorLog = config::SettingVariant::fromText("1");
    // Joined buttons have no space between them, hence the returned ButtonGap of 0 checked at the
    // second fill.
    s.JoinedJButtons = 1;
    s.Language = "English";
    // The euro sign shows that text beyond ASCII reaches the masked box unchanged.
    s.SupportPassword = "s3cr€t";
    fill();
    EXPECT_EQ(s.AutoMixTime, 5000) << "the lowered value is the one saved";
    EXPECT_EQ(dialog.texts["TxtAmix"], "5000");
    EXPECT_EQ(dialog.sliders["SlideAmix"], std::make_pair(5000, 5000));
    EXPECT_EQ(dialog.selected["cmbMIDIOutFixedChan"], 15);
    EXPECT_EQ(dialog.texts["txtVol"], "100 %");
    EXPECT_EQ(dialog.ticks["CkErrLog"], 1);
    EXPECT_EQ(dialog.items["cmbLang"], (std::vector<std::string>{"Deutsch", "English", "Français"}));
    EXPECT_EQ(dialog.text("cmbLang"), "English");
    EXPECT_EQ(dialog.secrets["txtSuppPwd"], "s3cr€t");
    EXPECT_EQ(dialog.texts.count("txtSuppPwd"), 0u) << "the password goes only to the masked box";
    EXPECT_EQ(dialog.texts["lblBassVer"], "v2.4.17");
    // Counted after exactly one fill, because the record is never emptied.
    EXPECT_EQ(dialog.locked.size(), 9u);
    EXPECT_EQ(dialog.texts["TxtAutoClJSearch"], std::to_string(s.AutoClJSearchSec));

    // A second fill finds "bassver" gone and leaves the caption.
    s.Language = "Klingon";
    EXPECT_EQ(fill().ButtonGap, 0);
    EXPECT_EQ(dialog.texts["lblBassVer"], "v2.4.17");
    // A missing key would read as 0 here, so -1 proves that the fill explicitly cleared the
    // selection through selectIndex.
    EXPECT_EQ(dialog.selected["cmbLang"], -1) << "an unknown language selects nothing";
}

TEST_F(SettingsFillTest, PriorityClassesMapToTheirItems) {
    // A stored 0 means no choice: nothing is selected, applied or changed. An unknown value such
    // as 12345 is replaced by 32, which is item 2, "Normal", and is then applied. The negative
    // -32768 is a valid class that selects item 1, "Above normal".
    struct Case {
        std::int32_t stored, kept;
        int item;
        bool applied;
    } const cases[] = {{0, 0, -1, false},   {12345, 32, 2, true},    {-32768, -32768, 1, true},
                       {128, 128, 0, true}, {16384, 16384, 3, true}, {64, 64, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        s.ProcPriority = c.stored;
        // Without clearing both records, the result of the previous case could pass for this
        // one's.
        dialog.selected.clear();
        system.applied.clear();
        fill();
        EXPECT_EQ(s.ProcPriority, c.kept);
        EXPECT_EQ(dialog.items["cmbProcPrio"].size(), 5u);
        // No entry and an entry of -1 both count as nothing selected.
        EXPECT_EQ(dialog.selected.count("cmbProcPrio") ? dialog.selected["cmbProcPrio"] : -1, c.item);
        EXPECT_EQ(system.applied.empty(), !c.applied);
    }
}

TEST_F(SettingsFillTest, ClockBoxesGridRecallAndTheTimeAnnounceButton) {
    // The first box follows MinimalView alone, while the second also needs the clock switched on.
    // The tick shows the stored value even when the box is disabled, as in the first row.
    struct Case {
        int minimal, clock;
        bool timeEnabled, dateEnabled;
    } const cases[] = {{0, 1, false, false}, {1, 0, true, false}, {1, 1, true, true}};
    for (const Case& c : cases) {
        s.MinimalView = std::uint8_t(c.minimal);
        s.ClockEnabled = std::uint8_t(c.clock);
        fill();
        EXPECT_EQ(dialog.enabled["ckClockEnabled(0)"], c.timeEnabled) << c.minimal << c.clock;
        EXPECT_EQ(dialog.enabled["ckClockEnabled(1)"], c.dateEnabled) << c.minimal << c.clock;
        EXPECT_EQ(dialog.ticks["ckClockEnabled(0)"], c.clock);
    }
    // The recall button is off only for 6 rows by 5 columns; a difference in either number is
    // enough to enable it.
    for (auto [rows, cols, recall] : {std::tuple{6, 5, false}, {6, 6, true}, {7, 5, true}, {8, 12, true}}) {
        s.JinglesRows = std::uint8_t(rows);
        s.JinglesCols = std::uint8_t(cols);
        fill();
        EXPECT_EQ(dialog.enabled["btRecallSRP"], recall) << rows << "x" << cols;
    }

    // SetUp marks the announcer as found, so the size now read, 4096, replaces the 77 passed in.
    s.TimeAnnouncer = "/srv/time/bip.wav";
    EXPECT_EQ(fill(77).TAFileSize, 4096);
    EXPECT_EQ(dialog.taColour, 0);
    EXPECT_FALSE(dialog.taBold);
    system.size = std::nullopt;
    EXPECT_EQ(fill(77).TAFileSize, 77) << "found at start-up but not readable now: the size stays";
    // With the flag false and the path empty, the result is 0 rather than the previous 77, and the
    // button turns into a warning.
    context.timeAnnouncerFound = false;
    s.TimeAnnouncer.clear();
    EXPECT_EQ(fill(77).TAFileSize, 0);
    EXPECT_EQ(dialog.taCaption, "File missing!");
    EXPECT_EQ(dialog.taColour, 0xFF);
    EXPECT_TRUE(dialog.taBold);
}

TEST(PresetLists, SectionsInAlphabeticalOrderAndButtonsDisabled) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    SetProgramFolder(folder);
    config::BindIniObjects(sr::testing::runState(), folder);
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before the refresh reads them. Night is written first to show that the list is sorted.
    std::ofstream(folder + "/DISPpresets.ini") << "[Night]\r\nPalColor=1\r\n[Day]\r\nPalColor=2\r\n";
    std::ofstream(folder + "/VUpresets.ini") << "";
    RecordedDialog d;
    // Two buttons start enabled, so finding them false at the end means that the refreshes wrote
    // it.
    d.enabled["btAddDISPpreset"] = d.enabled["btDelVUpreset"] = true;
    DISPpresetsRefresh(d);
    VUpresetsRefresh(d);
    EXPECT_EQ(d.items["cmbDISPpreset"], (std::vector<std::string>{"Day", "Night"}));
    EXPECT_TRUE(d.items["cmbVUpreset"].empty());
    for (const char* b : {"btAddDISPpreset", "btDelDISPpreset", "btAddVUpreset", "btDelVUpreset"})
        EXPECT_FALSE(d.enabled[b]) << b;
}
