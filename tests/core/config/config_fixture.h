#pragma once
// A program folder of its own for each test, with the INI objects bound to it and the settings in
// their default state.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/config/account_file.h"
#include "core/config/ini_binding.h"
#include "core/config/load_hooks.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_load.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/error_report_host.h"
#include "core/error_trap.h"
#include "core/error_trap_state.h"
#include "platform/os/atomic_file.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/test_load_hooks.h"

namespace sr::config::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The keys of the file's lines in order ("key" of "key=value"), section headers left out.
inline std::vector<std::string> keysOf(const std::string& bytes) {
    std::vector<std::string> keys;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos && line.front() != '[')
            keys.push_back(line.substr(0, eq));
    }
    return keys;
}

// A reversible stand-in for the per-user protection that never contains the clear text.
class FakeProtector : public DataProtector {
public:
    bool refuse = false;
    std::optional<std::string> protect(const std::string& clear) override {
        std::string out = "K";
        for (char c : clear)
            out += static_cast<char>(c ^ 0x5A);
        return out;
    }
    std::optional<std::string> unprotect(const std::string& p) override {
        if (refuse || p.empty() || p[0] != 'K')
            return std::nullopt;
        std::string out;
        for (std::size_t i = 1; i < p.size(); ++i)
            out += static_cast<char>(p[i] ^ 0x5A);
        return out;
    }
};

// Counts the atomic rewrites of each file (by name) while it lives.
class RewriteCounter {
public:
    RewriteCounter() {
        counts().clear();
        sr::os::testing::SetBeforeRenameHook([](const std::string&, const std::string& target) {
            ++counts()[target.substr(target.find_last_of('/') + 1)];
            return true;
        });
    }
    ~RewriteCounter() { sr::os::testing::SetBeforeRenameHook(nullptr); }
    int of(const std::string& name) const { return counts().count(name) ? counts()[name] : 0; }

private:
    static std::map<std::string, int>& counts() {
        static std::map<std::string, int> c;
        return c;
    }
};

// Takes each report of the error handler apart into its site and what the error said.
class ReportRecorder : public ErrorReportHost {
public:
    std::vector<std::string> sites, texts;

    bool IsReportWindowVisible() const override { return false; }
    void StopProgram(const std::string&) override {}
    void CopyToClipboard(const std::string& report) override {
        sites.push_back(line(report, "Function: "));
        texts.push_back(line(report, "Error Description: "));
    }
    void WriteEventLog(const std::string&) override {}
    void ShowReportWindow(const ReportWindowTexts&) override {}

private:
    static std::string line(const std::string& report, const std::string& label) {
        const auto from = report.find(label);
        if (from == std::string::npos)
            return {};
        const auto start = from + label.size();
        return report.substr(start, report.find("\r\n", start) - start);
    }
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
        BindIniObjects(*freshRun, m_folder);
        m_load.fonts = {"DejaVu Sans"};
        applyDefaults(settings(), *freshRun, false, m_load);
        m_errorTrap->host = &m_recorder;
        m_errorCountBefore = ErrorCount;
        ErrorCount = 0; // the reports of earlier tests must not reach the stop
    }
    void TearDown() override {
        ErrorCount = m_errorCountBefore;
        setDataProtector(nullptr);
    }

    // The settings the test hands the load, the save and the defaults.
    Settings& settings() { return *freshSettings; }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    std::string srIni() const { return readFile(path("sr.ini")); }
    // A key of sr.ini's settings as the run's INI object reads it.
    std::string fileValue(const std::string& key) {
        return freshRun->SRini.ReadValue(key, 0, "", "<missing>");
    }
    void setSrIni(const std::string& lines) { writeFile(path("sr.ini"), "[Settings]\r\n" + lines); }

    QTemporaryDir m_dir;
    std::string m_folder;
    sr::testing::FreshErrorTrap m_errorTrap;
    ReportRecorder m_recorder;
    std::int16_t m_errorCountBefore = 0;
    std::vector<std::string>& m_reports = m_recorder.sites;
    std::vector<std::string>& m_reportTexts = m_recorder.texts; // what each report says
    sr::testing::FreshRunState freshRun;
    sr::testing::FreshSettings freshSettings;
    sr::testing::TestSaveHooks m_save;
    sr::testing::TestLoadHooks m_load;
};

} // namespace sr::config::testing
