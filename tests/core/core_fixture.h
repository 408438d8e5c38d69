#pragma once
// Test fixture for core services: a private program folder, a language file, a recording error host
// and a high error limit, so that a test can check which site reported an error.
#include <gtest/gtest.h>

#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "core/vb_convert.h"
#include "tests/core/recording_host.h"
#include "tests/platform/ini/ini_test_util.h"
#include "tests/support/test_core_hooks.h"

namespace sr::testing {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetNumberFormat({".", ","});
        SetProgramFolder(dir.path());
        LanguageIni().SetFileName(dir.file("language.ini"));
        LanguageIni().SetSection("English");
        ErrorCount = 0;
        ErrorCountMax = 1000;
        ErrorReportTopic.clear();
        SetErrorReportHost(&host);
        core.clock = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    }
    void TearDown() override {
        SetErrorReportHost(nullptr);
        ErrorCountMax = 4;
    }
    void WriteLanguage(const std::string& body) { WriteBytes(dir.file("language.ini"), body); }
    // The site of the last report, "" when none came since the last call.
    std::string TakeReportedSite() {
        std::string topic = ErrorReportTopic;
        ErrorReportTopic.clear();
        auto a = topic.find(':');
        auto b = topic.find(':', a + 1);
        return a == std::string::npos || b == std::string::npos ? std::string()
                                                                : topic.substr(a + 1, b - a - 1);
    }

    TempFolder dir;
    RecordingHost host;
    TestCoreHooks core;
};

} // namespace sr::testing
