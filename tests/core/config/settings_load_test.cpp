/*
 * Checks what LoadSRini makes of sr.ini: it reads keys through the run's INI object into the
 * settings, writes defaults for missing ones, brings odd values into range and computes derived
 * ones. The tests usually write a file, load it and then compare memory and file text separately,
 * since the two may differ on purpose. The load returns false and sends one report when values
 * could not be read. Fixture state is fresh for each test, but a test that loads repeatedly
 * carries settings and file over unless it resets them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "core/config/file_ops.h"
#include "core/config/key_table.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/ini_objects.h"
#include "tests/core/config/config_fixture.h"

namespace sr::config {
namespace {

using testing::ConfigTest;
using testing::keysOf;
using testing::readFile;
using testing::writeFile;

// The keys a first start writes, in order: every key with a default, "Sealed" in place of "Language",
// and no "PaletteIndex" while palette.ini is empty.
std::vector<std::string> expectedFirstStartKeys() {
    std::vector<std::string> keys;
    // The table order is the load order and so the order of lines in the new file.
    for (const KeyDef& k : settingsKeys()) {
        const std::string name = k.name;
        // Their values are worked out at load time, so these are expected even without a default
        // text in the table.
        const bool derivedDefault =
            name == "LastcmDlgDir" || name == "IgnoredUpdate" || name == "PRAfterDate";
        if ((!k.defaultText && !derivedDefault) || name == "Language" || name == "PaletteIndex")
            continue;
        keys.push_back(name);
    }
    return keys;
}

TEST_F(ConfigTest, FirstStartWritesEveryDefaultInLoadOrderAndASecondLoadChangesNothing) {
    createEmptyIfMissing(path("sr.ini"));
    createEmptyIfMissing(path("palette.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    const std::string first = srIni();
    EXPECT_EQ(keysOf(first), expectedFirstStartKeys());
    for (const char* absent : {"SampleDir", "MixerFreq", "DeviceSingle", "VuRMS", "MIDIDevice",
                               "MIDIOutFixedDevice", "DeviceName", "Language", "PaletteIndex"})
        EXPECT_EQ(fileValue(absent), "<missing>") << absent;
    EXPECT_EQ(fileValue("Sealed"), "0");
    EXPECT_EQ(fileValue("LastcmDlgDir"), "Audio_Sample");
    EXPECT_EQ(fileValue("IgnoredUpdate"), versionDigits());
    EXPECT_EQ(fileValue("PRAfterDate"), "2026-12-16");
    // The file keeps the separator between brackets, so an empty one reads [] while memory holds
    // an empty string.
    EXPECT_EQ(fileValue("JLabelSeparator"), "[]");
    EXPECT_EQ(settings().Language, "English");
    EXPECT_TRUE(m_reports.empty());

    // The second start writes the language now that the file is sealed, and nothing else.
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(srIni(), first + "Language=English\r\n");
}

TEST_F(ConfigTest, PaletteIndexDefaultIsWrittenOnlyWithAPaletteFile) {
    writeFile(path("palette.ini"), "[Palette 1]\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().PaletteIndex, kDefaultPaletteName);
    EXPECT_EQ(fileValue("PaletteIndex"), kDefaultPaletteName);
}

// One row of the table below. check looks at memory and fileExpected at the file, because a value
// may be corrected in one and left in the other.
struct LoadCase {
    const char* name;
    std::string lines;
    std::function<void(const Settings&)> check;
    const char* key;          // a key whose file text is checked afterwards
    std::string fileExpected; // its text ("<missing>" when removed)
};

TEST_F(ConfigTest, ClampsAndSpecialSteps) {
    // Many corrections stay in memory and leave the user's text, as with JinglesRows=20. WinState,
    // JLabelFormat, AlwaysOnTop and IgnoredUpdate are written back. SavDevBy decides which device
    // keys are removed: Name removes the positions, ID the names. The match for AlwaysOnTop is
    // case-sensitive: Faux gives 0, but false in lower case gives 1.
    const std::vector<LoadCase> cases = {
        {"WinState 1 rewritten", "WinState=1\r\n", [](auto& s) { EXPECT_EQ(s.WinState, 2); }, "WinState",
         "2"},
        {"WinState 0 stays", "WinState=0\r\n", [](auto& s) { EXPECT_EQ(s.WinState, 0); }, "WinState", "0"},
        {"grid clamped in memory, kept in file", "JinglesRows=20\r\nJinglesCols=3\r\n",
         [](auto& s) {
             // 20 rows are held at 8 and 3 columns raised to 4. That makes 32 buttons with IDs 0
             // to 31; the 8 beyond them in the total of 40 fit two hot rows of 4.
             EXPECT_EQ(s.JinglesRows, 8);
             EXPECT_EQ(s.JinglesCols, 4);
             EXPECT_EQ(s.MaxJID, 31);
             EXPECT_EQ(s.TotalJButtons, 40);
         },
         "JinglesRows", "20"},
        {"largest grid", "JinglesRows=8\r\nJinglesCols=12\r\nHotJinglesRows=2\r\n",
         [](auto& s) {
             // 8 x 12 = 96 buttons, so the last ID is 95; the two hot rows add 24 and give 120.
             EXPECT_EQ(s.MaxJID, 95);
             EXPECT_EQ(s.TotalJButtons, 120);
         },
         "JinglesCols", "12"},
        {"hot rows and height", "HotJinglesRows=0\r\nHotJinglesHeight=11\r\nHotJinglesPos=7\r\n",
         [](auto& s) {
             EXPECT_EQ(s.HotJinglesRows, 1);
             EXPECT_EQ(s.HotJinglesHeight, 10);
             EXPECT_EQ(s.HotJinglesPos, 2);
         },
         "HotJinglesRows", "0"},
        {"JLabelFormat out of range written back", "JLabelFormat=9\r\n",
         [](auto& s) { EXPECT_EQ(s.JLabelFormat, 0); }, "JLabelFormat", "0"},
        {"MIDI channel 0 and velocity 200", "MIDIOutFixedChan=0\r\nMIDIOutFixedVel=200\r\n",
         [](auto& s) {
             // Channel 0 becomes 1, and so does 17 in a later row: a channel out of range goes
             // back to 1 and not to the nearer end. Velocity is held at 127 instead, which is 7F.
             EXPECT_EQ(s.MIDIOutFixedChan, 1);
             EXPECT_EQ(s.MIDIOutFixedChanHex, "0");
             EXPECT_EQ(s.MIDIOutFixedVel, 127);
             EXPECT_EQ(s.MIDIOutFixedVelHex, "7F");
         },
         "MIDIOutFixedVel", "200"},
        {"MIDI channel 16 and velocity 5", "MIDIOutFixedChan=16\r\nMIDIOutFixedVel=5\r\n",
         [](auto& s) {
             // The hex channel counts from 0, so channel 16 becomes F in one digit, while velocity
             // 5 is padded to two digits.
             EXPECT_EQ(s.MIDIOutFixedChanHex, "F");
             EXPECT_EQ(s.MIDIOutFixedVelHex, "05");
         },
         "MIDIOutFixedChan", "16"},
        {"MIDI channel 17", "MIDIOutFixedChan=17\r\n", [](auto& s) { EXPECT_EQ(s.MIDIOutFixedChan, 1); },
         "MIDIOutFixedChan", "17"},
        {"CoefVolLive 12", "CoefVolLive=12\r\n", [](auto& s) { EXPECT_EQ(s.CoefVolLive.toNumber(), 8); },
         "CoefVolLive", "12"},
        {"CoefVolLive 0", "CoefVolLive=0\r\n", [](auto& s) { EXPECT_EQ(s.CoefVolLive.toNumber(), 1); },
         "CoefVolLive", "0"},
        {"TempoMax 2", "TempoMax=2\r\n", [](auto& s) { EXPECT_EQ(s.TempoMax, 5); }, "TempoMax", "2"},
        {"VUspeed 25", "VUspeed=25\r\n", [](auto& s) { EXPECT_EQ(s.VUspeed, 20); }, "VUspeed", "25"},
        {"label font size 0", "JLabelFontSize=0\r\n", [](auto& s) { EXPECT_EQ(s.JLabelFontSize, 1); },
         "JLabelFontSize", "0"},
        {"ImportFolderName colon", "ImportFolderName=:\r\n",
         [](auto& s) { EXPECT_EQ(s.ImportFolderName, ""); }, "ImportFolderName", ":"},
        {"AlwaysOnTop True", "AlwaysOnTop=True\r\n", [](auto& s) { EXPECT_EQ(s.AlwaysOnTop, 1); },
         "AlwaysOnTop", "1"},
        {"AlwaysOnTop Faux", "AlwaysOnTop=Faux\r\n", [](auto& s) { EXPECT_EQ(s.AlwaysOnTop, 0); },
         "AlwaysOnTop", "0"},
        {"AlwaysOnTop lower-case false", "AlwaysOnTop=false\r\n",
         [](auto& s) { EXPECT_EQ(s.AlwaysOnTop, 1); }, "AlwaysOnTop", "1"},
        {"FullScreen forces WindowMode in memory", "FullScreen=1\r\nWindowMode=0\r\n",
         [](auto& s) { EXPECT_EQ(s.WindowMode, 2); }, "WindowMode", "0"},
        {"DeviceSingle 0 counts as present", "DeviceSingle=0\r\n",
         [](auto& s) {
             // Presence counts here and not the value: 0 becomes 1 in memory and the file keeps 0.
             EXPECT_EQ(s.DeviceSingle, 1);
             EXPECT_EQ(s.DeviceSingleActive, 1);
         },
         "DeviceSingle", "0"},
        {"MixerFreq 48000", "MixerFreq=48000\r\n", [](auto& s) { EXPECT_EQ(s.MixerFreqActive, 48000); },
         "MixerFreq", "48000"},
        {"SavDevBy Name removes positions", "SavDevBy=Name\r\nDevice=3\r\nDeviceName=Desk\r\n",
         [](auto& s) { EXPECT_EQ(s.DeviceName, "Desk"); }, "Device", "<missing>"},
        {"SavDevBy ID removes names, Device 0 becomes 1", "SavDevBy=ID\r\nDevice=0\r\nDeviceName=Desk\r\n",
         [](auto& s) { EXPECT_EQ(s.Device, 1); }, "DeviceName", "<missing>"},
        {"duration between brackets", "JDispDurationEncap=(duration)\r\n",
         [](auto& s) {
             EXPECT_EQ(s.DurationPrefix, "(");
             EXPECT_EQ(s.DurationSuffix, ")");
         },
         "JDispDurationEncap", "(duration)"},
        {"separator stripped", "JLabelSeparator=[ - ]\r\n",
         [](auto& s) { EXPECT_EQ(s.JLabelSeparator, " - "); }, "JLabelSeparator", "[ - ]"},
        {"IgnoredUpdate raised to the current version", "IgnoredUpdate=0.0.1\r\n",
         [](auto& s) { EXPECT_EQ(s.IgnoredUpdate, versionDigits()); }, "IgnoredUpdate", versionDigits()},
        {"IgnoredUpdate above stays, dots removed", "IgnoredUpdate=9.9.9\r\n",
         [](auto& s) { EXPECT_EQ(s.IgnoredUpdate, "999"); }, "IgnoredUpdate", "999"},
        {"VuRMS present", "VuRMS=x\r\n", [](auto& s) { EXPECT_EQ(s.LevelFlags, 4); }, "VuRMS", "x"},
        {"removed keys", "EasterEgg=1\r\nCueRepeater=2\r\nBottomMargin=3\r\n", [](auto&) {}, "EasterEgg",
         "<missing>"},
        {"LogFadeOut sets the fade attribute", "LogFadeOut=1\r\n",
         [](auto& s) { EXPECT_EQ(s.FadeAttrib, 0x1000002); }, "LogFadeOut", "1"},
        {"label font not installed", "JLabelFont=No Such Font\r\n",
         [](auto& s) { EXPECT_EQ(s.JLabelFont, "MS Sans Serif"); }, "JLabelFont", "No Such Font"},
        {"label font installed", "JLabelFont=DejaVu Sans\r\n",
         [](auto& s) { EXPECT_EQ(s.JLabelFont, "DejaVu Sans"); }, "JLabelFont", "DejaVu Sans"},
        {"shade offset", "ShadeOffsetVal=40\r\n",
         [](auto& s) { EXPECT_EQ(s.moColorShaded, 116 | (255 << 8) | (116 << 16)); }, "ShadeOffsetVal", "40"},
        {"fraction rounds half to even", "WinWidth=2.5\r\n", [](auto& s) { EXPECT_EQ(s.WinWidth, 2); },
         "WinWidth", "2.5"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces the whole file, so defaults written by the previous case's load are gone.
        setSrIni(c.lines);
        settings() = Settings{};
        // A bare Settings lacks the default values, so applyDefaults has to follow the reset;
        // without both, one case's values could reach the next.
        applyDefaults(settings(), *freshRun, false, m_load);
        ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
        c.check(settings());
        EXPECT_EQ(fileValue(c.key), c.fileExpected);
    }
    // Corrected values bring no report; that is kept for text that does not fit the key's type.
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(ConfigTest, LanguageComesFromTheLocaleOnlyAtAFirstStartThatNamesNone) {
    writeFile(path("language.ini"), "[English]\r\nmb_tmAnJin=x\r\n[Français]\r\nmb_tmAnJin=y\r\n");
    // Locale 1036 is expected to choose the section Français, and it stays set until the later
    // change, so a result of English shows that the locale was passed over.
    m_load.locale = 1036;
    createEmptyIfMissing(path("sr.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().Language, "Français");
    EXPECT_EQ(fileValue("Language"), "<missing>");
    EXPECT_EQ(fileValue("Sealed"), "0");

    setSrIni("Sealed=0\r\nLanguage=English\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().Language, "English"); // the locale no longer counts

    setSrIni("Sealed=0\r\nLanguage=French\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().Language, "Français");

    // In a sealed file an unknown name gives English although the locale points to Français, and
    // the user's text stays.
    setSrIni("Sealed=0\r\nLanguage=Klingon\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().Language, "English");
    EXPECT_EQ(fileValue("Language"), "Klingon");

    // A language written by hand into a new sr.ini is taken at its first start; one that names no section
    // leaves the choice to the locale.
    m_load.locale = 1033;
    // Locale 1033 is English, so Français can only come from the written line.
    for (const char* written : {"Français", "French"}) {
        setSrIni(std::string("Language=") + written + "\r\n");
        ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
        EXPECT_EQ(settings().Language, "Français") << written;
        EXPECT_EQ(fileValue("Sealed"), "0");
    }
    m_load.locale = 1036;
    // Without Sealed the same unknown name is passed over and the locale decides, giving Français
    // where the sealed file gave English.
    setSrIni("Language=Klingon\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().Language, "Français");
}

TEST_F(ConfigTest, FoldersAreMadeAbsolute) {
    QDir(QString::fromStdString(m_folder)).mkpath("Jingles");
    setSrIni("SampleDir=Jingles\r\nLastcmDlgDir=Jingles\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SampleDir, m_folder + "/Jingles");
    EXPECT_EQ(settings().LastcmDlgDir, m_folder + "/Jingles");

    setSrIni("SampleDir=/srv/audio\r\nLastcmDlgDir=Gone\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SampleDir, "/srv/audio");
    EXPECT_EQ(settings().LastcmDlgDir, "/srv/audio"); // a missing dialog folder gives SampleDir

    // A drive letter also marks an absolute path, so m_folder is not put in front and the
    // backslashes stay.
    setSrIni("SampleDir=C:\\Audio\r\n");
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SampleDir, "C:\\Audio");
}

// A value that cannot be read takes its default; every other key is still read, and one report names
// each refused value with its key.
TEST_F(ConfigTest, AnUnreadableValueTakesItsDefaultAndTheLoadGoesOnWithOneReport) {
    // Readable keys stand between and after the bad ones, so a load that stopped at the first
    // failure would miss JinglesRows, ConfirmExit and DarkMode.
    setSrIni("Touch=abc\r\nJinglesRows=7\r\nConfirmExit=0\r\nVolume=300\r\nMixerFreq=fast\r\nDarkMode=1\r\n");
    EXPECT_FALSE(LoadSRini(settings(), *freshRun, m_load));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0], "LoadSRini (core/config/settings_load.cpp)");
    EXPECT_NE(m_reportTexts[0].find("Touch=abc"), std::string::npos) << m_reportTexts[0];
    EXPECT_NE(m_reportTexts[0].find("Volume=300"), std::string::npos)
        << m_reportTexts[0]; // too large for a byte
    EXPECT_NE(m_reportTexts[0].find("MixerFreq=fast"), std::string::npos) << m_reportTexts[0];
    EXPECT_EQ(settings().Touch, 0);
    EXPECT_EQ(settings().MixerFreq, 44100);
    EXPECT_EQ(settings().JinglesRows, 7);
    EXPECT_EQ(settings().ConfirmExit, 0);
    EXPECT_EQ(settings().DarkMode, 1);
    // 7 rows from the file and the default 5 columns make 35 buttons, IDs 0 to 34.
    EXPECT_EQ(settings().MaxJID, 34);
    EXPECT_EQ(fileValue("Touch"), "abc"); // the user's line stays
    EXPECT_EQ(fileValue("Volume"), "300");
    EXPECT_EQ(fileValue("Autorepeat"), "0"); // keys after it get their defaults written as ever

    setSrIni("Touch=1\r\n");
    // m_reports refers to the recorder's list, which collects over the whole test, so it is
    // emptied before the next load.
    m_reports.clear();
    EXPECT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(ConfigTest, ResetKeepsTheGridAndTheDevices) {
    settings().JinglesRows = 7;
    settings().JinglesCols = 10;
    settings().Device = 3;
    settings().MIDIDevice = "Pad";
    // The flag stays set across applyDefaults and the load. Grid and devices must survive the
    // defaults in memory, and the load then writes the grid to the empty file but not the device
    // keys.
    freshRun->ResettingSettings = 1;
    applyDefaults(settings(), *freshRun, true, m_load);
    createEmptyIfMissing(path("sr.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    freshRun->ResettingSettings = 0;
    EXPECT_EQ(fileValue("JinglesRows"), "7");
    EXPECT_EQ(fileValue("JinglesCols"), "10");
    EXPECT_EQ(settings().MaxJID, 69);
    for (const char* k : {"SavDevBy", "Device", "DeviceAux", "DeviceIn"})
        EXPECT_EQ(fileValue(k), "<missing>") << k;
    EXPECT_EQ(settings().Device, 3);
    EXPECT_EQ(settings().MIDIDevice, "Pad");
}

// A damaged file (here 1 MB of junk lines and no valid key) needs every default written: one rewrite
// for the whole load, not one per key.
TEST_F(ConfigTest, TheLoadWritesItsDefaultsInOneRewrite) {
    std::string junk;
    // The running size in the text makes the lines differ; the first carries 0, which the last
    // check looks for.
    while (junk.size() < 1000000)
        junk += "?? damaged line " + std::to_string(junk.size()) + "\r\n";
    setSrIni(junk);
    // It counts renames onto sr.ini, which the test's own plain writes do not cause.
    testing::RewriteCounter rewrites;
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(rewrites.of("sr.ini"), 1);
    EXPECT_EQ(fileValue("WinWidth"), "12000");
    EXPECT_NE(srIni().find("?? damaged line 0\r\n"), std::string::npos) << "lines it does not know stay";
}

TEST_F(ConfigTest, MonitorAndErrorLogKeys) {
    createEmptyIfMissing(path("sr.ini"));
    LoadMonitorKey(settings(), *freshRun, 2);
    LoadErrorLogKey(settings(), *freshRun);
    // The two loaders write just their own keys, so they can run without the full load.
    EXPECT_EQ(keysOf(srIni()), (std::vector<std::string>{"Monitor", "ErrorLog"}));
    setSrIni("Monitor=3\r\nErrorLog=1\r\n");
    LoadMonitorKey(settings(), *freshRun, 2);
    LoadErrorLogKey(settings(), *freshRun);
    // With 2 passed in, monitor 3 is refused and becomes 0, while -1 below is kept.
    EXPECT_EQ(settings().Monitor, 0);
    EXPECT_EQ(settings().ErrorLog.toText(), "1");
    setSrIni("Monitor=-1\r\n");
    LoadMonitorKey(settings(), *freshRun, 2);
    EXPECT_EQ(settings().Monitor, -1);
}

} // namespace
} // namespace sr::config
