// The real player's start under Xvfb when something is wrong: an error during the settings load (its report
// window filled in by the keyboard alone; a value it cannot read costs only that key), damaged data files, a
// program folder without its audio library or its language file, and SIGTERM while the start-up's message
// waits; the program folder's binaries find their libraries beside themselves only.
#include "tests/online/http/http_test_support.h"
#include "tests/support/e2e/e2e_harness.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>

using namespace sr::e2e;

namespace {

// A file that cannot be opened and an empty file both give an empty array, so callers that need
// the file to exist must check that separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes no editor wrote: a fixed seed, so that every run damages the files alike.
QByteArray garbage(int n, quint32 seed) {
    // Each byte is drawn from 0 to 255. The replacements are one byte for one byte, so the result
    // keeps the length n.
    QRandomGenerator g(seed);
    QByteArray out(n, '\0');
    for (char& c : out)
        c = char(g.bounded(256));
    // Without '[' the noise cannot open an ini section by chance, and without line breaks it stays
    // one line, so the only sections and line ends in a damaged file are those the test wrote
    // itself.
    return out.replace('[', '(').replace('\n', ' ').replace('\r', ' ');
}

// The file of `folder` whose name starts with `prefix` (the kept copy of a damaged file).
QString fileStarting(const QString& folder, const QString& prefix) {
    // Exactly one match counts. With none, or with two copies of the same file, the result is
    // empty, so the caller's isEmpty() check fails in both cases.
    const QStringList found = QDir(folder).entryList({prefix + "*"}, QDir::Files);
    return found.size() == 1 ? folder + "/" + found.front() : QString();
}

// Tells leftover garbage from text. Of the 256 byte values 29 count (32 below 0x20, less tab, CR
// and LF), so 3000 bytes from garbage() hold about 340 of them and a copied piece of any length
// hardly escapes notice.
bool hasControlBytes(const QByteArray& bytes) {
    // The cast matters where char is signed: the first byte of "ç" in UTF-8, 0xC3, would be -61
    // there, below 0x20, and accented text would count as garbage.
    for (char c : bytes)
        if ((unsigned char)c < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return true;
    return false;
}

} // namespace

TEST(StartupEndToEnd, TheProgramFolderFindsItsLibrariesOnlyBesideItself) {
    if (!tool("/usr/bin/readelf"))
        GTEST_SKIP() << "readelf (binutils) is needed";
    // Counted so that the test cannot pass by finding nothing to look at.
    int binaries = 0;
    for (const QFileInfo& f : QDir(QString::fromLatin1(SR_BIN_DIR)).entryInfoList(QDir::Files)) {
        // The literal is split because a \x escape takes every hex digit after it: written in one
        // piece, the E of ELF would be read as part of the number.
        if (readFile(f.filePath()).left(4) != "\x7f"
                                              "ELF")
            continue;
        ++binaries;
        const QString dynamic = run("/usr/bin/readelf", {"-d", f.filePath()});
        for (const QString& line : dynamic.split('\n')) {
            // A binary without either entry adds no search path of its own and passes.
            if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)"))
                continue;
            // readelf prints the list in brackets: from "Library runpath: [$ORIGIN:$ORIGIN/lib]"
            // the first section() drops everything up to '[', the second everything from ']',
            // which leaves "$ORIGIN:$ORIGIN/lib" to be split at the colons.
            const QString paths = line.section('[', 1).section(']', 0, 0);
            for (const QString& p : paths.split(':', Qt::SkipEmptyParts))
                EXPECT_TRUE(p.startsWith("$ORIGIN")) << f.fileName().toStdString() << ": " << p.toStdString();
        }
    }
    EXPECT_GE(binaries, 4) << "the player, Upgrader and the two libraries";
}

TEST(StartupEndToEnd, AnErrorDuringTheSettingsLoadShowsTheReportWindowInTheBuiltInEnglishForTheKeyboard) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // Touch=abc is the value that provokes the report; the other lines are well formed.
    ASSERT_TRUE(
        writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nTouch=abc\r\n"}}));
    Player player;
    // The keyboard part below expects the focus in the report window's description without a
    // click, so the main window must not be brought forward at the start.
    player.setActivateOnStart(false);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btCancel"); })) << "no error report window";
    // The language file is not open yet during the settings load: the window speaks the built-in English.
    struct Row {
        const char* control;
        const char* caption;
    } rows[] = {
        {"btCancel", "Cancel"},
        {"btOK", "Send"},
        {"btGoForum", "Go to the forum"},
        {"ckKill", "Quit Stingrack"},
        {"lblFuse", "Error report"},
        {"txtDescription", "Describe what you were doing when the error occurred"},
        {"txtEmail", "Your e-mail address (optional)"},
        {"lblAccountReminder", "A support account lets you follow up on your report."},
    };
    // EXPECT and not ASSERT: one wrong caption still lets the other controls be checked.
    for (const Row& r : rows)
        EXPECT_EQ(player.text(r.control), QString::fromUtf8(r.caption)) << r.control;
    const QString notice = player.text("lblReportNotice");
    EXPECT_TRUE(notice.contains("Error Description:")) << notice.toStdString();
    // The notice is checked piece by piece, so whatever stands between the sentences does not
    // matter here.
    for (const char* sentence :
         {"Stingrack met an unexpected error.", "You can report it on",
          "with the details below:", "Thank you for your help.", "The program can go on running,",
          "but saving your work and restarting it is safer."})
        EXPECT_TRUE(notice.contains(QString::fromUtf8(sentence))) << sentence << " in\n"
                                                                  << notice.toStdString();
    // xdotool prints one window id per line. The main window's id is passed over and the title of
    // the other visible window is kept; with no other window the title stays empty and the
    // comparison fails.
    QString title;
    for (const QString& id :
         run("/usr/bin/xdotool",
             {"search", "--onlyvisible", "--pid", QString::number(player.app().processId())}, player.env())
             .split('\n', Qt::SkipEmptyParts))
        if (id.trimmed() != player.window())
            title = run("/usr/bin/xdotool", {"getwindowname", id.trimmed()}, player.env()).trimmed();
    EXPECT_EQ(title, "Error notification");
    saveScreenshot(player.display(), artefact("startup_report_design_captions.png"));

    // By the keyboard alone: the description typed, Tab reaches the e-mail box, and the first key typed
    // there takes its prompt out.
    ASSERT_TRUE(waitFor(15000, [&] { return player.focused() == "txtDescription"; }))
        << "the report window's description has no focus: " << player.focused().toStdString();
    // xdotool types into whatever has the focus, which is why the wait before this is an ASSERT.
    player.xdotool({"type", "--delay", "20", "The bed stopped"});
    // endsWith() holds whether the typed words replace the prompt or follow it. The e-mail box
    // further down is compared whole, which fails if any of its prompt is left.
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("txtDescription").endsWith("The bed stopped"); }));
    player.key("Tab");
    EXPECT_TRUE(waitFor(5000, [&] { return player.focused() == "txtEmail"; }))
        << "Tab left the focus on " << player.focused().toStdString();
    // A text box may take Tab as a character; here it has to move the focus and leave the
    // description alone.
    EXPECT_FALSE(player.text("txtDescription").contains('\t'));
    player.xdotool({"type", "--delay", "20", "me@example.org"});
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("txtEmail") == "me@example.org"; }))
        << player.text("txtEmail").toStdString();
    saveScreenshot(player.display(), artefact("startup_report_keyboard.png"));

    // Tab goes on to the close box and Space unticks it; Tab reaches Cancel and Return closes the report,
    // the program going on. The window keeps its size.
    const std::optional<WindowRequest> report = windowRequest(player, "Error notification");
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->fixedSize) << "a report window the user can size";
    // Both walks add to the same list, which is checked once after the second.
    QStringList faults;
    // The walked names come back as a list, so a failed walk prints the controls Tab did reach.
    QStringList walked = tabTo(player, "ckKill", &faults);
    ASSERT_TRUE(walked.contains("ckKill")) << walked.join(' ').toStdString();
    // Space toggles the box, so the wait for "unticked" also shows that it was ticked when the
    // window opened. It has to be unticked before Cancel, or closing the report would end the
    // program and the last two checks would fail.
    player.key("space");
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckKill") == false; })) << "Space left it ticked";
    walked = tabTo(player, "btCancel", &faults);
    ASSERT_TRUE(walked.contains("btCancel")) << walked.join(' ').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
    saveScreenshot(player.display(), artefact("startup_report_cancel_focused.png"));
    player.key("Return");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("btCancel"); })) << "Return on Cancel";
    EXPECT_TRUE(waitFor(10000, [&] { return player.showing("btExit"); })) << "the program ended";
    // The window check shows that the start went on to the main window; this one shows that the
    // process itself is still alive.
    EXPECT_EQ(player.app().state(), QProcess::Running);
}

// A value the settings load cannot read is reported and costs only its own key: the keys after it still
// count (the language, the grid, no update check), and the exit keeps every line the user wrote.
TEST(StartupEndToEnd, AnUnreadableValueIsReportedAndEveryOtherSettingIsReadAndKept) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    sr::online::test::TestCertificates certs;
    if (!certs.ok())
        GTEST_SKIP() << "openssl could not make the test certificates";
    // A local server answers 404 to stand in for the site, so that an update check would be
    // recorded instead of leaving the machine. It is declared before the player and therefore
    // outlives it.
    sr::online::test::HttpPeer site({}, sr::online::test::reply(404, "none"), certs.server());
    ASSERT_GT(site.port(), 0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // The unreadable line comes first on purpose: a load that stopped there would lose every key
    // after it, and the caption and the grid checked below would show it.
    const QByteArray lines =
        "Touch=abc\r\nLanguage=Français\r\nCheckUpdate=0\r\nJinglesRows=4\r\nDarkMode=1\r\n"
        "ConfirmExit=0\r\n";
    // These two keys send the player to the local server and give it the test authority's
    // certificate to check that server with.
    ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\n" + lines + "SiteUrl=" + site.url("").toUtf8() +
                                                   "\r\nSiteCaBundle=" + certs.ca().toUtf8() + "\r\n"}}));
    Player player;
    player.setActivateOnStart(false);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btCancel"); })) << "no error report window";
    const QString notice = player.text("lblReportNotice");
    EXPECT_TRUE(notice.contains("Touch=abc")) << notice.toStdString();
    saveScreenshot(player.display(), artefact("startup_unreadable_value_report.png"));
    // Closed without ending the program.
    ASSERT_TRUE(player.click("description", "ckKill"));
    // Waits until the box is really unticked, since Cancel acts on its state at that moment.
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckKill") == false; }))
        << "the close stayed chosen";
    ASSERT_TRUE(player.click("description", "btCancel"));
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("btCancel"); })) << "the report stayed";

    // "Quitter" is the French caption, so Language was read although it follows the bad line.
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("btExit") == "Quitter"; }))
        << player.text("btExit").toStdString();
    // Buttons are counted from 0, five to a row: four rows end at b_jingle(19), and b_jingle(20)
    // would begin a fifth.
    EXPECT_TRUE(waitFor(10000, [&] { return player.showing("b_jingle(19)"); })) << "no fourth row";
    EXPECT_FALSE(player.showing("b_jingle(20)")) << "a fifth row";
    saveScreenshot(player.display(), artefact("startup_unreadable_value_main.png"));
    ASSERT_TRUE(player.click("description", "btExit"));
    // The exit writes sr.ini, so the file is read only after the process has ended. By then the
    // server's list of requests is complete as well.
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not end the player";

    for (const auto& r : site.requests())
        EXPECT_FALSE(r.line().contains("checkupdate")) << "an update check: " << r.line().toStdString();
    const QString sr = folder + "/sr.ini";
    // The first entry names std::pair so that the type of the list can be deduced; the bare braces
    // after it are converted to that type. Touch is expected back as "abc", the user's own text,
    // not as the value the player used in its place.
    for (const auto& [key, value] : {std::pair{"Touch", "abc"},
                                     {"Language", "Français"},
                                     {"CheckUpdate", "0"},
                                     {"JinglesRows", "4"},
                                     {"DarkMode", "1"},
                                     {"ConfirmExit", "0"}})
        EXPECT_EQ(savedValue(sr, key).toStdString(), value) << key << " in\n" << fileText(sr).toStdString();
}

TEST(StartupEndToEnd, DamagedDataFilesAreKeptAsideTheUserIsToldAndTheStartGoesOn) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // A readable section lies between two runs of garbage, so the test can ask at the end whether
    // its keys were rescued.
    const QByteArray sr =
        garbage(3000, 1) + "\r\n[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n" + garbage(500, 2);
    const QByteArray palette = garbage(4000, 3);
    const QByteArray hot = garbage(2000, 4);
    // Here the section header lacks its closing bracket, a different kind of damage from pure
    // noise; the language file below has the same fault and no garbage at all.
    const QByteArray midi = "[Devices\r\nIn=3\r\n" + garbage(64, 5);
    const QByteArray language = "[English\r\nmb_tmAnJin=Jingle\r\n";
    ASSERT_TRUE(writeFiles(folder, {{"sr.ini", sr},
                                    {"palette.ini", palette},
                                    {"HotJingles.ini", hot},
                                    {"MIDI.ini", midi},
                                    {"language.ini", language}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    QString told;
    // The assignment inside the condition keeps the very text that ended the wait, so the checks
    // below read the message without asking the window again.
    ASSERT_TRUE(waitFor(20000, [&] { return !(told = player.textBy("namepart", "were damaged")).isEmpty(); }))
        << "no word of the damaged files";
    saveScreenshot(player.display(), artefact("startup_damaged_files.png"));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"sr.ini", sr},
                 {"palette.ini", palette},
                 {"HotJingles.ini", hot},
                 {"MIDI.ini", midi},
                 {"language.ini", language}};
    for (const auto& f : files) {
        const QString name = QString::fromLatin1(f.name);
        // Only the start of the copy's name is fixed; the rest after the hyphen is taken from the
        // folder and then looked for in the message.
        const QString aside = fileStarting(folder, name + ".damaged-");
        ASSERT_FALSE(aside.isEmpty()) << f.name << " kept aside";
        // The copy must match byte for byte, so nothing the user might still recover by hand is
        // lost.
        EXPECT_EQ(readFile(aside), f.bytes) << f.name << " kept unchanged";
        EXPECT_TRUE(told.contains(name + ": kept as " + QFileInfo(aside).fileName())) << told.toStdString();
        EXPECT_FALSE(hasControlBytes(readFile(folder + "/" + name))) << f.name << " holds what could be read";
    }
    EXPECT_TRUE(told.contains("its backups: palette_backup1.ini")) << told.toStdString();
    EXPECT_TRUE(told.contains("All these files are in " + folder)) << told.toStdString();
    // The language file is not pieced together from what could be read: it becomes equal to the
    // shipped original.
    EXPECT_EQ(readFile(folder + "/language.ini"), readFile(folder + "/language_original.ini"));
    // A backup taken from a damaged file would carry the garbage on, so the backups are checked as
    // well.
    for (const char* backup : {"palette_backup1.ini", "HotJingles_backup1.ini"})
        EXPECT_FALSE(hasControlBytes(readFile(folder + "/" + backup))) << backup << " holds no garbage";

    ASSERT_TRUE(player.click("name", "OK"));
    // The message has to be gone before Exit is clicked in the window behind it.
    ASSERT_TRUE(waitFor(10000, [&] { return player.textBy("namepart", "were damaged").isEmpty(); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit ends the player";
    const QByteArray saved = readFile(folder + "/sr.ini");
    // A second [Settings] would mean that the exit added a new section beside the rescued one.
    EXPECT_EQ(saved.count("[Settings]"), 1) << saved.toStdString();
    EXPECT_FALSE(hasControlBytes(saved));
    EXPECT_EQ(savedValue(folder + "/sr.ini", "CheckUpdate"), "0") << "what could be read was kept";
}

TEST(StartupEndToEnd, SigtermEndsTheStartWhileItsMessageWaits) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    // A folder without the shipped language file, and one without the audio library: each start stops
    // with its message, which SIGTERM must not wait for.
    struct Row {
        const char* missing;
        const char* message;
    } rows[] = {
        {"language_original.ini", "The file language_original.ini does not exist! Install Stingrack again to "
                                  "restore it."},
        {"libsraudio.so", "The file libsraudio.so does not exist!"},
    };
    for (const Row& r : rows) {
        // Names the row in each failure, since both rows run the same lines.
        SCOPED_TRACE(r.missing);
        QTemporaryDir dir;
        const QString folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
        ASSERT_TRUE(QFile::remove(folder + "/" + r.missing));
        ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
        // Made anew for each row and declared after the folder, so it is destroyed before the
        // folder is removed.
        Player player;
        // No main window comes while the message waits, so start() must not wait for one.
        player.setWaitForMainWindow(false);
        ASSERT_TRUE(player.start(folder));
        ASSERT_TRUE(waitFor(20000, [&] { return player.showing("name", QString::fromLatin1(r.message)); }))
            << "no message; the player said: "
            << (player.errorOutput() + player.standardOutput()).toStdString();
        saveScreenshot(player.display(), artefact(QString("startup_missing_%1.png").arg(r.missing)));
        ::kill(pid_t(player.app().processId()), SIGTERM);
        // Nobody answers the message, so the signal alone has to end the process.
        EXPECT_TRUE(player.app().waitForFinished(15000)) << "SIGTERM ends the start";
    }
}

TEST(StartupEndToEnd, ASecondCopysMessageEndsOnSigterm) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player first;
    ASSERT_TRUE(first.start(folder)) << "the main window never showed";
    // A plain process and not a second Player: with the first copy's environment it shares that
    // display and accessibility bus, which is why the first player's lookup can find its message.
    QProcess second;
    second.setProcessEnvironment(first.env());
    second.setWorkingDirectory(folder);
    second.start(folder + "/Stingrack", {});
    ASSERT_TRUE(second.waitForStarted());
    const QString message = "Stingrack is already running from this folder";
    EXPECT_TRUE(waitFor(20000, [&] { return first.showing("name", message); }))
        << "no message from the second copy";
    saveScreenshot(first.display(), artefact("startup_second_copy.png"));
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(5000)) << "SIGTERM ends the second copy's message";
    // Reached with the process still running only when SIGTERM failed; it is then killed and
    // waited for, so that it does not outlive the test.
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished(2000);
    }
    EXPECT_EQ(first.app().state(), QProcess::Running) << "the first copy runs on";
}

// A button whose file is a named pipe: the pipe counts as a missing file and is never opened, so the
// window shows and SIGTERM ends the player.
TEST(StartupEndToEnd, APipeOnAButtonCountsAsMissingAndBlocksNothing) {
    if (!Player::available() || !tool("/usr/bin/mkfifo"))
        GTEST_SKIP() << "Xvfb, xdotool, mkfifo and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // mkfifo prints nothing when it succeeds, so any output means that there is no pipe.
    ASSERT_TRUE(run("/usr/bin/mkfifo", {folder + "/pipe.wav"}).isEmpty());
    // The pipe lies on a palette button and on a hot jingle, and PaletteIndex names the palette
    // that holds it. Opening a pipe for reading normally blocks until someone writes, and nobody
    // does here, so one open during the start would hang it.
    ASSERT_TRUE(writeFiles(
        folder, {{"palette.ini", "[Pipe]\r\nPath_0=pipe.wav\r\n"},
                 {"HotJingles.ini", "[HotJingles]\r\nPath_0=pipe.wav\r\n"},
                 {"sr.ini", "[Settings]\r\nPaletteIndex=Pipe\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    player.setWaitForMainWindow(false);
    ASSERT_TRUE(player.start(folder));
    // EXPECT, so that the signal is still sent when the window does not show.
    EXPECT_TRUE(waitFor(5000, [&] { return player.showing("btExit"); }))
        << "the window did not show within 5 s; the player said: "
        << (player.errorOutput() + player.standardOutput()).toStdString();
    ::kill(pid_t(player.app().processId()), SIGTERM);
    EXPECT_TRUE(player.app().waitForFinished(15000)) << "SIGTERM ends the player";
}
