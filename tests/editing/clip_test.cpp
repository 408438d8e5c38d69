// Cut, copy and paste of a jingle, judged by what the palette file holds after the save.
#include "tests/editing/edit_fixture.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {
// Moves jingles between slots through clMove and then reads the palette file as well as the slots.
// A cut or copy notes its source in editLinks.clip, and a paste uses that same clip, so both
// halves have to share it. A cut also leaves work for the next save, which removes the source's
// key from the section it came from. Files are named after the slot they were first put in, so a
// path tells where a jingle started.
class ClipTest : public EditFixture {
protected:
    void Fill(int slot) { Assign(slot, Tone("j" + std::to_string(slot) + ".wav")); }
    std::string File(int slot) const { return dir.file(Name(slot)); }
    // As the palette file stores it: relative to the program folder.
    static std::string Name(int slot) { return "j" + std::to_string(slot) + ".wav"; }
    // The mode is "cut" or "copy" for the first half; only after the paste is the target filled.
    void Move(int from, int to, const char* mode) {
        editing::clMove(edit, editLinks.clip, from, mode);
        editing::clMove(edit, editLinks.clip, to, "paste");
    }
};
} // namespace

TEST_F(ClipTest, PastesAsThePaletteFileHoldsThemAfterTheSave) {
    // This local type hides the Step(50) call used further down, so that call cannot be made
    // inside this test.
    struct Step {
        int from, to;
        const char* mode;
    };
    struct Case {
        const char* what;
        std::vector<int> filled;
        std::vector<Step> steps;
        std::vector<std::string> saved; // "n=file of slot m" as n=m
    } cases[] = {
        {"cut within the palette", {5}, {{5, 7, "cut"}}, {"7=5"}},
        {"copy within the palette", {5}, {{5, 7, "copy"}}, {"5=5", "7=5"}},
        {"cut 5 to 7, then 9 to 5", {5, 9}, {{5, 7, "cut"}, {9, 5, "cut"}}, {"5=9", "7=5"}},
        {"cut onto a loaded button replaces it", {1, 2}, {{1, 2, "cut"}}, {"2=1"}},
        {"paste onto the source itself", {3}, {{3, 3, "cut"}}, {"3=3"}},
    };
    // The fixture is set up once for all the cases, so each round clears slots, file section,
    // pending cuts and clip by hand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 12; ++i)
            audio::EmptySlotFields(sr::testing::TestEngine(), std::int16_t(i));
        // With no key and no value the whole section is deleted; otherwise Path_ keys of the
        // previous case would turn up in this one.
        ini::WritePrivateProfileString("Test", std::nullopt, std::nullopt,
                                       sr::testing::runState().PaletteIniPath);
        paletteState->lstSection.clear();
        paletteState->lstJID.clear();
        editLinks.clip = {};
        // -1 stands for no source, since 0 is a real slot.
        mainwindow::grid().edits.ClipSource = -1;
        for (int s : c.filled)
            Fill(s);
        // Puts the starting state on disk. After "cut 5 to 7" the file then really has a Path_5
        // that the later save must remove.
        SavedPaths();
        for (const Step& s : c.steps)
            Move(s.from, s.to, s.mode);
        std::vector<std::string> expected;
        // For "7=5" the part up to the sign is "7=", and slot 5 gives "j5.wav", so the expected
        // entry is "7=j5.wav".
        for (const std::string& e : c.saved)
            expected.push_back(e.substr(0, e.find('=') + 1) + Name(std::stoi(e.substr(e.find('=') + 1))));
        // Compares whole lists, so a leftover key fails as surely as a missing one.
        EXPECT_EQ(SavedPaths(), expected);
    }
}

TEST_F(ClipTest, CutFromAnotherPaletteEmptiesItsSourceAtItsNextSave) {
    const std::string pal = sr::testing::runState().PaletteIniPath;
    Fill(4);
    SavedPaths();
    editing::clMove(edit, editLinks.clip, 4, "cut");
    // The other palette opens: its slots are empty here.
    audio::EmptySlotFields(sr::testing::TestEngine(), 4);
    paletteState->displayPaletteName = "Other";
    editing::clMove(edit, editLinks.clip, 6, "paste");
    EXPECT_EQ(J(6).Path, File(4));
    // The two lists run in parallel: section "Test", button "4" is the source still to be emptied.
    ASSERT_EQ(paletteState->lstSection, std::vector<std::string>{"Test"});
    ASSERT_EQ(paletteState->lstJID, std::vector<std::string>{"4"});
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Other");
    // "gone" is the default for an absent key, so it comes back only if Path_4 was removed from
    // "Test".
    EXPECT_EQ(ini::GetPrivateProfileString("Test", "Path_4", "gone", 4096, pal), "gone");
    EXPECT_EQ(ini::GetPrivateProfileString("Other", "Path_6", "", 4096, pal), Name(4));
}

TEST_F(ClipTest, CopyCarriesTheSettingsAndRefusesAPlayingTarget) {
    Fill(0);
    J(0).Volm = 60;
    J(0).PlayMod = 2;
    J(0).LoopIn = 1000;
    paletteState->looks[0].BTNCol = "255";
    J(0).FXV = "1,2";
    form->get<ui::CheckBox>("ckJingSel", 0)->setValue(1);
    editing::clMove(edit, editLinks.clip, 0, "copy");
    editing::clMove(edit, editLinks.clip, 1, "paste");
    editing::clMove(edit, editLinks.clip, 2, "paste");
    for (int t : {1, 2}) {
        EXPECT_EQ(J(t).Path, File(0));
        EXPECT_EQ(J(t).Volm, 60);
        EXPECT_EQ(J(t).PlayMod, 2);
        EXPECT_EQ(J(t).LoopIn, 1000);
        EXPECT_EQ(paletteState->looks[t].BTNCol, "255");
        EXPECT_EQ(J(t).FXV, "1,2");
        EXPECT_EQ(form->get<ui::CheckBox>("ckJingSel", t)->Value(), 1);
    }
    EXPECT_EQ(J(0).Path, File(0));
    EXPECT_EQ(mainwindow::grid().edits.ClipSource, 0) << "a copy stays pending";

    Fill(3);
    // Swaps the 0.3-second tone for one of three seconds and reopens the streams, so the button is
    // still playing when the paste comes.
    J(3).Path = Tone("long.wav", 3);
    J(3).SlotType = 0;
    audio::openStreams(sr::testing::TestEngine(), 3);
    Button(3)->simulateClick(1);
    Step(50);
    ASSERT_NE(J(3).playing(), 0);
    editing::clMove(edit, editLinks.clip, 3, "paste");
    EXPECT_EQ(J(3).Path, dir.file("long.wav"));
}
