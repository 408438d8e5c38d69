// The real player under Xvfb and openbox, driven through its controls as a user would: the settings
// window's Backup button, the save dialog and the item chooser write a backup; a second player in a fresh
// program folder, with another user's music folder, restores it through Restore and the open dialog, its
// palettes pointing at the places the files came back to (those outside the program folder once the user
// said yes to them) and the announcement arming with the restored announce sound; then Purge deletes what
// nothing uses. A backup onto a file system too small for its audio is told incomplete, names what is
// missing and leaves no archive behind.
#include "tests/support/e2e/e2e_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "tests/support/wav_file.h"

using namespace sr::e2e;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A short tone (each file its own pitch, so no two are alike).
void writeTone(const QString& path, int hz, double seconds) {
    QDir().mkpath(QFileInfo(path).path());
    sr::test::WriteToneWav(path.toStdString(), seconds, hz, 0.37);
}

// A user's configuration folder naming `music` as the music folder.
QString userConfig(const QString& base, const QString& music) {
    QString config = base + "/config";
    QDir().mkpath(config);
    QDir().mkpath(music);
    writeFile(config + "/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + music.toUtf8() + "\"\n");
    return config;
}

// Clicks the message box's OK once the message holding `text` shows; false when it never does.
bool acknowledge(Player& player, const QString& text) {
    if (!waitFor(60000, [&] { return player.showing("name", text); }))
        return false;
    return player.click("name", "OK");
}

// F2, the Restore button and the open dialog answered with `archive`: true once the restore chooser shows.
::testing::AssertionResult openRestoreChooser(Player& player, const QString& archive) {
    player.key("F2");
    if (!waitFor(15000, [&] { return player.showing("btImport"); }))
        return ::testing::AssertionFailure() << "F2 shows no Restore button";
    if (!player.click("name", "Restore") || !answerFileDialog(player, "Open", archive))
        return ::testing::AssertionFailure() << "no open dialog";
    if (!waitFor(15000, [&] { return player.showing("description", "ckSRPalettefiles"); }))
        return ::testing::AssertionFailure() << "the restore chooser never showed";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(BackupEndToEnd, BackupFromTheSettingsWindowRestoresIntoAFreshFolderAndPurgeFreesWhatNothingUses) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/unzip"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, the accessibility bus and Info-ZIP are needed";
    QTemporaryDir dir;
    const QString base = dir.path();
    const QString a = base + "/studioA", b = base + "/studioB", saves = base + "/saves";
    const QString musicA = base + "/homeA/Music", musicB = base + "/homeB/Music";
    const QString outside = base + "/elsewhere/Outside.wav";
    QDir().mkpath(a);
    QDir().mkpath(b);
    QDir().mkpath(saves);
    ASSERT_TRUE(Player::prepare(a));
    ASSERT_TRUE(Player::prepare(b));

    const QByteArray srIni =
        "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\nPaletteIndex=Morning\r\n"
        "Language=English\r\n";
    writeFile(a + "/sr.ini", srIni + "TimeAnnMin=17\r\nTimeAnnSec=23\r\n");
    writeTone(a + "/Audio_Sample/intro.wav", 440, 0.6);
    writeTone(a + "/Audio_Sample/Beds/bed one.wav", 550, 0.6);
    writeTone(musicA + "/sting.wav", 660, 0.4);
    writeTone(outside, 770, 0.4);
    writeTone(a + "/Time_Announce.wav", 330, 3.0);
    writeFile(a + "/palette.ini", "[Morning]\r\nPath_0=Audio_Sample/intro.wav\r\nPath_1=" + outside.toUtf8() +
                                      "\r\nPath_2=" + musicA.toUtf8() +
                                      "/sting.wav\r\n[Evening]\r\nPath_0=Audio_Sample/intro.wav\r\n");

    // Backup in studio A.
    const QString archive = saves + "/studio.zip";
    {
        Player player;
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(
            player.start(a, {{"XDG_CONFIG_HOME", userConfig(base + "/homeA", musicA)}, {"HOME", base}}));
        player.key("F2");
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btExport"); }))
            << "F2 shows the settings window on its Audio tab";
        saveScreenshot(player.display(), artefact("backup_audio_tab.png"));
        ASSERT_TRUE(player.click("name", "Backup"));
        ASSERT_TRUE(answerFileDialog(player, "Save As", saves + "/studio")) << "no save dialog";
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("description", "ckSRPalettefiles"); }))
            << "the item chooser shows";
        stillScreen(player);
        saveScreenshot(player.display(), artefact("backup_chooser.png"));
        ASSERT_TRUE(player.click("description", "ckAccFile", 1, "Select items to backup")); // no file manager
        ASSERT_TRUE(player.click("description", "btOK", 1, "Select items to backup"));
        ASSERT_TRUE(acknowledge(player, "Backup done.")) << "the closing message";
        saveScreenshot(player.display(), artefact("backup_done.png"));
        ASSERT_TRUE(player.click("description", "btExit"));
        EXPECT_TRUE(player.app().waitForFinished(20000));
    }
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the name typed without .zip gets it";
    // The first start made account.ini, which holds the support password, for its owner alone.
    struct stat account {};
    ASSERT_EQ(::stat((a + "/account.ini").toLocal8Bit().constData(), &account), 0);
    EXPECT_EQ(account.st_mode & 0777, 0600u) << "account.ini is open to others";
    EXPECT_TRUE(run("/usr/bin/unzip", {"-t", archive}).contains("No errors detected"));
    const QString listing = run("/usr/bin/unzip", {"-Z1", archive});
    for (const char* name : {"palette.ini", "sr.ini", "Files.map", "Audio_Sample/intro.wav",
                             "Audio_Sample/Beds/bed one.wav", "CSIDL/13/sting.wav"})
        EXPECT_TRUE(listing.split(QLatin1Char(10)).contains(QString::fromUtf8(name)))
            << name << " in\n"
            << listing.toStdString();
    EXPECT_EQ(listing.count("Audio_Sample/intro.wav"), 1) << "used twice, stored once";

    // Restore into a fresh studio B, where the user's music folder is another one and the outside file
    // was lost meanwhile.
    const QByteArray outsideBytes = readFile(outside);
    QFile::remove(outside);
    writeFile(b + "/sr.ini", srIni);
    writeTone(b + "/Audio_Sample/unused.wav", 880, 1.0);
    {
        Player player;
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(
            player.start(b, {{"XDG_CONFIG_HOME", userConfig(base + "/homeB", musicB)}, {"HOME", base}}));
        ASSERT_TRUE(openRestoreChooser(player, archive));
        stillScreen(player);
        saveScreenshot(player.display(), artefact("restore_chooser.png"));
        ASSERT_TRUE(player.click("description", "btOK", 1, "Select available items to restore"));
        // The files going outside the program folder (the music folder's and the other folder's) are
        // asked for before any is written.
        ASSERT_TRUE(waitFor(30000, [&] { return player.showing("name", "Yes"); }))
            << "no question for the places outside the program folder";
        EXPECT_FALSE(QFileInfo::exists(musicB + "/sting.wav"));
        saveScreenshot(player.display(), artefact("restore_outside_question.png"));
        ASSERT_TRUE(player.click("name", "Yes"));
        // The palette comes back on the main window with the restored files.
        EXPECT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(2)").contains("sting"); }))
            << player.text("b_jingle(2)").toStdString();
        saveScreenshot(player.display(), artefact("restore_done.png"));
        for (const char* f : {"/Audio_Sample/intro.wav", "/Audio_Sample/Beds/bed one.wav"})
            EXPECT_EQ(readFile(b + f), readFile(a + f)) << f;
        EXPECT_EQ(readFile(musicB + "/sting.wav"), readFile(musicA + "/sting.wav"));
        EXPECT_EQ(readFile(outside), outsideBytes);
        const QByteArray palette = readFile(b + "/palette.ini");
        EXPECT_TRUE(palette.contains("Path_2=" + musicB.toUtf8() + "/sting.wav")) << palette.toStdString();
        EXPECT_TRUE(palette.contains("Path_0=Audio_Sample/intro.wav")) << palette.toStdString();
        // The restored announce sound is the one the announcement now arms with.
        EXPECT_EQ(readFile(b + "/Time_Announce.wav"), readFile(a + "/Time_Announce.wav"));
        ASSERT_TRUE(player.click("description", "ckTab(1)"));
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("ckTmAnn"); }));
        ASSERT_TRUE(player.click("description", "ckTmAnn"));
        EXPECT_TRUE(waitFor(10000, [&] { return player.text("ckTmAnn").startsWith("Time Announce (3.0)"); }))
            << player.text("ckTmAnn").toStdString();
        EXPECT_TRUE(player.text("ckTmAnn").endsWith(":17:23")) << player.text("ckTmAnn").toStdString();
        EXPECT_EQ(player.text("DTMinute"), "17") << "the time entry shows the restored settings";
        EXPECT_EQ(player.text("DTSecond"), "23");
        saveScreenshot(player.display(), artefact("restore_time_announce.png"));
        ASSERT_TRUE(player.click("description", "ckTmAnn"));

        // Purge: what no palette uses goes (also the bed the default folder's item brought back), with the
        // folder it leaves empty; the palettes' files stay.
        player.key("F2");
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btPurge"); }));
        ASSERT_TRUE(player.click("name", "Purge"));
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("name", "Yes"); })) << "the purge asks first";
        saveScreenshot(player.display(), artefact("purge_question.png"));
        ASSERT_TRUE(player.click("name", "Yes"));
        ASSERT_TRUE(waitFor(15000, [&] { return !QFileInfo::exists(b + "/Audio_Sample/unused.wav"); }));
        EXPECT_TRUE(waitFor(15000, [&] { return player.showing("name", "OK"); }));
        saveScreenshot(player.display(), artefact("purge_done.png"));
        EXPECT_TRUE(player.click("name", "OK"));
        EXPECT_TRUE(QFileInfo::exists(b + "/Audio_Sample/intro.wav"));
        EXPECT_FALSE(QFileInfo::exists(b + "/Audio_Sample/Beds")) << "a folder left empty goes";
        EXPECT_TRUE(QFileInfo::exists(musicB + "/sting.wav")) << "outside the default folder";
    }
}

// A backup unpacked and packed again by another archiver holds an entry for every folder, and here AIFF
// files (the audio list takes aif, aiff and aifc through one pattern): each restore brings every file
// back and names none of them, nor a folder, as not restored.
TEST(BackupEndToEnd, ArchivesOfOtherArchiversWithFolderEntriesRestoreWithoutComplaint) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/zip") ||
        !tool("/usr/bin/unzip") || !tool("/usr/bin/bsdtar") || !tool("/usr/bin/sox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, the accessibility bus, Info-ZIP, bsdtar and sox are needed";
    QTemporaryDir dir;
    const QString base = dir.path();
    const QString unpacked = base + "/unpacked", studio = base + "/studio";
    const QStringList audio{"Audio_Sample/intro.wav", "Audio_Sample/Beds/bed one.aiff",
                            "Audio_Sample/Beds/Night/sting.aifc"};
    writeTone(unpacked + "/" + audio[0], 440, 0.4);
    for (int i = 1; i < audio.size(); ++i) {
        QDir().mkpath(QFileInfo(unpacked + "/" + audio[i]).path());
        ASSERT_EQ(QProcess::execute("/usr/bin/sox", {unpacked + "/" + audio[0], unpacked + "/" + audio[i]}),
                  0);
    }
    // The palette and the map name the files; each archive adds a file of its own on button 3, by which
    // its restore is seen on the grid.
    auto writeLists = [&](const QStringList& files) {
        QByteArray palette = "[Morning]\r\n", map;
        for (int i = 0; i < files.size(); ++i) {
            palette += "Path_" + QByteArray::number(i) + "=" + files[i].toUtf8() + "\r\n";
            map += files[i].toUtf8() + "|" + files[i].toUtf8() + "\r\n";
        }
        writeFile(unpacked + "/palette.ini", palette);
        writeFile(unpacked + "/Files.map", map);
    };

    const QString walk = "import os, sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    for folder, subs, files in os.walk('.'):\n"
                         "        if folder != '.':\n"
                         "            z.write(folder)\n"
                         "        for f in files:\n"
                         "            z.write(os.path.join(folder, f))\n";
    struct Packer {
        const char* name;
        QString program;
        QStringList args; // run inside the unpacked folder, the archive's path appended
    } packers[] = {
        {"Info-ZIP", "/usr/bin/zip", {"-qr", "."}},
        {"Python zipfile", "/usr/bin/python3", {"-c", walk}},
        {"bsdtar", "/usr/bin/bsdtar", {"--format", "zip", "-cf"}},
    };

    QDir().mkpath(studio);
    ASSERT_TRUE(Player::prepare(studio));
    writeFile(studio + "/sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\n"
                                  "PaletteIndex=Morning\r\nLanguage=English\r\n");
    Player player;
    player.setScreen("1600x1000x24");
    ASSERT_TRUE(player.start(studio, {{"HOME", base}}));
    const QString complaint = "could not be restored";
    for (const Packer& p : packers) {
        SCOPED_TRACE(p.name);
        const QString own = "Audio_Sample/" + QString::fromLatin1(p.name) + ".wav";
        writeTone(unpacked + "/" + own, 500, 0.3);
        const QStringList files = audio + QStringList{own};
        writeLists(files);
        const QString archive = base + "/" + QString::fromLatin1(p.name).replace(' ', '_') + ".zip";
        QStringList args = p.args;
        if (QString::fromLatin1(p.name) == "Info-ZIP")
            args.insert(1, archive);
        else if (QString::fromLatin1(p.name) == "bsdtar")
            args << archive << "palette.ini"
                 << "Files.map"
                 << "Audio_Sample";
        else
            args << archive;
        QProcess pack;
        pack.setWorkingDirectory(unpacked);
        pack.start(p.program, args);
        ASSERT_TRUE(pack.waitForFinished(30000) && pack.exitCode() == 0)
            << pack.readAllStandardError().toStdString();
        const QStringList entries = run("/usr/bin/unzip", {"-Z1", archive}).split(QLatin1Char(10));
        ASSERT_TRUE(entries.contains("Audio_Sample/Beds/")) << "writes folder entries";
        QDir(studio + "/Audio_Sample").removeRecursively();

        ASSERT_TRUE(openRestoreChooser(player, archive));
        ASSERT_TRUE(player.click("description", "btOK", 1, "Select available items to restore"));
        // The palette comes back with the restored files, then a closing message would show; once F2 opens
        // the settings window again none holds the player.
        ASSERT_TRUE(waitFor(60000, [&] {
            return player.text("b_jingle(3)").startsWith(QString::fromLatin1(p.name));
        })) << player.text("b_jingle(3)").toStdString();
        player.key("F2");
        const bool ended = waitFor(
            60000, [&] { return player.showing("btImport") || player.showing("namepart", complaint); });
        saveScreenshot(player.display(), artefact(QString("restore_%1.png").arg(p.name).replace(' ', '_')));
        ASSERT_TRUE(ended) << "the restore never ended";
        EXPECT_FALSE(player.showing("namepart", complaint))
            << player.textBy("namepart", complaint).toStdString();
        if (player.showing("namepart", complaint))
            player.click("name", "OK");
        for (const QString& f : files)
            EXPECT_EQ(readFile(studio + "/" + f), readFile(unpacked + "/" + f)) << f.toStdString();
        EXPECT_TRUE(player.text("b_jingle(1)").startsWith("bed one"))
            << player.text("b_jingle(1)").toStdString();
        EXPECT_FALSE(player.text("b_jingle(1)").contains("Cannot be read")) << "the AIFF plays";
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btImport"); }));
        ASSERT_TRUE(player.click("description", "btOK"));
        ASSERT_TRUE(waitFor(15000, [&] { return !player.showing("btImport"); })) << "Close hides the dialog";
    }
}

namespace {

// Builds with Python's zipfile an archive of a palette, its map and audio entries, each an object of
// "name", "file" (its data) or "text" (its data as given) and "mode" (the Unix mode). Names are written as
// given, a leading "/" or "\\" kept; the names listed in `raw` keep their UTF-8 bytes without the UTF-8
// flag, as Unix archivers store them.
bool writeArchive(const QString& path, const QByteArray& palette, const QByteArray& map,
                  const QJsonArray& audio, const QStringList& raw = {}) {
    const QString dir = QFileInfo(path).path();
    writeFile(dir + "/archive_spec.json", QJsonDocument(QJsonObject{{"palette", QString::fromUtf8(palette)},
                                                                    {"map", QString::fromUtf8(map)},
                                                                    {"audio", audio},
                                                                    {"raw", QJsonArray::fromStringList(raw)}})
                                              .toJson());
    const char* script = R"(
import json, sys, zipfile
spec = json.load(open(sys.argv[2], encoding='utf-8'))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('palette.ini', spec['palette'])
    z.writestr('Files.map', spec['map'])
    for e in spec['audio']:
        info = zipfile.ZipInfo(e['name'])
        info.create_system = 3
        info.external_attr = e['mode'] << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, open(e['file'], 'rb').read() if 'file' in e else e['text'].encode())
b = bytearray(open(sys.argv[1], 'rb').read())
for name in spec['raw']:
    n = name.encode()
    at = b.find(n)
    while at >= 0:
        for sig, name_at, flags_at in ((b'PK\x03\x04', 30, 6), (b'PK\x01\x02', 46, 8)):
            h = at - name_at
            if h >= 0 and b[h:h + 4] == sig:
                b[h + flags_at + 1] &= 0xF7
        at = b.find(n, at + 1)
open(sys.argv[1], 'wb').write(bytes(b))
)";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), path, dir + "/archive_spec.json"});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

} // namespace

// An archive that holds entries no restore may write: names from the root of a file system or a
// share, and an entry marked as a symbolic link. None is written anywhere, and the closing message names
// each with its reason; an entry whose UTF-8 name lacks the flag comes back under its name from the
// whole archive and from a copy cut short (read by the local-header scan) alike.
TEST(BackupEndToEnd, EntriesNoRestoreMayWriteAreNamedWithTheirReasonAndNamesReadAlikeFromADamagedCopy) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString base = dir.path(), studio = base + "/studio", source = base + "/tone.wav";
    writeTone(source, 440, 0.3);
    QDir().mkpath(studio);
    ASSERT_TRUE(Player::prepare(studio));
    writeFile(studio + "/sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\n"
                                  "PaletteIndex=Morning\r\nLanguage=English\r\n");
    const QString accented = QString::fromUtf8("Audio_Sample/\xc3\xa9t\xc3\xa9_X.wav");
    const QString absolute = base + "/abs.wav";
    const QString archive = base + "/hostile.zip";
    ASSERT_TRUE(writeArchive(
        archive, "[Morning]\r\nPath_0=Audio_Sample/ok.wav\r\nPath_1=" + accented.toUtf8() + "\r\n",
        "Audio_Sample/ok.wav|Audio_Sample/ok.wav\r\n" + accented.toUtf8() + "|" + accented.toUtf8() + "\r\n",
        {QJsonObject{{"name", "Audio_Sample/ok.wav"}, {"file", source}, {"mode", 0100644}},
         QJsonObject{{"name", accented}, {"file", source}, {"mode", 0100644}},
         QJsonObject{{"name", absolute}, {"file", source}, {"mode", 0100644}},
         QJsonObject{{"name", "\\\\server\\share\\x.wav"}, {"file", source}, {"mode", 0100644}},
         QJsonObject{{"name", "Audio_Sample/link.wav"}, {"text", "/etc/hostname"}, {"mode", 0120777}}},
        {accented}));
    const QByteArray whole = readFile(archive);
    const QString cut = base + "/cut.zip";
    writeFile(cut, whole.left(whole.size() - 300));
    const QString listing = run("/usr/bin/python3", {"-c",
                                                     "import sys, zipfile\n"
                                                     "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                                     "    print(i.flag_bits & 0x800, i.filename)",
                                                     archive});
    ASSERT_TRUE(listing.contains(QString::fromUtf8("0 Audio_Sample/\xe2\x94\x9c\xe2\x8c\x90t")))
        << "the accented name carries the UTF-8 flag:\n"
        << listing.toStdString();

    Player player;
    player.setScreen("1600x1000x24");
    ASSERT_TRUE(player.start(studio, {{"HOME", base}}));
    for (const QString& chosen : {archive, cut}) {
        SCOPED_TRACE(chosen.toStdString());
        QDir(studio + "/Audio_Sample").removeRecursively();
        ASSERT_TRUE(openRestoreChooser(player, chosen));
        ASSERT_TRUE(player.click("description", "btOK", 1, "Select available items to restore"));
        QString told;
        ASSERT_TRUE(waitFor(60000, [&] {
            return !(told = player.textBy("namepart", "could not be restored")).isEmpty();
        })) << "no closing message";
        saveScreenshot(player.display(), artefact("restore_hostile.png"));
        for (const QString& line : {absolute + ": refused, its name is an absolute path",
                                    QString("//server/share/x.wav: refused, its name is an absolute path")})
            EXPECT_TRUE(told.contains(line)) << line.toStdString() << " in\n" << told.toStdString();
        if (chosen == archive) { // a local header tells no file type: only the directory marks the link
            EXPECT_TRUE(told.contains("Audio_Sample/link.wav: refused, it is a symbolic link"))
                << told.toStdString();
        }
        EXPECT_FALSE(told.contains("\\")) << "names are shown with this system's separator";
        ASSERT_TRUE(player.click("name", "OK"));
        if (!waitFor(5000, [&] { return player.showing("btImport"); }))
            player.key("F2"); // the restore put the settings window away
        EXPECT_EQ(readFile(studio + "/Audio_Sample/ok.wav"), readFile(source));
        EXPECT_EQ(readFile(studio + "/" + accented), readFile(source))
            << QDir(studio + "/Audio_Sample").entryList().join(", ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(absolute));
        if (chosen == archive) {
            EXPECT_FALSE(QFileInfo::exists(studio + "/Audio_Sample/link.wav"));
        }
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btImport"); }));
        ASSERT_TRUE(player.click("description", "btOK"));
        ASSERT_TRUE(waitFor(15000, [&] { return !player.showing("btImport"); }));
    }
}

// In the French interface the restore speaks French: the open dialog names its file type once, a file
// that is no archive is told before any chooser shows, then the question about places outside the program
// folder with its buttons, and the closing message naming what was left out, its paths with "/".
TEST(BackupEndToEnd, TheRestoreSpeaksTheInterfaceLanguageWithItsButtonsAndThisSystemsPaths) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString base = dir.path(), studio = base + "/studio", music = base + "/home/Music";
    const QString source = base + "/tone.wav";
    writeTone(source, 550, 0.3);
    QDir().mkpath(studio);
    ASSERT_TRUE(Player::prepare(studio));
    writeFile(studio + "/sr.ini",
              "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\nPaletteIndex=Morning\r\n");
    const QString archive = base + "/studio.zip";
    ASSERT_TRUE(writeArchive(
        archive, "[Morning]\r\nPath_0=/old/Music/sting.wav\r\n",
        "/old/Music/sting.wav|CSIDL/13/beds/sting.wav\r\n",
        {QJsonObject{{"name", "CSIDL/13/beds/sting.wav"}, {"file", source}, {"mode", 0100644}}}));
    const QString notes = base + "/notes.zip";
    writeFile(notes, "Morning show notes\n");

    Player player;
    player.setScreen("1600x1000x24");
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        player.setEnv(name, "fr_FR.UTF-8"); // a first start takes the system's language
    ASSERT_TRUE(
        player.start(studio, {{"XDG_CONFIG_HOME", userConfig(base + "/home", music)}, {"HOME", base}}));
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btImport"); }));
    ASSERT_TRUE(player.click("description", "btImport"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("namepart", "Archives Zip (*.zip)"); }))
        << "the open dialog offers no ZIP archives";
    EXPECT_FALSE(player.showing("namepart", "(*.zip) (*.zip)")) << "the file type names its pattern twice";
    ASSERT_TRUE(answerFileDialog(player, "Open", notes)) << "no open dialog";
    ASSERT_TRUE(waitFor(30000, [&] { return player.showing("namepart", "n'est pas une archive ZIP"); }))
        << "a file that is no archive is not told";
    saveScreenshot(player.display(), artefact("restore_french_not_archive.png"));
    EXPECT_FALSE(player.showing("description", "ckSRPalettefiles")) << "a chooser opened for no archive";
    ASSERT_TRUE(player.click("name", "OK"));
    // The keyboard goes on where it was, in the settings window.
    QString active;
    EXPECT_TRUE(waitFor(
        15000,
        [&] {
            active = run("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, player.env()).trimmed();
            return active == QString::fromUtf8("Réglages");
        }))
        << "the active window is " << active.toStdString();
    ASSERT_TRUE(player.click("description", "btImport"));
    ASSERT_TRUE(answerFileDialog(player, "Open", archive)) << "no open dialog";
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("description", "ckSRPalettefiles"); }));
    stillScreen(player);
    saveScreenshot(player.display(), artefact("restore_french_chooser.png"));
    ASSERT_TRUE(player.click("description", "btOK", 1, "disponibles"));
    ASSERT_TRUE(waitFor(30000, [&] { return player.showing("namepart", "hors du dossier du programme"); }))
        << "no question for the place outside the program folder";
    saveScreenshot(player.display(), artefact("restore_french_question.png"));
    EXPECT_TRUE(player.showing("name", "Oui"));
    EXPECT_FALSE(player.showing("name", "Yes")) << "the buttons speak English";
    ASSERT_TRUE(player.click("name", "Non"));
    QString told;
    ASSERT_TRUE(waitFor(60000, [&] {
        return !(told = player.textBy("namepart", QString::fromUtf8("n'ont pas pu être restaurés")))
                    .isEmpty();
    })) << "no closing message in French";
    saveScreenshot(player.display(), artefact("restore_french_done.png"));
    const QString line = QString::fromUtf8("CSIDL/13/beds/sting.wav: laissé de côté, son emplacement ") +
                         music + QString::fromUtf8("/beds/sting.wav se trouve hors du dossier du programme");
    EXPECT_TRUE(told.contains(line)) << line.toStdString() << " in\n" << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(music + "/beds/sting.wav")) << "left out when the user says no";
    player.click("name", "OK");
}

namespace {

// A WAV file of `bytes` of noise: nothing a deflate can shrink.
void writeNoise(const QString& path, qint64 bytes) {
    QByteArray data(int(bytes), Qt::Uninitialized);
    std::uint32_t x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    QByteArray head = "RIFF";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            head += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        head += char(v & 0xFF);
        head += char(v >> 8);
    };
    u32(std::uint32_t(36 + data.size()));
    head += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    head += "data";
    u32(std::uint32_t(data.size()));
    writeFile(path, head + data);
}

} // namespace

TEST(BackupEndToEnd, ABackupOntoADiskThatFillsUpSaysWhatIsMissingAndLeavesNoArchive) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString base = dir.path(), studio = base + "/studio", small = base + "/small";
    QDir().mkpath(studio);
    QDir().mkpath(small);
    // A file system of 1 MB, smaller than the audio to back up.
    if (QProcess::execute("/usr/bin/mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", small}) != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (mount needs CAP_SYS_ADMIN)";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute("/usr/bin/umount", {at}); }
    } unmount{small};
    ASSERT_TRUE(Player::prepare(studio));
    writeFile(studio + "/sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\n"
                                  "PaletteIndex=Morning\r\nLanguage=English\r\n");
    writeNoise(studio + "/Audio_Sample/bed.wav", 3 * 1024 * 1024);
    writeFile(studio + "/palette.ini", "[Morning]\r\nPath_0=Audio_Sample/bed.wav\r\n");

    Player player;
    player.setScreen("1600x1000x24");
    ASSERT_TRUE(player.start(studio));
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btExport"); }));
    ASSERT_TRUE(player.click("name", "Backup"));
    ASSERT_TRUE(answerFileDialog(player, "Save As", small + "/set")) << "no save dialog";
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("description", "ckSRPalettefiles"); }));
    stillScreen(player); // the chooser laid out, its boxes where the click goes
    ASSERT_TRUE(player.click("description", "ckAccFile", 1, "Select items to backup"));
    ASSERT_TRUE(player.click("description", "btOK", 1, "Select items to backup"));
    ASSERT_TRUE(waitFor(60000, [&] { return player.showing("namepart", "The backup is incomplete"); }))
        << "the backup was not told incomplete";
    EXPECT_TRUE(player.showing("namepart", "Audio_Sample/bed.wav")) << "the missing file is not named";
    EXPECT_FALSE(player.showing("name", "Backup done."));
    ASSERT_TRUE(player.click("name", "OK"));
    EXPECT_FALSE(QFileInfo::exists(small + "/set.zip")) << "an archive without its audio was left";
    EXPECT_EQ(QDir(small).entryList(QDir::Files), QStringList()) << "something was left behind";
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}
