#include <gtest/gtest.h>

#include <random>

#include "core/config/file_ops.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/ini_objects.h"
#include "tests/core/config/config_fixture.h"
#include "tests/support/kill_loop.h"

namespace sr::config {
namespace {

using testing::ConfigTest;
using testing::keysOf;
using testing::writeFile;

class SaveTest : public ConfigTest {
protected:
    // A start: sr.ini bound, its time taken, the load run.
    void start(const std::string* lines = nullptr) {
        if (lines)
            setSrIni(*lines);
        else if (!fileExists(path("sr.ini")))
            createEmptyIfMissing(path("sr.ini"));
        LoadMonitorKey(settings(), *freshRun, 1);
        LoadErrorLogKey(settings(), *freshRun);
        ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
        freshRun->SRiniTimeNs = fileTimeNs(path("sr.ini"));
    }
};

TEST_F(SaveTest, AnUnchangedRunLeavesTheFileByteIdentical) {
    start(); // the first run writes the defaults, the language and the absolute sample folder
    SaveSRini(settings(), *freshRun, m_save);
    start();
    SaveSRini(settings(), *freshRun, m_save);
    start();
    const std::string before = srIni();
    const long long time = fileTimeNs(path("sr.ini"));
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(srIni(), before);
    EXPECT_EQ(fileTimeNs(path("sr.ini")), time);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(SaveTest, AChangedRunEndsWithTheHeaderAndSortedLines) {
    start();
    SaveSRini(settings(), *freshRun, m_save);
    start();
    SaveSRini(settings(), *freshRun, m_save);
    const std::string afterLoad = srIni();
    start();
    settings().DarkMode = 1;
    SaveSRini(settings(), *freshRun, m_save);
    const std::string after = srIni();
    ASSERT_EQ(after.rfind("[Settings]\r\n", 0), 0u);
    const auto keys = keysOf(after);
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_FALSE(settingsLineLess(keys[i] + "=", keys[i - 1] + "=")) << keys[i - 1] << " / " << keys[i];
    EXPECT_EQ(fileValue("DarkMode"), "1");
    EXPECT_EQ(keys.size(), keysOf(afterLoad).size());
}

// Many changed keys and the sort: still one rewrite of sr.ini, so a crash leaves the old or the new file.
TEST_F(SaveTest, TheSaveAndItsSortAreOneRewrite) {
    start();
    SaveSRini(settings(), *freshRun, m_save);
    start();
    settings().DarkMode = 1;
    settings().JinglesRows = 8;
    settings().SupportUsername = "ann";
    settings().PaletteIndex = "Evening";
    testing::RewriteCounter rewrites;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(rewrites.of("sr.ini"), 1);
    EXPECT_EQ(rewrites.of("account.ini"), 1);
    EXPECT_EQ(fileValue("PaletteIndex"), "Evening");
    EXPECT_EQ(srIni().rfind("[Settings]\r\n", 0), 0u);
}

// kill -9 during exit saves: sr.ini and account.ini are each the old save or the new one, byte for byte.
TEST_F(SaveTest, AnExitSaveKilledAtAnyMomentLeavesTheOldOrTheNewFiles) {
    start();
    SaveSRini(settings(), *freshRun, m_save);
    auto version = [&](int v) {
        settings().DarkMode = std::uint8_t(v);
        settings().JinglesRows = std::uint8_t(6 + v);
        settings().SupportUsername = v ? "ann" : "bob";
        settings().PaletteIndex = v ? "Evening" : "Morning";
        settings().JLabelFont = v ? "DejaVu Sans" : "Other";
    };
    std::string sr[2], account[2];
    for (int v : {0, 1}) {
        version(v);
        SaveSRini(settings(), *freshRun, m_save);
        sr[v] = srIni();
        account[v] = testing::readFile(path("account.ini"));
    }
    ASSERT_NE(sr[0], sr[1]);
    ASSERT_NE(account[0], account[1]);
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        test::KillDuringSaves(
            [&](int i) {
                version(i % 2);
                SaveSRini(settings(), *freshRun, m_save);
            },
            1, unsigned(random() % 3000));
        const std::string nowSr = srIni(), nowAccount = testing::readFile(path("account.ini"));
        EXPECT_TRUE(nowSr == sr[0] || nowSr == sr[1]);
        EXPECT_TRUE(nowAccount == account[0] || nowAccount == account[1]);
    }
}

// A value the load refused holds its default in memory: the exit keeps the user's line unless the
// setting was changed since, and saves every other key as ever.
TEST_F(SaveTest, TheSaveKeepsARefusedValueUntilTheSettingIsChanged) {
    setSrIni(
        "Touch=abc\r\nVolume=300\r\nVolumeAux=loud\r\nMixerFreq=fast\r\nJinglesRows=7\r\nConfirmExit=0\r\n"
        "DarkMode=1\r\n");
    LoadMonitorKey(settings(), *freshRun, 1);
    LoadErrorLogKey(settings(), *freshRun);
    EXPECT_FALSE(LoadSRini(settings(), *freshRun, m_load));
    freshRun->SRiniTimeNs = fileTimeNs(path("sr.ini"));
    settings().WinWidth = 9000;
    settings().DeviceVolume[1] = 40; // changed: the user's new choice replaces the refused line
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("Touch"), "abc");
    EXPECT_EQ(fileValue("Volume"), "300");
    EXPECT_EQ(fileValue("MixerFreq"), "fast"); // a default the save would remove
    EXPECT_EQ(fileValue("VolumeAux"), "40");
    EXPECT_EQ(fileValue("JinglesRows"), "7");
    EXPECT_EQ(fileValue("ConfirmExit"), "0");
    EXPECT_EQ(fileValue("DarkMode"), "1");
    EXPECT_EQ(fileValue("WinWidth"), "9000");

    // A load that refuses nothing: every key is the program's again.
    setSrIni("JinglesRows=7\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    settings().JinglesRows = 8;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("JinglesRows"), "8");
}

// A failing step ends the load; the exit must not write the defaults held for the keys after it over what
// the file says, and a clear-text password the load never reached is stored protected all the same.
TEST_F(SaveTest, AfterAFailedLoadTheSaveKeepsTheKeysTheLoadNeverRead) {
    auto protector = std::make_unique<testing::FakeProtector>();
    setDataProtector(std::move(protector));
    testing::writeFile(path("account.ini"),
                       "[SupportForumAccount]\r\nSupportUsername=ann\r\nSupportPassword=open\r\n");
    setSrIni("Touch=abc\r\nJinglesRows=7\r\nConfirmExit=0\r\nDarkMode=1\r\n");
    LoadMonitorKey(settings(), *freshRun, 1);
    LoadErrorLogKey(settings(), *freshRun);
    m_load.failMidiFixedLoad = true;
    EXPECT_FALSE(LoadSRini(settings(), *freshRun, m_load));
    m_load.failMidiFixedLoad = false;
    freshRun->SRiniTimeNs = fileTimeNs(path("sr.ini"));
    settings().WinWidth = 9000; // read before the failing step: saved
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("JinglesRows"), "7");
    EXPECT_EQ(fileValue("ConfirmExit"), "0");
    EXPECT_EQ(fileValue("DarkMode"), "1");
    EXPECT_EQ(fileValue("Touch"), "abc");
    EXPECT_EQ(fileValue("WinWidth"), "9000");
    const std::string account = testing::readFile(path("account.ini"));
    EXPECT_EQ(account.find("open"), std::string::npos) << account;
    EXPECT_NE(account.find("SupportUsername=ann"), std::string::npos) << account;
    EXPECT_EQ(
        passwordFromStored(freshRun->AccountIni.ReadValue("SupportPassword", 0, "SupportForumAccount", "")),
        "open");

    // A complete load: every key is the program's again.
    setSrIni("JinglesRows=7\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    settings().JinglesRows = 8;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("JinglesRows"), "8");
}

TEST_F(SaveTest, RulesOfTheirOwn) {
    const std::string lines = "DispBackCol=070\r\nBlinkWarn=070\r\nDeviceSingle=1\r\nMixerFreq=44100\r\n";
    start(&lines);
    settings().DispBackCol = 70;
    settings().BlinkWarn = 70;
    settings().DeviceSingle = 0;
    settings().ImportFolderName = "";
    settings().JLabelSeparator = " | ";
    settings().TimeAnnouncer = m_folder + "/Sounds/Top.wav";
    settings().LastcmDlgDir = m_folder + "/Jingles/";
    settings().SampleDir = m_folder + "/Audio_Sample";
    settings().SavDevBy = "Name";
    settings().DeviceName = "Desk Out";
    settings().FadeInAdvance = 250;
    settings().VUMid = SettingVariant::fromNumber(75);
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("DispBackCol"), "70"); // text of the number
    EXPECT_EQ(fileValue("BlinkWarn"), "070");  // numeric: equal, untouched
    EXPECT_EQ(fileValue("DeviceSingle"), "<missing>");
    EXPECT_EQ(fileValue("MixerFreq"), "<missing>");
    EXPECT_EQ(fileValue("ImportFolderName"), ":");
    EXPECT_EQ(fileValue("JLabelSeparator"), "[ | ]");
    EXPECT_EQ(fileValue("TimeAnnouncer"), "Sounds/Top.wav");
    EXPECT_EQ(fileValue("LastcmDlgDir"), "Jingles");
    EXPECT_EQ(fileValue("SampleDir"), "Audio_Sample"); // inside the program folder: relative
    EXPECT_EQ(fileValue("DeviceName"), "Desk Out");
    EXPECT_EQ(fileValue("Device"), "<missing>");
    EXPECT_EQ(fileValue("FadeInAdvance"), "250");
    EXPECT_EQ(fileValue("VUMid"), "75");

    settings().TimeAnnouncer = "/elsewhere/Top.wav";
    settings().SampleDir = m_folder + "-other/Audio_Sample"; // the folder's name as a prefix only
    settings().LastcmDlgDir = m_folder;
    settings().SavDevBy = "ID";
    settings().DeviceSingle = 1;
    settings().MixerFreq = 48000;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("TimeAnnouncer"), "/elsewhere/Top.wav");
    EXPECT_EQ(fileValue("SampleDir"), m_folder + "-other/Audio_Sample");
    EXPECT_EQ(fileValue("LastcmDlgDir"), m_folder); // the program folder itself is stored whole
    EXPECT_EQ(fileValue("DeviceName"), "<missing>");
    EXPECT_EQ(fileValue("Device"), "1");
    EXPECT_EQ(fileValue("DeviceSingle"), "1");
    EXPECT_EQ(fileValue("MixerFreq"), "48000");
}

TEST_F(SaveTest, WindowStateAndMonitorFollowTheMainWindow) {
    start();
    m_save.winState = 0;
    m_save.monitor.reset();
    settings().FullScreen = 1;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("WinState"), "2"); // untouched in full screen
    EXPECT_EQ(fileValue("Monitor"), "0");  // no monitor matched: untouched
    settings().FullScreen = 0;
    m_save.monitor = 1;
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("WinState"), "0");
    EXPECT_EQ(fileValue("Monitor"), "1");
}

TEST_F(SaveTest, AValueEmptiedOrReplacedByTextIsRewritten) {
    start();
    freshRun->SRini.WriteValue("RemainWarn", 0, "", "", "soon");
    freshRun->SRini.WriteValue("ProcPriority", 0, "", "", "");
    SaveSRini(settings(), *freshRun, m_save);
    EXPECT_EQ(fileValue("RemainWarn"), "3");
    EXPECT_EQ(fileValue("ProcPriority"), "32");
}

TEST(SortSRini, SortsTheSettingsUnderOneHeaderAndKeepsOtherSectionsWhole) {
    QTemporaryDir dir;
    const std::string srIni = dir.path().toStdString() + "/sr.ini";
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[Settings]\r\n\r\nbeta=2\r\nDeviceAux=0\r\nDevice=1\r\nÉcran=3\r\nbeta=2\r\n",
         "[Settings]\r\nbeta=2\r\nbeta=2\r\nDevice=1\r\nDeviceAux=0\r\nÉcran=3\r\n"},
        {"[Settings]\r\n", "[Settings]\r\n\r\n"},
        // another section stays whole and apart from the settings
        {"[Settings]\r\nJinglesRows=4\r\nDarkMode=1\r\n[Notes]\r\nnote=mine\r\nb=1\r\na=2\r\n",
         "[Settings]\r\nDarkMode=1\r\nJinglesRows=4\r\n[Notes]\r\nnote=mine\r\nb=1\r\na=2\r\n"},
        {"[Notes]\r\nnote=mine\r\n[settings]\r\nZeta=1\r\nAlpha=2\r\n",
         "[Settings]\r\nAlpha=2\r\nZeta=1\r\n[Notes]\r\nnote=mine\r\n"},
        // keys before any header are settings unless [Settings] holds the key; a second [Settings]
        // header joins the first
        {"Touch=1\r\nZoom=2\r\n[Settings]\r\nDarkMode=1\r\n[ Settings ]\r\nAutoSave=0\r\ntouch=0\r\n",
         "[Settings]\r\nAutoSave=0\r\nDarkMode=1\r\ntouch=0\r\nZoom=2\r\n"},
    };
    for (const auto& c : cases) {
        testing::writeFile(srIni, c.in);
        SortSRini(srIni);
        EXPECT_EQ(testing::readFile(srIni), c.out) << c.in;
    }
}

} // namespace
} // namespace sr::config
