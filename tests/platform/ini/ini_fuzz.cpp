// The INI engine under AddressSanitizer and UBSan: seed files (sections, comments, every line end, a
// byte-order mark, Windows-1252 and UTF-8 text) are mutated by a seeded generator, parsed, looked up, changed
// and written back, and the written bytes are parsed again. Usage: fuzz_platform_ini [iterations] [seed]
#include "platform/ini/ini_document.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/mutator.h"

using sr::ini::IniDocument;

namespace {

// The third seed separates its lines with a lone carriage return and the last one is empty. The
// second is split after \x9F because the "e" that follows would be read as part of the hex escape.
const std::vector<std::string> kSeeds = {
    "[Main]\r\nName=Studio A\r\nVolume = 80\r\n; comment\r\n\r\n[Palette 1]\r\nButton1=jingle.wav\r\n",
    "\xEF\xBB\xBF[Haupt]\nTitel=Gr\xC3\xBC\xC3\x9F"
    "e\n[haupt]\ntitel=zweite\n#x\n",
    "[S]\rK=\xE9t\xE9\rOther line\r[T]\rA=1",
    "key before any section=1\n[ spaced ]\n  k  =  v  \n[Unclosed\n=novalue\n",
    "",
};

// \xC3 opens a two-byte UTF-8 character and is invalid alone, so inserting it can turn a UTF-8
// text into one that has to be read otherwise.
const std::vector<std::string_view> kTokens = {
    "[", "]", "=", "\r\n", "\n", "\r", ";", "#", "\xEF\xBB\xBF", "\xC3", "\xE9", "\t", " ", "[Main]"};

// Nothing is compared here: a fault shows as a crash or a sanitizer report. The count gathered on
// the way makes use of the results and ends up in the printed total.
std::size_t runOne(const std::string& bytes, std::mt19937& rng) {
    IniDocument doc = IniDocument::Parse(bytes);
    std::size_t seen = 0;
    for (const std::string& section : doc.SectionNames()) {
        for (const std::string& entry : doc.SectionEntries(section)) {
            seen += entry.size();
            const auto eq = entry.find('=');
            if (eq != std::string::npos && doc.Find(section, entry.substr(0, eq)))
                ++seen;
        }
        if (rng() % 4 == 0)
            doc.RemoveSection(section);
    }
    doc.Set("Main", "Name", rng() % 2 ? "\xE2\x82\xAC uro" : "plain");
    // Section and value are raw pieces from the start of the input, up to 7 and up to 15 bytes.
    // They may be empty or hold brackets, line ends and broken UTF-8, so the write is tried with
    // names no user would type.
    doc.Set(bytes.substr(0, rng() % 8), "k", bytes.substr(0, rng() % 16));
    doc.RemoveKey("Main", "Volume");
    const std::string written = doc.Serialize();
    const IniDocument again = IniDocument::Parse(written);
    seen += again.SectionNames().size() + written.size();
    // About one run in eight replaces the whole text by itself plus the input, which doubles
    // sections and can put a byte-order mark in the middle.
    if (rng() % 8 == 0) {
        doc.ReplaceText(doc.Text() + bytes);
        seen += doc.Serialize().size();
    }
    return seen;
}

} // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    // Without an argument the seed is 1, so two runs with the same build and the same count go
    // through the same inputs.
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u);
    std::size_t seen = 0;
    for (long i = 0; i < iterations; ++i) {
        // The seeds are taken in turn. The first five runs use them unchanged, so the plain texts
        // are covered as well; run 7 then takes 7 % 5 = 2, the third seed, and mutates it.
        const std::string& seed = kSeeds[static_cast<std::size_t>(i) % kSeeds.size()];
        seen +=
            runOne(i < static_cast<long>(kSeeds.size()) ? seed : sr::test::Mutate(seed, rng, kTokens), rng);
    }
    std::printf("%ld INI files read, %zu bytes seen\n", iterations, seen);
    return 0;
}
