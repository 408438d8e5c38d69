// The player's own assembly, started in a fresh program folder offscreen on the silent device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRawFont>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "app/assembly.h"
#include "app/online_wiring.h"
#include "app/program_state.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"
#include "audio/slot_play.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/startup/console_window.h"
#include "editing/clip.h"
#include "editing/playlists.h"
#include "editing/search_window.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "live/time_announce.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/idle_rest.h"
#include "mainwindow/main_values.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "midi/midi_actions.h"
#include "midi/midi_state.h"
#include "online/services/update_window.h"
#include "palette/palette_save.h"
#include "peakbar/glowbar.h"
#include "platform/audio/bass_api.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/slider.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWindow>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends "Struct.name" for each name of a declarator list "a, b, c".
void addNames(std::vector<std::string>& names, const std::string& structName,
              const std::string& declarators) {
    std::stringstream list(declarators);
    for (std::string n; std::getline(list, n, ',');) {
        n.erase(0, n.find_first_not_of(" \n"));
        n.erase(n.find_last_not_of(" \n") + 1);
        names.push_back(structName + "." + n);
    }
}

// The callable and pointer members of `structName` as its header declares them.
std::vector<std::string> declaredMembers(const std::string& header, const std::string& structName) {
    std::string text = readFile(std::string(SR_SOURCE_DIR) + "/" + header);
    auto begin = text.find("struct " + structName + " {");
    if (begin == std::string::npos)
        begin = text.find("class " + structName + " ");
    EXPECT_NE(begin, std::string::npos) << structName;
    const auto end = text.find("\n};", begin);
    std::string body = text.substr(begin, end - begin);
    body = std::regex_replace(body, std::regex("//[^\n]*"), "");
    std::vector<std::string> names;
    static const std::regex fn(R"(std::function<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>\s*([^;]+);)");
    for (std::sregex_iterator it(body.begin(), body.end(), fn), e; it != e; ++it) {
        addNames(names, structName, (*it)[1].str());
    }
    static const std::regex ptr(R"((\w+)\s*\*\s*(\w+)\s*=\s*nullptr;)");
    for (std::sregex_iterator it(body.begin(), body.end(), ptr), e; it != e; ++it)
        names.push_back(structName + "." + (*it)[2].str());
    static const std::regex shared(R"(SharedValue<[^>]*>\s*([^;]+);)");
    for (std::sregex_iterator it(body.begin(), body.end(), shared), e; it != e; ++it) {
        addNames(names, structName, (*it)[1].str());
    }
    return names;
}

// The first group of each match of `re` in the program's .cpp files (not the tests' or benchmarks'; not
// the platform layers' unless `withPlatform`).
std::set<std::string> firstGroupsInSources(const std::regex& re, bool withPlatform,
                                           const char* extension = ".cpp") {
    std::set<std::string> found;
    for (const auto& top : std::filesystem::directory_iterator(std::filesystem::path(SR_SOURCE_DIR))) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder == "tests" || folder == "bench" ||
            (folder == "platform" && !withPlatform) || folder.starts_with("build") || folder.starts_with("."))
            continue;
        for (const auto& f : std::filesystem::recursive_directory_iterator(top.path())) {
            if (f.path().extension() != extension)
                continue;
            const std::string text = readFile(f.path().string());
            for (std::sregex_iterator it(text.begin(), text.end(), re), e; it != e; ++it)
                found.insert((*it)[1].str());
        }
    }
    return found;
}

// The README's list of placeholders.
class Assembly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_assembly";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        sr::testing::writeTone(folder->filePath("tone.wav"), 4);
        sr::testing::writeText(folder->filePath("bad.wav"),
                               QByteArray("RIFF\x10\0\0\0WAVEnot audio at all", 28));
        result = sr::testing::startPlayer(
            *folder,
            "PaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\nErrorLog=1\r\n"
            "Dispspeed=115\r\nVUPos=r\r\nVUpersist=1\r\nLanguage=English\r\n",
            "[Morning]\r\nPath_0=tone.wav\r\nPath_1=bad.wav\r\nPath_11=tone.wav\r\nVolm_11=abc\r\n");
    }
    // ctest runs each test in a process of its own: a folder left behind each time fills /tmp.
    static void TearDownTestSuite() { delete folder; }
    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline sr::startup::StartResult result{};
};

// The assembly with one state object left out, started in a process of its own.
void startLeavingOut(const char* name) {
    static int argc = 1;
    static char program[] = "test_app_assembly";
    static char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder(qEnvironmentVariable("SR_DEATH_FOLDER") + "/start-XXXXXX");
    sr::testing::writeTone(folder.filePath("tone.wav"), 1);
    sr::testing::startPlayer(folder, "PaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n",
                             "[Morning]\r\nPath_0=tone.wav\r\n", name);
}

// The program reads the grid's state only through what it was handed: a start with the installed one left
// out runs through its palette's opening as a whole one does. (Were a subsystem to read the installed state,
// the start would end naming it; the error handler's state, the one still installed, stands in for itself
// before the assembly by design.)
TEST(AssemblyDeathTest, AStartReadsNoInstalledGridState) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends before its folder could go, and reruns this body: its folder is made inside one that
    // this process alone makes and removes.
    std::optional<QTemporaryDir> base;
    if (!qEnvironmentVariableIsSet("SR_DEATH_FOLDER")) {
        base.emplace();
        qputenv("SR_DEATH_FOLDER", base->path().toUtf8());
    }
    EXPECT_EXIT(
        {
            startLeavingOut("GridState");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (base)
        qunsetenv("SR_DEATH_FOLDER");
}

// Assembles twice in this process and says whether the second bound parts of its own over its own state.
void assembleTwice() {
    static int argc = 1;
    static char program[] = "test_app_assembly";
    static char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    auto* first = new sr::app::Assembly;
    sr::app::AssemblePlayer(*first);
    sr::settings::SettingsLinks* firstLinks = sr::app::ProgramDialogState(*first).links;
    const sr::midi::MidiContext firstMidi = firstLinks->midiControl();
    auto* second = new sr::app::Assembly;
    sr::app::AssemblePlayer(*second);
    sr::settings::SettingsLinks* secondLinks = sr::app::ProgramDialogState(*second).links;
    const sr::midi::MidiContext midi = secondLinks->midiControl();
    const bool ownParts = secondLinks != firstLinks;
    const bool ownState = &midi.tables != &firstMidi.tables && &midi.control != &firstMidi.control &&
                          &midi.ring != &firstMidi.ring;
    std::fprintf(stderr, "own parts %d, own state %d\n", int(ownParts), int(ownState));
    std::_Exit(ownParts && ownState ? 0 : 1);
}

// Each assembly binds parts of its own, made from its own state: a part kept from an earlier assembly
// would go on driving that assembly's MIDI tables.
TEST(AssemblyDeathTest, ASecondAssemblyBindsItsOwnPartsOverItsOwnState) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(assembleTwice(), ::testing::ExitedWithCode(0), "own parts 1, own state 1");
}

TEST_F(Assembly, StartsWithEveryInterfaceBound) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    const auto unbound = sr::app::UnboundInterfaces(*sr::testing::assembled);
    std::string list;
    for (const auto& n : unbound)
        list += n + "\n";
    EXPECT_TRUE(unbound.empty()) << list;
}

TEST_F(Assembly, ChecksEveryMemberTheTablesDeclare) {
    const auto checked = sr::app::CheckedInterfaces(*sr::testing::assembled);
    const std::set<std::string> have(checked.begin(), checked.end());
    const std::pair<const char*, const char*> tables[] = {
        {"mainwindow/grid_state.h", "GridMidi"},
    };
    for (const auto& [header, table] : tables) {
        const auto declared = declaredMembers(header, table);
        EXPECT_FALSE(declared.empty()) << table;
        for (const auto& member : declared)
            EXPECT_TRUE(have.count(member)) << member << " is declared but not checked";
    }
}

// A state object a subsystem keeps in a StateOwner that the assembly does not build would end the program at
// its first use, which a start may not reach.
TEST_F(Assembly, BuildsEveryStateObjectTheSubsystemsOwn) {
    const auto checked = sr::app::CheckedInterfaces(*sr::testing::assembled);
    const std::set<std::string> have(checked.begin(), checked.end());
    static const std::regex owner(R"(StateOwner<(\w+)>)");
    const std::set<std::string> owned = firstGroupsInSources(owner, true);
    // Only that the scan reads the sources: the owners left fall as their objects are handed in instead.
    EXPECT_GT(owned.size(), 1u);
    for (const auto& name : owned)
        EXPECT_TRUE(have.count("State." + name)) << name << " is owned but not built by the assembly";
}

// An upward link the program installs that the assembly's check does not look at could be left out of the
// assembly unnoticed until a presenter reaches the code that calls it.
TEST_F(Assembly, ChecksEveryLinkTheSubsystemsInstall) {
    const auto checked = sr::app::CheckedInterfaces(*sr::testing::assembled);
    const std::set<std::string> have(checked.begin(), checked.end());
    static const std::regex install(R"(\bvoid Install(\w+)\(\s*[\w:]+\s*\*\s*\w*\s*\)\s*\{)");
    const std::set<std::string> installed = firstGroupsInSources(install, false);
    // Only that the scan reads the sources, whatever else has been handed in: it finds the error handler's
    // state's install.
    EXPECT_TRUE(installed.count("ErrorTrapState")) << installed.size() << " installs found";
    for (const auto& name : installed) {
        const bool covered = have.count(name + ".installed") || have.count("State." + name);
        EXPECT_TRUE(covered) << "Install" << name
                             << " is defined but the assembly's check does not look at it";
    }
}

// The header text of `name`'s definition as a struct or class, comments taken out; "" when no header of the
// program's folders defines it.
std::string definitionOf(const std::string& name) {
    static const std::regex comment("//[^\n]*");
    for (const auto& f :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(SR_SOURCE_DIR))) {
        const std::string path = f.path().string();
        if (f.path().extension() != ".h" || path.find("/tests/") != std::string::npos ||
            path.find("/bench/") != std::string::npos || path.find("/build") != std::string::npos)
            continue;
        const std::string text = readFile(path);
        for (const std::string& head : {"struct " + name + " {", "class " + name + " {",
                                        "struct " + name + " final", "class " + name + " final"}) {
            const auto begin = text.find(head);
            if (begin != std::string::npos)
                return std::regex_replace(text.substr(begin, text.find("\n};", begin) - begin), comment, "");
        }
    }
    return {};
}

// A link a state object holds that no row checks is set by nobody the check would notice: the state
// objects' own declarations say which links there are, so a link moved into one is checked from then on.
TEST_F(Assembly, ChecksEveryLinkTheStateObjectsHold) {
    const auto checked = sr::app::CheckedInterfaces(*sr::testing::assembled);
    const std::set<std::string> have(checked.begin(), checked.end());
    static const std::regex link(R"(([\w:]+)\s*\*\s*(\w+)\s*=\s*nullptr;)");
    std::set<std::string> links;
    // Those installed and those the assembly hands in.
    for (const auto& row : checked) {
        if (!row.starts_with("State.") && !row.starts_with("Handed."))
            continue;
        const std::string state = row.substr(row.find('.') + 1);
        const std::string body = definitionOf(state);
        EXPECT_FALSE(body.empty()) << state << " has no definition in a header";
        for (std::sregex_iterator it(body.begin(), body.end(), link), e; it != e; ++it) {
            std::string type = (*it)[1].str();
            type.erase(0, type.rfind(':') == std::string::npos ? 0 : type.rfind(':') + 1);
            // Another state object handed over is checked by its own row.
            if (have.count("State." + type) || have.count("Handed." + type))
                continue;
            links.insert(state + "::" + (*it)[2].str());
            EXPECT_TRUE(have.count(type + ".installed"))
                << state << "::" << (*it)[2].str() << " (" << type << ") has no row in the assembly's check";
        }
    }
    // A scan that reads the declarations finds the error handler's report host, whatever else has moved.
    EXPECT_TRUE(links.count("ErrorTrapState::host")) << links.size() << " links found";
}

// The grid's cut and copy take their clip into the state the assembly owns, which a paste then reads.
TEST_F(Assembly, TheGridsCopyTakesTheClipTheAssemblyOwns) {
    sr::editing::Clip& clip = sr::app::ProgramClip(*sr::testing::assembled);
    const sr::editing::Clip kept = clip;
    const sr::mainwindow::GridEdits edits = sr::mainwindow::grid().edits;
    sr::mainwindow::gridLinks(sr::app::ProgramGrid(*sr::testing::assembled)).clMove(0, "copy");
    EXPECT_EQ(clip.mode, "copy");
    EXPECT_EQ(clip.palette, "Morning");
    EXPECT_NE(clip.ref.find("tone.wav"), std::string::npos) << clip.ref;
    clip = kept;
    sr::mainwindow::grid().edits = edits;
}

// The grid's lock check reads the playlists the assembly owns, the ones start-up's playlist step prepares.
TEST_F(Assembly, TheGridsLockCheckReadsThePlaylistsTheAssemblyOwns) {
    sr::editing::PlaylistState& playlists = sr::app::ProgramPlaylists(*sr::testing::assembled);
    const bool enabled = playlists.PlaylistsEnabled;
    const std::vector<std::string> locked = playlists.LockedFiles;
    playlists.PlaylistsEnabled = true;
    playlists.LockedFiles = {"", "Morning>0"};
    EXPECT_TRUE(sr::mainwindow::gridLinks(sr::app::ProgramGrid(*sr::testing::assembled)).isLocked(0));
    EXPECT_FALSE(sr::mainwindow::gridLinks(sr::app::ProgramGrid(*sr::testing::assembled)).isLocked(1));
    playlists.PlaylistsEnabled = enabled;
    playlists.LockedFiles = locked;
}

// The time announcement runs on the one state the assembly built with its links: the display's tick and the
// settings dialog's delay refresh reach that object, not one of their own.
TEST_F(Assembly, TheAnnouncementsCallersShareTheStateTheAssemblyBuilt) {
    sr::live::TimeAnnounceState& announce = sr::testing::assembled->one<sr::live::TimeAnnounceState>();
    EXPECT_EQ(&announce.links.playerSettings(), &sr::app::ProgramSettings(*sr::testing::assembled));
    announce.lastTick = {};
    ASSERT_NE(sr::mainwindow::grid().displayLinks, nullptr);
    sr::mainwindow::grid().displayLinks->checkAnnouncementTime();
    EXPECT_TRUE(announce.lastTick.isValid());
    const sr::config::Settings& s = sr::app::ProgramSettings(*sr::testing::assembled);
    announce.jingleTime = {-1, -1};
    sr::testing::settingsLinksOf(*sr::testing::assembled).DTDelay_Change();
    EXPECT_EQ(announce.jingleTime, sr::live::JingleAfterTime(s.TimeAnnMin, s.TimeAnnSec, s.TimeAnnDel));
}

// The live source runs on the one state the assembly built over the program's objects: the engine's auto-mix
// stop starts that state's timer, and the tab and the devices window read the grid the main window reads.
TEST_F(Assembly, TheLiveSourcesCallersShareTheStateTheAssemblyBuilt) {
    sr::live::LiveSourceState& live = sr::testing::assembled->one<sr::live::LiveSourceState>();
    EXPECT_EQ(&live.context.grid, &sr::mainwindow::grid());
    EXPECT_EQ(&live.context.engine, &sr::app::ProgramEngine(*sr::testing::assembled).state);
    EXPECT_EQ(&live.mixerLinks.playerSettings(), &sr::app::ProgramSettings(*sr::testing::assembled));
    live.TimerAutoMixStreamByTA.setEnabled(false);
    sr::app::ProgramEngine(*sr::testing::assembled).links->StartAutoMixStreamTimer(700);
    EXPECT_TRUE(live.TimerAutoMixStreamByTA.Enabled());
    EXPECT_EQ(live.TimerAutoMixStreamByTA.Interval(), 700);
    live.TimerAutoMixStreamByTA.setEnabled(false);
}

// The microphone runs on the one state the assembly built with its links: MIDI's push and release and the
// devices window's release timer are that object's.
TEST_F(Assembly, TheMicrophonesCallersShareTheStateTheAssemblyBuilt) {
    sr::live::MicState& mic = sr::testing::assembled->one<sr::live::MicState>();
    EXPECT_EQ(&sr::testing::assembled->one<sr::live::LiveSourceState>().mixerLinks.TimerTOrelease(),
              &mic.TimerTOrelease);
    sr::midi::MidiActions& actions =
        sr::testing::settingsLinksOf(*sr::testing::assembled).midiControl().actions;
    actions.MicPush();
    EXPECT_EQ(mic.MicPushed, 1);
    actions.MicRelease();
    EXPECT_EQ(mic.MicPushed, 0);
}

// The update window is made with the links the assembly built, which keep it: the theme's windows open
// the same one.
TEST_F(Assembly, TheUpdateWindowIsMadeWithTheLinksTheAssemblyBuilt) {
    sr::online::UpdateNewsLinks& links = sr::app::UpdateNewsLinksOf(*sr::testing::assembled);
    ASSERT_NE(sr::app::ProgramTheme(*sr::testing::assembled).windows, nullptr);
    QWidget* window = sr::app::ProgramTheme(*sr::testing::assembled).windows->updateWindow().window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, links.window().data());
    EXPECT_EQ(&sr::online::UpdateNews(links), window);
}

TEST_F(Assembly, TheSettingsSaveReadsTheMainWindowsStateAsTheLayoutTookIt) {
    auto& state = sr::app::ProgramMainValues(*sr::testing::assembled).CurWinState;
    const auto kept = state;
    state = 2;
    EXPECT_EQ(sr::app::SaveHooksOf(*sr::testing::assembled).curWinState(), 2);
    state = kept;
}

// Start-up fills the assembly's monitor table, and the settings save finds the window's monitor in that
// same table.
TEST_F(Assembly, TheSettingsSaveFindsTheWindowsMonitorInTheTableStartUpBuilt) {
    const sr::mainwindow::MonitorTable& table = sr::app::ProgramMonitors(*sr::testing::assembled);
    ASSERT_EQ(table.MonitorCount(), int(QGuiApplication::screens().size()));
    const auto monitor = sr::app::SaveHooksOf(*sr::testing::assembled).mainWindowMonitor();
    ASSERT_TRUE(monitor.has_value());
    EXPECT_EQ(table.Monitors[std::size_t(*monitor)].hMonitor,
              sr::mainwindow::MonitorFromWindow(
                  sr::mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled))));
}

TEST_F(Assembly, TheClickDispatcherReadsTheModifiersHeldNow) {
    sr::audio::EngineState& l = sr::app::ProgramEngine(*sr::testing::assembled).state;
    sr::ui::InputState::setModifiers(Qt::ControlModifier);
    sr::app::ProgramEngine(*sr::testing::assembled).links->ReadKeyModifiers();
    EXPECT_EQ(l.CtrlDown, -1);
    EXPECT_EQ(l.ShiftDown, 0);
    sr::ui::InputState::setModifiers(Qt::ShiftModifier | Qt::AltModifier);
    sr::app::ProgramEngine(*sr::testing::assembled).links->ReadKeyModifiers();
    EXPECT_EQ(l.CtrlDown, 0);
    EXPECT_EQ(l.ShiftDown, -1);
    EXPECT_EQ(l.AltDown, -1);
    sr::ui::InputState::setModifiers(Qt::NoModifier);
    sr::app::ProgramEngine(*sr::testing::assembled).links->ReadKeyModifiers();
    EXPECT_EQ(l.ShiftDown, 0);
    sr::ui::InputState::reset();
}

// An audio call that fails in the layer, then the engine's failure report, as a failed play makes it.
TEST_F(Assembly, AnAudioFailureShowsTheErrorGlyphAndLogsTheLayersCode) {
    ASSERT_FALSE(BASS_ChannelPlay(0x7fff0001u, FALSE));
    ASSERT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    sr::app::ProgramEngine(*sr::testing::assembled)
        .links->AudioError("Can't play jingle stream from the main button palette");
    sr::testing::pumpUntil(100, [] { return false; });
    auto* icon = sr::mainwindow::GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).lblErr;
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(icon->Caption(), "x");
    QFile log(folder->filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QString("Bass, code: %1").arg(BASS_ERROR_HANDLE))) << text.toStdString();
}

// A palette value that cannot be read is the palette's fault, logged under its name: no audio call failed.
TEST_F(Assembly, AnUnreadablePaletteKeyIsLoggedUnderThePalettesName) {
    QFile log(folder->filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        text.contains("Palette Morning : Button 11: key Volm_11 holds \"abc\", which is not a valid value"))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression("Bass, code: \\d+ :  Button 11"))) << text.toStdString();
}

TEST_F(Assembly, MetersMoveWhileAJinglePlaysAndFallBackAfterIt) {
    auto* f = sr::mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled));
    ASSERT_NE(f, nullptr);
    auto* left = qobject_cast<peakbar::Glowbar*>(f->control("VuL"));
    auto* right = qobject_cast<peakbar::Glowbar*>(f->control("VuR"));
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isHidden());
    EXPECT_EQ(left->MaxLevel(), 300);
    std::int16_t velocity = 0;
    sr::audio::clPlay(sr::app::ProgramEngine(*sr::testing::assembled), 0, velocity);
    // Generous: on a loaded machine the render and meter threads start late.
    EXPECT_TRUE(sr::testing::pumpUntil(15000, [&] { return left->Level() > 30 && right->Level() > 30; }))
        << left->Level() << " " << right->Level();
    sr::mainwindow::evStop(
        sr::app::ProgramSettings(*sr::testing::assembled), sr::app::ProgramTheme(*sr::testing::assembled),
        sr::app::ProgramGrid(*sr::testing::assembled), sr::app::ProgramEngine(*sr::testing::assembled).state,
        sr::app::ProgramEngine(*sr::testing::assembled).slotTable.jingles);
    EXPECT_TRUE(sr::testing::pumpUntil(15000, [&] { return left->Level() == 0 && right->Level() == 0; }))
        << left->Level() << " " << right->Level();
}

TEST_F(Assembly, ADisplaySpeedOf115KeepsTheCountdownRunning) {
    const auto& tick = sr::app::ProgramGridTimers(*sr::testing::assembled).TimerDispAndJButtons;
    EXPECT_TRUE(tick.active());
    EXPECT_GE(tick.Interval(), 10);
    std::int16_t velocity = 0;
    sr::audio::clPlay(sr::app::ProgramEngine(*sr::testing::assembled), 0, velocity);
    auto* seconds = sr::mainwindow::GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).lblPosSecU;
    ASSERT_NE(seconds, nullptr);
    QString first;
    ASSERT_TRUE(sr::testing::pumpUntil(2000, [&] { return !(first = seconds->Caption()).isEmpty(); }));
    EXPECT_TRUE(sr::testing::pumpUntil(3000, [&] { return seconds->Caption() != first; }))
        << "the countdown stayed at " << first.toStdString();
    sr::mainwindow::evStop(
        sr::app::ProgramSettings(*sr::testing::assembled), sr::app::ProgramTheme(*sr::testing::assembled),
        sr::app::ProgramGrid(*sr::testing::assembled), sr::app::ProgramEngine(*sr::testing::assembled).state,
        sr::app::ProgramEngine(*sr::testing::assembled).slotTable.jingles);
}

// The settings dialog's main volume and the audio-devices window's main-device slider show one value.
TEST_F(Assembly, TheMainVolumeMovesOnTheSettingsDialogAndTheDevicesWindowAlike) {
    sr::settings::frmSett& dialog = sr::settings::Sett();
    sr::live::frmMixer& devices = sr::live::Mixer(sr::testing::assembled->one<sr::live::LiveSourceState>());
    sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
    ASSERT_TRUE(dialog.isVisible());
    dialog.SlideVol->simulateUserMove(60);
    EXPECT_EQ(devices.SlideVolDevice[0]->Value(), 60);
    EXPECT_EQ(devices.lblVolDeviceVal[0]->Caption(), "60 %");
    dialog.SlideVol->DblClick.raise();
    EXPECT_EQ(devices.SlideVolDevice[0]->Value(), 100);
    EXPECT_EQ(devices.lblVolDeviceVal[0]->Caption(), "100 %");

    dialog.btDevices_MouseUp(); // the dialog makes way for the devices window
    ASSERT_TRUE(sr::testing::pumpUntil(2000, [&] { return devices.isVisible() && !dialog.isVisible(); }));
    EXPECT_EQ(sr::mainwindow::grid().MixerOpen, 1);
    devices.SlideVolDevice[0]->simulateUserMove(30);
    EXPECT_EQ(dialog.SlideVol->Value(), 30);
    EXPECT_EQ(dialog.txtVol->Caption(), "30 %");
    EXPECT_EQ(sr::app::ProgramSettings(*sr::testing::assembled).DeviceVolume[0], 30);
    devices.btOK->simulateClick();
    ASSERT_TRUE(sr::testing::pumpUntil(2000, [&] { return !devices.isVisible() && dialog.isVisible(); }));
    EXPECT_EQ(sr::mainwindow::grid().MixerOpen, 0);
    dialog.btOK_Click();
    sr::app::ProgramSettings(*sr::testing::assembled).DeviceVolume[0] = 100;
}

// The engine reads the settings the dialog edits: a caption rule ticked there words the next caption.
TEST_F(Assembly, ACaptionRuleTickedInTheSettingsDialogActsOnTheEngineAtOnce) {
    sr::settings::frmSett& dialog = sr::settings::Sett();
    sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
    ASSERT_TRUE(dialog.isVisible());
    dialog.ckJU2Sp->setValue(1);
    EXPECT_EQ(
        sr::audio::btCaption(*sr::app::ProgramEngine(*sr::testing::assembled).settings, "Morning_news.wav"),
        "Morning news");
    dialog.ckJU2Sp->setValue(0);
    EXPECT_EQ(
        sr::audio::btCaption(*sr::app::ProgramEngine(*sr::testing::assembled).settings, "Morning_news.wav"),
        "Morning_news");
    dialog.btOK_Click();
}

TEST_F(Assembly, AltXOpensTheConsoleAndAPlayPrintsItsTrace) {
    auto* f = sr::mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled));
    ASSERT_NE(f, nullptr);
    sr::ui::InputState::setModifiers(Qt::AltModifier); // Alt held, as the modifier poll sees it
    sr::app::ProgramEngine(*sr::testing::assembled).links->ReadKeyModifiers();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    QApplication::sendEvent(f, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    QApplication::sendEvent(f, &release);
    sr::ui::InputState::reset();
    sr::app::ProgramEngine(*sr::testing::assembled).links->ReadKeyModifiers();
    ASSERT_TRUE(sr::startup::ConsoleOpen());
    std::int16_t velocity = 0;
    sr::audio::clPlay(sr::app::ProgramEngine(*sr::testing::assembled), 0, velocity);
    sr::testing::pumpUntil(300, [] { return false; });
    const QStringList lines = sr::startup::consoleWindow()->lines();
    EXPECT_TRUE(lines.filter(" clPlay ").size() >= 1) << lines.join("\n").toStdString();
    sr::mainwindow::evStop(
        sr::app::ProgramSettings(*sr::testing::assembled), sr::app::ProgramTheme(*sr::testing::assembled),
        sr::app::ProgramGrid(*sr::testing::assembled), sr::app::ProgramEngine(*sr::testing::assembled).state,
        sr::app::ProgramEngine(*sr::testing::assembled).slotTable.jingles);
}

// The device line of the display shows what MIDI supervision and the faders give it, on the real label.
TEST_F(Assembly, TheMidiDeviceLineIsTheDisplaysLabel) {
    auto* label = sr::mainwindow::GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).lblMIDIDevice;
    ASSERT_NE(label, nullptr);
    sr::midi::MidiActions& actions =
        sr::testing::settingsLinksOf(*sr::testing::assembled).midiControl().actions;
    actions.setMidiDeviceLabel("Pad / Fixed Out", true);
    EXPECT_EQ(label->Caption(), "Pad / Fixed Out");
    EXPECT_EQ(actions.midiDeviceLabel(), "Pad / Fixed Out");
    actions.setMidiDeviceLabel("Main volume 40 %", false);
    EXPECT_EQ(label->Caption(), "Main volume 40 %");
    actions.setMidiDeviceLabel("", true);
}

// Idle, the player's fast timers rest and no modifier poll runs; whatever changes the screen wakes them at
// once: a press (before it is handled), a play nothing pressed for (as MIDI or the announcement start
// one), a modifier key.
TEST_F(Assembly, AnIdlePlayerRestsItsTimersAndWakesThemForAPressAPlayAndAModifier) {
    using namespace sr::mainwindow;
    GridTimers& t = sr::app::ProgramGridTimers(*sr::testing::assembled);
    auto resting = [&] {
        return IdleTimersResting(t.rest) && t.TimerDispAndJButtons.Interval() == kRestingRefreshMs &&
               t.TimerDispAndJButtons.active() && !t.TimerVU.Enabled() && !t.TimerFadeOutLED.Enabled() &&
               !t.TimerMainPos.Enabled() && !t.TimerControlFlash.Enabled();
    };
    auto awake = [&] {
        return !IdleTimersResting(t.rest) && t.TimerDispAndJButtons.Interval() != kRestingRefreshMs &&
               t.TimerVU.Enabled() && t.TimerFadeOutLED.Enabled() && t.TimerMainPos.Enabled() &&
               t.TimerControlFlash.Enabled();
    };
    auto state = [&] {
        return "refresh " + std::to_string(t.TimerDispAndJButtons.Interval()) + " ms, meters " +
               std::to_string(t.TimerVU.Enabled()) + ", fade " + std::to_string(t.TimerFadeOutLED.Enabled()) +
               ", place " + std::to_string(t.TimerMainPos.Enabled()) + ", flash " +
               std::to_string(t.TimerControlFlash.Enabled());
    };
    EXPECT_FALSE(t.TimerKeyModifiers.Enabled()) << "the modifier keys are followed from their events";
    // Generous: a loaded machine starts the player late.
    ASSERT_TRUE(sr::testing::pumpUntil(60000, resting)) << state();

    auto* button = GridSlot(sr::app::ProgramGrid(*sr::testing::assembled), 0).b_jingle;
    ASSERT_NE(button, nullptr);
    const std::int32_t playing = sr::app::ProgramSettings(*sr::testing::assembled).PlayingColor;
    ASSERT_NE(button->BackColor(), playing);
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(awake()) << "woken by the press itself: " << state();
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    EXPECT_TRUE(sr::testing::pumpUntil(5000, [&] { return button->BackColor() == playing; }))
        << "the pressed jingle shows playing";
    EXPECT_FALSE(IdleTimersResting(t.rest)) << "nothing rests while a jingle plays";
    evStop(sr::app::ProgramSettings(*sr::testing::assembled), sr::app::ProgramTheme(*sr::testing::assembled),
           sr::app::ProgramGrid(*sr::testing::assembled),
           sr::app::ProgramEngine(*sr::testing::assembled).state,
           sr::app::ProgramEngine(*sr::testing::assembled).slotTable.jingles);
    EXPECT_TRUE(sr::testing::pumpUntil(15000, [&] { return button->BackColor() != playing; }));

    ASSERT_TRUE(sr::testing::pumpUntil(30000, resting)) << state();
    std::int16_t velocity = 0;
    sr::audio::clPlay(sr::app::ProgramEngine(*sr::testing::assembled), 0, velocity);
    EXPECT_TRUE(sr::testing::pumpUntil(5000, awake)) << state();
    EXPECT_TRUE(sr::testing::pumpUntil(5000, [&] { return button->BackColor() == playing; }));
    evStop(sr::app::ProgramSettings(*sr::testing::assembled), sr::app::ProgramTheme(*sr::testing::assembled),
           sr::app::ProgramGrid(*sr::testing::assembled),
           sr::app::ProgramEngine(*sr::testing::assembled).state,
           sr::app::ProgramEngine(*sr::testing::assembled).slotTable.jingles);
    EXPECT_TRUE(sr::testing::pumpUntil(15000, [&] { return button->BackColor() != playing; }));

    ASSERT_TRUE(sr::testing::pumpUntil(30000, resting)) << state();
    auto* hint = GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).lblDispMessage;
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Visible());
    sr::ui::InputState::setModifiers(Qt::ControlModifier);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(GridForm(sr::app::ProgramGrid(*sr::testing::assembled))->windowHandle(),
                            &ctrl); // as the platform delivers it
    EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.CtrlDown, -1);
    EXPECT_TRUE(hint->Visible()) << "the hint shows while Ctrl is held";
    EXPECT_TRUE(t.TimerKeyModifiers.Enabled()) << "while a key is held, the poll watches for its release";
    sr::ui::InputState::setModifiers(Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(GridForm(sr::app::ProgramGrid(*sr::testing::assembled))->windowHandle(), &up);
    EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.CtrlDown, 0);
    EXPECT_FALSE(hint->Visible()) << "and goes with the key";
    EXPECT_FALSE(t.TimerKeyModifiers.Enabled());
    sr::ui::InputState::reset();
}

// Every caption drawn in the icon font finds its symbol in that font: a character the font leaves out
// would be drawn from another font as a plain letter.
TEST_F(Assembly, EveryIconCaptionHasASymbolOfTheIconFont) {
    sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
    sr::editing::SearchWindow().show();
    sr::testing::pumpUntil(300, [] { return false; });
    int seen = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->font().family() != QLatin1String("SRN"))
            continue;
        QString caption;
        if (auto* b = dynamic_cast<sr::ui::lvButtons_H*>(w))
            caption = b->Caption();
        else if (auto* l = dynamic_cast<sr::ui::Label*>(w))
            caption = l->Caption();
        const QRawFont raw = QRawFont::fromFont(w->font());
        ASSERT_TRUE(raw.isValid());
        ASSERT_EQ(raw.familyName(), "SRN");
        for (const QChar c : caption) {
            if (c == ' ')
                continue;
            ++seen;
            EXPECT_TRUE(raw.supportsCharacter(c))
                << w->accessibleDescription().toStdString() << ": \"" << QString(c).toStdString() << "\"";
        }
    }
    EXPECT_GT(seen, 10);
    sr::editing::HideSearchWindow();
    sr::settings::Sett().btOK_Click();
}

// A button that the assembly leaves without a handler does nothing when pressed. The only ones meant to:
// the minimal-view strip's width holders, the search keyboard's wide blank key and the MIDI output
// dialog's copy-state button.
TEST_F(Assembly, EveryButtonOfEveryWindowAnswersAPress) {
    sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
    sr::editing::SearchWindow().show();
    sr::testing::pumpUntil(300, [] { return false; });
    const std::set<std::string> inert = {"btKbSp", "btCpyPrev"};
    int buttons = 0;
    std::set<std::string> windows;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* b = dynamic_cast<sr::ui::lvButtons_H*>(w);
        if (!b)
            continue;
        ++buttons;
        windows.insert(w->window()->objectName().toStdString());
        const std::string name = w->accessibleDescription().toStdString();
        if (inert.count(name) || name.rfind("MinBt(", 0) == 0)
            continue;
        EXPECT_TRUE(b->MouseDown.connected() || b->MouseUp.connected() || b->Click.connected() ||
                    b->DblClick.connected())
            << w->window()->objectName().toStdString() << ": " << name << " \"" << b->Caption().toStdString()
            << "\"";
    }
    EXPECT_GT(buttons, 150);
    EXPECT_TRUE(windows.count("frmMain") && windows.count("frmSett") && windows.count("frmFX") &&
                windows.count("frmSearchJing"));
    sr::editing::HideSearchWindow();
    sr::settings::Sett().btOK_Click();
}

// The assign tool's own button arms it, and a second release disarms it.
TEST_F(Assembly, TheLoadAJingleButtonArmsAndDisarmsTheAssignTool) {
    auto* tool = sr::mainwindow::GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).ckAssign;
    ASSERT_NE(tool, nullptr);
    const auto theme = tool->BackColor();
    tool->simulateClick(1);
    EXPECT_EQ(sr::mainwindow::grid().ArmedToolCode, "ass");
    EXPECT_NE(tool->BackColor(), theme);
    tool->simulateClick(2);
    EXPECT_EQ(sr::mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(tool->BackColor(), theme);
}

// A palette save that cannot reach its file says so on the screen, and keeps the reason in Error.log. Last:
// the palette file stands replaced by a folder while it runs.
TEST_F(Assembly, AFailedPaletteSaveShowsTheLockedFileNotice) {
    const QString palette = folder->filePath("palette.ini");
    ASSERT_TRUE(QFile::rename(palette, palette + ".kept"));
    ASSERT_TRUE(QDir().mkdir(palette)); // a file that cannot be written in its place
    sr::ui::MsgBoxScript::enable();
    sr::ui::MsgBoxScript::clear();
    sr::palette::SaveOpenPalette(sr::app::ProgramPaletteFiles(*sr::testing::assembled),
                                 sr::app::ProgramSettings(*sr::testing::assembled), "Morning");
    std::vector<sr::ui::MsgBoxCall> calls = sr::ui::MsgBoxScript::calls();
    sr::ui::MsgBoxScript::disable();
    QDir().rmdir(palette);
    ASSERT_TRUE(QFile::rename(palette + ".kept", palette));
    ASSERT_FALSE(calls.empty()) << "the failed save showed nothing";
    const QString notice = calls.front().prompt;
    EXPECT_TRUE(notice.startsWith("The file\r\n" + palette + "\r\nis locked by another program"))
        << notice.toStdString();
    EXPECT_EQ(calls.front().buttons & 0xF, sr::ui::vbOKOnly);
    QFile log(folder->filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("is locked by another program"));
}

} // namespace
