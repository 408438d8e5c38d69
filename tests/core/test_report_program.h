#pragma once
// The error report's program for a test: it records the sends, the forum opens, the closes after
// Cancel, the stop message and the end, and has no exit of its own to run.
#include <string>

#include "core/widgets/error_report_window.h"

namespace sr::testing {

struct TestReportProgram : ErrorReportProgram {
    void sendReport(const std::string& topic, const std::string& message) override {
        sentTopic = topic;
        sentMessage = message;
    }
    void openForum() override { ++forumOpens; }
    void beforeKill() override { ++kills; }
    void endProgram() override { ended = true; }
    bool exitWithoutQuestion() override { return false; }
    void showStopMessage(QWidget*, const std::string& message) override { stopMessage = message; }

    std::string sentTopic, sentMessage, stopMessage;
    int forumOpens = 0;
    int kills = 0;
    bool ended = false;
};

} // namespace sr::testing
