// The window's painting of what the engine tells of a slot: the face and text colours of a load, the
// play-mode marker, the remaining bar of a press, and the colours that win over the button's own.
#include "audio/slot_load.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/slot_button_view.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

// The painter on the fixture's window, the play-mode markers included.
class GridButtons : public mainwindow::ButtonPainter {
public:
    // The painter keeps references only, so the form, engine, theme and looks have to outlive it;
    // TearDown drops the painter before the base fixture deletes the form.
    GridButtons(ui::Form& form, const audio::EngineShared& engine, const mainwindow::ThemeState& theme,
                palette::SlotLooks& looks)
        : m_form(form), m_engine(engine), m_theme(theme), m_looks(looks) {}

protected:
    const config::Settings& settings() const override { return sr::testing::TestSettings(); }
    const audio::EngineShared& engine() const override { return m_engine; }
    const mainwindow::ThemeState& theme() const override { return m_theme; }
    palette::SlotLooks& looks() const override { return m_looks; }
    // The group is looked up in the form at each call and not kept, so the painter holds no
    // control pointers of its own that could go stale.
    mainwindow::SlotGroup group(int slot) const override {
        return mainwindow::FindSlotGroup(m_form, slot, false);
    }

private:
    ui::Form& m_form;
    const audio::EngineShared& m_engine;
    const mainwindow::ThemeState& m_theme;
    palette::SlotLooks& m_looks;
};

// Puts a painter of its own in the engine's button view, so that a load or a press in the engine
// reaches the controls of the fixture's window. Each colour setting gets a value of its own, so a
// check that fails tells which setting was used in place of the right one.
class MainwindowButtonPainter : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The base window has no pm_Jingle pictures. They are added for slots 0 to 3, which covers
        // the slots these tests load.
        for (int i = 0; i < 4; ++i)
            form->add<ui::PictureBox>("pm_Jingle", i);
        painter = std::make_unique<GridButtons>(*form, *engineShared, theme, paletteState->looks);
        // The view in place after the base set-up is remembered, because TearDown has to hand it
        // back before this painter goes.
        before = engineShared->views.buttons;
        engineShared->views.buttons = painter.get();
        config::Settings& s = sr::testing::TestSettings();
        // The offset is added to each colour channel: #FF8000 is 0x0080FF with blue in the high
        // byte, and 10 more gives blue 0x0A, green 0x8A and a red that stays at 0xFF, so 0x0A8AFF.
        s.ShadeOffsetVal = 10;
        s.JLabelFontColor = config::SettingVariant::fromText("1");
        s.JLabelFontColorCB = config::SettingVariant::fromText("2");
        s.PlayingColorAnotherPal = 0x00AA00;
        s.PlayingFColor = 0xFFFFFE;
        s.taColorShaded = 0x3344CC;
        s.JRemLevCol = 0x0000EE;
        s.fxColorShaded = 0x00EE00;
        s.tcColorShaded = 0x0C0C0C;
    }
    // The order matters: the engine gets its former view back first, then the painter is
    // destroyed, and only then does the base delete the form the painter refers to.
    void TearDown() override {
        engineShared->views.buttons = before;
        painter.reset();
        GridFixture::TearDown();
    }
    ui::PictureBox* Picture(const char* name, int slot) { return form->get<ui::PictureBox>(name, slot); }

    std::unique_ptr<GridButtons> painter;
    audio::SlotButtonView* before = nullptr;
};

// Runs four loads through the same slot and compares three places: the looks record, the button's
// own colours and the play-mode picture. They differ on purpose, since a load can record a face
// without painting it on the button yet.
TEST_F(MainwindowButtonPainter, EachLoadPaintsTheFaceTheTextAndThePlayModeMarker) {
    // Equals the "1" that SetUp stores in JLabelFontColor; the 2 in JLabelFontColorCB would show
    // up here if the wrong setting were read.
    const std::int32_t labelColour = 1;
    const struct Case {
        const char* what;
        const char* colourKey; // empty: none
        bool fileThere;
        bool keys; // false: the button's keys name no file
        std::int32_t face, text, back;
        bool playModeShown;
    } cases[] = {
        {"a coloured file shaded by the offset", "#FF8000", true, true, 0x0A8AFF,
         mainwindow::GetForeColor(sr::testing::TestSettings(), theme, 0x0A8AFF, "jingle"), kTheme, true},
        {"an uncoloured file", "", true, true, kTheme, labelColour, kTheme, true},
        {"a missing file written in red", "#FF8000", false, true, kTheme, 255, kTheme, true},
        {"no file in the keys", "#FF8000", true, false, kTheme,
         mainwindow::GetForeColor(sr::testing::TestSettings(), theme, kTheme, "jingle"), kTheme, false},
    };
    // Slot 1 is used again in every round, so each round writes all three keys and the button's
    // back colour anew; otherwise a row would inherit the result of the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.fileThere ? "tone.wav" : "gone.wav");
        if (c.fileThere)
            WriteTone(path, 1);
        // With keys false the path is "notes.txt", which the load treats as no file at all: theme
        // face and no play-mode marker. A missing .wav is another case, with red text and the
        // marker shown.
        Key(1, "Path_", c.keys ? path : "notes.txt");
        Key(1, "BTNCol_", c.colourKey);
        Key(1, "PlayMod_", "2");
        // A colour that no row expects from a paint, so finding it afterwards proves that the load
        // left the button's face alone.
        Button(1)->setBackColor(0x123456);
        // The names come first and the streams second, the two halves of a load; the checks below
        // look at the state after both.
        audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 1, "Test", 0);
        audio::openStreams(sr::testing::TestEngine(), 1);
        EXPECT_EQ(paletteState->looks[1].FaceColor, c.face);
        EXPECT_EQ(Button(1)->ForeColor(), c.text);
        // For a missing file the red 255 is on the button only, while the looks record keeps the
        // label colour 1. The row without a file in its keys is left out of this check.
        if (c.keys) {
            EXPECT_EQ(paletteState->looks[1].TextColor, c.fileThere ? c.text : labelColour);
        }
        // The first two rows keep 0x123456, as the new face is only recorded in the looks; the
        // last two are painted with the theme colour during the load itself.
        EXPECT_EQ(Button(1)->BackColor(), c.fileThere && c.keys ? 0x123456 : c.back)
            << "a loaded button keeps its face until the grid paints it idle";
        EXPECT_EQ(Picture("pm_Jingle", 1)->Visible(), c.playModeShown);
        if (c.playModeShown) {
            EXPECT_EQ(Picture("pm_Jingle", 1)->BackColor(), 0x0C0C0C);
        }
    }
}

// Follows one slot from the press to a reload from another palette while it still sounds.
TEST_F(MainwindowButtonPainter, APressFillsTheBarAndAReloadWhilePlayingKeepsThePlayingColours) {
    LoadTone(0, 5);
    std::int16_t velocity = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, velocity);
    // Render moves the audio but not the window's timers, so the bar seen below was painted by the
    // press and not by a refresh tick. Its full width is 1560 - 60 = 1500.
    Render(100);
    EXPECT_EQ(Bar(0)->Width(), Button(0)->Width() - 60) << "the whole of it remains";
    EXPECT_EQ(Bar(0)->BackColor(), 0x0000EE);
    EXPECT_TRUE(Bar(0)->Visible());
    EXPECT_EQ(Picture("fx_Jingle", 0)->BackColor(), 0x00EE00);

    // The second palette names a file that is not written here. Even so neither the red text nor
    // the theme face appears: the playing colours win over those of a missing file.
    Key(0, "Path_", dir.file("other.wav"), "Other");
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 0, "Other", 0);
    EXPECT_EQ(Button(0)->BackColor(), 0x00AA00);
    EXPECT_EQ(Button(0)->ForeColor(), 0xFFFFFE);
    audio::openStreams(sr::testing::TestEngine(), 0);
    EXPECT_EQ(Button(0)->BackColor(), 0x00AA00) << "the open leaves the playing jingle's colours";
}

TEST_F(MainwindowButtonPainter, TheArmedAnnouncementPickerMarksTheLoadedFilesItCanTake) {
    // Armed before the load, because the load is what paints the mark.
    sr::testing::TestEngine().state.TAJinglePickerArmed = true;
    LoadTone(2, 1);
    EXPECT_EQ(Button(2)->BackColor(), 0x3344CC);
    // The text colour is worked out from the marking colour, not from the slot's own face, so it
    // stays readable on 0x3344CC.
    EXPECT_EQ(Button(2)->ForeColor(),
              mainwindow::GetForeColor(sr::testing::TestSettings(), theme, 0x3344CC, "jingle"));
    Key(3, "Path_", dir.file("gone.wav"));
    Load(3);
    EXPECT_EQ(Button(3)->BackColor(), kTheme) << "a missing file cannot be picked";
    sr::testing::TestEngine().state.TAJinglePickerArmed = false;
}

} // namespace
} // namespace sr::testing
