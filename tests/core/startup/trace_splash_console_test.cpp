#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QListWidget>

#include "core/startup/console_window.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_trace.h"
#include "core/vb_convert.h"
#include "core/widgets/window_utils.h"
#include "platform/ui/window_ops.h"
#include "tests/core/startup/qt_app.h"

namespace sr::startup {
namespace {

TEST(StartupTrace, LinesDurationsAndTotalInTheFileFormat) {
    struct Clock : TraceClock {
        int64_t ms() override { return now; }
        int64_t now = 1000;
    } clock;
    int64_t& now = clock.now;
    StartupTrace t(&clock);
    t.reset();
    t.fill("Start");
    now += 1234;
    t.fill("BASS");
    t.fill("sr.ini"); // same millisecond
    now += 5;
    t.fill("LoadSRini");
    EXPECT_EQ(t.text(), "0.000 : Start\r\n1.234 : BASS\r\n0.000 : sr.ini\r\n0.005 : LoadSRini\r\n");
    EXPECT_EQ(t.totalMs(), 1239);
    EXPECT_EQ(t.fileText(), t.text() + "\r\nSoftware loaded in 1.239 seconds\r\n");

    // A copy: the format is changed below and put back from it.
    const NumberFormat saved = numberFormat(); // NOLINT(performance-unnecessary-copy-initialization)
    SetNumberFormat({",", "."});
    EXPECT_EQ(secondsText(1234), "1,234");
    EXPECT_EQ(secondsText(1234567), "1.234,567");
    SetNumberFormat(saved);
    EXPECT_EQ(secondsText(1234567), "1,234.567");
}

TEST(Splash, BarWidthFollowsThePercentage) {
    EXPECT_FLOAT_EQ(splashBarTwips(0), 0.0f);
    EXPECT_FLOAT_EQ(splashBarTwips(18), 758.7f);
    EXPECT_FLOAT_EQ(splashBarTwips(100), 4215.0f);
}

TEST(Console, LayoutPutsFourEqualButtonsUnderTheList) {
    const ConsoleLayout l = consoleLayout(6000, 3000);
    EXPECT_EQ(l.list, QRect(120, 120, 5760, 3000 - 360 - 495));
    const int w = (5760 - 360) / 4;
    EXPECT_EQ(l.buttons[0], QRect(120, l.list.bottom() + 1 + 120, w, 495));
    EXPECT_EQ(l.buttons[1].left(), 120 + 120 + w);
    EXPECT_EQ(l.buttons[3].left() + w, l.list.left() + l.list.width()); // ends at the list's right edge
    EXPECT_EQ(l.buttons[2].left(), l.buttons[3].left() - 120 - w);
    for (const QRect& b : l.buttons)
        EXPECT_EQ(b.top(), l.buttons[0].top());
    EXPECT_EQ(consoleLayout(6002, 3000).buttons[0].width(), 1350); // 1350.5 rounds to even
}

TEST(Console, LinesPauseCopyAndUnload) {
    testing::ensureApp();
    UnloadConsole();
    Console("Bass : 2.4.0.0");
    ASSERT_NE(consoleWindow(), nullptr);
    EXPECT_FALSE(consoleWindow()->isVisible());
    Console("a\r\nb");
    Console("ends\r\n");
    Console("");
    EXPECT_EQ(consoleWindow()->lines(), (QStringList{"Bass : 2.4.0.0", "a", "b", "ends", "", ""}));
    EXPECT_EQ(consoleWindow()->list()->currentRow(), 5);
    EXPECT_TRUE(consoleWindow()->list()->selectedItems().isEmpty());

    consoleWindow()->setPaused(true);
    Console("dropped");
    Console("not cleared", -1);
    EXPECT_EQ(consoleWindow()->lines().size(), 6);
    consoleWindow()->setPaused(false);

    Console("Locked", -1);
    Console("x");
    Console("y");
    QApplication::clipboard()->setText("before");
    consoleWindow()->copyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "Locked\r\nx\r\ny");
    consoleWindow()->clear();
    QApplication::clipboard()->setText("before");
    consoleWindow()->copyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    ShowConsole();
    EXPECT_TRUE(ConsoleOpen());
    consoleWindow()->hide(); // Close keeps the lines and the open flag
    EXPECT_TRUE(ConsoleOpen());
    UnloadConsole();
    EXPECT_FALSE(ConsoleOpen());
    Console("new");
    EXPECT_EQ(consoleWindow()->lines(), QStringList{"new"});
    EXPECT_FALSE(ConsoleOpen()); // a write makes a console, only ShowConsole opens it

    ShowConsole();
    consoleWindow()->close(); // the close box unloads it: the next write finds a new, closed one
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(consoleWindow(), nullptr);
    EXPECT_FALSE(ConsoleOpen());
    Console("after");
    EXPECT_EQ(consoleWindow()->lines(), QStringList{"after"});
    EXPECT_FALSE(ConsoleOpen());
    UnloadConsole();
}

// The console stays above its owner and only its owner: neither showing it nor the windows that bring it up
// again after they open (through either top-most call) put it above every window of the desktop.
TEST(Console, StaysAboveItsOwnerOnly) {
    testing::ensureApp();
    UnloadConsole();
    QWidget owner;
    owner.show();
    ShowConsole(&owner);
    ConsoleWindow* c = consoleWindow();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isWindow());
    EXPECT_EQ(c->parentWidget(), &owner);
    EXPECT_FALSE(c->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(SetTopMostWindow(c, 1), 1);
    ui::setTopMost(c, true);
    EXPECT_FALSE(c->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(c->isVisible());
    // Other windows still take the flag.
    QWidget other;
    other.show();
    SetTopMostWindow(&other, 1);
    EXPECT_TRUE(other.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    UnloadConsole();
}

} // namespace
} // namespace sr::startup

#include "core/cimpulse.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::startup {
namespace {

TEST(ShippedLanguageFile, HoldsAUsableEnglishSection) {
    cImpulse ini(SR_SOURCE_DIR "/language/language_original.ini", "English");
    ini.LoadSectionNames();
    ASSERT_GE(ini.SectionCount(), 1);
    EXPECT_EQ(ini.SectionName(1), "English");
    EXPECT_FALSE(ini.ReadValue("mb_tmAnJin", 0, "", "").empty()); // the key that makes a section usable
    EXPECT_FALSE(ini.EntryNotFound());
}

} // namespace
} // namespace sr::startup
