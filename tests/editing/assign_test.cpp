// Filling a button: a drop of one audio file assigns it without asking; everything else leaves the
// button as it was. The dialog road: Cancel changes nothing, a chosen file is opened and remembered.
#include "tests/editing/edit_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

using namespace sr;
using namespace sr::testing;

namespace {
// Fills buttons in the two ways a user can: Assign and Drop pass files to b_jingle_OLEDragDrop,
// while clAssign asks through a scripted dialog, called directly or by a click with the assign
// tool armed. Results are read back from the slot, the palette's looks and change mark, and
// LastcmDlgDir. Dialog answers have to be queued before the call that asks, and a button has to be
// playing before a refused drop proves anything.
class AssignTest : public EditFixture {};
} // namespace

// Each case drops on its own slot, 0 to 4, so a refused drop shows as a button that is still empty
// and not as one holding an earlier case's file.
TEST_F(AssignTest, DropOfOneAudioFileAssignsItAndOthersAreIgnored) {
    const std::string wav = Tone("a.wav");
    const std::string upper = Tone("LOUD.MP3.wav");
    // Both copies hold the same bytes as a.wav, so if they fare differently the name alone decided
    // it.
    QFile::copy(QString::fromStdString(wav), QString::fromStdString(dir.file("SHOUT.WAV")));
    QFile::copy(QString::fromStdString(wav), QString::fromStdString(dir.file("b.exit")));
    {
        // The braces end the QFile's life, which closes it and writes the text out before the
        // drop.
        QFile t(QString::fromStdString(dir.file("notes.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("hello");
    }
    struct Case {
        const char* what;
        QStringList files;
        bool assigned;
    } cases[] = {
        {"one wav", {QString::fromStdString(wav)}, true},
        {"capital extension", {QString::fromStdString(dir.file("SHOUT.WAV"))}, true},
        {"an extension that only contains a listed one", {QString::fromStdString(dir.file("b.exit"))}, false},
        {"a text file", {QString::fromStdString(dir.file("notes.txt"))}, false},
        {"two files", {QString::fromStdString(wav), QString::fromStdString(upper)}, false},
    };
    int slot = 0;
    for (const Case& c : cases) {
        Drop(slot, c.files);
        EXPECT_EQ(!J(slot).Path.empty(), c.assigned) << c.what;
        EXPECT_EQ(J(slot).SlotType == 1, c.assigned) << c.what;
        EXPECT_EQ(!Caption(slot).empty(), c.assigned) << c.what;
        ++slot;
    }
    EXPECT_TRUE(ui::DialogScript::calls().empty()) << "a drop never asks";
    // A drop moves the dialog's starting folder too; the stored form ends in a slash.
    EXPECT_EQ(sr::testing::TestSettings().LastcmDlgDir, dir.path() + "/");
    EXPECT_TRUE(mainwindow::grid().edits.FileToAssign.empty());
}

TEST_F(AssignTest, ADropOnAPlayingButtonLeavesItsJingle) {
    const std::string first = Tone("first.wav", 2);
    Assign(3, first);
    ASSERT_EQ(J(3).Path, first);
    Button(3)->simulateClick(1);
    Step(50);
    // Stops here if the two-second tone is not sounding: an idle button would accept the second
    // drop.
    ASSERT_NE(J(3).playing(), 0);
    Assign(3, Tone("second.wav"));
    EXPECT_EQ(J(3).Path, first);
}

TEST_F(AssignTest, TheNewJingleStartsFromNeutralSettingsAndPlays) {
    Assign(2, Tone("old.wav"));
    audio::JingleSlot& j = J(2);
    // These fields leave their neutral values first; a Volm still at 100 would pass below without
    // any reset.
    j.PlayMod = 3;
    j.Loop = 1;
    j.Volm = 40;
    j.NoAutomix = 1;
    paletteState->looks[2].BTNCol = "255";
    j.FXV = "1,2,3";
    sr::testing::TestSettings().LogFadeOut = 1;
    Assign(2, Tone("new.wav", 1));
    EXPECT_EQ(j.PlayMod, 0);
    EXPECT_EQ(j.Loop, 0);
    EXPECT_EQ(j.Volm, 100);
    EXPECT_EQ(j.NoAutomix, 1) << "kept";
    EXPECT_EQ(paletteState->looks[2].BTNCol, "vbButtonFace");
    EXPECT_EQ(j.FadeAttrib.load(), audio::kFadeAttribLog);
    // The field is unsigned, so the mark -1 is held as 255 and equals -1 only after the cast.
    EXPECT_EQ(paletteState->PaletteChanged, std::uint8_t(-1));
    const double before = NowMs();
    Button(2)->simulateClick(1);
    Step(200);
    EXPECT_GT(Peak(before, NowMs()), 0.2);
}

TEST_F(AssignTest, DialogCancelLeavesTheSlotAndAChosenFileIsAssigned) {
    const std::string kept = Tone("kept.wav");
    Assign(4, kept);
    // The drop above marked the palette as changed; with the mark cleared, the check after Cancel
    // sees the dialog road alone.
    paletteState->PaletteChanged = 0;
    sr::testing::TestSettings().LastcmDlgDir = "/start/";
    ui::DialogScript::pushCancel();
    editing::clAssign(edit, sr::testing::TestSettings(), 4);
    // An assertion, because the next lines index calls()[0]. The count of one also shows that the
    // drop did not ask.
    ASSERT_EQ(ui::DialogScript::calls().size(), 1u);
    EXPECT_EQ(ui::DialogScript::calls()[0].kind, ui::DialogCall::Open);
    EXPECT_EQ(ui::DialogScript::calls()[0].initDir.toStdString(), "/start/");
    EXPECT_EQ(J(4).Path, kept);
    EXPECT_EQ(paletteState->PaletteChanged, 0);
    EXPECT_EQ(sr::testing::TestSettings().LastcmDlgDir, "/start/");

    // The folder has to exist before Tone writes into it, and being neither /start/ nor the
    // program folder it shows that LastcmDlgDir follows the chosen file.
    std::filesystem::create_directory(dir.file("sub"));
    const std::string chosen = Tone("sub/chosen.wav");
    ui::DialogScript::pushFile(QString::fromStdString(chosen));
    editing::clAssign(edit, sr::testing::TestSettings(), 4);
    EXPECT_EQ(J(4).Path, chosen);
    EXPECT_EQ(sr::testing::TestSettings().LastcmDlgDir, dir.file("sub") + "/");
    EXPECT_EQ(J(4).SlotType, 1);
}

TEST_F(AssignTest, ArmedAssignToolShadesIdleButtonsAndAClickAssigns) {
    sr::testing::TestSettings().assColorShaded = 0xFFC0FF;
    const std::string wav = Tone("armed.wav", 2);
    Assign(1, wav);
    Button(1)->simulateClick(1);
    Step(50);
    ASSERT_NE(J(1).playing(), 0);
    editing::CkAssignTog(edit, sr::testing::TestSettings());
    EXPECT_EQ(mainwindow::grid().ToolArmed, audio::kTrue);
    EXPECT_EQ(mainwindow::grid().ArmedToolCode, "ass");
    EXPECT_EQ(Button(0)->BackColor(), 0xFFC0FF) << "an empty button can take a file";
    EXPECT_NE(Button(1)->BackColor(), 0xFFC0FF) << "a playing button keeps its colours";

    // Queued before the click, because with the tool armed the press on button 0 asks for a file.
    ui::DialogScript::pushFile(QString::fromStdString(Tone("clicked.wav")));
    Button(0)->simulateClick(1);
    EXPECT_EQ(J(0).Path, dir.file("clicked.wav"));
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0) << "one assignment disarms";
    EXPECT_EQ(form->get<ui::lvButtons_H>("ckAssign")->BackColor(), kTheme);
}
