// Pure rules of the engine: effect values, the reverb mix, the audio extension test, the remembered
// device choice over fake device sets and the button face colour.
#include <gtest/gtest.h>

#include "audio/device_lists.h"
#include "audio/fx_values.h"
#include "audio/slot_load.h"
#include "core/vb_convert.h"

namespace sr {
namespace {

class RulesTest : public ::testing::Test {
protected:
    // Commas separate the effect values, so the decimal sign has to be the point, or a value such
    // as "1.5" could not be read inside the list. The format is set before each test rather than
    // taken from whatever ran earlier.
    void SetUp() override { SetNumberFormat({".", ","}); }
};

TEST_F(RulesTest, EffectValuesReadEveryPosition) {
    // Eleven positions: seven equalizer bands, then reverb, tempo, rate and pitch. The second
    // argument is the rate used when the text gives no valid one; here 48000 in the text wins over
    // 44100.
    const audio::FxValues v = audio::ParseFXV("3,-6,0,1.5,0,0,-12,250,10,48000,-2", 44100);
    EXPECT_TRUE(v.complete);
    EXPECT_DOUBLE_EQ(v.eq[0], 3);
    EXPECT_DOUBLE_EQ(v.eq[1], -6);
    EXPECT_DOUBLE_EQ(v.eq[3], 1.5);
    EXPECT_DOUBLE_EQ(v.eq[6], -12);
    EXPECT_EQ(v.reverb, 250);
    // One number in the text fills two fields: 250 is both the reverb and its tail.
    EXPECT_EQ(v.reverbTail, 250);
    EXPECT_EQ(v.tempo, 10);
    EXPECT_EQ(v.rate, 48000);
    EXPECT_EQ(v.pitch, -2);
    EXPECT_EQ(audio::NeutralFXV(44100), "0,0,0,0,0,0,0,0,0,44100,0");
    // The neutral text carries the rate it was made with, so reading it back gives 22050 although
    // the fallback is 44100, and it counts as complete.
    const audio::FxValues n = audio::ParseFXV(audio::NeutralFXV(22050), 44100);
    EXPECT_TRUE(n.complete);
    EXPECT_EQ(n.rate, 22050);
}

// A short or damaged text never stops an opening: what is missing or bad stays neutral.
TEST_F(RulesTest, ShortOrBadEffectValuesAreNeutral) {
    // A bad value costs its own position and no other: in the third row "x" reads as 0 while 4,
    // 100 and 48000 after it are kept. In the last row 99999 does not fit the 16-bit reverb and
    // becomes 0, and "abc" falls back to the rate passed in.
    struct Case {
        const char* text;
        double eq0, eq1;
        std::int16_t reverb;
        std::int32_t rate;
    } cases[] = {
        {"", 0, 0, 0, 44100},
        {"2,4", 2, 4, 0, 44100},
        {"x,4,0,0,0,0,0,100,0,48000,0", 0, 4, 100, 48000},
        {"0,0,0,0,0,0,0,99999,0,abc,0", 0, 0, 0, 44100},
    };
    for (const auto& c : cases) {
        const audio::FxValues v = audio::ParseFXV(c.text, 44100);
        // Having eleven positions is not enough: the last two rows have them, and a single
        // unreadable value still makes the result incomplete.
        EXPECT_FALSE(v.complete) << c.text;
        EXPECT_DOUBLE_EQ(v.eq[0], c.eq0) << c.text;
        EXPECT_DOUBLE_EQ(v.eq[1], c.eq1) << c.text;
        EXPECT_EQ(v.reverb, c.reverb) << c.text;
        EXPECT_EQ(v.rate, c.rate) << c.text;
        EXPECT_EQ(v.pitch, 0) << c.text;
    }
}

TEST_F(RulesTest, ReverbMixRisesLogarithmically) {
    // Ten times the value adds about 42.6 dB: 1 gives -118.38, 10 gives -75.65, 100 gives -33.11.
    // The curve ends at 0 dB from 600 on. Zero is a case of its own at -96, so the values 1 to 3
    // lie below it, and a negative value gives 0 dB.
    struct Case {
        int value;
        double mix;
    } cases[] = {{0, -96},      {1, -118.38}, {3, -98.03}, {4, -92.67}, {10, -75.65}, {100, -33.11},
                 {300, -12.76}, {500, -3.33}, {600, 0},    {700, 0},    {-5, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(audio::ReverbMixDb(c.value), c.mix, 0.01) << c.value;
}

TEST_F(RulesTest, AudioExtensionsMatchInAnyCase) {
    // The star in "aif*" stands for at most one more character: aif, aiff and AIFC match, aiffx
    // does not. The extension is looked for in the last path component, so the dot in
    // "dir.mp3/file" does not count.
    const std::vector<std::string> list{"wma", "wav", "mp3", "aif*", "flac"};
    struct Case {
        const char* path;
        bool audio;
    } cases[] = {
        {"a.mp3", true},        {"JINGLE.MP3", true},    {"Intro.Wav", true},
        {"b.aif", true},        {"b.aiff", true},        {"b.AIFC", true},
        {"b.aiffx", false},     {"b.ai", false},         {"notes.txt", false},
        {"noextension", false}, {"dir.mp3/file", false}, {"/m\xC3\xBAsica/\"Rock & Roll\" $1.flac", true}};
    for (const auto& c : cases)
        EXPECT_EQ(audio::IsAudioExtension(c.path, list), c.audio) << c.path;
}

TEST_F(RulesTest, TheOpenDialogsFilterListsTheAudioExtensionsFromTheLast) {
    const std::string filter = audio::AudioFileFilter();
    // rfind with position 0 can match at the start alone, so this checks how the text begins.
    // Patterns are joined by semicolons and the last one has a semicolon too.
    EXPECT_EQ(filter.rfind("*.asx;*.asf;", 0), 0u);
    EXPECT_TRUE(filter.ends_with(";*.wav;*.wma;")) << filter;
    EXPECT_NE(filter.find(";*.aif*;"), std::string::npos);
}

TEST_F(RulesTest, DevicesRememberedByPosition) {
    const std::vector<std::string> two{"Desk", "Monitor"};
    struct Case {
        // Remembered positions and OutDevice count from 1, with 0 for no output, while the
        // selections are list rows counted from 0. Device 2 is therefore row 1, and with two
        // devices the "(none)" row of the auxiliary list is row 2.
        std::int16_t device, aux;
        std::int16_t outMain, outAux;
        int mainSel, auxSel;
    } cases[] = {
        {2, 1, 2, 1, 1, 0},
        {5, 0, 1, 0, 0, 2}, // fewer devices than before: the first device
        {1, 3, 1, 0, 0, 2}, // an auxiliary position past the devices: no auxiliary output
        {1, 9, 1, 0, 0, 2},
    };
    for (const auto& c : cases) {
        audio::RememberedOutputs r;
        r.Device = c.device;
        r.DeviceAux = c.aux;
        const audio::OutputChoice got = audio::ChooseOutputDevices(two, "(none)", r);
        EXPECT_EQ(got.OutDevice[0], c.outMain) << c.device << "/" << c.aux;
        EXPECT_EQ(got.OutDevice[1], c.outAux) << c.device << "/" << c.aux;
        EXPECT_EQ(got.mainSelect, c.mainSel) << c.device << "/" << c.aux;
        EXPECT_EQ(got.auxSelect, c.auxSel) << c.device << "/" << c.aux;
        EXPECT_EQ(got.DevListCount[0], 2);
        // The auxiliary list is one longer than the main list because it ends with the "(none)"
        // row.
        EXPECT_EQ(got.DevListCount[1], 3);
    }
}

TEST_F(RulesTest, DevicesRememberedByName) {
    const std::vector<std::string> devices{"Desk", "Monitor \xC3\xA9", "USB"};
    struct Case {
        // With three devices "(none)" is auxiliary row 3. An empty or "(none)" name selects that
        // row, but a name that is not found selects -1, no row at all, although both give output
        // 0.
        const char* main;
        const char* aux;
        std::int16_t outMain, outAux;
        int mainSel, auxSel;
        const char* nameAfter;
    } cases[] = {
        {"", "", 1, 0, 0, 3, "Desk"}, // empty: first device, its name recorded
        {"USB", "Monitor \xC3\xA9", 3, 2, 2, 1, "USB"},
        {"Gone", "", 1, 0, 0, 3, "Gone"},       // a missing main device plays on the first
        {"Desk", "Gone", 1, 0, 0, -1, "Desk"},  // a missing auxiliary device: none
        {"Desk", "(none)", 1, 0, 0, 3, "Desk"}, // the no-device text: none
    };
    for (const auto& c : cases) {
        audio::RememberedOutputs r;
        // This switches the choice from positions to names; the position fields keep their initial
        // values here.
        r.byName = true;
        r.DeviceName = c.main;
        r.DeviceAuxName = c.aux;
        const audio::OutputChoice got = audio::ChooseOutputDevices(devices, "(none)", r);
        EXPECT_EQ(got.OutDevice[0], c.outMain) << c.main << "/" << c.aux;
        EXPECT_EQ(got.OutDevice[1], c.outAux) << c.main << "/" << c.aux;
        EXPECT_EQ(got.mainSelect, c.mainSel) << c.main << "/" << c.aux;
        EXPECT_EQ(got.auxSelect, c.auxSel) << c.main << "/" << c.aux;
        // An empty name is replaced by that of the device chosen, but a missing device's name
        // stays: "Gone" is still remembered while the first device plays.
        EXPECT_EQ(got.DeviceName, c.nameAfter);
    }
}

} // namespace
} // namespace sr
