/*
 * Checks the small system services by catching their output before it leaves the process, or by
 * asking for a computed value. The event log and the shell opener each take a test hook; the hooks
 * are plain functions, so they record into file-level vectors, and each is taken out again right
 * after use. The clipboard goes through Qt and needs an application object.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/os/clipboard.h"
#include "platform/os/event_log.h"
#include "platform/os/process_priority.h"
#include "platform/os/shell_open.h"

namespace {

std::vector<std::pair<std::string, std::string>> g_entries;
void Sink(const std::string& source, const std::string& text) {
    g_entries.emplace_back(source, text);
}
std::vector<std::string> g_opened;
void Recorder(const std::string& target) {
    g_opened.push_back(target);
}

TEST(OsServices, EventLogSinkReceivesEntries) {
    sr::os::testing::SetEventLogSink(&Sink);
    sr::os::WriteEventLog("Stingrack", "line one\r\nline two");
    sr::os::testing::SetEventLogSink(nullptr);
    ASSERT_EQ(g_entries.size(), 1u);
    EXPECT_EQ(g_entries[0].first, "Stingrack");
    EXPECT_EQ(g_entries[0].second, "line one\r\nline two");
}

TEST(OsServices, PriorityClassesMapToNiceLevels) {
    // 32768 and -32768 are the same 16 bits, 0x8000, read as unsigned and as signed, so both give
    // -5. The unknown class 7 falls back to 0.
    struct Case {
        int priorityClass, nice;
    } cases[] = {{32, 0}, {64, 19}, {128, -10}, {16384, 5}, {-32768, -5}, {32768, -5}, {7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sr::os::NiceLevelForPriorityClass(c.priorityClass), c.nice) << c.priorityClass;
}

TEST(OsServices, ShellOpenTakesArgumentsAsTheyAre) {
    sr::os::testing::SetShellOpenRecorder(&Recorder);
    EXPECT_TRUE(sr::os::ShellOpenTarget("/tmp/a \"b\" $c;.pdf"));
    sr::os::testing::SetShellOpenRecorder(nullptr);
    EXPECT_EQ(g_opened, std::vector<std::string>{"/tmp/a \"b\" $c;.pdf"});
}

TEST(OsServices, ClipboardHoldsText) {
    // This has to come before the application is created, since it checks that the call reports
    // failure without one.
    EXPECT_FALSE(sr::os::SetClipboardText("no application yet"));
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so the variable must be
    // set first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    EXPECT_TRUE(sr::os::SetClipboardText("Version: 1.0.0\r\nÉlégie"));
    EXPECT_EQ(sr::os::ClipboardText(), "Version: 1.0.0\r\nÉlégie");
}

} // namespace
