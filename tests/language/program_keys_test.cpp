// Every key the program looks up in the language table, found in its sources and in its computed key
// lists, exists in both sections of the shipped language_original.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/status_icon.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::set<std::string>> shippedSections() {
    std::ifstream in(SR_SOURCE_DIR "/language/language_original.ini", std::ios::binary);
    std::map<std::string, std::set<std::string>> out;
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind('[', 0) == 0)
            section = line.substr(1, line.size() - 2);
        else if (!section.empty() && !line.empty() && line[0] != ';' && line.find('=') != std::string::npos)
            out[section].insert(line.substr(0, line.find('=')));
    }
    return out;
}

// The keys of the language table's blocks, which read them from tables of rows: a row's key opens the
// row ({"key", {targets...}}), a helper takes it after the targets (plain(t, "key", ...)), a list of keys
// is an array named ...Keys.
std::map<std::string, std::string> keysInLanguageTables(const std::string& text, const std::string& where) {
    static const std::regex row(R"re(\{\s*"([A-Za-z][A-Za-z0-9_]*)"\s*,\s*\{)re");
    // A stem joined to a number ("sTabSt" + tab) is no key; such keys are listed by the test.
    static const std::regex helper(R"re(\w+\(\s*t\s*,\s*"([A-Za-z][A-Za-z0-9_]*)"(?!\s*\+))re");
    static const std::regex keyArray(R"re(Keys\[\]\s*=\s*\{([^}]*)\})re");
    static const std::regex literal(R"lit("([A-Za-z][A-Za-z0-9_]*)")lit");
    std::map<std::string, std::string> keys;
    for (const std::regex* re : {&row, &helper})
        for (std::sregex_iterator it(text.begin(), text.end(), *re), e; it != e; ++it)
            keys.emplace((*it)[1].str(), where);
    for (std::sregex_iterator it(text.begin(), text.end(), keyArray), e; it != e; ++it) {
        const std::string list = (*it)[1].str();
        for (std::sregex_iterator k(list.begin(), list.end(), literal), ke; k != ke; ++k)
            keys.emplace((*k)[1].str(), where);
    }
    return keys;
}

// The text of a call's arguments up to the comma that ends the first.
std::string firstArgument(const std::string& args) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (c == '"' && (i == 0 || args[i - 1] != '\\'))
            quoted = !quoted;
        else if (!quoted && (c == '(' || c == '{'))
            ++depth;
        else if (!quoted && (c == ')' || c == '}'))
            --depth;
        else if (!quoted && depth == 0 && c == ',')
            return args.substr(0, i);
    }
    return args;
}

// Literal keys passed to the language lookups in the program's own sources (key -> first file).
std::map<std::string, std::string> keysInSources() {
    static const std::regex call(
        R"re(\b(?:LangText|LangTextOr|LangTextOfLanguage|LanguageIniText|LanguageText|askYes)\(([^;]*?)\))re"
        R"re(|\b(?:links\.|paletteLinks\(\)\.)Text\(([^;]*?)\))re"
        R"re(|(?:^|[^.\w])(?:text|ask|AskOverDialog|loopCaption|hintText)\(\s*("[^"]*")\s*[,)])re"
        R"re(|LanguageIni\(\)\.ReadValue\(\s*("[^"]*"))re");
    static const std::regex literal(R"lit("([A-Za-z][A-Za-z0-9_-]*)"(?!\s*\+))lit");
    std::map<std::string, std::string> keys;
    for (const char* folder : {"app", "audio", "core", "language", "mainwindow", "midi", "editing", "effects",
                               "live", "settings", "backup", "online"}) {
        const fs::path root = fs::path(SR_SOURCE_DIR) / folder;
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream in(entry.path());
            std::stringstream s;
            s << in.rdbuf();
            const std::string text = s.str();
            const std::string where = entry.path().lexically_relative(SR_SOURCE_DIR).string();
            for (std::sregex_iterator it(text.begin(), text.end(), call), e; it != e; ++it)
                for (int g = 1; g <= 4; ++g) {
                    // The lookups' key is their first argument; a built-in text after it is no key.
                    const std::string args = g == 1 ? firstArgument((*it)[g].str()) : (*it)[g].str();
                    for (std::sregex_iterator k(args.begin(), args.end(), literal), ke; k != ke; ++k)
                        keys.emplace((*k)[1].str(), where);
                }
            if (std::string_view(folder) == "language")
                for (const auto& [key, file] : keysInLanguageTables(text, where))
                    keys.emplace(key, file);
        }
    }
    return keys;
}

TEST(ProgramLanguageKeys, EveryKeyTheProgramReadsIsInBothShippedSections) {
    auto keys = keysInSources();
    ASSERT_GT(keys.size(), 30u) << "the source scan found too few lookups to be the program's";
    // Keys the program computes: the audio library's error names and the live-source error keys.
    for (int code = -1; code <= 60; ++code) {
        std::string name = sr::BassErrName(std::int16_t(code));
        name.erase(name.find_last_not_of(' ') + 1); // names are looked up as the INI layer trims them
        if (!name.empty())
            keys.emplace(name, "core/status_icon.cpp (BassErrName)");
        keys.emplace(sr::LiveErrorKey(code), "core/status_icon.cpp (LiveErrorKey)");
    }
    // Keys made of a stem and a number.
    for (int tab = 0; tab < 4; ++tab)
        keys.emplace("sTabSt" + std::to_string(tab), "language/settings_dialog_texts.cpp");
    for (int row = 0; row < 28; ++row)
        keys.emplace("sclblSCDesc" + std::to_string(row), "language/support_texts.cpp");
    for (const char* column : {"Min", "Sec", "Cs"})
        keys.emplace(std::string("fxlblPos") + column, "language/fx_window_texts.cpp");
    // Keys chosen by a condition.
    for (const char* key : {"slblJTextCB", "slblJTextCBDM", "fxCkAutoDuck", "fxCkNoAutomix"})
        keys.emplace(key, "language/");
    const auto sections = shippedSections();
    ASSERT_EQ(sections.size(), 2u);
    for (const auto& [section, have] : sections)
        for (const auto& [key, where] : keys)
            EXPECT_TRUE(have.count(key))
                << "[" << section << "] lacks " << key << " (read in " << where << ")";
}

} // namespace
