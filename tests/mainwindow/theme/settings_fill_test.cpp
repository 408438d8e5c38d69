#include "mainwindow/settings_fill.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <map>

#include "core/config/ini_binding.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"

using namespace sr;
using namespace sr::mainwindow;

namespace {

// A dialog that records what the fill wrote, control by control.
class RecordedDialog : public SettingsDialogControls {
public:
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

    static std::string key(const std::string& c, int i) {
        return i < 0 ? c : c + "(" + std::to_string(i) + ")";
    }
    void setTick(const std::string& c, int i, int v) override { ticks[key(c, i)] = v; }
    void setEnabled(const std::string& c, int i, bool on) override { enabled[key(c, i)] = on; }
    void setColour(const std::string& c, std::int32_t v) override { colours[c] = v; }
    void setText(const std::string& c, const std::string& t) override { texts[c] = t; }
    std::string text(const std::string& c) override {
        if (auto it = selected.find(c); it != selected.end() && it->second >= 0 && items.count(c))
            return items[c][std::size_t(it->second)];
        return texts.count(c) ? texts[c] : std::string();
    }
    void setSecret(const std::string& c, const std::string& s) override { secrets[c] = s; }
    void setSlider(const std::string& c, int, std::optional<int> max, int v) override {
        sliders[c] = {max.value_or(-1), v};
    }
    void setItems(const std::string& c, const std::vector<std::string>& list) override {
        items[c] = list;
        selected.erase(c);
    }
    void selectText(const std::string& c, const std::string& t) override {
        const auto& list = items[c];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == t)
                return void(selected[c] = int(i));
    }
    void selectIndex(const std::string& c, int i) override { selected[c] = i; }
    void setTab(int t) override { tab = t; }
    void setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) override {
        taCaption = caption, taColour = colour, taBold = bold;
    }
    void lockList(const std::string& c) override { locked.push_back(c); }
    void sizeWindow() override {}
    void placeInterfacePanel() override {}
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
    void SetUp() override {
        s = config::Settings{};
        config::applyDefaults(s, false);
        context.languages = {"Français", "English", "Deutsch"};
        context.priorityNames = "High,Above normal,Normal,Below normal,Idle";
        context.missingFileText = "File missing!";
        context.timeAnnouncerFound = true;
        context.audioLibraryVersion = "2.4.17";
        dialog.texts["lblBassVer"] = "vbassver";
    }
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
    s.AutoMixTime = 6000;
    s.MIDIOutFixedChan = 16;
    s.DeviceVolume[0] = 100;
    s.ErrorLog = config::SettingVariant::fromText("1");
    s.JoinedJButtons = 1;
    s.Language = "English";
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
    EXPECT_EQ(dialog.locked.size(), 9u);
    EXPECT_EQ(dialog.texts["TxtAutoClJSearch"], std::to_string(s.AutoClJSearchSec));

    // A second fill finds "bassver" gone and leaves the caption.
    s.Language = "Klingon";
    EXPECT_EQ(fill().ButtonGap, 0);
    EXPECT_EQ(dialog.texts["lblBassVer"], "v2.4.17");
    EXPECT_EQ(dialog.selected["cmbLang"], -1) << "an unknown language selects nothing";
}

TEST_F(SettingsFillTest, PriorityClassesMapToTheirItems) {
    struct Case {
        std::int32_t stored, kept;
        int item;
        bool applied;
    } const cases[] = {{0, 0, -1, false},   {12345, 32, 2, true},    {-32768, -32768, 1, true},
                       {128, 128, 0, true}, {16384, 16384, 3, true}, {64, 64, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        s.ProcPriority = c.stored;
        dialog.selected.clear();
        system.applied.clear();
        fill();
        EXPECT_EQ(s.ProcPriority, c.kept);
        EXPECT_EQ(dialog.items["cmbProcPrio"].size(), 5u);
        EXPECT_EQ(dialog.selected.count("cmbProcPrio") ? dialog.selected["cmbProcPrio"] : -1, c.item);
        EXPECT_EQ(system.applied.empty(), !c.applied);
    }
}

TEST_F(SettingsFillTest, ClockBoxesGridRecallAndTheTimeAnnounceButton) {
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
    for (auto [rows, cols, recall] : {std::tuple{6, 5, false}, {6, 6, true}, {7, 5, true}, {8, 12, true}}) {
        s.JinglesRows = std::uint8_t(rows);
        s.JinglesCols = std::uint8_t(cols);
        fill();
        EXPECT_EQ(dialog.enabled["btRecallSRP"], recall) << rows << "x" << cols;
    }

    s.TimeAnnouncer = "/srv/time/bip.wav";
    EXPECT_EQ(fill(77).TAFileSize, 4096);
    EXPECT_EQ(dialog.taColour, 0);
    EXPECT_FALSE(dialog.taBold);
    system.size = std::nullopt;
    EXPECT_EQ(fill(77).TAFileSize, 77) << "found at start-up but not readable now: the size stays";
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
    config::BindIniObjects(folder);
    std::ofstream(folder + "/DISPpresets.ini") << "[Night]\r\nPalColor=1\r\n[Day]\r\nPalColor=2\r\n";
    std::ofstream(folder + "/VUpresets.ini") << "";
    RecordedDialog d;
    d.enabled["btAddDISPpreset"] = d.enabled["btDelVUpreset"] = true;
    DISPpresetsRefresh(d);
    VUpresetsRefresh(d);
    EXPECT_EQ(d.items["cmbDISPpreset"], (std::vector<std::string>{"Day", "Night"}));
    EXPECT_TRUE(d.items["cmbVUpreset"].empty());
    for (const char* b : {"btAddDISPpreset", "btDelDISPpreset", "btAddVUpreset", "btDelVUpreset"})
        EXPECT_FALSE(d.enabled[b]) << b;
}
