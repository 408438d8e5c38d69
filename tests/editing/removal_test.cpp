// Taking a jingle off a button: Alt-click asks with the caption and keeps the file, Ctrl+Alt-click asks
// with the full path and deletes only the jingle's own audio file; Clear empties the selection.
#include "tests/editing/edit_fixture.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {
// Removals are driven either by a simulated click with modifier keys or by calling the editing
// functions directly. The message box answers come from a script filled beforehand, and its
// recorded calls show what was asked. Each test then compares the slot, the button, the disk or
// the saved palette, since emptying a slot and deleting its file are separate outcomes.
class RemovalTest : public EditFixture {
protected:
    // The modifiers are set in the engine state before the click and released after it, so a later
    // plain click is not taken for a removal.
    void ClickWith(int slot, bool ctrl, bool alt) {
        sr::testing::TestEngine().state.CtrlDown = ctrl ? audio::kTrue : audio::kFalse;
        sr::testing::TestEngine().state.AltDown = alt ? audio::kTrue : audio::kFalse;
        sr::testing::TestEngine().state.ShiftDown = 0;
        Button(slot)->simulateClick(1);
        sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.AltDown = 0;
    }
};
} // namespace

TEST_F(RemovalTest, AltAndCtrlAltClickAskThenEmptyTheButtonAndDeleteOnlyWhenAsked) {
    struct Case {
        const char* what;
        bool ctrl;
        int answer;
        bool emptied, fileGone;
    } cases[] = {
        {"Alt, No", false, ui::vbNo, false, false},
        {"Alt, Yes", false, ui::vbYes, true, false},
        {"Ctrl+Alt, No", true, ui::vbNo, false, false},
        {"Ctrl+Alt, Yes", true, ui::vbYes, true, true},
    };
    int slot = 0;
    // Each case uses its own slot and file, del0 to del3, because a "No" leaves its slot filled.
    for (const Case& c : cases) {
        const std::string file = Tone("del" + std::to_string(slot) + ".wav");
        Assign(slot, file);
        ASSERT_FALSE(Caption(slot).empty());
        const std::string caption = "del" + std::to_string(slot);
        // Clearing first makes calls()[0] the question of this case; the answer has to be queued
        // before the click that asks.
        ui::MsgBoxScript::clear();
        ui::MsgBoxScript::push(c.answer);
        ClickWith(slot, c.ctrl, true);
        ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u) << c.what;
        const std::string prompt = ui::MsgBoxScript::calls()[0].prompt.toStdString();
        EXPECT_NE(prompt.find(caption), std::string::npos) << c.what;
        // With Ctrl the path must be in the prompt and without it must be absent, so one
        // comparison covers both directions.
        EXPECT_EQ(prompt.find(file) != std::string::npos, c.ctrl)
            << c.what << ": the full path only when deleting";
        EXPECT_EQ(J(slot).Path.empty(), c.emptied) << c.what;
        EXPECT_EQ(Caption(slot).empty(), c.emptied) << c.what;
        EXPECT_EQ(!std::filesystem::exists(file), c.fileGone) << c.what;
        ++slot;
    }
    // Slot 1 was the "Alt, Yes" case, so an emptied button has its face colour back at the
    // theme's, in the palette state and on the control.
    EXPECT_EQ(paletteState->looks[1].FaceColor, kTheme);
    EXPECT_EQ(Button(1)->BackColor(), kTheme);
}

TEST_F(RemovalTest, AnEmptyButtonAsksNothing) {
    ClickWith(5, false, true);
    ClickWith(5, true, true);
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
}

TEST_F(RemovalTest, DeletingAFileRemovesALinkNotItsTargetAndRefusesWhatIsNotAudio) {
    namespace fs = std::filesystem;
    const std::string target = Tone("target.wav");
    const std::string link = dir.file("link.wav");
    fs::create_symlink(target, link);
    Assign(0, link);
    // The slot has to keep the link's own path; if it were resolved to the target, the deletion
    // below would test something else.
    ASSERT_EQ(J(0).Path, link);
    ui::MsgBoxScript::push(ui::vbYes);
    editing::DelJing(edit, sr::testing::TestSettings(), 0, true);
    // is_symlink looks at the entry itself, while exists would follow it to the target.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(J(0).Path.empty());

    // A slot whose path names something that is not an audio file keeps that file and says so.
    const std::string text = dir.file("keep.txt");
    {
        QFile t(QString::fromStdString(text));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    }
    // The path is written straight into the slot, without going through Assign.
    J(1).Path = text;
    ui::MsgBoxScript::clear();
    ui::MsgBoxScript::push(ui::vbYes);
    editing::DelJing(edit, sr::testing::TestSettings(), 1, true);
    EXPECT_TRUE(fs::exists(text));
    // The slot is emptied even though the file could not be deleted.
    EXPECT_TRUE(J(1).Path.empty());
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 2u) << "the question, then the failure";
    EXPECT_NE(ui::MsgBoxScript::calls()[1].prompt.toStdString().find(text), std::string::npos);
}

TEST_F(RemovalTest, ClearEmptiesTheSelectionStopsWhatPlaysAndKeepsFiles) {
    const std::string a = Tone("ca.wav", 2), b = Tone("cb.wav");
    Assign(0, a);
    Assign(1, b);
    Button(0)->simulateClick(1);
    Step(50);
    // Without a jingle that really plays, the silence check at the end would prove nothing.
    ASSERT_NE(J(0).playing(), 0);
    mainwindow::grid().SelectedJings = {0, 1};
    ui::MsgBoxScript::push(ui::vbNo);
    editing::ClearSelection(edit, sr::testing::TestSettings());
    // "No" leaves the selection in place, so the second call works on the same two slots.
    EXPECT_EQ(J(1).Path, b);
    ui::MsgBoxScript::push(ui::vbYes);
    editing::ClearSelection(edit, sr::testing::TestSettings());
    EXPECT_TRUE(J(0).Path.empty());
    EXPECT_TRUE(J(1).Path.empty());
    EXPECT_EQ(J(0).play(), 0u);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
    const double before = NowMs();
    Step(200);
    // The first 50 ms after the clear are left out; the peak is taken over the rest of the 200 ms
    // step.
    EXPECT_LT(Peak(before + 50, NowMs()), 0.01) << "the playing jingle stopped at once";
}

TEST_F(RemovalTest, RemovedJingleLeavesThePaletteFileAtTheSave) {
    Assign(2, Tone("saved.wav"));
    Assign(3, Tone("other.wav"));
    // Both entries are in the palette file before the removal, so the single one left afterwards
    // is the removal's doing.
    EXPECT_EQ(SavedPaths().size(), 2u);
    ui::MsgBoxScript::push(ui::vbYes);
    editing::DelJing(edit, sr::testing::TestSettings(), 2, false);
    const auto paths = SavedPaths();
    ASSERT_EQ(paths.size(), 1u);
    // Entries read as slot, "=", path, so "3=" shows that the other jingle kept its slot number
    // and did not move up.
    EXPECT_EQ(paths[0].substr(0, 2), "3=");
}
