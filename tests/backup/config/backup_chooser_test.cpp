// What a backup offers and the chooser's rules, and the Backup and Restore commands driven through a
// scripted file dialog, the chooser's real OK, a real archive and a fresh program folder.
#include "backup/backup_busy.h"
#include "backup/backup_commands.h"
#include "backup/backup_selection.h"
#include "backup/frm_exp_imp_options.h"
#include "core/file_utils.h"
#include "core/program_folder.h"
#include "platform/ui/check_box.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sr::backup;

namespace {

void put(const fs::path& p, const std::string& text) {
    // Creates the folders on the way, so a test can name a file at any depth. The temporary stream
    // is closed at the end of the statement below, which leaves the text ready to read.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

QApplication& app() {
    // QApplication keeps references to argc and argv for as long as it lives, so they have to be
    // static like the object itself.
    static int argc = 1;
    static char name[] = "test_backup_chooser";
    static char* argv[] = {name, nullptr};
    // Left alive at exit: the toolkit's own teardown order is not ours to fix.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Runs the event loop until `done` holds; false after ten seconds without.
template <class F> bool eventsUntil(F done) {
    // The condition is tested before the deadline, so one that already holds succeeds at once.
    // Events have to be processed between the tests, because work finished on another thread
    // reaches the window through the event loop.
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The process number keeps test processes running side by side out of each other's
        // folders. Leftovers under the same number are removed next.
        root = fs::temp_directory_path() / ("sr_chooser_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "prog");
        prog = root / "prog";
        // The program folder is shared state outside the fixture, so it is pointed at the fresh
        // folder before each test.
        sr::SetProgramFolder(prog.string());
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, prog;
};

TEST_F(Folder, BackupSelectionListsEachFileOnceAndTheWholeDefaultFolder) {
    put(prog / "Audio_Sample" / "used.wav", "12345");
    put(prog / "Audio_Sample2" / "sibling.wav", "123");
    put(prog / "Audio_Sample" / "LOUD.MP3", "1");
    put(prog / "Audio_Sample" / "other.ogg", "1234567");
    put(prog / "Audio_Sample" / "deep" / "deeper" / "only_here.wav", "12"); // no file of its own above it
    put(prog / "Audio_Sample" / "late.wav", "1");
    put(prog / "Audio_Sample" / "bed.aiff", "123456");
    put(prog / "Audio_Sample" / "notes.wavx", "1");
    put(root / "abs.wav", "1234");
    // used.wav is named in both sections and must be listed once, and missing.wav does not exist
    // and must not appear. Path_40 lies above the 23 passed below, so late.wav is expected with
    // the other files and not with the palette's.
    put(prog / "palette.ini", "[A]\nPath_0=Audio_Sample/used.wav\nPath_1=" + (root / "abs.wav").string() +
                                  "\nPath_2=Audio_Sample2/sibling.wav\nPath_3=Audio_Sample/missing.wav\n"
                                  "Path_40=Audio_Sample/late.wav\n[B]\nPath_5=Audio_Sample/used.wav\n");
    SelectionInput in{prog.string(),
                      (prog / "Audio_Sample").string(),
                      (prog / "palette.ini").string(),
                      23,
                      {"wav", "mp3", "ogg", "aif*"}};
    const BackupSelection s = PrepareBackupSelection(in);
    EXPECT_EQ(s.paletteFiles, (std::vector<std::string>{(root / "abs.wav").string(), "Audio_Sample/used.wav",
                                                        "Audio_Sample2/sibling.wav"}));
    // The sizes are the lengths of the texts written above: used.wav 5, abs.wav 4, sibling.wav 3.
    // The second mention of used.wav adds nothing.
    EXPECT_EQ(s.paletteFilesSize, 5 + 4 + 3);
    // A sibling folder whose name begins with the default folder's counts as inside it.
    EXPECT_EQ(s.defaultFolderPaletteFiles,
              (std::vector<std::string>{"Audio_Sample/used.wav", "Audio_Sample2/sibling.wav"}));
    // What the default folder holds beyond the palette's files, subfolders included. LOUD.MP3 is
    // left out because the letter case differs from "mp3", and notes.wavx because its extension is
    // longer than "wav".
    EXPECT_EQ(s.defaultFolderOtherFiles,
              (std::vector<std::string>{"Audio_Sample/bed.aiff", "Audio_Sample/deep/deeper/only_here.wav",
                                        "Audio_Sample/late.wav", "Audio_Sample/other.ogg"}));
    // In list order: bed.aiff 6, only_here.wav 2, late.wav 1 and other.ogg 7.
    EXPECT_EQ(s.defFolderExtraSize, 6 + 2 + 1 + 7);
    EXPECT_TRUE(s.defaultFolderHasFiles);
}

// Backup, restore and purge judge a file by one rule: the list's "aif*" is a pattern, every other entry
// the extension itself in its own letter case.
TEST(AudioFileName, TheListsPatternsInTheirOwnCase) {
    // An entry may be written with its dot, as ".ogg" is, and still matches c.ogg. The extension
    // has to match as a whole and belong to the last component: "a.av", "Folder.wav/readme" and a
    // bare "wav" all fail.
    const std::vector<std::string> list{"wav", "mp3", "aif*", ".ogg"};
    const struct {
        const char* name;
        bool audio;
    } rows[] = {
        {"a.wav", true},
        {"Audio_Sample\\Beds\\b.aiff", true},
        {"Audio_Sample/b.aifc", true},
        {"b.aif", true},
        {"c.ogg", true},
        {"LOUD.MP3", false},
        {"a.wavx", false},
        {"a.av", false},
        {"Audio_Sample\\Beds\\", false},
        {"Audio_Sample/Beds/", false},
        {"Folder.wav/readme", false},
        {"wav", false},
        {"trailing.", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsAudioFileName(r.name, list), r.audio) << r.name;
    EXPECT_FALSE(IsAudioFileName("a.wav", {"*"})) << "a lone star names no extension";
}

TEST(RestoreOffer, OnlyWhatTheArchiveHolds) {
    // The offer is worked out from entry names alone; an entry under Audio_Sample is what makes
    // the palette files available.
    BackupItems o = OfferedRestoreItems({"palette.ini", "Audio_Sample\\a.wav"});
    EXPECT_TRUE(o.palette && o.paletteFiles);
    EXPECT_FALSE(o.config || o.hotJingles || o.timeAnnounceFile || o.dispPresets);
    // Names close to the expected ones, such as "Palette.ini" with its capital, must not switch an
    // item on.
    o = OfferedRestoreItems(
        {"TimeAnnouncer\\Time_Announce.wav", "Palette.ini", "VUpresets.ini", "Files.map"});
    EXPECT_TRUE(o.timeAnnounceFile);
    EXPECT_FALSE(o.paletteFiles) << "an announce entry is not a palette file";
    EXPECT_FALSE(o.palette) << "names compare exactly";
    EXPECT_FALSE(o.dispPresets);
}

// Takes the place of the commands behind the chooser: it counts the calls and keeps the last
// choice, so a test can see what OK handed over.
struct NoActions : ChooserActions {
    int ok = 0, cancel = 0;
    BackupMode mode{};
    BackupItems items;
    void chooserOk(BackupMode m, const BackupItems& i) override {
        ++ok;
        mode = m;
        items = i;
    }
    void chooserCancel() override { ++cancel; }
};

TEST(Chooser, OkRuleTotalAndPartSizeWarning) {
    app();
    NoActions actions;
    frmExpImpOptions c(actions);
    c.Load();
    ItemSizes sizes;
    sizes.srIni = 100;
    sizes.midiIni = 10;
    sizes.paletteFiles = 1000;
    // These 400 are the part of the 1000 palette bytes that lies in the default folder, so the two
    // must not be added together while both boxes are ticked.
    sizes.defFolderUsed = 400;
    sizes.defFolderExtra = 50;
    BackupItems all;
    all.config = all.midiPresets = all.timeAnnounceFile = all.fxPresets = all.dispPresets = all.hotJingles =
        all.palette = all.paletteFiles = all.defaultFolderFiles = all.urls = true;
    // The part size is set to the exact total of 1160, the smallest total that warns.
    c.prepareBackup(sizes, all, 1160);
    auto box = [&](const char* n) { return c.get<sr::ui::CheckBox>(QString::fromLatin1(n)); };
    auto* ok = c.get<sr::ui::lvButtons_H>(QStringLiteral("btOK"));
    auto* warn = c.get<sr::ui::PictureBox>(QStringLiteral("imgWarnSize"));
    EXPECT_DOUBLE_EQ(c.total(), 100 + 10 + 1000 + 50) << "a palette file in the default folder counts once";
    EXPECT_TRUE(warn->Visible()) << "a total equal to the part size warns";
    box("ckSRconfig")->setValue(0);
    EXPECT_FALSE(warn->Visible()) << "one part less does not";
    box("ckSRPalettefiles")->setValue(0);
    // With the palette files unticked, their share in the default folder is no longer counted
    // elsewhere, so the 400 comes in through the default folder's box: 10 + 400 + 50.
    EXPECT_DOUBLE_EQ(c.total(), 10 + 400 + 50);
    EXPECT_FALSE(box("ckSRaccount")->isEnabled()) << "no account to keep";

    // Clears the remaining boxes except the MIDI presets, so that those alone decide whether OK is
    // enabled.
    for (const char* n : {"ckSRTAfile", "ckSRFXpresets", "ckSRDISPpresets", "ckSRHotJingles", "ckSRPalette",
                          "ckSRAllDefFoldfiles", "ckSRurls"})
        box(n)->setValue(0);
    EXPECT_TRUE(box("ckSRMIDIpresets")->Value());
    EXPECT_FALSE(ok->isEnabled()) << "MIDI presets alone are not a backup";
    box("ckSRurls")->setValue(1);
    EXPECT_TRUE(ok->isEnabled());

    // Restore mode hands over no default-folder item and no open option, whatever their ticks.
    BackupItems offered;
    offered.palette = true;
    c.prepareRestore(offered);
    EXPECT_FALSE(box("ckSRAllDefFoldfiles")->Visible());
    // Ticks a box that restore mode hides, to show that the mode and not the tick decides what is
    // handed over.
    box("ckSRAllDefFoldfiles")->setValue(1);
    c.btOK_Click();
    EXPECT_EQ(actions.ok, 1);
    EXPECT_EQ(actions.mode, BackupMode::Import);
    EXPECT_TRUE(actions.items.palette);
    EXPECT_FALSE(actions.items.defaultFolderFiles || actions.items.openFolder || actions.items.config);
}

TEST(Chooser, OfferedNameFollowsTheClock) {
    // Month, day and time are padded to two digits, so names sort by time, and letters stand where
    // colons would be, which Windows does not allow in file names.
    EXPECT_EQ(OfferedBackupName(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "2024-03-05 14h07m09s");
}

struct Panel : BackupPanel {
    // A real widget, so the application object must exist before a Panel is made; Folder::SetUp()
    // sees to that.
    QWidget owner;
    std::vector<std::string> captions;
    int running = 0;
    QWidget* window() override { return &owner; }
    void setExportCaption(const std::string& c) override { captions.push_back(c); }
    void showRunning(bool on) override { running += on ? 1 : 0; }
    void progress(const std::string&, double) override {}
    bool cancelRequested() override { return false; }
};

// One object plays the program, the restore host and the purge host, so the counters and messages
// of a whole backup and restore end up in one place. told collects messages from both sides in the
// order they come.
struct Program : BackupProgram, RestoreHost, PurgeHost {
    fs::path folder;
    std::vector<std::string> told, shown;
    int saved = 0, stopped = 0, reloaded = 0;
    SelectionInput selectionInput() override {
        return {folder.string(),
                (folder / "Audio_Sample").string(),
                (folder / "palette.ini").string(),
                95,
                {"wav", "mp3"}};
    }
    ItemSizes fileSizes() override {
        ItemSizes s;
        // file_size throws when the file is absent, so sr.ini and palette.ini have to be written
        // before a command asks for the sizes.
        s.srIni = double(fs::file_size(folder / "sr.ini"));
        s.paletteIni = double(fs::file_size(folder / "palette.ini"));
        return s;
    }
    BackupItems offeredBackupItems() override {
        BackupItems o;
        // Hot jingles are offered although no such file exists in the folder, which is why the
        // restore chooser later shows that box disabled.
        o.config = o.palette = o.hotJingles = o.fxPresets = o.dispPresets = o.urls = true;
        return o;
    }
    std::string storedTimeAnnouncer() override { return ""; }
    PathPlaces pathPlaces() override {
        PathPlaces p;
        p.programFolder = folder.string();
        return p;
    }
    void saveSettings() override { ++saved; }
    void stopAll() override { ++stopped; }
    bool alwaysOnTop() override { return false; }
    RestoreHost& restoreHost() override { return *this; }
    PurgeHost& purgeHost() override { return *this; }
    void showFiles(const std::vector<std::string>& p) override { shown = p; }
    void tell(const std::string& m) override { told.push_back(m); }
    // Restore side.
    RestorePlaces places() override {
        RestorePlaces p;
        // Restore uses the same program folder as the backup, so the files return to their old
        // places and not to the import folder.
        static_cast<PathPlaces&>(p) = pathPlaces();
        p.sampleDir = (folder / "Audio_Sample").string();
        p.importFolderName = "Imported";
        return p;
    }
    void settingsFileRestored() override {}
    void resetDefaultFolder(const std::string&) override {}
    void setTimeAnnouncer(const std::string&) override {}
    void reloadConfiguration(const BackupItems&) override { ++reloaded; }
    void tellUser(const std::string& m) override { told.push_back(m); }
    // Agrees at once to places outside the usual folders, so a restore does not stop for an
    // answer.
    bool confirmOutside(const std::vector<OutsidePlace>&) override { return true; }
    void progress(const std::string&, double) override {}
    bool cancelRequested() override { return false; }
    // Purge side.
    PurgeInput purgeInput() override { return {}; }
    bool confirmPurge(const std::string&) override { return false; }
    void showPurgeDone(const std::string&) override {}
};

TEST_F(Folder, BackupAndRestoreCommandsThroughTheDialogAndTheChooser) {
    put(prog / "sr.ini", "[Settings]\r\nx=1\r\n");
    put(prog / "palette.ini", "[A]\r\nPath_0=Audio_Sample/a.wav\r\n");
    put(prog / "Audio_Sample" / "a.wav", "wave");
    Panel panel;
    Program program;
    program.folder = prog;
    BackupCommands commands(panel, program);
    // From here on file dialogs take their answers from the queue filled by the push calls, so
    // each answer has to be pushed before the command that opens the dialog.
    sr::ui::DialogScript::enable();

    // Cancel in the dialog: nothing starts, nothing stays busy.
    sr::ui::DialogScript::pushCancel();
    commands.btExport_Click();
    EXPECT_EQ(BackupBusy, 0);

    const fs::path saves = root / "saves";
    fs::create_directories(saves);
    // The name is given without an extension, so the .zip found later was added by the command.
    sr::ui::DialogScript::pushFile(QString::fromStdString((saves / "studio").string()));
    // btExport_Click() does not return until the chooser has been answered, so the answer is
    // queued beforehand and runs from the event loop while the chooser is open.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(BackupBusy, 1);
        commands.btPurge_Click(); // busy: does nothing
        commands.chooser().btOK_Click();
    });
    commands.btExport_Click();
    EXPECT_EQ(BackupBusy, 0);
    // Two exports were started and one save is expected: the one cancelled in the dialog must not
    // have saved.
    EXPECT_EQ(program.saved, 1) << "the settings are saved before a backup";
    const fs::path archive = saves / "studio.zip";
    ASSERT_TRUE(fs::exists(archive)) << "the name gets its .zip";
    EXPECT_EQ(program.shown, std::vector<std::string>{archive.string()});
    ASSERT_EQ(program.told.size(), 1u);
    EXPECT_EQ(program.told[0], "Backup done.");
    EXPECT_EQ(commands.lastZipDir(), saves.string() + "/");
    // The last scripted dialog call is the export's save dialog. It shows the name that was
    // offered, with the clock's "h" and without .zip, not the one answered.
    const auto& save = sr::ui::DialogScript::calls().back();
    EXPECT_EQ(save.kind, sr::ui::DialogCall::Save);
    EXPECT_TRUE(save.fileName.contains(QLatin1Char('h')) && !save.fileName.endsWith(QStringLiteral(".zip")));

    // Restore it into the same folder after the files were lost.
    fs::remove(prog / "Audio_Sample" / "a.wav");
    // The settings file is overwritten rather than removed, so the restore has to replace a file
    // that exists as well as bring back one that is gone.
    put(prog / "sr.ini", "changed");
    // A file that is no archive is told and offers no chooser; the mark is given back.
    put(saves / "notes.zip", "show notes");
    sr::ui::DialogScript::pushFile(QString::fromStdString((saves / "notes.zip").string()));
    // Unlike the export, this call returns while the archive is still being read, so the result
    // has to be awaited through the event loop.
    commands.btImport_Click();
    EXPECT_EQ(BackupBusy, 1) << "busy while the archive is read";
    // One message is there from the backup, so the second is the one about the unreadable file.
    ASSERT_TRUE(eventsUntil([&] { return program.told.size() == 2; }));
    EXPECT_EQ(program.told[1],
              (saves / "notes.zip").string() +
                  " is not a ZIP archive that can be read: there is nothing to restore from it.");
    EXPECT_FALSE(commands.chooser().isVisible());
    EXPECT_EQ(BackupBusy, 0);

    sr::ui::DialogScript::pushFile(QString::fromStdString(archive.string()));
    commands.btImport_Click();
    frmExpImpOptions& c = commands.chooser();
    ASSERT_TRUE(eventsUntil([&] { return c.isVisible(); }))
        << "the archive is listed off the window's thread";
    EXPECT_EQ(BackupBusy, 1) << "busy while the chooser is open";
    EXPECT_EQ(c.mode(), BackupMode::Import);
    EXPECT_TRUE(c.get<sr::ui::CheckBox>(QStringLiteral("ckSRconfig"))->isEnabled());
    EXPECT_FALSE(c.get<sr::ui::CheckBox>(QStringLiteral("ckSRHotJingles"))->isEnabled())
        << "not in the archive";
    // The restore is finished when this call returns, so its effects can be checked straight away.
    c.btOK_Click();
    EXPECT_EQ(BackupBusy, 0);
    EXPECT_EQ(program.stopped, 1);
    EXPECT_EQ(program.reloaded, 1);
    EXPECT_EQ(std::ifstream(prog / "Audio_Sample" / "a.wav").get(), 'w');
    std::string ini;
    std::getline(std::ifstream(prog / "sr.ini"), ini);
    // getline takes away the line feed and leaves the carriage return, so this also shows that the
    // line ending came back unchanged.
    EXPECT_EQ(ini, "[Settings]\r");
    sr::ui::DialogScript::disable();
}

} // namespace

// The keyboard alone: Tab walks the shown, enabled boxes and the two buttons, and Space on a box ticks it.
TEST(Chooser, TabWalksTheShownBoxesAndButtons) {
    app();
    NoActions actions;
    frmExpImpOptions c(actions);
    c.Load();
    ItemSizes sizes;
    sizes.srIni = 100;
    BackupItems all;
    // Three items are offered, which gives Tab some boxes to visit; the account box is not among
    // them and must be passed over.
    all.config = all.palette = all.hotJingles = true;
    c.prepareBackup(sizes, all, 1000000);
    c.Show();
    QApplication::setActiveWindow(&c);
    // Keyboard focus needs an active window; without one focusWidget() could be null and the key
    // clicks would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    c.get<sr::ui::CheckBox>(QStringLiteral("ckSRconfig"))->setFocus();
    QStringList walked;
    // More steps than there are stops is harmless: the walk comes round again and adds names
    // already in the list.
    for (int i = 0; i < 20; ++i) {
        // The target is looked up anew for each key, because the Tab before has moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_TRUE(walked.contains("btOK") && walked.contains("btCancel") && walked.contains("ckSRHotJingles"))
        << walked.join(' ').toStdString();
    EXPECT_FALSE(walked.contains("ckSRaccount")) << "a box that cannot be ticked";
}
