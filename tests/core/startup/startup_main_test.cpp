/*
 * Runs the whole start-up, Main, in a temporary folder and checks the data files, messages, trace
 * and run state it leaves behind. The fixture replaces the audio library, message boxes and error
 * reports with hooks that count or record, so a test steers a start by changing fixture members
 * before run(). Several runs in one test act as successive program starts over the same folder.
 * Some tests add the save made at exit through SaveSRini, and one kills forked starts to check
 * that no data file is left half written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "core/config/account_file.h"
#include "core/config/account_protection.h"
#include "core/config/run_state.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "core/startup/startup_windows.h"
#include "core/version.h"
#include "platform/ini/ini_store.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/core/startup/qt_app.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/test_load_hooks.h"
#include "tests/support/test_startup_hooks.h"

#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sr::startup {
namespace {

// Returns an empty text both for an empty file and for one that cannot be opened, so a size of 0
// alone does not prove that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start-up creates windows, and Qt needs the application object before the first of them.
        testing::ensureApp();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
        // A first start makes language.ini from this file and ends at once without it, so each
        // test begins with a copy in its folder.
        QFile::copy(SR_SOURCE_DIR "/language/language_original.ini",
                    QString::fromStdString(path("language_original.ini")));
        sr::testing::TestStartupHooks& h = m_hooks;
        h.load = &m_load;
        h.libraryFile = "libaudio-under-test.so";
        // This hook and the version hook read the members when called, not when set, so a test can
        // change m_libraryPresent or m_version after SetUp.
        h.libraryPresent = [this](const std::string&) { return m_libraryPresent; };
        h.version = [this] { return m_version; };
        h.fileVersion = [](const std::string&) { return std::string("2.4.17.0"); };
        // Title and text are joined with a bar so that one comparison checks both.
        h.fatal = [this](const std::string& text, const std::string& title) {
            m_messages.push_back(title + "|" + text);
        };
        h.freeBass = [this] { ++m_freeCalls; };
        h.setupMixers = [this] { ++m_mixerCalls; };
        h.errorTrap = [this](const std::string& site, const std::exception&) { m_reports.push_back(site); };
        h.monitors = [] { return std::vector<MonitorRect>{{0, 0, 28800, 16200}}; };
        h.ctrl = [] { return false; };
    }
    // The protector is set for the whole process, and the tests that use one point it into their
    // own temporary folder. It must not outlive the test.
    void TearDown() override { config::setDataProtector(nullptr); }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    // Maps file name to content. Hidden files and subfolders are left out, and the map sorts names
    // by byte value, so capitals come before small letters.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const QString& f : QDir(QString::fromStdString(m_folder)).entryList(QDir::Files))
            out[f.toStdString()] = readFile(path(f.toStdString()));
        return out;
    }
    // A new run of the program: the settings in memory start empty.
    StartResult run(const std::vector<std::string>& args = {}) {
        *freshSettings = config::Settings{};
        // Only the settings are emptied here; freshRun is passed on as the previous run in the
        // same test left it.
        return Main(m_hooks, *freshSettings, *freshRun, args, m_folder);
    }

    // Declared first and so destroyed last: the folder outlives the hooks and states below.
    QTemporaryDir m_dir;
    sr::testing::FreshRunState freshRun;
    sr::testing::FreshSettings freshSettings;
    sr::testing::TestSaveHooks m_save;
    sr::testing::TestLoadHooks m_load;
    sr::testing::TestStartupHooks m_hooks;
    std::string m_folder;
    bool m_libraryPresent = true;
    uint32_t m_version = 0x02040011;
    std::vector<std::string> m_messages, m_reports;
    int m_freeCalls = 0, m_mixerCalls = 0;
};

TEST_F(MainTest, FirstStartCreatesTheDataFilesAndASecondStartOnlyAddsTheLanguage) {
    ASSERT_EQ(run(), StartResult::Running);
    EXPECT_TRUE(m_reports.empty());
    const auto first = files();
    // The three version numbers are joined without separators: 1, 2 and 3 would give
    // palette_pre123.ini.
    const std::string versionCopy = "palette_pre" + std::to_string(kVersionMajor) +
                                    std::to_string(kVersionMinor) + std::to_string(kVersionRevision) + ".ini";
    std::vector<std::string> names;
    names.reserve(first.size());
    for (const auto& [name, bytes] : first)
        names.push_back(name);
    // The comparison is ordered, so a new data file must be added at its sorted place, not at the
    // end.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "DISPpresets.ini", "FXpresets.ini", "HotJingles.ini", "HotJingles_backup1.ini",
                         "MIDI.ini", "VUpresets.ini", "account.ini", "language.ini", "language_original.ini",
                         "palette.ini", "palette_backup1.ini", versionCopy, "sr.ini", "urls.txt"}));
    // These files are created with no content. at() throws for a missing name, so the loop also
    // proves that each one exists.
    for (const char* empty : {"HotJingles.ini", "HotJingles_backup1.ini", "MIDI.ini", "account.ini",
                              "palette.ini", "palette_backup1.ini"})
        EXPECT_EQ(first.at(empty).size(), 0u) << empty;
    EXPECT_EQ(first.at(versionCopy).size(), 0u);
    EXPECT_EQ(first.at("language.ini"), first.at("language_original.ini"));
    EXPECT_EQ(std::count(first.at("urls.txt").begin(), first.at("urls.txt").end(), '\n'), 1);
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test. The order of the first keys is therefore fixed as well.
    EXPECT_EQ(first.at("sr.ini").rfind("[Settings]\r\nMonitor=0\r\nErrorLog=0\r\nWinState=2\r\n", 0), 0u);
    EXPECT_NE(first.at("FXpresets.ini").find("[Tempo +10%]"), std::string::npos);
    EXPECT_EQ(m_freeCalls, 1);
    EXPECT_EQ(m_mixerCalls, 1);
    // StartupDone is -1 after a complete start and stays 0 when a step fails, as a later test
    // shows.
    EXPECT_EQ(freshRun->StartupDone, -1);
    EXPECT_EQ(freshRun->MainNotReady, 0);

    ASSERT_EQ(run(), StartResult::Running);
    auto second = files();
    // The second start may append this one line to sr.ini and must leave the earlier bytes as they
    // were.
    EXPECT_EQ(second.at("sr.ini"), first.at("sr.ini") + "Language=English\r\n");
    // With sr.ini taken out of both maps, the comparison fails if any other file was added, lost
    // or changed.
    second.erase("sr.ini");
    auto firstRest = first;
    firstRest.erase("sr.ini");
    EXPECT_EQ(second, firstRest);
}

TEST_F(MainTest, TheTraceFileIsWrittenForDashTAnywhere) {
    ASSERT_EQ(run({"-T"}), StartResult::Running);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("Trace_start.log"))));
    // "--no-tray" contains "-t", and that is enough to switch the trace on: the text is looked for
    // inside the argument, not as a whole argument. The capital "-T" above does not match.
    ASSERT_EQ(run({"--no-tray"}), StartResult::Running);
    const std::string trace = readFile(path("Trace_start.log"));
    std::vector<std::string> steps;
    std::istringstream in(trace);
    // getline removes the line feed and the loop removes the carriage return. What follows the
    // first " : " is the step name; lines without that separator, such as the blank line near the
    // end, are skipped.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto at = line.find(" : ");
        if (at != std::string::npos)
            steps.push_back(line.substr(at + 3));
    }
    // The list fixes the order of the steps, so moving, adding or dropping one in Main means
    // changing it here too. LnStrings(frmMain) is expected twice, before and after MIDI.ini.
    const std::vector<std::string> expected = {"Start",
                                               "BASS",
                                               "sr.ini",
                                               "language.ini",
                                               "account.ini",
                                               "palette.ini",
                                               "urls.txt",
                                               "DISPpresets.ini",
                                               "VUpresets.ini",
                                               "FXpresets.ini",
                                               "LoadSRini",
                                               "HotJingles.ini",
                                               "LnStrings(frmMain)",
                                               "MIDI.ini",
                                               "Time announce file",
                                               "LnStrings(frmMain)",
                                               "LnStrings(frmShortcuts)",
                                               "LnStrings(frmRenameFile)",
                                               "LnStrings(frmSett)",
                                               "LnStrings(frmMixer)",
                                               "LnStrings(frmMIDI)",
                                               "Load frmMain",
                                               "FormsLoad frmMain",
                                               "FormsLoad frmSett",
                                               "FormsLoad frmSearchJing",
                                               "FormsLoad frmFX",
                                               "frmMain.Show"};
    EXPECT_EQ(steps, expected);
    EXPECT_NE(trace.find("\r\n\r\nSoftware loaded in "), std::string::npos);
    // The ending is 10 bytes long: a space, seven letters, a carriage return and a line feed.
    EXPECT_EQ(trace.substr(trace.size() - 10), " seconds\r\n");
}

TEST_F(MainTest, AnotherAudioLibraryVersionEndsTheProgramBeforeAnyDataFile) {
    m_version = 0x02030000;
    EXPECT_EQ(run(), StartResult::EndAtOnce);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "libaudio-under-test.so|BASS module version  2.4 was not loaded");
    EXPECT_EQ(files().size(), 1u); // language_original.ini alone

    // m_version still holds the refused value, yet the only message is about the missing file, so
    // the presence of the library is tested before its version.
    m_libraryPresent = false;
    m_messages.clear();
    EXPECT_EQ(run(), StartResult::EndAtOnce);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "libaudio-under-test.so|The file libaudio-under-test.so does not exist!");
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(MainTest, ResetSettingsRecreatesTheFilesAndKeepsTheGridSize) {
    // The reset works on what a start has set up, so one complete start has to come first.
    ASSERT_EQ(run(), StartResult::Running);
    // These values exist only in memory; the reset has to carry them into the new sr.ini.
    sr::testing::TestSettings().JinglesRows = 7;
    sr::testing::TestSettings().JinglesCols = 10;
    // The start above has already raised both counters. Comparing with these copies shows that the
    // reset neither frees the audio library nor sets up the mixers again.
    const int freeBefore = m_freeCalls, mixersBefore = m_mixerCalls;
    ResetSettings(m_hooks, *freshSettings, *freshRun);
    EXPECT_EQ(freshRun->ResettingSettings, 0);
    EXPECT_EQ(m_freeCalls, freeBefore);
    EXPECT_EQ(m_mixerCalls, mixersBefore);
    EXPECT_EQ(freshRun->SRini.ReadValue("JinglesRows", 0, "", ""), "7");
    EXPECT_EQ(freshRun->SRini.ReadValue("JinglesCols", 0, "", ""), "10");
    // The last argument comes back when the key is absent, so this proves that the new sr.ini has
    // no SavDevBy line.
    EXPECT_EQ(freshRun->SRini.ReadValue("SavDevBy", 0, "", "<missing>"), "<missing>");
    EXPECT_EQ(readFile(path("account.ini")).size(), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("Trace_start.log"))));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(MainTest, AFailedStepIsReportedAndEndsStartUp) {
    QDir().mkpath(QString::fromStdString(path("account.ini"))); // a folder where the file should be
    // Main traps the error itself and still returns Running. The result does not tell a failed
    // start from a good one; the recorded report and StartupDone do.
    EXPECT_EQ(run(), StartResult::Running);
    EXPECT_EQ(m_reports, std::vector<std::string>{"Main (core/startup/startup_main.cpp)"});
    // sr.ini is written before account.ini and palette.ini after it, so the two file checks show
    // exactly where the start stopped.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("sr.ini"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("palette.ini")))); // later steps did not run
    EXPECT_EQ(freshRun->StartupDone, 0);
    EXPECT_FALSE(splash(m_hooks.windows()).isVisible()) << "the splash must not cover the report";
}

// Without the shipped language file a first start stops with one message and no error report; once a
// language.ini exists, a start goes on with it.
TEST_F(MainTest, AMissingShippedLanguageFileStopsWithOneMessageOrKeepsLanguageIni) {
    QFile::remove(QString::fromStdString(path("language_original.ini")));
    EXPECT_EQ(run(), StartResult::EndAtOnce);
    EXPECT_TRUE(m_reports.empty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("language_original.ini does not exist"), std::string::npos) << m_messages[0];
    EXPECT_FALSE(splash(m_hooks.windows()).isVisible());

    // The shipped file is still missing; its content is put in place as language.ini, as an
    // earlier start would have left it.
    QFile::copy(SR_SOURCE_DIR "/language/language_original.ini",
                QString::fromStdString(path("language.ini")));
    m_messages.clear();
    EXPECT_EQ(run(), StartResult::Running);
    EXPECT_TRUE(m_reports.empty());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(freshRun->StartupDone, -1);
}

TEST_F(MainTest, AClearTextPasswordIsStoredProtectedAtExitAndReadsEmptyWithoutTheKey) {
    // The key lies in a subfolder, so files() does not include it.
    const std::string keyPath = path("cfg/Stingrack/account.key");
    config::setDataProtector(std::make_unique<config::KeyFileProtector>(keyPath));
    {
        // The inner block closes the stream, which puts the text on disk before Main reads it.
        std::ofstream out(path("account.ini"), std::ios::binary);
        out << "[SupportForumAccount]\r\nSupportUsername=Zoé & Co\r\nSupportPassword=pa$$ wörd\r\n";
    }
    ASSERT_EQ(run(), StartResult::Running);
    // A clear-text password is accepted when loading; it is replaced by its protected form only
    // when the settings are saved.
    EXPECT_EQ(sr::testing::TestSettings().SupportPassword, "pa$$ wörd");
    config::SaveSRini(*freshSettings, *freshRun, m_save); // what the main window's close saves
    // Every data file is searched, because a backup or a second file could hold the password as
    // well as account.ini.
    for (const auto& [name, bytes] : files())
        EXPECT_EQ(bytes.find("pa$$ wörd"), std::string::npos) << name;
    EXPECT_NE(readFile(path("account.ini")).find("SupportUsername=Zoé & Co"), std::string::npos);
    // Qt reports the rights of the owner and of the current user separately. Here they are the
    // same account, so the four flags together mean mode 0600, with nothing for group or others.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(keyPath)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    // Now account.ini holds the protected form, so this run shows that the key turns it back into
    // the same text.
    ASSERT_EQ(run(), StartResult::Running);
    EXPECT_EQ(sr::testing::TestSettings().SupportPassword, "pa$$ wörd");

    QFile::remove(QString::fromStdString(keyPath));
    // Without its key the password cannot be recovered: it must read as empty, and the start must
    // go on with no error report.
    ASSERT_EQ(run(), StartResult::Running);
    EXPECT_EQ(sr::testing::TestSettings().SupportPassword, "");
    EXPECT_TRUE(m_reports.empty());
}

// kill -9 at random moments of first starts: each data file is missing or whole, byte for byte, and the
// next start removes the temporary files left behind and completes what a cut-short start created.
// Twenty starts run at once, each in a folder of its own, so that 300 kills take a few seconds.
TEST_F(MainTest, AFirstStartKilledAtAnyMomentLeavesEachFileMissingOrWhole) {
    // Must divide 300, or fewer kills are made: 300 / 20 gives 15 batches of 20.
    constexpr int kParallel = 20;
    std::vector<std::string> folders;
    for (int i = 0; i < kParallel; ++i) {
        folders.push_back(path("k" + std::to_string(i)));
        QDir().mkpath(QString::fromStdString(folders.back()));
        QFile::copy(SR_SOURCE_DIR "/language/language_original.ini",
                    QString::fromStdString(folders.back() + "/language_original.ini"));
    }
    // Unlike files(), this includes hidden files, because the temporary files a killed start
    // leaves behind have names that begin with a dot.
    auto filesOf = [](const std::string& folder) {
        std::map<std::string, std::string> out;
        for (const QString& f : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
            if (f != "Trace_start.log") // timings, written last
                out[f.toStdString()] = readFile(folder + "/" + f.toStdString());
        return out;
    };
    // Brings a folder back to the state before a first start, with only the shipped language file
    // in it.
    auto clear = [](const std::string& folder) {
        for (const QString& f : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
            if (f != "language_original.ini")
                QFile::remove(QString::fromStdString(folder) + "/" + f);
    };
    auto startIn = [&](const std::string& folder) {
        *freshSettings = config::Settings{};
        return Main(m_hooks, *freshSettings, *freshRun, {}, folder);
    };
    // Only the second start is timed, so costs that arise once per process stay out of startUs.
    ASSERT_EQ(startIn(folders[0]), StartResult::Running);
    clear(folders[0]);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(startIn(folders[0]), StartResult::Running);
    const auto startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    const auto whole = filesOf(folders[0]);
    // The seed fixes the sequence of random numbers, but the kill moments still depend on the
    // measured start time and on scheduling, so a failure may not repeat exactly.
    std::mt19937 random(20261217);
    int cutShort = 0;
    for (int batch = 0; batch < 300 / kParallel; ++batch) {
        SCOPED_TRACE(batch);
        // Pairs of kill time, in microseconds after batchStart, and process id. With a measured
        // start of 20000, the times drawn run from 0 to 30000.
        std::vector<std::pair<long long, pid_t>> kills;
        for (const std::string& folder : folders) {
            clear(folder);
            const pid_t child = ::fork();
            // A failed fork gives -1, and passing that to kill would signal every process the user
            // may signal, so the test has to stop here.
            ASSERT_GE(child, 0);
            // The child works on its own copy of memory, so the parent's settings stay untouched.
            // It must leave through _exit: a normal return would run the destructors and delete
            // the temporary folder that all the starts share.
            if (child == 0) {
                startIn(folder);
                ::_exit(0);
            }
            // Many starts at once run slower than one: the window is wider than one start alone.
            kills.emplace_back(random() % std::uint64_t(3 * startUs / 2 + 1), child);
        }
        // Pairs sort by time first. Unsorted, a long wait for one child would make the earlier
        // kills after it late.
        std::sort(kills.begin(), kills.end());
        const auto batchStart = std::chrono::steady_clock::now();
        // A child that has already finished remains a zombie until the waitpid below, so its id
        // cannot have passed to another process and the signal does no harm.
        for (const auto& [atUs, child] : kills) {
            std::this_thread::sleep_until(batchStart + std::chrono::microseconds(atUs));
            ::kill(child, SIGKILL);
        }
        // Waiting for each child ensures that none is still writing when the folders are read.
        for (const auto& kill : kills)
            ::waitpid(kill.second, nullptr, 0);
        // The store is shared by all starts made in this process, so it is emptied before the next
        // one reads the files the children left.
        ini::IniStore::Instance().Clear();
        for (int i = 0; i < kParallel; ++i) {
            const auto now = filesOf(folders[std::size_t(i)]);
            for (const auto& [name, bytes] : now) {
                if (name.rfind('.', 0) == 0)
                    continue; // a temporary file: checked after the next start
                // Checked with ASSERT because at() on the next line would throw for an unknown
                // name.
                ASSERT_TRUE(whole.count(name)) << name;
                EXPECT_EQ(bytes, whole.at(name)) << name;
            }
            std::size_t data = 0;
            for (const auto& entry : now)
                data += entry.first.rfind(".", 0) == 0 ? 0 : 1;
            // Both counts include the shipped language file, so a difference means that at least
            // one data file had not been created yet.
            if (data != whole.size())
                ++cutShort;
        }
        // Batches 0, 2 and so on up to 14 restart the folder of the same number, which may hold
        // anything from nothing new to a complete set.
        if (batch % 2 == 0) {
            const std::string& folder = folders[std::size_t(batch % kParallel)];
            ASSERT_EQ(startIn(folder), StartResult::Running);
            for (const auto& [name, bytes] : filesOf(folder))
                EXPECT_NE(name.rfind('.', 0), 0u) << name;
            // Only the presets are compared in full. sr.ini can rightly differ, since a start that
            // finds it complete adds the Language line.
            for (const char* preset : {"DISPpresets.ini", "VUpresets.ini", "FXpresets.ini"})
                EXPECT_EQ(readFile(folder + "/" + preset), whole.at(preset)) << preset;
        }
    }
    // Guards against a test that proves nothing: if nearly all kills came after the start had
    // finished, the checks above would pass without meeting a half-done folder.
    EXPECT_GT(cutShort, 30) << "the kills should land inside the start";
}

// A damaged value is refused by the settings load; the exit still saves, keeps the refused line as the
// user wrote it, and the clear-text password found at the start does not stay in the clear.
TEST_F(MainTest, AfterADamagedSettingTheExitStillSavesAndProtectsThePassword) {
    config::setDataProtector(std::make_unique<config::KeyFileProtector>(path("cfg/Stingrack/account.key")));
    {
        std::ofstream sr(path("sr.ini"), std::ios::binary);
        // Volume stands after the refused BlinkWarn line, so the checks below also show that one
        // bad value does not lose those that follow it.
        sr << "[Settings]\r\nBlinkWarn=abc\r\nErrorLog=1\r\nVolume=55\r\n";
        std::ofstream account(path("account.ini"), std::ios::binary);
        account << "[SupportForumAccount]\r\nSupportUsername=ann\r\nSupportPassword=secret words\r\n";
    }
    ASSERT_EQ(run(), StartResult::Running);
    EXPECT_EQ(sr::testing::TestSettings().ErrorLog.toText(), "1") << "the file's ErrorLog is kept";
    // Changed after the load, so finding it in sr.ini proves that the save really wrote the values
    // in memory and did not leave the old file as it was.
    sr::testing::TestSettings().WinWidth = 9000;
    config::SaveSRini(*freshSettings, *freshRun, m_save); // what the main window's close saves
    const std::string sr = readFile(path("sr.ini"));
    EXPECT_NE(sr.find("WinWidth=9000"), std::string::npos) << sr;
    EXPECT_NE(sr.find("Volume=55"), std::string::npos) << sr;
    EXPECT_NE(sr.find("BlinkWarn=abc"), std::string::npos) << "the refused line is kept\n" << sr;
    EXPECT_NE(sr.find("ErrorLog=1"), std::string::npos) << sr;
    // Looks through the backups as well, where a copy of the original account.ini would still show
    // the password.
    for (const auto& [name, bytes] : files())
        EXPECT_EQ(bytes.find("secret words"), std::string::npos) << name;
}

} // namespace
} // namespace sr::startup
