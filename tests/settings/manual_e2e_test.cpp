// The manual from the real player under Xvfb: F1 shows the shortcut list and F1 there hands the desktop the
// manual page of the program folder (a stand-in for the desktop's opener records what it is given, so no
// browser is needed), a page that holds every chapter; without the page the player says where it should be.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>
#include <QUrl>

using namespace sr::e2e;

TEST(ManualEndToEnd, F1InTheShortcutListOpensTheShippedManualAndAMissingOneIsReported) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    // The desktop's opener: records its argument.
    QDir().mkpath(folder + "/opener");
    const QString record = folder + "/opened.txt";
    ASSERT_TRUE(
        writeFiles(folder + "/opener",
                   {{"xdg-open", ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n").toUtf8()}}));
    QFile::setPermissions(folder + "/opener/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Player player;
    player.setEnv("PATH", folder + "/opener:" + qEnvironmentVariable("PATH"));
    player.setEnv("XDG_CURRENT_DESKTOP", "");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";

    auto f1Twice = [&] {
        player.key("F1");
        if (!waitFor(15000, [&] { return player.showing("btHelp"); }))
            return false;
        player.key("F1");
        return true;
    };
    ASSERT_TRUE(f1Twice()) << "F1 did not show the shortcut list";
    ASSERT_TRUE(waitFor(15000, [&] { return !fileText(record).isEmpty(); }))
        << "nothing was handed to the desktop";
    const QString url = fileText(record).trimmed();
    const QString page = QUrl(url).isLocalFile() ? QUrl(url).toLocalFile() : url;
    EXPECT_EQ(QFileInfo(page).canonicalFilePath(), QFileInfo(folder + "/Stingrack.html").canonicalFilePath())
        << url.toStdString();
    const QString html = fileText(page);
    for (const char* chapter : {"id=\"start\"", "id=\"buttons\"", "id=\"palettes\"", "id=\"keys\"",
                                "id=\"midi\"", "id=\"live\"", "id=\"settings\"", "id=\"backup\""})
        EXPECT_TRUE(html.contains(QLatin1String(chapter))) << "the manual has no chapter " << chapter;
    for (const char* words : {"Hot", "MIDI control", "Backup", "Restore", "Remote location", "F11"})
        EXPECT_TRUE(html.contains(QLatin1String(words))) << words;

    // Without the page: a message that names it, and nothing handed to the desktop.
    QFile::remove(folder + "/Stingrack.html");
    QFile::remove(record);
    ASSERT_TRUE(f1Twice());
    EXPECT_TRUE(waitFor(15000, [&] {
        return player.showing("name", "The manual was not found:\n" + folder +
                                          "/Stingrack.html\n\nIt is shipped "
                                          "in the program folder; reinstall Stingrack to get it back.");
    })) << "no message for the missing manual";
    saveScreenshot(player.display(), artefact("manual_missing.png"));
    EXPECT_FALSE(QFileInfo::exists(record));
    player.key("Return");
}
