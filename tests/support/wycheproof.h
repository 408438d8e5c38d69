#pragma once
// Project Wycheproof vector files (tests/data/wycheproof): every case of a file run through a check of the
// code under test, and the tally of how its answers agree with the file's results.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sr::test::wycheproof {

using Json = nlohmann::json;

inline std::vector<uint8_t> Bytes(const Json& hex) {
    const std::string text = hex.get<std::string>();
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

inline Json Load(const std::string& file) {
    std::ifstream in(std::string(SR_SOURCE_DIR) + "/tests/data/wycheproof/" + file);
    if (!in)
        throw std::runtime_error("missing vector file " + file);
    return Json::parse(in);
}

// Whether the code accepted a case that asks for an output: for an invalid case, any output at all counts
// as accepting it, a wrong one as much as the file's; for the others the output must be the file's.
inline bool Accepted(const Json& test, bool produced, bool outputAsExpected) {
    return produced && (test.at("result").get<std::string>() == "invalid" || outputAsExpected);
}

// Whether the code accepts the case; nullopt when the case asks for something the code does not offer
// (a key size, nonce length or hash it never uses), which is counted apart.
using Check = std::function<std::optional<bool>(const Json& group, const Json& test)>;

struct Tally {
    int valid = 0;
    int invalid = 0;
    int acceptable = 0;
    int acceptableAccepted = 0;
    int notOffered = 0;
    std::vector<std::string> disagreements;
};

inline Tally Run(const Json& vectors, const Check& check) {
    Tally t;
    for (const Json& group : vectors.at("testGroups")) {
        for (const Json& test : group.at("tests")) {
            const std::string result = test.at("result").get<std::string>();
            const std::optional<bool> accepted = check(group, test);
            if (!accepted) {
                ++t.notOffered;
                continue;
            }
            if (result == "acceptable") {
                ++t.acceptable;
                t.acceptableAccepted += *accepted ? 1 : 0;
                continue;
            }
            const bool valid = result == "valid";
            ++(valid ? t.valid : t.invalid);
            if (*accepted != valid)
                t.disagreements.push_back("tcId " + std::to_string(test.at("tcId").get<int>()) + " (" +
                                          result + ", " + test.value("comment", "") + ")");
        }
    }
    return t;
}

// A test name for a parameter that is a vector file's name ("aes_gcm_test.json" -> "aes_gcm_test").
inline std::string FileTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Runs every case of the file; each valid case refused and each invalid one accepted fails the test. The
// counts go to the test's output and its recorded properties.
inline void ExpectAgreement(const std::string& file, const Check& check) {
    const Tally t = Run(Load(file), check);
    std::printf("%s: %d valid, %d invalid, %d acceptable (%d accepted), %d not offered, %zu disagreements\n",
                file.c_str(), t.valid, t.invalid, t.acceptable, t.acceptableAccepted, t.notOffered,
                t.disagreements.size());
    ::testing::Test::RecordProperty("valid", t.valid);
    ::testing::Test::RecordProperty("invalid", t.invalid);
    ::testing::Test::RecordProperty("acceptable", t.acceptable);
    ::testing::Test::RecordProperty("not_offered", t.notOffered);
    EXPECT_GT(t.valid + t.invalid, 0) << file << ": no case was run";
    std::string list;
    for (const std::string& d : t.disagreements)
        list += "\n  " + d;
    EXPECT_TRUE(t.disagreements.empty()) << file << ":" << list;
}

} // namespace sr::test::wycheproof
