/*
 * Checks the settings key table as data and the values that follow from it. One loop walks the
 * table for unique names and for defaults that convert and lie within their bounds; a fixture test
 * then looks at the settings after applyDefaults, without loading a file. Error trap and run state
 * are installed once for the process, because the plain tests have no fixture to provide them.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/config/key_table.h"
#include "core/config/number_text.h"
#include "tests/core/config/config_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshErrorTrap, sr::testing::FreshRunState>();
} // namespace

namespace sr::config {
namespace {

TEST(KeyTable, NamesAreUniqueAndDefaultsFitTheirKindAndBounds) {
    std::set<std::string> seen;
    for (const KeyDef& k : settingsKeys()) {
        // Lookup ignores case, so two names that differ in case alone would also clash.
        QString folded = QString::fromLatin1(k.name).toLower();
        EXPECT_TRUE(seen.insert(folded.toStdString()).second) << k.name;
        if (!k.defaultText)
            continue;
        if (k.kind == KeyKind::U8 || k.kind == KeyKind::I16 || k.kind == KeyKind::I32 ||
            k.kind == KeyKind::Dbl) {
            double v = 0;
            EXPECT_NO_THROW(v = convertToKind(k.defaultText, k.kind)) << k.name;
            if (k.hasBounds) {
                EXPECT_GE(v, k.lo) << k.name;
                EXPECT_LE(v, k.hi) << k.name;
            }
        }
    }
    EXPECT_EQ(findKey("paletteindex"), findKey("PaletteIndex"));
    EXPECT_EQ(findKey("NoSuchKey"), nullptr);
}

using testing::ConfigTest;

TEST_F(ConfigTest, DefaultsInMemoryGiveUsableDerivedValues) {
    const Settings& s = settings();
    // 6 rows of 5 make 30 buttons numbered from 0, hence MaxJID 29; the 10 beyond them in the
    // total of 40 fit two hot rows of 5.
    EXPECT_EQ(s.JinglesRows, 6);
    EXPECT_EQ(s.JinglesCols, 5);
    EXPECT_EQ(s.MaxJID, 29);
    EXPECT_EQ(s.TotalJButtons, 40);
    EXPECT_EQ(s.amColorInv, 255);
    EXPECT_EQ(s.moColorShaded, s.moColor);
    EXPECT_EQ(s.FadeAttrib, 2);
    EXPECT_EQ(s.MIDIOutFixedChanHex, "0");
    EXPECT_EQ(s.MIDIOutFixedVelHex, "7F");
    EXPECT_EQ(s.MixerFreq, 44100);
    EXPECT_EQ(s.EQBandFreqs.size(), 7u);
    EXPECT_EQ(s.DurationPrefix, "");
    EXPECT_EQ(s.JLabelSeparator, "");
    EXPECT_EQ(s.SampleDir, m_folder + "/Audio_Sample");
    EXPECT_EQ(s.DeviceVolume[0], 100);
    EXPECT_EQ(s.CoefVolLive.toNumber(), 1);
}

TEST(ShadeColor, RaisesEachPartAndHoldsItAt255) {
    // moColor R 76, G 255, B 76 with offset 40 gives R 116, G 255, B 116.
    EXPECT_EQ(defaultShadeColor(5046092, 40), 116 | (255 << 8) | (116 << 16));
    // The lower end holds too: 128 - 200 is -72 for each part and becomes 0.
    EXPECT_EQ(defaultShadeColor(0x808080, -200), 0);
}

} // namespace
} // namespace sr::config
