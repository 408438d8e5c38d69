// The real player under Xvfb and openbox, started under a French locale: the settings dialog (F2) shows
// French texts on each of its tabs and controls, its lists hold French items, and the jingle search
// window shows its French keyboard.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

struct Expect {
    const char* control;
    const char* text;
};

} // namespace

TEST(LanguageEndToEnd, AFrenchPlayerShowsTheSettingsDialogAndTheSearchWindowInFrench) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(
        writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=0\r\n"
                                       "DisplayJingleSearch=1\r\nMIDIEnabled=0\r\n"}}));
    Player player;
    player.setScreen("1600x1000x24");
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        player.setEnv(name, "fr_FR.UTF-8");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btSearch"); })) << "no search button";

    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("lblDDformat"); }))
        << "F2 shows the dialog on its display tab";
    // Each tab by its French caption, with a few of its controls.
    struct Tab {
        const char* caption; // nullptr: the tab the dialog opened on
        const char* shown;   // a control that shows once the tab is up
        std::vector<Expect> expect;
        const char* shot;
    };
    const Tab tabs[] = {
        {nullptr,
         "lblDDformat",
         {{"lblDDformat", "Date"},
          {"ckDisPalName", "Nom de la palette affiché"},
          {"cmbBlinkTarget", "Sur l'affichage et les barres de temps restant"},
          {"btAddDISPpreset", "Ajouter"},
          {"ckMIDIEnable(0)", "Activé"},
          {"btOK", "Fermer"},
          {"btHelp", "Aide"}},
         "language_settings_display.png"},
        {"Audio",
         "lblGenVol",
         {{"lblSampleDirLab", "Dossier par défaut des nouveaux jingles"},
          {"ckAutoSave", "Enregistrer aussitôt les changements de palette"},
          {"btExport", "Sauvegarder"},
          {"btPurge", "Purger"},
          {"cmbProcPrio", "Normale"}},
         "language_settings_audio.png"},
        {"Interface",
         "lblOverallApp",
         {{"lblOverallApp", "Apparence générale"},
          {"ckOnTop", "Toujours au premier plan"},
          {"lblCol(8)", "Annonce horaire"},
          // What the scrolled panel shows; the rows below its view are not on the bus.
          {"ckCenterLstPal", "Centrer la palette choisie"}},
         "language_settings_interface.png"},
        {"Assistance",
         "btResetSett",
         {{"btResetSett", "Réinitialiser les réglages"}},
         "language_settings_support.png"},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.caption ? tab.caption : "first tab");
        if (tab.caption) {
            ASSERT_TRUE(waitFor(10000, [&] { return player.click("name", QString::fromUtf8(tab.caption)); }))
                << "no tab named " << tab.caption;
            ASSERT_TRUE(waitFor(10000, [&] { return player.showing(tab.shown); }));
        }
        for (const Expect& e : tab.expect) {
            QString seen;
            EXPECT_TRUE(
                waitFor(5000, [&] { return (seen = player.text(e.control)) == QString::fromUtf8(e.text); }))
                << e.control << " shows \"" << seen.toStdString() << "\"";
        }
        stillScreen(player);
        saveScreenshot(player.display(), artefact(tab.shot));
    }
    // The first tab's caption ends in a blank, as its design caption does.
    EXPECT_TRUE(player.showing("name", QStringLiteral("Affichage & MIDI ")));
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("lblDDformat"); })) << "Close hides the dialog";

    // The search window: its keyboard in the French layout, its Esc key in French.
    ASSERT_TRUE(player.click("description", "btSearch"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btKbEsc"); }))
        << "the search window never showed";
    for (const Expect& e : {Expect{"btKb(0)", "A"}, Expect{"btKb(1)", "Z"}, Expect{"btKb(10)", "Q"},
                            Expect{"btKb(20)", "W"}, Expect{"btKbEsc", "ÉCHAP"}})
        EXPECT_EQ(player.text(e.control).toStdString(), e.text) << e.control;
    stillScreen(player);
    saveScreenshot(player.display(), artefact("language_search.png"));
    ASSERT_TRUE(player.click("description", "btKbEsc"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btKbEsc"); }));

    EXPECT_TRUE(player.click("description", "btExit") && player.app().waitForFinished(20000));
}
