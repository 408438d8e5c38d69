// MIDI.ini's reader under AddressSanitizer and UBSan: a controller's section (every key form, empty and
// missing fields, bytes at their limits) is mutated by a seeded generator and loaded, and what the load
// kept is saved and loaded again: a second save writes the same file, and nothing is reported as an error.
// Usage: fuzz_midi_ini [iterations] [seed]
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/cimpulse.h"
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/mutator.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

long gIterations = 2000;
unsigned gSeed = 1;

const std::vector<std::string> kSeeds = {
    "[Pad]\r\nPaletteUp=9010,801000\r\nPaletteScroll=B01041,B0103F\r\nTouchPlay=0,801300\r\n"
    "AutoMixTime=B008,0\r\nMainVolume=B007,1\r\nStopAll=9015,801500\r\nJingle0=9020,802000,255\r\n"
    "Jingle7=0,0,100\r\nJingle105=9069,806900,200\r\nJingle110=9050,905000,10\r\nOutReset=B00000\r\n"
    "OutStopAll=901500,801500\r\nOutPaletteUp=901001,\r\nOutMicON=901701,901700,901702,901703\r\n"
    "OutAutoMix=901401,901400,901441,90147F\r\nOutJingle0=902001,902002,902003,902004\r\n"
    "OutJingle3=904001,,,\r\n",
    "[Other]\nJingle1=9021,802100,1\n[Pad]\nJingle2=9040,904000\nJingle4=9044,904400,256\n"
    "MainVolume=B007,x\nOutMicON=901701,901700,901702\nOutJingle5=ZZZZZZ,903C02,903C03,\n"
    "OutJingle7=907001,907002,907003\nMicON=9017,801700\n",
    "[Pad]\rTalkOver=9016,\rAutoRepeat=,801200\rJingle3=9080,904000,10\rOutTalkOver=901601,901600,\r",
};

const std::vector<std::string_view> kTokens = {",",         "=",  "\r\n", "\n",  "[Pad]", "Jingle",
                                               "OutJingle", "0",  "255",  "256", "7F",    "80",
                                               "90",        "FF", " ",    "\t"};

class MidiIniFuzz : public MidiFixture {
protected:
    // Saves the tables as the program does on closing the device: one rewrite of the file.
    std::string Save() {
        {
            IniWriteBatch batch(midi::MidiFile(mc.tables));
            midi::CloseFileMIDI(mc.tables, "Pad", mc.actions, mc.settings);
            midi::CloseFileMIDIOut(mc.tables, mc.engine, mc.settings);
        }
        return ReadBytes(sr::testing::runState().MIDIiniPath);
    }
};

TEST_F(MidiIniFuzz, MutatedSectionsLoadAndTheirSaveIsStable) {
    std::mt19937 rng(gSeed);
    for (long i = 0; i < gIterations; ++i) {
        const std::string& seed = kSeeds[static_cast<std::size_t>(i) % kSeeds.size()];
        const std::string bytes =
            i < static_cast<long>(kSeeds.size()) ? seed : test::Mutate(seed, rng, kTokens);
        WriteMidiIni(bytes);
        midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
        const std::string once = Save();
        midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
        const std::string twice = Save();
        ASSERT_EQ(once, twice) << "input " << i << ": " << ::testing::PrintToString(bytes);
        ASSERT_EQ(TakeReportedSite(), "") << "input " << i << ": " << ::testing::PrintToString(bytes);
    }
    std::printf("%ld MIDI.ini files read\n", gIterations);
}

} // namespace
} // namespace sr::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        sr::testing::gIterations = std::strtol(argv[1], nullptr, 10);
    if (argc > 2)
        sr::testing::gSeed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    return RUN_ALL_TESTS();
}
