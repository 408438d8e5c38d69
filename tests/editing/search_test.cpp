// The jingle search window over saved palettes: folded typing, palettes found through the index,
// picking a palette that opens it and blinks its matches, the list mode's jingle choice, the arrows and
// Return, and the countdown that closes the window after its seconds on the fake clock.
#include "tests/editing/edit_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <optional>

#include "core/cimpulse.h"
#include "editing/search_window.h"
#include "palette/palette_links.h"
#include "palette/palette_search_index.h"
#include "platform/ui/clock.h"
#include "platform/ui/list_box.h"
#include "platform/ui/text_box.h"

using namespace sr;
using namespace sr::testing;

namespace {

class SearchTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        const std::string eclair = Tone("Éclair.wav"), eclair2 = Tone("eclair2.wav"),
                          other = Tone("drums.wav");
        Key(3, "Path_", eclair, "Morning");
        Key(7, "Path_", eclair, "Morning");
        Key(1, "Path_", other, "Morning");
        Key(2, "Path_", eclair2, "Evening");
        Key(0, "Path_", other, "Jingles");
        paletteState->PaletteIni.SetFileName(sr::testing::runState().PaletteIniPath);
        paletteState->PaletteIni.LoadSectionNames();
        sr::testing::TestSettings().BlinksJSearch = 5;
        sr::testing::TestSettings().AutoClJSearchSec = 0;
        sr::testing::TestSettings().ResultsInSearch = 0;
        W().state = {};
    }
    void TearDown() override {
        editing::CloseSearchBox(*freshGrid);
        editing::TimerFindJingles().setEnabled(false);
        EditFixture::TearDown();
    }
    editing::frmSearchJing& W() { return editing::SearchWindow(); }
    ui::TextBox* Text() { return W().get<ui::TextBox>("txtJSearch"); }
    ui::ListBox* Pals() { return W().get<ui::ListBox>("lstPalRes"); }
    ui::ListBox* Jings() { return W().get<ui::ListBox>("lstJingRes"); }
    std::vector<std::string> Items(ui::ListBox* l) {
        std::vector<std::string> out;
        out.reserve(std::size_t(l->ListCount()));
        for (int i = 0; i < l->ListCount(); ++i)
            out.push_back(l->List(i).toStdString());
        return out;
    }
    void Type(const QString& t) {
        Text()->setText(Text()->Text() + t);
        ui::ManualTime::advance(120); // the search runs ten ticks after the last change
    }
};

} // namespace

TEST_F(SearchTest, TypingFoldsAndFindsEveryPaletteOnce) {
    editing::JingSearch(edit, sr::testing::TestSettings());
    EXPECT_EQ(mainwindow::grid().SearchBoxOpen, 1);
    Type(QString::fromUtf8("é"));
    EXPECT_EQ(Text()->Text(), "E");
    EXPECT_EQ(Items(Pals()), (std::vector<std::string>{"Evening", "Morning"}));
    Type("clair");
    EXPECT_EQ(Text()->Text(), "ECLAIR");
    EXPECT_EQ(Items(Pals()), (std::vector<std::string>{"Evening", "Morning"}));
    EXPECT_EQ(Pals()->ListIndex(), 0);
    Text()->setText("   ");
    ui::ManualTime::advance(120);
    EXPECT_EQ(Text()->Text(), "");
    EXPECT_TRUE(Items(Pals()).empty());
}

TEST_F(SearchTest, PickingAPaletteOpensItAndBlinksItsMatches) {
    editing::JingSearch(edit, sr::testing::TestSettings());
    Type("ECLAIR");
    Pals()->setListIndex(1); // Morning
    editing::SelectPal("gopal");
    EXPECT_EQ(mainwindow::grid().SearchBoxOpen, 0);
    EXPECT_FALSE(W().isVisible());
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "Morning");
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "3,7");
    ASSERT_FALSE(J(3).Path.empty());
    // Five swapped phases of 200 ms, then the list is emptied.
    int swapped = 0;
    for (int t = 0; t < 30 && editing::TimerFindJingles().Enabled(); ++t) {
        ui::ManualTime::advance(200);
        if (!mainwindow::grid().FindJinglesList.empty() &&
            Button(3)->BackColor() == paletteState->looks[3].TextColor &&
            paletteState->looks[3].TextColor != paletteState->looks[3].FaceColor)
            ++swapped;
    }
    EXPECT_EQ(swapped, 5);
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "");
}

TEST_F(SearchTest, ListModeShowsEachCaptionOnceAndBlinksTheChosenJingle) {
    sr::testing::TestSettings().ResultsInSearch = 1;
    editing::JingSearch(edit, sr::testing::TestSettings());
    Type("E");
    Pals()->setListIndex(1); // Morning
    editing::ShowHideKb("hide");
    editing::SelectPal("");
    // The captions are matched, not the folders of the paths.
    EXPECT_EQ(Items(Jings()), (std::vector<std::string>{"Éclair"}));
    EXPECT_TRUE(W().isVisible()) << "listing opens nothing";
    Jings()->setListIndex(0); // a click on the entry chooses it
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "3,7");
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "Morning");
    editing::ShowHideKb("show");
}

TEST_F(SearchTest, TheCountdownClosesTheWindowAfterItsSeconds) {
    sr::testing::TestSettings().AutoClJSearchSec = 3;
    editing::JingSearch(edit, sr::testing::TestSettings());
    ui::ManualTime::advance(2900);
    EXPECT_EQ(mainwindow::grid().SearchBoxOpen, 1);
    ui::ManualTime::advance(200);
    EXPECT_EQ(mainwindow::grid().SearchBoxOpen, 0);
    // Typing stops it; with the text emptied again the window stays open.
    editing::JingSearch(edit, sr::testing::TestSettings());
    Text()->setText("Q");
    Text()->setText("");
    ui::ManualTime::advance(5000);
    EXPECT_EQ(mainwindow::grid().SearchBoxOpen, 1);
}

// In list mode the arrows move through the lists without choosing, Right lists the chosen palette's
// jingles and Return opens the picked one; an arrow that moves nothing (Up at the top) does not swallow the
// click that follows.
TEST_F(SearchTest, TheArrowsPickAndReturnOpensAsAClickDoes) {
    sr::testing::TestSettings().ResultsInSearch = 1;
    Key(5, "Path_", Tone("echo.wav"), "Morning");
    editing::JingSearch(edit, sr::testing::TestSettings());
    Type("E");
    auto press = [&](Qt::Key key) {
        QWidget* target = Text()->isVisible() ? static_cast<QWidget*>(Text()) : Jings();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    };
    ASSERT_EQ(Items(Pals()), (std::vector<std::string>{"Evening", "Morning"}));
    press(Qt::Key_Down);
    EXPECT_EQ(Pals()->ListIndex(), 1) << "Down moves to the next palette";
    press(Qt::Key_Right);
    ASSERT_TRUE(Jings()->isVisible()) << "Right lists the palette's jingles";
    EXPECT_EQ(Items(Jings()), (std::vector<std::string>{"echo", "Éclair"}));
    EXPECT_EQ(Jings()->ListIndex(), 0) << "Right goes to the first jingle";
    press(Qt::Key_Down);
    EXPECT_EQ(Jings()->ListIndex(), 1);
    press(Qt::Key_Up);
    press(Qt::Key_Up); // at the top: nothing moves
    EXPECT_EQ(Jings()->ListIndex(), 0);
    EXPECT_TRUE(W().isVisible()) << "the arrows pick, they do not open";
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "");
    press(Qt::Key_Return);
    EXPECT_FALSE(W().isVisible()) << "Return opens the picked jingle";
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "Morning");
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "5");

    // Opened again in the same layout: Up at the top, then a click on the other jingle chooses it.
    editing::TimerFindJingles().setEnabled(false);
    mainwindow::grid().FindJinglesList.clear();
    editing::JingSearch(edit, sr::testing::TestSettings());
    press(Qt::Key_Up);
    Jings()->setListIndex(1);
    EXPECT_EQ(mainwindow::grid().FindJinglesList, "3,7") << "the click after Up at the top chose nothing";
    // Left goes back to the text and the keyboard.
    editing::JingSearch(edit, sr::testing::TestSettings());
    press(Qt::Key_Left);
    EXPECT_TRUE(Text()->isVisible());
    EXPECT_FALSE(Jings()->isVisible());
}

// The window acts on the settings that the start-up load or the search opening it handed it: a letter
// typed into a window that neither handed them is a fault of the assembly, and names what is missing.
TEST_F(SearchTest, TypingIntoAWindowNoOpeningHandedItsSettingsEndsTheProgramNamingThem) {
    EXPECT_DEATH(Text()->setText(QStringLiteral("A")), "no state object sr::config::Settings is installed");
    editing::LoadSearchWindow(edit, sr::testing::TestSettings());
    Type(QStringLiteral("M"));
    EXPECT_EQ(Text()->Text(), QStringLiteral("M"));
}
