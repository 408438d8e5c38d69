// The reload after a restore, step by step as the restored items ask for it, and the close guard that
// holds the main window's close while a run goes on.
#include "backup/close_guard.h"
#include "backup/restore_reload.h"
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <string>
#include <vector>

using namespace sr::backup;

namespace {

// Writes each reload call down as a word in one list, so a test can compare which calls came and
// in what order. Calls that carry a palette name include it in the word.
struct Recorder final : RestoreReload {
    std::vector<std::string> steps;
    // The name checkStoredPalette hands back. The expected "select Morning" and "open Morning"
    // show that this result, and no other name, is passed on.
    std::string stored = "Morning";
    void step(const std::string& s) { steps.push_back(s); }
    void reloadHotJingleNames() override { step("hotJingleNames"); }
    void reloadPaletteNames() override { step("paletteNames"); }
    void refreshEffectsPresets() override { step("effectsPresets"); }
    void refreshDialogPresets() override { step("dialogPresets"); }
    void reloadStreamList() override { step("streamList"); }
    void reloadAnnounceSound() override { step("announceSound"); }
    void refreshPaletteList() override { step("paletteList"); }
    void showFirstStopTab() override { step("firstTab"); }
    void putSettingsWindowAside() override { step("settingsAside"); }
    void reloadSettings() override { step("settings"); }
    void reloadMainWindow() override { step("mainWindow"); }
    void reloadMidiPresets() override { step("midiPresets"); }
    std::string checkStoredPalette() override {
        step("checkPalette");
        return stored;
    }
    void selectPalette(const std::string& p) override { step("select " + p); }
    void openPalette(const std::string& p) override { step("open " + p); }
    void bringMainWindowToFront() override { step("front"); }
};

// The eleven steps that follow whatever was restored, even nothing. paletteList stands here twice
// on purpose: once at the start and again after the MIDI presets, before the stored palette is
// checked, selected and opened.
const std::vector<std::string> kAlways = {"paletteList",    "firstTab",     "settingsAside", "settings",
                                          "mainWindow",     "midiPresets",  "paletteList",   "checkPalette",
                                          "select Morning", "open Morning", "front"};

// Takes its list by value, so the common steps are appended to a copy and kAlways stays unchanged
// for the next case.
std::vector<std::string> withAlways(std::vector<std::string> first) {
    first.insert(first.end(), kAlways.begin(), kAlways.end());
    return first;
}

TEST(RestoreReload, EachRestoredItemReloadsWhatReadsItBeforeTheProgramReloadsInOrder) {
    BackupItems all;
    all.config = all.midiPresets = all.account = all.timeAnnounceFile = all.fxPresets = all.dispPresets =
        all.hotJingles = all.palette = all.paletteFiles = all.urls = true;
    BackupItems announceOnly;
    announceOnly.timeAnnounceFile = true; // without sr.ini its key still names the old sound
    BackupItems presets;
    presets.fxPresets = presets.dispPresets = true;
    struct Case {
        const char* name;
        BackupItems items;
        std::vector<std::string> steps;
    };
    // Item-specific steps come first, then the common ones: "presets" expects 2 + 11 = 13 entries
    // and "everything" 6 + 11 = 17. A new reload step needs its place in these lists or in
    // kAlways.
    const std::vector<Case> cases = {
        {"nothing", {}, withAlways({})},
        {"everything", all,
         withAlways({"hotJingleNames", "paletteNames", "effectsPresets", "dialogPresets", "streamList",
                     "announceSound"})},
        {"announce file without sr.ini", announceOnly, withAlways({})},
        {"presets", presets, withAlways({"effectsPresets", "dialogPresets"})},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps the steps of one from running into the next.
        Recorder r;
        ReloadAfterRestore(c.items, r);
        // Whole lists are compared, so a missing, extra, repeated or misplaced step fails.
        EXPECT_EQ(r.steps, c.steps) << c.name;
    }
}

// Counts what the guard asks of its host and returns scripted answers. It does not own the window,
// and nothing here really exits or closes, so the test can go on after either call.
struct Host final : CloseGuardHost {
    QWidget* main = nullptr;
    bool session = false, exitsQuietly = true;
    int cancels = 0, exits = 0, closes = 0;
    QObject* mainWindow() override { return main; }
    void cancelRun() override { ++cancels; }
    bool sessionEnding() override { return session; }
    bool exitWithoutQuestion() override {
        ++exits;
        return exitsQuietly;
    }
    void closeMainWindow() override { ++closes; }
};

// Sends a close to `w` through the application, as the window manager's would go; true when it was let
// through to the window.
bool sendClose(QWidget& w) {
    // A QCloseEvent starts out accepted and sendEvent delivers it before returning, so the flag
    // read afterwards is false only if something on the way ignored the event.
    QCloseEvent e;
    QCoreApplication::sendEvent(&w, &e);
    return e.isAccepted();
}

class BackupCloseGuard : public ::testing::Test {
protected:
    void SetUp() override {
        host.main = &main;
        // Installed on the application, the filter sees the events of all its widgets, `other`
        // included, so the guard itself must tell which window a close is meant for.
        qApp->installEventFilter(&guard);
        // From here message boxes are recorded instead of waiting for a click that would never
        // come; clearing drops calls left by an earlier test.
        sr::ui::MsgBoxScript::enable();
        sr::ui::MsgBoxScript::clear();
    }
    void TearDown() override {
        qApp->removeEventFilter(&guard);
        sr::ui::MsgBoxScript::disable();
    }
    // Several rounds, because handling one queued event may queue another. Counts that depend on
    // deferred work are read only after this.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QWidget main, other;
    Host host;
    // Declared after the host it refers to, so it is built later and destroyed earlier.
    CloseGuard guard{host};
};

TEST_F(BackupCloseGuard, ACloseOutsideARunOrOfAnotherWindowGoesThrough) {
    EXPECT_TRUE(sendClose(main));
    guard.setRunning(true);
    EXPECT_TRUE(sendClose(other));
    // The end of a run with no close held back must not bring a close of its own, which the zero
    // count of closes below confirms.
    guard.setRunning(false);
    settle();
    EXPECT_EQ(host.cancels, 0);
    EXPECT_EQ(host.closes, 0);
}

TEST_F(BackupCloseGuard, ACloseDuringARunCancelsItAndComesAgainOnceItHasReturned) {
    struct Case {
        const char* name;
        bool session, exitsQuietly;
        int exits, closes;
    };
    // The last two columns are the expected calls. A user's close never tries the quiet exit and
    // closes once; at the session's end the quiet exit is tried once, and the window is closed
    // only if that was refused.
    const std::vector<Case> cases = {
        {"the user's close", false, true, 0, 1},
        {"the session's end", true, true, 1, 0},
        {"the session's end, the quiet exit refused", true, false, 1, 1},
    };
    for (const Case& c : cases) {
        // Assigned in place, so the guard's reference stays good while the counters return to 0.
        // This also clears the window pointer, which has to be set again before a close is sent.
        host = Host{};
        host.main = &main;
        host.session = c.session;
        host.exitsQuietly = c.exitsQuietly;
        guard.setRunning(true);
        EXPECT_FALSE(sendClose(main)) << c.name;
        EXPECT_FALSE(sendClose(main)) << c.name; // a second close while it winds down is held too
        // Each held close asks for the cancel again, so cancelRun has to bear repeated calls; the
        // two closes still lead to a single one at the end.
        EXPECT_EQ(host.cancels, 2) << c.name;
        guard.tell("Backup finished");
        EXPECT_TRUE(sr::ui::MsgBoxScript::calls().empty()) << c.name << ": nobody waits for the message";
        settle();
        // Events have been processed by now, so a repeated close queued too early, while the run
        // was still on the stack, would show up here.
        EXPECT_EQ(host.closes, 0) << c.name << ": not before the run has returned";
        guard.setRunning(false);
        settle();
        EXPECT_EQ(host.exits, c.exits) << c.name;
        EXPECT_EQ(host.closes, c.closes) << c.name;
        // Once it has closed the guard is back at rest: the next run's message shows.
        guard.tell("Restore finished");
        // The assertion stops the test before the first entry of an empty list could be read.
        ASSERT_EQ(sr::ui::MsgBoxScript::calls().size(), 1u) << c.name;
        EXPECT_EQ(sr::ui::MsgBoxScript::calls()[0].prompt, "Restore finished");
        // Without this the recorded message would fail the next case's check that nothing was
        // shown.
        sr::ui::MsgBoxScript::clear();
    }
}

} // namespace
