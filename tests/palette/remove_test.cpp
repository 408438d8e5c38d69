// Removing a cut jingle from its old palette: the other buttons stay as they were, keys of no button
// stay, the last button leaves the empty-palette marker, and a bad value changes nothing.
#include "palette/palette_remove.h"
#include "palette/palette_save.h"
#include "tests/palette/palette_fixture.h"

namespace sr::testing {
namespace {

class RemJingTest : public PaletteFixture {
protected:
    // Palette "Source" saved by the program: buttons 0, 3 and 7, then a key of another version.
    void SaveSource() {
        audio::JingleSlot& a = Fill(0, dir.file("Fanfare été.wav"));
        a.Volm = 80;
        paletteState->looks[0].BTNCol = "#102030";
        a.LoopIn = 12.5;
        Fill(3, dir.file("cut me.wav")).PlayMod = 2;
        audio::JingleSlot& c = Fill(7, "/music/Bed $1.mp3");
        c.AutoDuck = 2;
        c.FXV = "1,2,3,4,5,6,7,8,9,48000,0";
        c.FadeOut.store(1500);
        c.NoTrigDuck = 1;
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Source");
        cImpulse ini(PalFile());
        ini.WriteValue("Notes", 0, "Source", "", "kept by a newer version");
        ini.WriteValue("Path_0", 0, "Other", "", "other.wav");
    }
};

TEST_F(RemJingTest, OtherButtonsStayByteIdentical) {
    SaveSource();
    const Section before = Entries("Source", PalFile());
    const Section other = Entries("Other", PalFile());
    palette::RemJing(*paletteState->run, "Source", 3);
    const Section after = Entries("Source", PalFile());
    EXPECT_EQ(ButtonLines(after, 0), ButtonLines(before, 0));
    EXPECT_EQ(ButtonLines(after, 7), ButtonLines(before, 7));
    EXPECT_TRUE(ButtonLines(after, 3).empty());
    EXPECT_EQ(after.back(), "Notes=kept by a newer version");
    EXPECT_EQ(Entries("Other", PalFile()), other);
    EXPECT_EQ(TakeReportedSite(), "");
    EXPECT_EQ(ConfigParserView(PalFile()), OwnView(PalFile()));
}

TEST_F(RemJingTest, LastButtonLeavesTheMarker) {
    cImpulse ini(PalFile());
    ini.WriteValue("Path_4", 0, "Solo", "", "only.wav");
    ini.WriteValue("Comment", 0, "Solo", "", "x");
    palette::RemJing(*paletteState->run, "Solo", 4);
    EXPECT_EQ(Entries("Solo", PalFile()), (Section{"Comment=x", "This_palette_is_empty=Yes"}));
    palette::RemJing(*paletteState->run, "Never saved", 1);
    EXPECT_TRUE(Entries("Never saved", PalFile()).empty());
    EXPECT_EQ(ini::GetPrivateProfileSectionNames(PalFile()), (std::vector<std::string>{"Solo"}));
}

TEST_F(RemJingTest, CarriedValuesAreNormalised) {
    WriteBytes(PalFile(),
               "[P]\r\nPath_1=a.wav\r\nLoop_1=5\r\nVolm_1=100\r\nSeq_1=0\r\nBTNCol_1="
               "vbButtonFace\r\nCueStart_1=0\r\n"
               "PlayMod_1=4\r\nLoopOut_1=2000.0\r\nPath_2=b.wav\r\nVolm_2=80\r\nAutoDuck_2=2\r\nFXV_2=x,y\r\n"
               "Volm_5=70\r\nPath_9=\r\nThis_palette_is_empty=Yes\r\n");
    palette::RemJing(*paletteState->run, "P", 120); // no such button: the others are written back
    EXPECT_EQ(Entries("P", PalFile()), (Section{"Path_1=a.wav", "Loop_1=1", "LoopOut_1=2000", "PlayMod_1=4",
                                                "Path_2=b.wav", "Volm_2=80", "AutoDuck_2=2", "FXV_2=x,y"}));
}

TEST_F(RemJingTest, BadValueChangesNothing) {
    for (const char* bad : {"FadeOut_0=letters", "PlayMod_0=300", "Volm_0=loud"}) {
        SCOPED_TRACE(bad);
        const std::string file = "[P]\r\nPath_0=a.wav\r\n" + std::string(bad) + "\r\nPath_3=b.wav\r\n";
        WriteBytes(PalFile(), file);
        palette::RemJing(*paletteState->run, "P", 3);
        EXPECT_EQ(TakeReportedSite(), "RemJing (palette/palette_remove.cpp)");
        EXPECT_EQ(ReadBytes(PalFile()), file);
    }
}

TEST_F(RemJingTest, EmptyNameOrNegativeButtonChangesNothing) {
    const std::string file = "[P]\r\nPath_0=a.wav\r\n";
    WriteBytes(PalFile(), file);
    palette::RemJing(*paletteState->run, "", 0);
    palette::RemJing(*paletteState->run, "P", -1);
    EXPECT_EQ(ReadBytes(PalFile()), file);
}

} // namespace
} // namespace sr::testing
