#pragma once
// Test helper: an error-report host that records what ErrorTrap asks of the windows.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/error_report_host.h"

namespace sr::testing {

struct RecordingHost : ErrorReportHost {
    bool visible = false;
    bool hideOnShow = true; // the user closes the window after each report
    int shown = 0;
    std::vector<std::string> stops, clipboard, eventLog;
    ReportWindowTexts lastTexts;
    std::vector<std::thread::id> threads;

    bool IsReportWindowVisible() const override { return visible; }
    std::function<void()> onStop; // runs inside StopProgram, as if during the stop message
    void StopProgram(const std::string& message) override {
        threads.push_back(std::this_thread::get_id());
        stops.push_back(message);
        if (onStop)
            onStop();
    }
    void CopyToClipboard(const std::string& text) override {
        threads.push_back(std::this_thread::get_id());
        clipboard.push_back(text);
    }
    void WriteEventLog(const std::string& notice) override { eventLog.push_back(notice); }
    void ShowReportWindow(const ReportWindowTexts& texts) override {
        threads.push_back(std::this_thread::get_id());
        ++shown;
        lastTexts = texts;
        visible = !hideOnShow;
    }
};

} // namespace sr::testing
