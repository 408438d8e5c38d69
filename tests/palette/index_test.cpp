// The jingle search index and the label-font list.
#include "palette/palette_fonts.h"
#include "palette/palette_search_index.h"
#include "tests/palette/palette_fixture.h"

namespace sr::testing {
namespace {

class SearchIndexTest : public PaletteFixture {
protected:
    void Build(const std::string& fileText) {
        sr::testing::TestSettings().JU2Sp = 0; // captions keep the file names' underscores
        WriteBytes(PalFile(), fileText);
        palette::paletteListView(*paletteState).Refresh(); // the palette list's refresh lists the sections
        palette::ListAllJing(*paletteState, sr::testing::TestSettings());
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const auto& e : paletteState->JingleIndex)
            rows.push_back(e.palette + "|" + e.caption + "|" + e.button);
        return rows;
    }
};

TEST_F(SearchIndexTest, PalettesInFileOrderWithAccentFreeCaptions) {
    // 6 x 8 grid: buttons 0 to 47.
    Build("[Zulu]\r\nPath_7=Jingles/Café_été.mp3\r\nPath_2=/abs/Noël & Co.wav\r\n"
          "[alpha]\r\nPath_0=intro.ogg\r\nPath_47=last.wav\r\nPath_48=beyond the grid.wav\r\n"
          "[Only beyond]\r\nPath_90=far.wav\r\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Zulu|NOEL & CO|2", "Zulu|CAFE_ETE|7", "alpha|INTRO|0",
                                                "alpha|LAST|47"}));
}

// Keys are found as a read of one key finds them: in any case, trimmed, the first of two, "Path_03" none.
TEST_F(SearchIndexTest, KeysMatchAsASingleReadMatchesThem) {
    Build("[Mixed]\r\n path_3 = spaced.wav \r\nPATH_3=second.wav\r\nPath_03=zero.wav\r\nPath_x=x.wav\r\n"
          "Path_1\r\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Mixed|SPACED|3"}));
}

TEST_F(SearchIndexTest, NoJingleGivesOneEmptyEntry) {
    for (const char* text : {"", "[Empty]\r\nThis_palette_is_empty=Yes\r\n"}) {
        Build(text);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"||"})) << text;
    }
    std::vector<palette::JingleIndexEntry> index(1);
    palette::AddJing(index, "P", "A", 3);
    palette::AddJing(index, "P", "B", 4);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].caption, "A");
}

TEST_F(SearchIndexTest, RebuildReplacesTheIndexWhole) {
    Build("[P]\r\nPath_0=a.wav\r\nPath_1=b.wav\r\n");
    Build("[Q]\r\nPath_5=c.wav\r\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Q|C|5"}));
}

TEST_F(SearchIndexTest, FontListLeavesOutVerticalVariantsAndKeepsItSorted) {
    auto& l = *paletteState;
    links.screenFonts = [] {
        return std::vector<std::string>{"Noto Sans", "@MS Gothic", "DejaVu Serif", "MS Gothic"};
    };
    palette::ListFonts(*paletteState);
    EXPECT_EQ(l.labelFonts, (std::vector<std::string>{"DejaVu Serif", "MS Gothic", "Noto Sans"}));
    palette::ListFonts(*paletteState); // not emptied first: the opener calls it only while the list is empty
    EXPECT_EQ(l.labelFonts.size(), 6u);
}

TEST_F(SearchIndexTest, ScreenFontsComeFromTheSystem) {
    ScopedPaletteLinks<PlainPaletteLinks> plain{*paletteState};
    palette::ListFonts(*paletteState);
    for (const auto& name : paletteState->labelFonts)
        EXPECT_NE(name.front(), '@');
}

} // namespace
} // namespace sr::testing
