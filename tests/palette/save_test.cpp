// Saving palettes and hot jingles: the stored keys and their forms, the three save modes, one rewrite
// per file, a write that fails, and what Python's configparser reads from every written file.
#include "palette/palette_remove.h"
#include "palette/palette_save.h"
#include "tests/palette/palette_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::testing {
namespace {

std::atomic<int> g_renames{0};
bool countRenames(const std::string&, const std::string&) {
    ++g_renames;
    return true;
}
std::string g_refused;
bool refuseOne(const std::string&, const std::string& target) {
    return target != g_refused;
}

class PaletteSaveTest : public PaletteFixture {
protected:
    // The fixture palette: a plain button, one with every key set, one whose loop end is the file's end,
    // one outside the program folder by letter case only, and hot jingle 5.
    void FillFixture() {
        StartGraph();
        Fill(0, dir.file("Café & \"quotes\" $HOME.wav"));
        audio::JingleSlot& full = Fill(3, "/elsewhere/bed; rm -rf.wav");
        full.Volm = 80;
        full.AutoDuck = 2;
        full.NoAutomix = 1;
        full.NoTrigDuck = 1;
        full.Loop = 2;
        full.Seq = 1;
        full.LoopIn = 1000.5;
        full.LoopOut = 5000.5; // ties to even
        full.FadeOut.store(300);
        full.LogFadeOut = 1;
        full.LoopFadeOut = 1;
        paletteState->looks[3].BTNCol = "#FF8000";
        full.PlayMod = 3;
        full.CueStart = 100;
        full.StopPos = 90000;
        full.FXV = "3,0,0,0,0,0,-2,50,10,44100,1";
        WriteTone(dir.file("end.wav"), 0.5);
        Fill(7, dir.file("end.wav")).FXV.clear();
        audio::openStreams(sr::testing::TestEngine(), 7);
        ASSERT_EQ(J(7).SlotType, 1);
        ASSERT_EQ(J(7).LoopOut, Bytes(0.5));
        std::string upper = dir.path();
        for (auto& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        Fill(95, upper + "/x.mp3");
        audio::JingleSlot& hot = Fill(101, dir.file("hot.wav"));
        hot.AutoDuck = 1;
        hot.FXV = "";
    }
};

TEST_F(PaletteSaveTest, SaveModeWritesTheKeysOfTheLayout) {
    FillFixture();
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "Golden", "save");
    std::string upper = dir.path();
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string expected = "[Golden]\r\n"
                                 "Path_0=Café & \"quotes\" $HOME.wav\r\n"
                                 "Path_3=/elsewhere/bed; rm -rf.wav\r\n"
                                 "Volm_3=80\r\n"
                                 "AutoDuck_3=2\r\n"
                                 "NoAutomix_3=1\r\n"
                                 "NoTrigDuck_3=1\r\n"
                                 "Loop_3=1\r\n"
                                 "Seq_3=1\r\n"
                                 "LoopIn_3=1000.5\r\n"
                                 "LoopOut_3=5000\r\n"
                                 "FadeOut_3=300\r\n"
                                 "LogFadeOut_3=1\r\n"
                                 "LoopFadeOut_3=1\r\n"
                                 "BTNCol_3=#FF8000\r\n"
                                 "PlayMod_3=3\r\n"
                                 "CueStart_3=100\r\n"
                                 "StopPos_3=90000\r\n"
                                 "FXV_3=3,0,0,0,0,0,-2,50,10,44100,1\r\n"
                                 "Path_7=end.wav\r\n"
                                 "Path_95=" +
                                 upper + "/x.mp3\r\n";
    EXPECT_EQ(ReadBytes(PalFile()), expected);
    EXPECT_EQ(ReadBytes(HotFile()), "[HotJingles]\r\nPath_5=hot.wav\r\nAutoDuck_5=1\r\n");
    EXPECT_EQ(J(3).Loop, 1);
    EXPECT_EQ(palette::SaveMode, "");
    EXPECT_FALSE(icon.visible);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ConfigParserView(PalFile()), OwnView(PalFile()));
    EXPECT_EQ(ConfigParserView(HotFile()), OwnView(HotFile()));
}

TEST_F(PaletteSaveTest, EmptyPaletteAndEmptyHotJinglesKeepTheirSectionWithTheMarker) {
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "Nothing here", "save");
    EXPECT_EQ(ReadBytes(PalFile()), "[Nothing here]\r\nThis_palette_is_empty=Yes\r\n");
    EXPECT_EQ(ReadBytes(HotFile()), "[HotJingles]\r\nThis_palette_is_empty=Yes\r\n");
    EXPECT_EQ(paletteState->displayPaletteName, "Nothing here");
    EXPECT_EQ(palette::paletteListView(*paletteState).Text(), "Nothing here");
}

TEST_F(PaletteSaveTest, EmptyNameWritesNothingAndKeepsTheMode) {
    Fill(0, dir.file("a.wav"));
    palette::AddPendingRemoval(*paletteState, "Other", 2);
    palette::SaveMode = "save";
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "", "save");
    EXPECT_EQ(ReadBytes(PalFile()), "");
    EXPECT_EQ(ReadBytes(HotFile()), "");
    EXPECT_EQ(palette::SaveMode, "save");
    EXPECT_EQ(paletteState->lstSection.size(), 1u);
}

TEST_F(PaletteSaveTest, TheThreeModes) {
    WriteBytes(PalFile(), "[Old]\r\nComment=kept\r\nPath_0=old.wav\r\nVolm_0=50\r\nPath_9=gone."
                          "wav\r\nNoAutomix_0=1\r\nNoTrigDuck_0=1\r\n"
                          "[Keep]\r\nPath_1=keep.wav\r\n");
    WriteBytes(HotFile(), "[HotJingles]\r\nPath_3=stale.wav\r\n");
    palette::paletteListView(*paletteState).Refresh();
    palette::paletteListView(*paletteState).SetText("Old");
    Fill(0, dir.file("new.wav"));

    // Any other mode: the buttons' keys are those the slots hold now (a volume back at 100 %, an emptied
    // button and flags that are off leave no key behind), keys of other names stay; hot jingles anew.
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "Old", "");
    EXPECT_EQ(Entries("Old", PalFile()), (Section{"Comment=kept", "Path_0=new.wav"}));
    EXPECT_EQ(ReadBytes(HotFile()), "[HotJingles]\r\nThis_palette_is_empty=Yes\r\n");

    // "save": the section whole, the other palette untouched.
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "Old", "save");
    EXPECT_EQ(Entries("Old", PalFile()), (Section{"Path_0=new.wav"}));
    EXPECT_EQ(Entries("Keep", PalFile()), (Section{"Path_1=keep.wav"}));

    // "rename": the previous palette (the list's text) goes, the buttons stand under the new name.
    palette::paletteListView(*paletteState).SetText("Old");
    palette::CloseFile(*paletteState, sr::testing::TestSettings(), "Renamed", "rename");
    EXPECT_EQ(ini::GetPrivateProfileSectionNames(PalFile()), (std::vector<std::string>{"Keep", "Renamed"}));
    EXPECT_EQ(Entries("Renamed", PalFile()), (Section{"Path_0=new.wav"}));
    EXPECT_EQ(palette::paletteListView(*paletteState).Text(), "Renamed");
    EXPECT_EQ(ConfigParserView(PalFile()), OwnView(PalFile()));
    EXPECT_EQ(ConfigParserView(HotFile()), OwnView(HotFile()));
}

TEST_F(PaletteSaveTest, SaveOpenPaletteClearsButtonsClearedSinceTheLastSave) {
    Fill(0, dir.file("a.wav"));
    Fill(1, dir.file("b.wav"));
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    J(1).Path.clear();
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    EXPECT_EQ(Entries("P", PalFile()), (Section{"Path_0=a.wav"}));
}

TEST_F(PaletteSaveTest, EachFileIsRewrittenOncePerSave) {
    for (int slot = 0; slot < 96; ++slot) {
        audio::JingleSlot& j = Fill(slot, dir.file("j" + std::to_string(slot) + ".wav"));
        j.Volm = 90;
        j.FadeOut.store(100);
        j.PlayMod = 2;
    }
    for (int slot = 96; slot < 120; ++slot)
        Fill(slot, dir.file("h.wav"));
    palette::AddPendingRemoval(*paletteState, "P", 5);
    g_renames = 0;
    os::testing::SetBeforeRenameHook(countRenames);
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    os::testing::SetBeforeRenameHook(nullptr);
    EXPECT_EQ(g_renames.load(), 2);
    EXPECT_TRUE(ButtonLines(Entries("P", PalFile()), 5).empty());
    EXPECT_EQ(ButtonLines(Entries("P", PalFile()), 6).size(), 4u);
}

// A refused write is not passed over: the other file is still saved, the icon keeps showing unsaved,
// the pending removals wait for the next save, and the user is told.
TEST_F(PaletteSaveTest, FailedWriteKeepsUnsavedAndTellsTheUser) {
    WriteBytes(PalFile(), "[P]\r\nPath_0=before.wav\r\n[Src]\r\nPath_2=cut.wav\r\n");
    Fill(0, dir.file("after.wav"));
    Fill(96, dir.file("hot.wav"));
    palette::AddPendingRemoval(*paletteState, "Src", 2);
    g_refused = PalFile();
    os::testing::SetBeforeRenameHook(refuseOne);
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    os::testing::SetBeforeRenameHook(nullptr);
    EXPECT_EQ(ReadBytes(PalFile()), "[P]\r\nPath_0=before.wav\r\n[Src]\r\nPath_2=cut.wav\r\n");
    EXPECT_EQ(ReadBytes(HotFile()), "[HotJingles]\r\nPath_0=hot.wav\r\n");
    EXPECT_TRUE(icon.visible);
    EXPECT_EQ(icon.glyph, "f");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(palette::PaletteEnglishText("mMslockedFile1")), std::string::npos);
    EXPECT_NE(notices[0].find(PalFile()), std::string::npos);
    EXPECT_NE(notices[0].find(palette::PaletteEnglishText("mMslockedFile2")), std::string::npos);
    EXPECT_EQ(paletteState->lstSection, (std::vector<std::string>{"Src"}));
    EXPECT_EQ(TakeReportedSite(), "");

    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    EXPECT_EQ(Entries("P", PalFile()), (Section{"Path_0=after.wav"}));
    EXPECT_EQ(Entries("Src", PalFile()), (Section{"This_palette_is_empty=Yes"}));
    EXPECT_FALSE(icon.visible);
    EXPECT_TRUE(paletteState->lstSection.empty());
}

TEST_F(PaletteSaveTest, LanguageTextsReplaceTheEnglishNotice) {
    WriteLanguage(
        "[English]\r\nmMslockedFile1=Datei gesperrt:\r\nmMslockedFile2=Bitte<br>erneut speichern.\r\n");
    const std::string text = palette::LockedFileNotice(*paletteState, "/p/palette.ini");
    EXPECT_EQ(text, "Datei gesperrt:\r\n/p/palette.ini\r\nBitte\r\nerneut speichern.");
}

TEST_F(PaletteSaveTest, PaletteNameTheFileCannotHoldIsReportedOnce) {
    Fill(0, dir.file("a.wav"));
    Fill(1, dir.file("b.wav"));
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Bad]name");
    EXPECT_EQ(TakeReportedSite(), "CloseFile (palette/palette_save.cpp)");
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_EQ(ReadBytes(PalFile()), "");
    EXPECT_TRUE(icon.visible); // nothing of the palette was saved
    EXPECT_EQ(icon.glyph, "f");
    EXPECT_TRUE(notices.empty());
}

} // namespace
} // namespace sr::testing
