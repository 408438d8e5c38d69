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

// Literal keys passed to the language lookups in the program's own sources (key -> first file).
std::map<std::string, std::string> keysInSources() {
    static const std::regex call(
        R"re(\b(?:LangText|LangTextOr|LangTextOfLanguage|LanguageIniText|LanguageText|askYes)\(([^;]*?)\))re"
        R"re(|\b(?:links\.|PalLinks\(\)\.)Text\(([^;]*?)\))re"
        R"re(|(?:^|[^.\w])text\(\s*("[^"]*")\s*\)|LanguageIni\.ReadValue\(\s*("[^"]*"))re");
    static const std::regex literal(R"lit("([A-Za-z][A-Za-z0-9_-]*)")lit");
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
            for (std::sregex_iterator it(text.begin(), text.end(), call), e; it != e; ++it)
                for (int g = 1; g <= 4; ++g) {
                    const std::string args = (*it)[g].str();
                    for (std::sregex_iterator k(args.begin(), args.end(), literal), ke; k != ke; ++k)
                        keys.emplace((*k)[1].str(), entry.path().lexically_relative(SR_SOURCE_DIR).string());
                }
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
    const auto sections = shippedSections();
    ASSERT_EQ(sections.size(), 2u);
    for (const auto& [section, have] : sections)
        for (const auto& [key, where] : keys)
            EXPECT_TRUE(have.count(key))
                << "[" << section << "] lacks " << key << " (read in " << where << ")";
}

} // namespace
