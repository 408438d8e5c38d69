// Backup through the assembled player, offscreen in a fresh program folder: the settings window's Backup
// button with the file dialog and the chooser scripted writes the archive set the other tools accept, with
// its entries in order, the map of their origins and a file used twice stored once; closing the settings
// window during part 2 of 3 keeps part 1 and leaves neither a later part nor a temporary file.
#include <QDirIterator>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <sys/stat.h>

#include "app/backup_wiring.h"
#include "app/program_state.h"
#include "backup/archive_paths.h"
#include "backup/backup_busy.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_lifecycle.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"

#include <gtest/gtest.h>

namespace {

// Returns standard output followed by standard error as one string. A program that cannot start
// gives an empty string, so a caller looking for "No errors detected" fails rather than passes.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// What Python's zipfile reads of an archive: its names in order, then "OK" when every CRC checks.
QStringList pythonNames(const QString& archive) {
    // The archive path reaches the script as sys.argv[1]. If zipfile cannot read the archive, the
    // traceback arrives through standard error, so the last line is then not "OK" and the caller's
    // check of it fails.
    const QString out = run("/usr/bin/python3", {"-c",
                                                 "import sys, zipfile\n"
                                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                                 "print('\\n'.join(z.namelist()))\n"
                                                 "print('OK' if z.testzip() is None else 'BAD')\n",
                                                 archive});
    return out.split('\n', Qt::SkipEmptyParts);
}

// Reads one entry's bytes from standard output alone and without text conversion, so audio can be
// compared byte for byte; run() would decode them and mix in unzip's messages.
QByteArray entry(const QString& archive, const QString& name) {
    QProcess p;
    p.start("/usr/bin/unzip", {"-p", archive, name});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// Fills the file with pseudo-random words, which deflate cannot shrink, so the size on disk is
// also about the size in the archive. The fixed seed makes every call of one size write the same
// bytes: p1.wav, p2.wav and p3.wav differ by path only. A length that is not a multiple of 4 ends
// in zero bytes.
void randomFile(const QString& path, int bytes) {
    QByteArray d(bytes, '\0');
    QRandomGenerator gen(42);
    for (int i = 0; i + 4 <= bytes; i += 4) {
        const quint32 v = gen.generate();
        memcpy(d.data() + i, &v, 4);
    }
    sr::testing::writeText(path, d);
}

// Lists the .tmp files directly in the folder, by bare name and without descending. QDir::Hidden
// is needed because the names looked for start with a dot, as in ".set.part2"; without it the list
// would miss them and the checks for leftovers would prove nothing.
QStringList tempFiles(const QString& folder) {
    QStringList out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.endsWith(".tmp"))
            out << name;
    }
    return out;
}

// Lowers the backup's part size for one test and puts it back however the test ends.
struct SmallParts {
    // The limit is set on the one shared player, so the object must be a named local that outlives
    // the backup; a temporary would put the limit back before the backup began. The destructor
    // restores kMaxPartSize, not the value found here, so these do not nest.
    explicit SmallParts(double limit) { sr::app::SetBackupPartLimit(*sr::testing::assembled, limit); }
    ~SmallParts() { sr::app::SetBackupPartLimit(*sr::testing::assembled, sr::backup::kMaxPartSize); }
    SmallParts(const SmallParts&) = delete;
    SmallParts& operator=(const SmallParts&) = delete;
};

// One application, player and program folder serve the whole suite, so each test meets what
// earlier ones left behind. The order in the file matters: the first test needs the palettes
// written at setup, the second replaces them and closes the settings window, and the last one
// quits the player.
class BackupAssembly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        // The user's music folder, as the desktop's user-dirs names it.
        QDir().mkpath(home->filePath("config"));
        QDir().mkpath(home->filePath("Music"));
        sr::testing::writeText(home->filePath("config/user-dirs.dirs"),
                               "XDG_MUSIC_DIR=\"" + home->filePath("Music").toUtf8() + "\"\n");
        // Set before the application and the player exist, so that a lookup of the music folder
        // during their start already finds the folder under home and not the real user's.
        qputenv("XDG_CONFIG_HOME", home->filePath("config").toUtf8());
        // QApplication keeps a reference to argc and uses argv for its whole life, so these must
        // outlive this function.
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = {arg0, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        const QString prog = folder->path();
        QDir().mkpath(prog + "/Audio_Sample/Sub");
        // Lies under home, not in the program folder or the music folder, so the backup has to
        // store it by its full path.
        outside = home->filePath("elsewhere/Outside.wav");
        QDir().mkpath(home->filePath("elsewhere"));
        sr::testing::writeTone(prog + "/Audio_Sample/a.wav", 0.5);
        // Neither this file nor Sub/x.wav is named by a palette or a hot jingle; they can enter
        // the archive only as the default folder's other files.
        sr::testing::writeTone(prog + "/Audio_Sample/extra.wav", 0.2);
        sr::testing::writeTone(prog + "/Audio_Sample/Sub/x.wav", 0.2);
        sr::testing::writeTone(prog + "/Time_Announce.wav", 0.3);
        sr::testing::writeTone(outside, 0.2);
        sr::testing::writeTone(home->filePath("Music/bed.wav"), 0.2);
        sr::testing::writeText(prog + "/HotJingles.ini", "[HotJingles]\r\nPath_96=Audio_Sample/a.wav\r\n");
        sr::testing::writeText(prog + "/urls.txt", "http://127.0.0.1:9/stream\r\n");
        // Audio_Sample/a.wav is used by both palettes and by a hot jingle.
        result = sr::testing::startPlayer(
            *folder,
            "PaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLanguage=English\r\nErrorLog=1\r\n"
            "TimeAnnouncer=Time_Announce.wav\r\n",
            "[Morning]\r\nPath_0=Audio_Sample/a.wav\r\nPath_1=" + outside.toUtf8() +
                "\r\n[Evening]\r\nPath_0=Audio_Sample/a.wav\r\nPath_2=" +
                home->filePath("Music/bed.wav").toUtf8() + "\r\n");
    }
    static void TearDownTestSuite() {
        // The player is taken apart before its program folder is deleted under it.
        sr::app::DisassemblePlayer(*sr::testing::assembled);
        delete folder;
        delete home;
    }

    // Clicks the settings window's button and answers the dialog and the chooser; returns the messages.
    static std::vector<QString> backupTo(const QString& name, const std::function<void()>& during = {}) {
        // Reopens the window for a test that follows one which closed it.
        if (sr::settings::Sett().dialog().SettingsOpen != 1)
            sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
        sr::ui::DialogScript::enable();
        sr::ui::MsgBoxScript::enable();
        // The recorded calls add up over the suite, so only those after this mark belong to this
        // backup.
        const std::size_t before = sr::ui::MsgBoxScript::calls().size();
        // Queued before the click, because the file dialog asks for its answer while the click is
        // still being handled.
        sr::ui::DialogScript::pushFile(name);
        // The chooser is modal, so simulateClick() below does not return while it waits. This
        // callback is therefore queued first and runs from the event loop inside that click.
        // `during` runs before OK, so it can still change the ticks the backup will use.
        QTimer::singleShot(0, [during] {
            auto& chooser = sr::app::boundBackupCommands(*sr::testing::assembled).chooser();
            EXPECT_TRUE(chooser.isVisible());
            if (during)
                during();
            chooser.get<sr::ui::lvButtons_H>(QStringLiteral("btOK"))->simulateClick();
        });
        // Returns only when the backup has ended, which is why the messages can be collected right
        // after it.
        sr::settings::Sett().btExport->simulateClick();
        std::vector<QString> told;
        for (std::size_t i = before; i < sr::ui::MsgBoxScript::calls().size(); ++i)
            told.push_back(sr::ui::MsgBoxScript::calls()[i].prompt);
        sr::ui::DialogScript::disable();
        return told;
    }

    // Three files that cannot be compressed, any two of them over the part size: one part each, the
    // palette naming only them. Returns their folder.
    static QString useThreeBigFiles() {
        // Each file has 12 << 20 = 12,582,912 bytes. With the tests' limit of 20,000,000 one file
        // fits in a part, but two need 25,165,824 and do not, so three files give three parts.
        QString big = home->filePath("big");
        QDir().mkpath(big);
        for (const char* f : {"p1.wav", "p2.wav", "p3.wav"})
            if (!QFileInfo::exists(big + "/" + f))
                randomFile(big + "/" + f, 12 << 20);
        // Overwrites the palette file from the suite's setup and does not put it back, so a test
        // that relies on the Morning and Evening entries has to run earlier.
        sr::testing::writeText(folder->filePath("palette.ini"),
                               "[Morning]\r\nPath_0=" + big.toUtf8() + "/p1.wav\r\nPath_1=" + big.toUtf8() +
                                   "/p2.wav\r\nPath_2=" + big.toUtf8() + "/p3.wav\r\n");
        return big;
    }

    static inline QApplication* app = nullptr;
    static inline QTemporaryDir *folder = nullptr, *home = nullptr;
    static inline QString outside;
    // Setup only stores the outcome of the start; each test asserts it first, so that a player
    // that did not start fails there and not in a later call.
    static inline sr::startup::StartResult result{};
};

TEST_F(BackupAssembly, TheBackupButtonWritesTheArchiveSetInItsOrderWithTheMapOfOrigins) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    ASSERT_TRUE(QFileInfo::exists("/usr/bin/unzip")) << "Info-ZIP is listed in scripts/packages.txt";
    const QString prog = folder->path();
    QDir().mkpath(home->filePath("saves"));
    // The name is given without an extension, to see ".zip" added to it.
    const std::vector<QString> told = backupTo(home->filePath("saves/studio"), [] {
        // No file manager in this test.
        sr::app::boundBackupCommands(*sr::testing::assembled)
            .chooser()
            .get<sr::ui::CheckBox>(QStringLiteral("ckAccFile"))
            ->setValue(sr::ui::vbUnchecked);
    });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].toStdString(), "Backup done.");
    EXPECT_EQ(sr::backup::BackupBusy, 0);
    EXPECT_TRUE(sr::settings::Sett().btExport->isVisibleTo(&sr::settings::Sett()));
    EXPECT_EQ(sr::settings::Sett().btExport->Caption(), "Backup");

    const QString archive = home->filePath("saves/studio.zip");
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the name gets its .zip";
    // At the normal part size these small files fit in one archive, so no second part may appear.
    EXPECT_FALSE(QFileInfo::exists(home->filePath("saves/studio.part2")));
    struct stat st {};
    ASSERT_EQ(::stat(archive.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the set carries account.ini";

    // Root entries first in their fixed order (those present), the map, then the audio: the announce
    // sound, the palette files sorted without regard to case, the default folder's other files.
    // (the palette files as listed: "/tmp/.../elsewhere/..." before "/tmp/.../Music/..." before
    // "Audio_Sample/...").
    const QString outsideEntry = "ROOT" + outside;
    // The entry name depends on where a file lies. One under the music folder becomes
    // "CSIDL/13/bed.wav", one elsewhere, such as /tmp/x/elsewhere/Outside.wav, becomes
    // "ROOT/tmp/x/elsewhere/Outside.wav", and one in the program folder keeps its relative path.
    // a.wav stands before extra.wav as a palette file and is not repeated with the default folder.
    const QStringList want{"HotJingles.ini",
                           "palette.ini",
                           "sr.ini",
                           "FXpresets.ini",
                           "DISPpresets.ini",
                           "VUpresets.ini",
                           "urls.txt",
                           "Files.map",
                           "TimeAnnouncer/Time_Announce.wav",
                           outsideEntry,
                           "CSIDL/13/bed.wav",
                           "Audio_Sample/a.wav",
                           "Audio_Sample/extra.wav",
                           "Audio_Sample/Sub/x.wav"};
    QStringList names = pythonNames(archive);
    ASSERT_FALSE(names.isEmpty());
    // takeLast() also removes the verdict line, so that only entry names are left for the
    // comparison with `want`.
    EXPECT_EQ(names.takeLast(), "OK") << "Python's zipfile checks every entry";
    EXPECT_EQ(names, want);
    EXPECT_EQ(names.count("Audio_Sample/a.wav"), 1) << "used by two palettes and a hot jingle, stored once";
    EXPECT_TRUE(run("/usr/bin/unzip", {"-t", archive}).contains("No errors detected"));

    const QByteArray map = entry(archive, "Files.map");
    // After the announcer's setting comes one "origin|entry" line for each audio file, in archive
    // order. The announce sound has its full path as origin although it lies in the program
    // folder, while the Audio_Sample files have the relative one. The ini files and urls.txt get
    // no line.
    const QByteArray wantMap = "TimeAnnouncer=Time_Announce.wav\r\n" + prog.toUtf8() +
                               "/Time_Announce.wav|TimeAnnouncer/Time_Announce.wav\r\n" + outside.toUtf8() +
                               "|" + outsideEntry.toUtf8() + "\r\n" +
                               home->filePath("Music/bed.wav").toUtf8() +
                               "|CSIDL/13/bed.wav\r\n"
                               "Audio_Sample/a.wav|Audio_Sample/a.wav\r\n"
                               "Audio_Sample/extra.wav|Audio_Sample/extra.wav\r\n"
                               "Audio_Sample/Sub/x.wav|Audio_Sample/Sub/x.wav\r\n";
    EXPECT_EQ(map, wantMap);
    EXPECT_FALSE(QFileInfo::exists(prog + "/Files.map")) << "no map is left in the program folder";
    QFile a(prog + "/Audio_Sample/a.wav");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry(archive, "Audio_Sample/a.wav"), a.readAll());
}

TEST_F(BackupAssembly, ClosingTheSettingsWindowDuringPartTwoOfThreeKeepsPartOneAndNothingElse) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    const QString prog = folder->path();
    const QString big = useThreeBigFiles();
    const SmallParts parts(20e6);
    const QString saves = home->filePath("cancel");
    QDir().mkpath(saves);

    // Polls from the event loop, so it can fire during the backup only because the run lets events
    // through.
    QTimer watch;
    bool closed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closed)
            return;
        for (const QString& t : tempFiles(saves))
            if (t.startsWith(".set.part2")) {
                // A part being written has a hidden temporary name; set.zip under its final name
                // shows that part 1 was finished first.
                EXPECT_TRUE(QFileInfo::exists(saves + "/set.zip")) << "part 1 is complete before part 2";
                sr::settings::Sett().btOK_Click(); // Close
                closed = true;
            }
    });
    const std::vector<QString> told = backupTo(saves + "/set.zip", [&] {
        // Only the palette files: the default folder's item is unticked.
        auto& chooser = sr::app::boundBackupCommands(*sr::testing::assembled).chooser();
        // With the default folder and the announce sound left ticked, more audio would join the
        // three big files and the division into parts would no longer be one file each.
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckSRAllDefFoldfiles"))->setValue(sr::ui::vbUnchecked);
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckSRTAfile"))->setValue(sr::ui::vbUnchecked);
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckAccFile"))->setValue(sr::ui::vbUnchecked);
        // Started just before OK is clicked, so the timer is already running when the first part
        // is begun.
        watch.start(1);
    });
    watch.stop();
    // Without this, a backup that ran through before the timer saw part 2 would be judged as if it
    // had been cancelled.
    ASSERT_TRUE(closed) << "part 2 was never seen being written";
    EXPECT_FALSE(sr::settings::Sett().isVisible()) << "Close hid the settings window";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].toStdString(), "The backup was cancelled.");
    EXPECT_EQ(sr::backup::BackupBusy, 0);
    EXPECT_TRUE(run("/usr/bin/unzip", {"-t", saves + "/set.zip"}).contains("No errors detected"));
    // mid(1) drops the leading slash: "/tmp/x/big" becomes "ROOT/tmp/x/big/p1.wav".
    EXPECT_TRUE(pythonNames(saves + "/set.zip").contains(big.mid(1).prepend("ROOT/") + "/p1.wav"));
    EXPECT_FALSE(QFileInfo::exists(saves + "/set.part2"));
    EXPECT_FALSE(QFileInfo::exists(saves + "/set.part3"));
    EXPECT_TRUE(tempFiles(saves).isEmpty()) << tempFiles(saves).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(prog + "/Files.map"));
    EXPECT_TRUE(sr::settings::Sett().btExport->isVisibleTo(&sr::settings::Sett())) << "the buttons come back";
}

// Last: it ends the player.
TEST_F(BackupAssembly, QuittingDuringABackupCancelsItAndClosesOnceItHasEnded) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    const QString saves = home->filePath("quit");
    QDir().mkpath(saves);
    useThreeBigFiles();
    const SmallParts parts(20e6);
    QTimer watch;
    bool asked = false, stillShown = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (asked)
            return;
        for (const QString& t : tempFiles(saves))
            if (t.startsWith(".set.part2")) {
                // Asks for the close in the middle of the run. Visibility is read straight after
                // the call returns, since the window is expected to go only once the backup has
                // ended.
                sr::mainwindow::CloseMainWindow(
                    sr::app::ProgramGrid(*sr::testing::assembled)); // Exit, or the window's close button
                asked = true;
                stillShown =
                    sr::mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled))->isVisible();
            }
    });
    const std::vector<QString> told = backupTo(saves + "/set.zip", [&] {
        auto& chooser = sr::app::boundBackupCommands(*sr::testing::assembled).chooser();
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckSRAllDefFoldfiles"))->setValue(sr::ui::vbUnchecked);
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckSRTAfile"))->setValue(sr::ui::vbUnchecked);
        chooser.get<sr::ui::CheckBox>(QStringLiteral("ckAccFile"))->setValue(sr::ui::vbUnchecked);
        watch.start(1);
    });
    watch.stop();
    ASSERT_TRUE(asked) << "part 2 was never seen being written";
    EXPECT_TRUE(stillShown) << "the window stays while the run ends";
    // Unlike the cancel through the settings window, which reports "The backup was cancelled.",
    // this one must show no message.
    EXPECT_TRUE(told.empty()) << "nobody waits for the message of a run the user quit";
    EXPECT_TRUE(QFileInfo::exists(saves + "/set.zip"));
    EXPECT_FALSE(QFileInfo::exists(saves + "/set.part2"));
    EXPECT_FALSE(QFileInfo::exists(saves + "/set.part3"));
    EXPECT_TRUE(tempFiles(saves).isEmpty());
    // Then the close comes: the settings saved and the exit logged as the normal one.
    QPointer<QWidget> main(sr::mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled)));
    // The window may be deleted or merely hidden by the close; the QPointer turns null on
    // deletion, so both count and a deleted window is not touched.
    EXPECT_TRUE(sr::testing::pumpUntil(5000, [&] { return !main || !main->isVisible(); }));
    // The log is there to read because the suite's setup starts the player with ErrorLog=1.
    QFile log(folder->filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Program normal exit"));
}

} // namespace
