// Opening palettes and the hot jingles: the two passes with events between buttons, a slot that still
// plays, commands that arrive during the open, the palette choice at start-up and the file test.
#include <algorithm>

#include "audio/slot_play.h"
#include "palette/palette_open.h"
#include "palette/palette_save.h"
#include "tests/palette/palette_fixture.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {
namespace {

// Each test starts with palettes "A" and "B" in the palette file and the palette slots without
// paths, so a path found in a slot later was put there by the test's own open.
class PaletteOpenTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        StartGraph();
        // The length matters to the tests that play it: the 0.3 s tone still sounds after 150
        // rendered and is over after 450.
        WriteTone(dir.file("a short.wav"), 0.3, 440);
        WriteTone(dir.file("b é.wav"), 1.0, 660);
        WriteTone(dir.file("c.wav"), 1.0, 880);
        // Palettes "A" and "B" as the program saves them.
        Fill(3, dir.file("a short.wav"));
        // The volume marks this button as A's, which lets a later test see that A's values were
        // loaded and not just its path.
        Fill(4, dir.file("a short.wav")).Volm = 70;
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "A");
        ResetButtons();
        Fill(3, dir.file("b é.wav")).PlayMod = 2;
        Fill(4, dir.file("c.wav"));
        Fill(10, dir.file("c.wav"));
        paletteState->looks[10].BTNCol = "#00FF00";
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "B");
        ResetButtons();
        notices.clear();
    }
    // Clears paths only; volume, play mode and colours stay as they were. Slots from 96 on belong
    // to the hot jingles and are left alone.
    void ResetButtons() {
        for (int slot = 0; slot < 96; ++slot)
            J(slot).Path.clear();
    }
    void Open(const std::string& name) {
        // OpenFile trims the name in place, so it needs a variable of its own to write to.
        std::string n = name;
        palette::paletteListView(*paletteState).SetText(name);
        palette::OpenFile(*paletteState, sr::testing::TestSettings(), n);
    }
    // A paused or stalled channel does not count as playing.
    bool Active(int slot) { return BASS_ChannelIsActive(J(slot).play()) == BASS_ACTIVE_PLAYING; }
};

TEST_F(PaletteOpenTest, OpensEveryButtonAndTheHotJingles) {
    cImpulse hot(HotFile());
    // Keys in the hot jingles file count from 0, while their slots start at 96: Path_2 belongs to
    // slot 98.
    hot.WriteValue("Path_2", 0, palette::kHotJinglesSection, "", dir.file("c.wav"));
    Open("B");
    palette::OpenFileHotJingles(*paletteState);
    EXPECT_EQ(J(3).Path, dir.file("b é.wav"));
    EXPECT_EQ(J(3).PlayMod, 2);
    EXPECT_EQ(J(3).SlotType, 1);
    EXPECT_EQ(paletteState->looks[10].BTNCol, "#00FF00");
    EXPECT_EQ(J(0).Path, "");
    EXPECT_EQ(J(98).Path, dir.file("c.wav"));
    EXPECT_EQ(J(98).SlotType, 1);
    EXPECT_EQ(paletteState->displayPaletteName, "B");
    EXPECT_EQ(paletteState->OpenedPalette, "B");
}

// A palette opened and saved again is written back line for line: each button keeps its own colour, a
// playlist button's too, and none is carried over from the palette open before it.
TEST_F(PaletteOpenTest, APaletteOpenedAndSavedAgainIsUnchanged) {
    sr::testing::TestEngine().state.PlaylistsEnabled = true;
    cImpulse pal(PalFile());
    pal.WriteValue("Path_10", 0, "A", "", dir.file("c.wav")); // B colours this button, A does not
    pal.WriteValue("Playlist_20", 0, "B", "", "1234");
    pal.WriteValue("BTNCol_20", 0, "B", "", "#0000FF");
    // This first round puts the lines added by hand into the form a save gives them; only after it
    // can the file serve as the reference.
    for (const char* name : {"A", "B"}) { // the keys in the order a save writes them
        Open(name);
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), name);
    }
    const auto saved = OwnView(PalFile()); // each section's lines in their order
    // Without this check a colour lost in the first round would be missing from the reference too,
    // and the comparisons below would still pass.
    ASSERT_EQ(std::count(saved.at("B").begin(), saved.at("B").end(), "BTNCol_20=#0000FF"), 1);
    // Each palette is opened right after the other one, so B's colours on buttons 10 and 20 would
    // show up in A if they were carried over.
    for (const char* name : {"A", "B", "A"}) {
        Open(name);
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), name);
        EXPECT_EQ(OwnView(PalFile()), saved) << name;
    }
}

TEST_F(PaletteOpenTest, EveryKeyIsReadBeforeTheFirstStreamOpensAndEventsRunAfterEachButton) {
    // Leaves four buttons in existence, which gives four events in each pass and a sequence short
    // enough to compare whole.
    sr::testing::TestEngine().slotTable.arrays.JButtonExists.fill(0);
    for (int slot : {0, 3, 4, 10})
        sr::testing::TestEngine().slotTable.arrays.JButtonExists[std::size_t(slot)] = 1;
    std::vector<std::string> seen;
    links.doEvents = [&] {
        int loaded = 0, opened = 0;
        for (int slot : {0, 3, 4, 10}) {
            loaded += J(slot).Path.empty() ? 0 : 1;
            // SlotType is 1 for a slot whose stream is open, so the sum counts the open slots.
            opened += J(slot).SlotType;
        }
        seen.push_back(std::to_string(loaded) + "/" + std::to_string(opened) + icon.glyph);
    };
    Open("B");
    // Written as loaded/opened plus the icon's glyph. Button 0 is empty in B, so the first event
    // of each pass adds nothing; 3, 4 and 10 then raise the loaded count to 3, and only after that
    // does the opened count go from 0 to 3.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"0/0h", "1/0h", "2/0h", "3/0h", "3/0h", "3/1h", "3/2h", "3/3h"}));
    EXPECT_FALSE(icon.visible);
}

TEST_F(PaletteOpenTest, AnErrorSignShownDuringTheOpenStays) {
    links.doEvents = [&] {
        // The error changes the glyph to "x", so this raises it once. The end of the open may take
        // away its own sign "h" but not this one.
        if (icon.glyph == "h")
            ErrDisp("no");
    };
    Open("B");
    EXPECT_TRUE(icon.visible);
    EXPECT_EQ(icon.glyph, "x");
}

TEST_F(PaletteOpenTest, NameIsTrimmedAndBlankNameOnlyHidesTheIcon) {
    std::string name = "  B  ";
    palette::OpenFile(*paletteState, sr::testing::TestSettings(), name);
    EXPECT_EQ(name, "B");
    EXPECT_EQ(J(4).Path, dir.file("c.wav"));
    // Values set by hand to show what a blank name touches: the moved mark is reset and the icon
    // hidden, while the save mode and the loaded buttons stay.
    palette::JingleMoved = 1;
    palette::SaveMode = "save";
    icon.visible = true;
    std::string blank = "   ";
    palette::OpenFile(*paletteState, sr::testing::TestSettings(), blank);
    EXPECT_EQ(blank, "");
    EXPECT_FALSE(icon.visible);
    EXPECT_EQ(palette::JingleMoved, 0);
    EXPECT_EQ(palette::SaveMode, "save");
    EXPECT_EQ(J(4).Path, dir.file("c.wav"));
}

// The slot keeps its jingle while it plays; the refresh timer loads the new palette's button when it
// stops.
TEST_F(PaletteOpenTest, PlayingSlotKeepsItsJingleUntilItStops) {
    Open("A");
    std::int16_t velocity = -1;
    audio::clPlay(sr::testing::TestEngine(), 3, velocity);
    Render(50);
    ASSERT_TRUE(Active(3));
    Open("B");
    // The open only marks a playing slot; its path and its stream remain those of A.
    EXPECT_EQ(J(3).ReloadPending, audio::kTrue);
    EXPECT_EQ(J(3).Path, dir.file("a short.wav"));
    EXPECT_TRUE(Active(3));
    EXPECT_EQ(J(4).Path, dir.file("c.wav")); // not playing: loaded at once
    // Returns the number of slots reloaded, so 0 means that the mark is still waiting for the
    // jingle to end.
    EXPECT_EQ(palette::ReloadStoppedSlots(*paletteState), 0);
    Render(100);
    EXPECT_EQ(palette::ReloadStoppedSlots(*paletteState), 0);
    // Brings the total to 450, past the end of the 0.3 s tone.
    Render(300);
    ASSERT_FALSE(Active(3));
    EXPECT_EQ(palette::ReloadStoppedSlots(*paletteState), 1);
    EXPECT_EQ(J(3).ReloadPending, audio::kFalse);
    EXPECT_EQ(J(3).Path, dir.file("b é.wav"));
    EXPECT_EQ(J(3).PlayMod, 2);
    EXPECT_EQ(J(3).SlotType, 1);
}

TEST_F(PaletteOpenTest, StoppedHotJingleReloadsFromTheHotJinglesFile) {
    cImpulse hot(HotFile());
    hot.WriteValue("Path_0", 0, palette::kHotJinglesSection, "", dir.file("a short.wav"));
    palette::OpenFileHotJingles(*paletteState);
    std::int16_t velocity = -1;
    audio::clPlay(sr::testing::TestEngine(), 96, velocity);
    Render(50);
    // The file changes while slot 96 plays, so the path found after the reload shows that the
    // button is read from the file again.
    hot.WriteValue("Path_0", 0, palette::kHotJinglesSection, "", dir.file("c.wav"));
    palette::OpenFileHotJingles(*paletteState);
    EXPECT_EQ(J(96).ReloadPending, audio::kTrue);
    Render(400);
    EXPECT_EQ(palette::ReloadStoppedSlots(*paletteState), 1);
    EXPECT_EQ(J(96).Path, dir.file("c.wav"));
}

// A save asked for while the open pumps events waits for the open, so the file gets the new palette
// whole rather than a mix of two.
TEST_F(PaletteOpenTest, SaveDuringTheOpenIsDeferred) {
    Open("A");
    const Section before = Entries("B", PalFile());
    int calls = 0;
    bool deferred = false;
    links.doEvents = [&] {
        // Acts on the fifth event alone. The counter runs on, so events pumped by the deferred
        // save cannot ask for another one.
        if (++calls != 5)
            return;
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "B");
        // An empty save mode shows that the save has not begun, only been queued.
        deferred = palette::PaletteOpening(*paletteState) &&
                   palette::DeferredPaletteCommands(*paletteState) == 1 && palette::SaveMode.empty();
    };
    Open("B");
    EXPECT_TRUE(deferred);
    EXPECT_EQ(palette::DeferredPaletteCommands(*paletteState), 0u);
    // The queue is empty, so the save has run, and after the complete open it wrote B just as it
    // was.
    EXPECT_EQ(Entries("B", PalFile()), before);
    EXPECT_EQ(Entries("A", PalFile()).size(), 3u);
    EXPECT_FALSE(palette::PaletteOpening(*paletteState));
}

// A save held back for the palette that was open before is dropped: the slots hold the new palette by
// then, and writing them under the old name would overwrite it.
TEST_F(PaletteOpenTest, DeferredSaveOfThePreviousPaletteIsDropped) {
    Open("A");
    const Section a = Entries("A", PalFile());
    int calls = 0;
    links.doEvents = [&] {
        if (++calls == 3)
            palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "A");
    };
    Open("B");
    EXPECT_EQ(Entries("A", PalFile()), a);
}

TEST_F(PaletteOpenTest, OpenAndEditsDuringTheOpenRunAfterItInOrder) {
    std::vector<std::string> order;
    int calls = 0;
    links.doEvents = [&] {
        // Everything below is asked for within one event, so the order seen later is the order of
        // the queue.
        if (++calls != 2)
            return;
        palette::RunOrDefer(*paletteState, [&] { order.push_back("edit"); });
        // This string is gone when the callback returns, before the deferred open runs, so that
        // open needs its own copy of the name.
        std::string other = "A";
        palette::OpenFile(*paletteState, sr::testing::TestSettings(), other);
        // The path is read when the edit runs, not when it is queued: "a short.wav" in slot 4
        // proves that A was already loaded, as B has "c.wav" there.
        palette::RunOrDefer(*paletteState, [&] { order.push_back("edit after the open of A " + J(4).Path); });
    };
    Open("B");
    EXPECT_EQ(order,
              (std::vector<std::string>{"edit", "edit after the open of A " + dir.file("a short.wav")}));
    EXPECT_EQ(paletteState->OpenedPalette, "A");
    EXPECT_EQ(J(4).Volm, 70);
    // Only B uses button 10, so opening A has to empty it.
    EXPECT_EQ(J(10).Path, "");
}

TEST_F(PaletteOpenTest, CentredListPutsTheSelectionInTheMiddle) {
    auto& list = paletteList;
    list.entries.clear();
    for (int i = 0; i < 30; ++i)
        list.entries.push_back("P" + std::to_string(100 + i));
    // The top row is the selection less half the visible rows, and not below 0: 3000/300 gives 10
    // rows, so 7 gives 2 and 2 gives 0. With 2850/300, or 9.5 rows, the half is still 5, so 20
    // gives 15. A row height of 0 leaves the top row alone.
    struct Case {
        std::int32_t height, item;
        int selected, top;
    } cases[] = {
        {3000, 300, 7, 2}, {3000, 300, 2, 0}, {2850, 300, 5, 0}, {2850, 300, 20, 15}, {3000, 0, 9, -1}};
    for (const auto& c : cases) {
        list.height = c.height;
        list.itemHeight = c.item;
        list.selected = c.selected;
        list.topIndex = -1;
        palette::CenterPaletteListSelection(*paletteState);
        EXPECT_EQ(list.topIndex, c.top) << c.height << "/" << c.item << " at " << c.selected;
    }
    // With this setting the open centres the list itself. The height is still 3000 from the last
    // case, and "P120" is entry 20, so the top row is 15; the list's selection decides, not the
    // opened name.
    sr::testing::TestSettings().CenterLstPal = 1;
    list.itemHeight = 300;
    list.SetText("P120");
    std::string name = "B";
    palette::OpenFile(*paletteState, sr::testing::TestSettings(), name);
    EXPECT_EQ(list.topIndex, 15);
}

TEST_F(PaletteOpenTest, CheckSectionCases) {
    auto& list = paletteList;
    list.entries = {"Evening", "Morning"};
    EXPECT_EQ(palette::CheckSection(*paletteState, "Morning"), "Morning");
    // The match is case-sensitive, so "morning" falls back to the first entry, as an unknown name
    // does. An empty name stays empty, and an empty list gives "".
    EXPECT_EQ(palette::CheckSection(*paletteState, "morning"), "Evening");
    EXPECT_EQ(palette::CheckSection(*paletteState, "Gone"), "Evening");
    EXPECT_EQ(palette::CheckSection(*paletteState, ""), "");
    list.entries.clear();
    EXPECT_EQ(palette::CheckSection(*paletteState, "Morning"), "");
}

TEST_F(PaletteOpenTest, PalFileTestCases) {
    // Brackets anywhere in the text are enough, even within a value; a key without a section is
    // not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false}, {"Path_0=x.wav\r\n", false}, {"[P]\r\n", true}, {"x=a [bracket] in a value", true}};
    for (const auto& [text, holds] : cases) {
        WriteBytes(PalFile(), text);
        EXPECT_EQ(palette::PalFileTest(*paletteState->run), holds) << text;
    }
    // A file that can be read but holds no palette gives false without an error report; only the
    // missing file below is reported.
    EXPECT_EQ(TakeReportedSite(), "");
    std::remove(PalFile().c_str());
    EXPECT_FALSE(palette::PalFileTest(*paletteState->run));
    EXPECT_EQ(TakeReportedSite(), "PalFileTest (palette/palette_open.cpp)");
}

} // namespace
} // namespace sr::testing
