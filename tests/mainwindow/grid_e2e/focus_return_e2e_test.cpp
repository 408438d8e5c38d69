// Keyboard focus after a window closes, in the real player under Xvfb and openbox: the windows the settings
// dialog opens (the audio-devices window, the shortcut list, the minimal-view editor) give the focus back
// to the settings dialog when they close, and the settings dialog gives it back to the main window, whose
// keys then act without a click. The main window never holds the focus on the way from one window to the
// next: a key pressed then would act there.
#include <QTemporaryDir>
#include <algorithm>

#include "tests/support/e2e/e2e_harness.h"

using namespace sr::e2e;

namespace {

QString activeWindowName(Player& player) {
    return run("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, player.env()).trimmed();
}

// The windows the window manager makes active from the spy's start on, as X ids, the one active at the
// start first.
class ActiveWindows {
public:
    explicit ActiveWindows(const Player& player) {
        m_spy.setProcessEnvironment(player.env());
        m_spy.start("/usr/bin/xprop", {"-root", "-spy", "_NET_ACTIVE_WINDOW"});
        m_started = waitFor(15000, [&] { return !ids().empty(); });
    }
    ~ActiveWindows() {
        m_spy.kill();
        m_spy.waitForFinished(5000);
    }
    bool started() const { return m_started; }
    std::vector<qulonglong> ids() {
        m_spy.waitForReadyRead(0);
        m_out += QString::fromLatin1(m_spy.readAllStandardOutput());
        std::vector<qulonglong> found;
        for (const QString& line : m_out.left(m_out.lastIndexOf('\n') + 1).split('\n', Qt::SkipEmptyParts))
            found.push_back(line.section('#', 1).trimmed().toULongLong(nullptr, 16));
        return found;
    }
    // Whether `id` became active after the start.
    bool activated(qulonglong id) {
        const std::vector<qulonglong> all = ids();
        return !all.empty() && std::find(all.begin() + 1, all.end(), id) != all.end();
    }

private:
    QProcess m_spy;
    QString m_out;
    bool m_started = false;
};

} // namespace

TEST(FocusReturnEndToEnd, AWindowClosedGivesTheFocusBackToTheWindowBelowIt) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/alpha.wav", "synth", "30",
                         "sine", "440", "vol", "0.4"});
    ASSERT_TRUE(
        writeFiles(folder, {{"palette.ini", "[A]\r\nPath_0=alpha.wav\r\n"},
                            {"sr.ini", "[Settings]\r\nSealed=0\r\nLanguage=English\r\nPaletteIndex=A\r\n"
                                       "ConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }));
    // The one click of the test: the jingle that Space replays.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 300; }));
    player.key("Escape");
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 600; }));
    const QString mainName = activeWindowName(player);
    const qulonglong mainId = player.window().toULongLong();

    const QString settings = "Configuration settings";
    struct Case {
        const char* opener; // on the settings dialog
        const char* shows;  // a control of the window it opens
        const char* title;
        const char* close; // that window's closing button
        const char* tab;   // the settings tab the opener stands on (none: below the tabs)
    } cases[] = {{"btDevices", "ckDeviceSingle", "Audio devices", "btOK", "Audio"},
                 {"btHelp", "btHelp", "List of keyboard shortcuts", "btOK", nullptr},
                 {"btMVButtons", "btReset", "Minimal view elements", "btClose", "Interface"}};
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return activeWindowName(player).contains(settings); }))
        << "F2 gave the focus to " << activeWindowName(player).toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        if (c.tab) {
            ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", c.tab, settings); })) << c.tab;
        }
        ActiveWindows opening(player);
        ASSERT_TRUE(opening.started());
        ASSERT_TRUE(player.press("description", c.opener, settings)) << "no " << c.opener;
        // By its title: on the way no window, or another one, may be active for a moment.
        EXPECT_TRUE(waitFor(30000, [&] { return activeWindowName(player).contains(c.title); }))
            << c.opener << " left the focus on \"" << activeWindowName(player).toStdString() << "\"";
        EXPECT_FALSE(opening.activated(mainId)) << "the main window had the focus on the way";
        const QString opened = activeWindowName(player);
        ASSERT_TRUE(opened.contains(c.title)) << opened.toStdString();
        ActiveWindows closing(player);
        ASSERT_TRUE(closing.started());
        ASSERT_TRUE(player.press("description", c.close, opened))
            << "no " << c.close << " on " << opened.toStdString();
        EXPECT_TRUE(waitFor(30000, [&] { return activeWindowName(player).contains(settings); }))
            << "after " << opened.toStdString() << " closed the focus is on \""
            << activeWindowName(player).toStdString() << "\"";
        EXPECT_FALSE(closing.activated(mainId)) << "the main window had the focus on the way back";
    }
    // The settings dialog takes F2 itself and closes; the main window's keys act again.
    player.key("F2");
    EXPECT_TRUE(waitFor(15000, [&] { return activeWindowName(player) == mainName; }))
        << "after the settings dialog closed the focus is on \"" << activeWindowName(player).toStdString()
        << "\"";
    expectKeysAlive(player, folder, "the settings dialog closed");
    saveScreenshot(player.display(), artefact("focus_return_e2e.png"));
    ASSERT_TRUE(player.press("btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000));
}
