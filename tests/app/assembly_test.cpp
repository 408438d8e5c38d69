// The player's own assembly, started in a fresh program folder offscreen on the silent device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/assembly.h"
#include "app/placeholders.h"
#include "core/config/load_hooks.h"
#include "core/startup/startup_main.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends "Struct.name" for each name of a declarator list "a, b, c".
void addNames(std::vector<std::string>& names, const std::string& structName, const std::string& declarators) {
    std::stringstream list(declarators);
    for (std::string n; std::getline(list, n, ',');) {
        n.erase(0, n.find_first_not_of(" \n"));
        n.erase(n.find_last_not_of(" \n") + 1);
        names.push_back(structName + "." + n);
    }
}

// The callable and pointer members of `structName` as its header declares them.
std::vector<std::string> declaredMembers(const std::string& header, const std::string& structName) {
    std::string text = readFile(std::string(SR_SOURCE_DIR) + "/" + header);
    const auto begin = text.find("struct " + structName + " {");
    EXPECT_NE(begin, std::string::npos) << structName;
    const auto end = text.find("\n};", begin);
    std::string body = text.substr(begin, end - begin);
    body = std::regex_replace(body, std::regex("//[^\n]*"), "");
    std::vector<std::string> names;
    static const std::regex fn(R"(std::function<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>\s*([^;]+);)");
    for (std::sregex_iterator it(body.begin(), body.end(), fn), e; it != e; ++it) {
        addNames(names, structName, (*it)[1].str());
    }
    static const std::regex ptr(R"((\w+)\s*\*\s*(\w+)\s*=\s*nullptr;)");
    for (std::sregex_iterator it(body.begin(), body.end(), ptr), e; it != e; ++it)
        names.push_back(structName + "." + (*it)[2].str());
    static const std::regex shared(R"(SharedValue<[^>]*>\s*([^;]+);)");
    for (std::sregex_iterator it(body.begin(), body.end(), shared), e; it != e; ++it) {
        addNames(names, structName, (*it)[1].str());
    }
    return names;
}

// The README's list of placeholders.
std::vector<std::string> readmePlaceholders() {
    const std::string text = readFile(std::string(SR_SOURCE_DIR) + "/README.md");
    const auto at = text.find("### Placeholders in the assembled player");
    EXPECT_NE(at, std::string::npos);
    std::stringstream lines(text.substr(at));
    std::vector<std::string> out;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line.rfind("#", 0) == 0)
            break;
        if (line.rfind("- ", 0) == 0)
            out.push_back(line.substr(2));
    }
    return out;
}

class Assembly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_assembly";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        const QString bin = QStringLiteral(SR_BIN_DIR);
        QFile::copy(bin + "/libsraudio.so", folder->filePath("libsraudio.so"));
        QFile::copy(bin + "/language_original.ini", folder->filePath("language_original.ini"));
        QDir().mkpath(folder->filePath("Fonts"));
        for (const QString& f : QDir(bin + "/Fonts").entryList(QDir::Files))
            QFile::copy(bin + "/Fonts/" + f, folder->filePath("Fonts/" + f));
        sr::app::AssemblePlayer();
        sr::config::loadHooks().threadLocale = [] { return 1033; };
        result = sr::startup::Main({}, folder->path().toStdString());
        QCoreApplication::processEvents();
    }
    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline sr::startup::StartResult result{};
};

TEST_F(Assembly, StartsWithEveryInterfaceBound) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    const auto unbound = sr::app::UnboundInterfaces();
    std::string list;
    for (const auto& n : unbound)
        list += n + "\n";
    EXPECT_TRUE(unbound.empty()) << list;
}

TEST_F(Assembly, ChecksEveryMemberTheTablesDeclare) {
    const auto checked = sr::app::CheckedInterfaces();
    const std::set<std::string> have(checked.begin(), checked.end());
    const std::pair<const char*, const char*> tables[] = {
        {"core/core_hooks.h", "CoreHooks"},           {"core/startup/startup_hooks.h", "StartupHooks"},
        {"core/config/load_hooks.h", "LoadHooks"},    {"core/config/settings_save.h", "SaveHooks"},
        {"audio/engine_links.h", "EngineLinks"},      {"audio/palette_links.h", "PaletteLinks"},
        {"mainwindow/grid_state.h", "GridLinks"},     {"mainwindow/grid_state.h", "GridMidi"},
        {"mainwindow/layout_stages.h", "SettingsDialogLayout"}, {"language/main_window_texts.h", "MainTextState"},
    };
    for (const auto& [header, table] : tables) {
        const auto declared = declaredMembers(header, table);
        EXPECT_FALSE(declared.empty()) << table;
        for (const auto& member : declared)
            EXPECT_TRUE(have.count(member)) << member << " is declared but not checked";
    }
}

TEST_F(Assembly, PlaceholdersAreTheReadmeList) {
    auto program = sr::app::PlaceholderNames();
    auto readme = readmePlaceholders();
    std::sort(program.begin(), program.end());
    std::sort(readme.begin(), readme.end());
    EXPECT_EQ(program, readme);
}

} // namespace
