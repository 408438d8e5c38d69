// The JSON reader under AddressSanitizer and UBSan: every file of the JSON test corpus, then mutations of
// them by a seeded generator, each read both as UTF-8 bytes and as text. Usage: fuzz_online_json [iterations]
// [seed]
#include "online/json/json_reader.h"
#include "online/json/utf_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/mutator.h"

namespace fs = std::filesystem;

namespace {

// Fragments handed to Mutate together with the random source. Some are whole tokens, some are
// halves such as an opening quote with no partner, and the run of eight brackets adds eight
// nesting levels at once. The views point at string literals, so they stay valid for the whole
// run.
const std::vector<std::string_view> kTokens = {
    "{",        "}",        "[",     "]",  ",",  ":", "\"", "'",    "\\u",  "\\ud800",
    "1e999",    "-0.0",     "/*",    "*/", "//", "(", ")",  "null", "true", "\xED\xA0\x80",
    "\xF0\x9F", "[[[[[[[[", "\"a\":"};

std::vector<std::string> corpus(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.file_size() < 64 * 1024) // the deep-nesting cases are read once each
            files.push_back(e.path());
    // The order in which a directory is listed is unspecified. Sorting ties the seed picked at
    // step i to the file names, so the same arguments over the same files start from the same
    // texts.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u);
    const fs::path dir =
        argc > 3 ? fs::path(argv[3]) : fs::path(SR_SOURCE_DIR) / "tests/data/jsontestsuite/test_parsing";
    const std::vector<std::string> seeds = corpus(dir);
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", dir.c_str());
        return 1;
    }
    // Counts failed readings rather than failed inputs: an input that fails both as bytes and as
    // text adds 2.
    std::size_t errors = 0;
    for (long i = 0; i < iterations; ++i) {
        const std::string& seed = seeds[static_cast<std::size_t>(i) % seeds.size()];
        // The first pass feeds the files unchanged. With 300 seeds, steps 0 to 299 use them as
        // they are, and step 300 returns to seed 0 and mutates it.
        const std::string input =
            i < static_cast<long>(seeds.size()) ? seed : sr::test::Mutate(seed, rng, kTokens);
        const sr::json::JsonValue fromBytes = sr::json::ParseJson(std::string_view(input));
        errors += sr::json::JsonParseErrors().empty() ? 0 : 1;
        const sr::json::JsonParseResult fromText = sr::json::parseJsonText(sr::json::utf8ToText(input));
        errors += fromText.errors.empty() ? 0 : 1;
        (void)fromBytes;
    }
    std::printf("%ld JSON texts read, %zu with error lines\n", iterations, errors);
    // Error lines are an expected outcome here and do not change the exit code.
    return 0;
}
