// A process killed at any moment of a save leaves each file whole: the old palette or the new one.
#include <random>

#include "palette/palette_save.h"
#include "tests/palette/palette_fixture.h"
#include "tests/support/kill_loop.h"

namespace sr::testing {
namespace {

class PaletteKillTest : public PaletteFixture {
protected:
    // Two full palettes that differ in every button.
    void FillVersion(int version) {
        // Runs past the palette's own buttons into the hot jingles, which start at slot 96, so
        // that both files differ between the versions.
        for (int slot = 0; slot < 120; ++slot) {
            audio::JingleSlot& j = Fill(
                slot, dir.file("v" + std::to_string(version) + " jingle " + std::to_string(slot) + ".wav"));
            j.Volm = 50 + version;
            j.FadeOut.store(100 * (version + 1));
            paletteState->looks[slot].BTNCol = version == 0 ? "#112233" : "#445566";
            j.FXV = "1,2,3,4,5,6,7,8,9,44100," + std::to_string(version);
        }
    }
};

// Takes the bytes of both complete versions first, then compares what each killed run leaves with
// them.
TEST_F(PaletteKillTest, KilledSaveLeavesTheOldOrTheNewPalette) {
    std::string palette[2], hot[2];
    for (int v : {0, 1}) {
        FillVersion(v);
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Live");
        palette[v] = ReadBytes(PalFile());
        hot[v] = ReadBytes(HotFile());
    }
    // With equal versions the checks below could not tell old from new.
    ASSERT_NE(palette[0], palette[1]);
    // The fixed seed gives the same save counts, 1 to 12, in each run.
    std::mt19937 random(20261216);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int saves = int(random() % 12) + 1;
        EXPECT_TRUE(test::KillDuringSaves(
            [&](int i) {
                // Alternates the versions, so each save after the first replaces the other
                // content.
                FillVersion(i % 2);
                palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Live");
            },
            saves));
        ini::IniStore::Instance().Clear();
        const std::string p = ReadBytes(PalFile()), h = ReadBytes(HotFile());
        // The two files are judged separately: a kill between their writes may leave the palette
        // of one version beside the hot jingles of the other.
        EXPECT_TRUE(p == palette[0] || p == palette[1]);
        EXPECT_TRUE(h == hot[0] || h == hot[1]);
    }
}

} // namespace
} // namespace sr::testing
