// The 80 ms modifier poll: the flags the click dispatcher reads, the hint line and the date, the
// selection boxes on eligible buttons, and a pending cut or copy dropped when Ctrl/Shift change.
#include "mainwindow/modifier_poll.h"

#include "platform/ui/check_box.h"
#include "platform/ui/input_state.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

// Each test starts with files on slots 0 to 2 and slot 2 locked, which leaves 0 and 1 as the slots
// that qualify for a selection box. Tests change the simulated keyboard, advance time so that the
// poll sees it, then read flags, labels, boxes and pending edits.
class GridModifierPoll : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The boxes start hidden, so a box that BoxesShown reports was made visible by the poll.
        for (int i : {0, 1, 2, 3, 96})
            form->add<ui::CheckBox>("ckJingSel", i)->setVisible(false);
        for (const char* n : {"lblDate", "lblTime"})
            form->add<ui::Label>(n);
        // Each hint has its own wording, so a caption check also proves that the right combination
        // was recognised.
        WriteBytes(dir.file("language.ini"),
                   "[English]\nmlblSelJtomove=Click a jingle to move\nmlblSelJtocopy=Click a jingle to copy\n"
                   "mlblSelJtorename=Click a jingle to rename\nmlblSelJtodelete=Click a jingle to remove\n"
                   "mlblSelJFtodelete=Click a jingle to delete its file\n");
        LanguageIni().SetFileName(dir.file("language.ini"));
        LanguageIni().SetSection("English");
        mainwindow::grid().edits.RenameIndex = -1;
        LoadTone(0, 2, "a.wav");
        LoadTone(1, 2, "b.wav");
        LoadTone(2, 2, "c.wav");
        form->get<ui::Label>("lblPlaylist", 2)->setCaption("K"); // locked
        // Slot 3 stays empty; slot 96 is a hot button without a file.
    }
    void TearDown() override {
        // The simulated modifiers are static state, so keys still held at the end of one test
        // would leak into the next.
        ui::InputState::reset();
        GridFixture::TearDown();
    }
    // One full poll period passes after the change, so the poll has seen the new keys when this
    // returns. A test that needs the moment before a poll sets the modifiers directly and steps by
    // less.
    void Hold(Qt::KeyboardModifiers m) {
        ui::InputState::setModifiers(m);
        Step(80);
    }
    std::vector<int> BoxesShown() {
        std::vector<int> out;
        for (int i : {0, 1, 2, 3, 96})
            if (form->get<ui::CheckBox>("ckJingSel", i)->Visible())
                out.push_back(i);
        return out;
    }
    // Joins slot and mode into one string, so a cut on slot 0 is logged as "0cut".
    struct Watched : TestGridLinks {
        void clMove(int slot, const std::string& mode) override {
            moves.push_back(std::to_string(slot) + mode);
        }
        std::vector<std::string> moves;
    } links;
};

TEST_F(GridModifierPoll, EachCombinationShowsItsHint) {
    struct Row {
        const char* what;
        Qt::KeyboardModifiers held;
        // A held key is expected as -1, not 1, and a released one as 0.
        std::int16_t ctrl, shift, alt;
        const char* hint; // nullptr: date and time shown
        std::vector<int> boxes;
    };
    const Row rows[] = {
        {"Ctrl", Qt::ControlModifier, -1, 0, 0, "Click a jingle to move", {0, 1}},
        {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier, -1, -1, 0, "Click a jingle to copy", {}},
        {"Shift", Qt::ShiftModifier, 0, -1, 0, "Click a jingle to rename", {}},
        {"Alt", Qt::AltModifier, 0, 0, -1, "Click a jingle to remove", {}},
        {"Ctrl+Alt",
         Qt::ControlModifier | Qt::AltModifier,
         -1,
         0,
         -1,
         "Click a jingle to delete its file",
         {}},
        {"Shift+Alt", Qt::ShiftModifier | Qt::AltModifier, 0, -1, -1, nullptr, {}},
        {"all three", Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, -1, -1, -1, nullptr, {}},
        {"none", Qt::NoModifier, 0, 0, 0, nullptr, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // All keys are released before each row so that rows don't depend on one another. Going
        // straight from Ctrl to Ctrl+Shift would keep boxes 0 and 1 on screen, and the second row
        // expects none.
        Hold(Qt::NoModifier);
        Hold(r.held);
        EXPECT_EQ(sr::testing::TestEngine().state.CtrlDown, r.ctrl);
        EXPECT_EQ(sr::testing::TestEngine().state.ShiftDown, r.shift);
        EXPECT_EQ(sr::testing::TestEngine().state.AltDown, r.alt);
        // The hint takes the place of the date and time, so exactly one of the two must be
        // visible. Shift+Alt and all three keys together have no hint and count as the date case.
        EXPECT_EQ(L("lblDispMessage")->Visible(), r.hint != nullptr);
        EXPECT_EQ(L("lblDate")->Visible(), r.hint == nullptr);
        EXPECT_EQ(L("lblTime")->Visible(), r.hint == nullptr);
        if (r.hint) {
            EXPECT_EQ(L("lblDispMessage")->Caption().toStdString(), r.hint);
        }
        // Only unlocked buttons with a usable file get a box, and only under Ctrl alone.
        EXPECT_EQ(BoxesShown(), r.boxes);
    }
}

TEST_F(GridModifierPoll, BoxesKeepTheirTicksUntilHidden) {
    Hold(Qt::ControlModifier);
    auto* box = form->get<ui::CheckBox>("ckJingSel", 1);
    box->setValue(1);
    // The box sits in the bottom-right corner inside its button.
    auto* b = Button(1);
    // Box and button share one coordinate system: a button at 1000 with a width of 2000 puts the
    // left edge of its box at 2700.
    EXPECT_DOUBLE_EQ(box->Left(), b->Left() + b->Width() - 300);
    EXPECT_DOUBLE_EQ(box->Top(), b->Top() + b->Height() - 300);
    Hold(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(BoxesShown(), (std::vector<int>{0, 1})) << "Ctrl+Shift keeps what Ctrl showed";
    EXPECT_EQ(box->Value(), 1);
    // The same call is made twice in this test. Here boxes are on screen and slot 3 is ticked
    // although its own box is hidden; after the release SelectorsShown is 0 and the call must
    // leave everything alone.
    mainwindow::SelectAllJings(sr::testing::TestSettings(), mainwindow::grid(), sr::testing::runState(),
                               modifiers);
    EXPECT_EQ(form->get<ui::CheckBox>("ckJingSel", 3)->Value(), 1) << "select all ticks hidden boxes too";
    Hold(Qt::NoModifier);
    EXPECT_TRUE(BoxesShown().empty());
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(modifiers.SelectorsShown, 0);
    mainwindow::SelectAllJings(sr::testing::TestSettings(), mainwindow::grid(), sr::testing::runState(),
                               modifiers);
    EXPECT_EQ(box->Value(), 0) << "nothing to select while the boxes are hidden";
}

TEST_F(GridModifierPoll, ReleasingCtrlAfterACutDropsItAtTheNextPoll) {
    auto& v = mainwindow::grid().edits;
    Hold(Qt::ControlModifier);
    // The pending cut is written straight into the edit state, so what happens to it afterwards
    // comes from the poll alone.
    v.ClipSource = 4; // a cut made under Ctrl
    v.ClipTarget = 7;
    // Two more periods without a key change show that a poll by itself doesn't drop the cut.
    Step(160);
    EXPECT_EQ(v.ClipSource, 4) << "kept while Ctrl stays held";
    EXPECT_EQ(L("lblDispMessage")->Caption().toStdString(), "Click a jingle to move");
    // Alt does not count for the pending cut.
    Hold(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(v.ClipSource, 4);
    ui::InputState::setModifiers(Qt::NoModifier);
    // The last poll ran at the end of Hold, so 40 ms is still inside the current period; the 50 ms
    // below bring it to 90 and let one poll run.
    Step(40);
    EXPECT_EQ(v.ClipSource, 4) << "no poll yet";
    Step(50);
    EXPECT_EQ(v.ClipSource, -1);
    EXPECT_EQ(v.ClipTarget, -1);
    // No key changes here, so unlike the pending cut the file name is cleared by a poll that
    // merely finds no combination held.
    v.FileToAssign = "x.wav";
    Step(80);
    EXPECT_EQ(v.FileToAssign, "") << "no combination held clears the file to assign";
}

TEST_F(GridModifierPoll, CtrlClickCutsInsteadOfPlaying) {
    // The click acts on the flags stored by the last poll, so Ctrl has to be held through one
    // before the press.
    Hold(Qt::ControlModifier);
    Button(0)->simulatePress(1);
    Button(0)->simulateRelease(1);
    EXPECT_EQ(links.moves, std::vector<std::string>{"0cut"});
    EXPECT_EQ(J(0).playing(), audio::kFalse);
    EXPECT_FALSE(links.clipboard.empty());
}

} // namespace
} // namespace sr::testing
