// The palette commands: save as and rename through the name box, the questions before replacing
// another palette, refused names, new palette, delete palette and its selection rule, the
// minimal-view save and the autosave timer.
#include <algorithm>

#include "core/config/run_state.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/palette_list.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "palette/palette_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_box.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/mainwindow/grid/test_window_actions.h"
#include "tests/platform/ini/ini_test_util.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

constexpr std::int32_t kShaded = 0x00C0E0FF;
// Saved relative to the program folder, where it lies.
constexpr const char* kToneName = "Jingle «été» & $HOME.wav";

// Palettes writes sections straight into the ini file, Open selects and loads one, and Type with
// KeyInBox drives the name box. Results are then read from the list, the settings, the slots and
// the file on disk.
class GridPaletteCommands : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        paletteState->PaletteIni.SetFileName(sr::testing::runState().PaletteIniPath);
        sr::testing::TestSettings().spColorShaded = kShaded;
        // The hook logs the name and also really loads the palette, so a test can check both which
        // palette was opened and what its buttons hold. OpenFile gets a local copy, which keeps
        // the logged name as it was passed.
        startupCalls.openFile = [this](const std::string& name) {
            opened.push_back(name);
            std::string n = name;
            palette::OpenFile(*paletteState, sr::testing::TestSettings(), n);
        };
        // The name mixes accents, an ampersand and $HOME, so comparing a stored path also checks
        // that these reach the ini as literal text.
        tone = dir.file(kToneName);
        WriteTone(tone, 1);
    }
    // Palettes written in this order, each with a jingle on button 0.
    void Palettes(const std::vector<std::string>& names) {
        for (const std::string& n : names)
            Key(0, "Path_", tone, n);
        // The keys above go to the file without the list knowing, so it shows the new names only
        // after this refresh.
        mainwindow::lstPalRefresh(*paletteState, *freshGrid);
    }
    // Loads through palette::OpenFile directly instead of the hook. The list selection and the
    // PaletteIndex setting are both set first, so that the list, the settings and the slots agree
    // on the open palette.
    void Open(const std::string& name) {
        mainwindow::SelectPalette(*freshGrid, name);
        sr::testing::TestSettings().PaletteIndex = name;
        std::string n = name;
        palette::OpenFile(*paletteState, sr::testing::TestSettings(), n);
    }
    // Returns the raw bytes, so a before and after comparison catches a changed order or spacing
    // as well as changed values.
    std::string File() { return ReadBytes(sr::testing::runState().PaletteIniPath); }
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        out.reserve(std::size_t(paletteListView()->ListCount()));
        for (int i = 0; i < paletteListView()->ListCount(); ++i)
            out.push_back(paletteListView()->List(i).toStdString());
        return out;
    }
    ui::TextBox* NameBox() { return form->get<ui::TextBox>("txtSave"); }
    void Type(const std::string& name) { NameBox()->setText(QString::fromStdString(name)); }
    // The handler can change the code it is given, and setting it to 0 is how it swallows the key.
    // The return value is therefore 0 for a consumed key and the original code otherwise.
    int KeyInBox(int code) {
        NameBox()->KeyDown.raise(code, 0);
        return code;
    }

    std::string tone;
    std::vector<std::string> opened;
};

TEST_F(GridPaletteCommands, PalettesAreListedAlphabeticallyWhateverTheFileOrder) {
    // A plain byte comparison would put "alpha" last, after "Mike" and "Zulu", because capitals
    // sort before small letters.
    Palettes({"Zulu", "alpha", "Mike"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "Mike", "Zulu"}));
}

TEST_F(GridPaletteCommands, SaveAsFromTheNameBoxWritesTheNewPaletteAndSelectsIt) {
    Palettes({"Morning"});
    Open("Morning");
    // The last argument picks the action: 1 saves under a name, 2 renames. This first call only
    // opens the name box; nothing is written until the name is confirmed.
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    EXPECT_TRUE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
    EXPECT_TRUE(NameBox()->Visible());
    EXPECT_EQ(NameBox()->Text(), "Morning") << "the box starts with the open palette's name";
    // isVisibleTo asks whether the button would show if the form did, so the check works even when
    // the form itself is not on screen.
    EXPECT_FALSE(form->get<QWidget>("btDelPal")->isVisibleTo(form));
    EXPECT_EQ(mainwindow::grid().ArmedToolCode, "sp");
    // The blanks around the name must be trimmed: the palette is expected as "Neu".
    Type("  Neu ");
    EXPECT_EQ(KeyInBox(ui::vbKeyReturn), 0) << "Enter is consumed";
    EXPECT_FALSE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
    EXPECT_FALSE(NameBox()->Visible());
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Morning", "Neu"}));
    EXPECT_EQ(paletteListView()->Text(), "Neu");
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "Neu");
    cImpulse ini(sr::testing::runState().PaletteIniPath);
    // The two sections hold the same jingle in different forms. "Neu" was written by the save and
    // has the bare file name, while "Morning" still has the full path that the fixture put there.
    EXPECT_EQ(ini.ReadValue("Path_0", 0, "Neu", ""), kToneName);
    EXPECT_EQ(ini.ReadValue("Path_0", 0, "Morning", ""), tone) << "save as keeps the original";
}

TEST_F(GridPaletteCommands, NothingIsWrittenWithoutAName) {
    Palettes({"Morning", "Noon"});
    Open("Morning");
    const std::string before = File();
    struct Row {
        const char* what;
        std::function<void()> act;
    };
    // Each action joins two steps with a comma: fill the box, then leave it in one of four ways.
    // Typing "Other" first makes an unwanted save show up as a new section.
    const Row rows[] = {
        {"Esc in the name box", [&] { Type("Other"), KeyInBox(ui::vbKeyEscape); }},
        {"second press with an empty box",
         [&] {
             // While the box is open, a second call counts as confirming it, and an empty name
             // ends naming without a save.
             Type(""), mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid,
                                           freshMainValues, 1);
         }},
        {"Enter with blanks only", [&] { Type("   "), KeyInBox(ui::vbKeyReturn); }},
        {"next palette while naming",
         [&] {
             // Stepping to another palette abandons the naming, so the typed name must not reach
             // the file.
             Type("Other"), mainwindow::evBtDn(*paletteState, sr::testing::TestSettings(), theme, *freshGrid,
                                               freshMainValues, engineShared->state, timers.TimerLoadPal);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The row before has closed the box, so it is opened again each time.
        mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                            1);
        r.act();
        EXPECT_FALSE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
        EXPECT_EQ(File(), before);
    }
}

TEST_F(GridPaletteCommands, SavingOverAnotherPaletteAsksFirst) {
    Palettes({"Morning", "Noon"});
    // Slot 5 is filled only in "Noon", which makes it a marker: it survives a merge but not a
    // complete rewrite.
    Key(5, "Path_", tone, "Noon");
    Open("Morning");
    const std::string before = File();
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    // The lower-case spelling must still be recognised as the existing "Noon".
    Type("noon");
    // The answer is queued before the key, because the question is asked and answered inside the
    // KeyInBox call.
    ui::MsgBoxScript::push(ui::vbNo);
    KeyInBox(ui::vbKeyReturn);
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    EXPECT_TRUE(ui::MsgBoxScript::calls()[0].buttons & ui::vbDefaultButton2) << "No is the default";
    EXPECT_EQ(File(), before);
    EXPECT_TRUE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid))
        << "the box stays open for another name";
    // The text is still in the box, so a second Enter repeats the same save, this time with Yes.
    ui::MsgBoxScript::push(ui::vbYes);
    KeyInBox(ui::vbKeyReturn);
    EXPECT_FALSE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
    cImpulse ini(sr::testing::runState().PaletteIniPath);
    // The default "gone" comes back only if the key is missing, which an empty default could not
    // tell apart from an empty value.
    EXPECT_EQ(ini.ReadValue("Path_5", 0, "Noon", "gone"), "gone")
        << "the replaced palette is rewritten whole";
    // Saving the open palette under its own name asks nothing.
    ui::MsgBoxScript::clear();
    // The palette just saved is now the open one and the box starts with its name, so Enter alone
    // confirms it.
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    KeyInBox(ui::vbKeyReturn);
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
}

TEST_F(GridPaletteCommands, RenameMovesThePaletteAndReplacesATargetWhole) {
    Palettes({"Morning", "Noon", "Night"});
    // Slot 7 exists only in "Night" and serves as the marker for the replacement further down.
    Key(7, "Path_", tone, "Night");
    Open("Morning");
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 2);
    EXPECT_EQ(palette::SaveMode, "rename");
    Type("Dawn");
    KeyInBox(ui::vbKeyReturn);
    // "Morning" has to disappear: a rename moves the section, where saving under a new name would
    // leave four palettes.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Dawn", "Night", "Noon"}));
    EXPECT_EQ(paletteListView()->Text(), "Dawn");
    // Onto an existing palette, confirmed: the target's own buttons do not survive.
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 2);
    Type("Night");
    ui::MsgBoxScript::push(ui::vbYes);
    KeyInBox(ui::vbKeyReturn);
    // Three palettes become two. "Dawn" is gone and "Night" now holds its buttons: slot 0 is
    // filled and the old slot 7 is missing.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Night", "Noon"}));
    cImpulse ini(sr::testing::runState().PaletteIniPath);
    EXPECT_EQ(ini.ReadValue("Path_7", 0, "Night", "gone"), "gone");
    EXPECT_EQ(ini.ReadValue("Path_0", 0, "Night", ""), kToneName);
}

TEST_F(GridPaletteCommands, NamesThatWouldBreakTheFileAreRefused) {
    Palettes({"Morning"});
    Open("Morning");
    const std::string before = File();
    // Brackets and a leading semicolon have a meaning of their own in an ini file, and the last
    // two names contain control characters. In "\x7fning" the escape ends after 7f because n is
    // not a hex digit.
    for (const char* name : {"[Evening", "Eve]ning", ";Evening", "Eve\tning", "Eve\x7fning"}) {
        SCOPED_TRACE(name);
        // Clearing the log makes the count of one below apply to this name alone.
        ui::MsgBoxScript::clear();
        mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                            1);
        Type(name);
        KeyInBox(ui::vbKeyReturn);
        EXPECT_EQ(ui::MsgBoxScript::calls().size(), 1u) << "the user is told why";
        EXPECT_EQ(File(), before);
        // Leaves naming mode, so the next turn's SavePal opens the box afresh instead of counting
        // as a confirmation.
        mainwindow::NotSavePal(sr::testing::TestSettings(), theme, *freshGrid);
    }
    // A semicolon matters only at the start of a name. An empty string from PaletteNameProblem
    // means that the name is acceptable.
    for (const char* name : {"Evening; late", "Café «Nuit» & $HOME"})
        EXPECT_EQ(mainwindow::PaletteNameProblem(name), "") << name;
}

TEST_F(GridPaletteCommands, DeletingSelectsWhatComesNext) {
    struct Row {
        const char* what;
        std::vector<std::string> palettes;
        std::string deleted;
        std::vector<std::string> left;
        std::string selected;
    };
    // In index terms the selection moves to one before the deleted entry, but not below 0:
    // deleting "c" at 2 selects 1, which is "b", and deleting "a" at 0 selects the entry that
    // moves up to 0, again "b".
    const Row rows[] = {
        {"the first: the new first", {"a", "b", "c"}, "a", {"b", "c"}, "b"},
        {"a middle one: the one before", {"a", "b", "c"}, "b", {"a", "c"}, "a"},
        {"the last: the one before", {"a", "b", "c"}, "c", {"a", "b"}, "b"},
        {"the only one: nothing", {"a"}, "a", {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // An empty file removes the palettes left over from the row before, which would otherwise
        // appear in the list.
        WriteBytes(sr::testing::runState().PaletteIniPath, "");
        Palettes(r.palettes);
        Open(r.deleted);
        // Forgets what was opened so far, so the log holds just what the deletion itself opens.
        opened.clear();
        ui::MsgBoxScript::push(ui::vbYes);
        form->get<ui::lvButtons_H>("btDelPal")->simulateRelease(1);
        EXPECT_EQ(Listed(), r.left);
        EXPECT_EQ(paletteListView()->Text().toStdString(), r.selected);
        EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, r.selected);
        // With no palette left there is nothing to load over the old buttons, so they have to be
        // emptied explicitly.
        if (r.selected.empty()) {
            EXPECT_TRUE(J(0).Path.empty()) << "the deleted palette's buttons are emptied";
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{r.selected});
        }
    }
}

TEST_F(GridPaletteCommands, DeleteAnsweredNoChangesNothing) {
    Palettes({"a", "b"});
    Open("b");
    // The path is changed in memory only. Reading the palette again would bring back the stored
    // jingle, so finding this path at the end proves that no reload took place.
    J(0).Path = dir.file("edited.wav"); // an unsaved edit
    const std::string before = File();
    opened.clear();
    ui::MsgBoxScript::push(ui::vbNo);
    form->get<ui::lvButtons_H>("btDelPal")->simulateRelease(1);
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    EXPECT_TRUE(ui::MsgBoxScript::calls()[0].prompt.endsWith("\r\nb"));
    EXPECT_EQ(File(), before);
    EXPECT_TRUE(opened.empty()) << "the palette is not read again";
    EXPECT_EQ(J(0).Path, dir.file("edited.wav"));
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "");
}

TEST_F(GridPaletteCommands, NewPaletteEmptiesTheButtonsOnlyAfterYes) {
    Palettes({"a", "b"});
    Open("b");
    // Without a filled slot at this point, the checks after No and after Yes would prove nothing.
    ASSERT_FALSE(J(0).Path.empty());
    ui::MsgBoxScript::push(ui::vbNo);
    // No is tried by calling the function directly and Yes through the button, so both routes are
    // covered.
    mainwindow::btNewTog(*paletteState, sr::testing::TestSettings(), *freshGrid, *engineShared,
                         freshMainValues);
    EXPECT_FALSE(J(0).Path.empty());
    EXPECT_EQ(paletteListView()->Text(), "b");
    ui::MsgBoxScript::push(ui::vbYes);
    form->get<ui::lvButtons_H>("btNew")->simulateRelease(1);
    // Only the slots below kHotSlotBase are checked; the test makes no statement about the hot
    // buttons.
    for (int slot = 0; slot < audio::kHotSlotBase; ++slot)
        ASSERT_TRUE(J(slot).Path.empty()) << slot;
    EXPECT_EQ(paletteListView()->ListIndex(), -1);
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "");
    EXPECT_EQ(L("txtDisPal")->Caption(), "");
    // This is the position "b" had in the list, with "a" at 0. It is kept separately because the
    // list itself now reports -1.
    EXPECT_EQ(freshMainValues.PalListIndexAtNew, 1);
    // The nameless palette is named when it is first saved.
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    EXPECT_EQ(NameBox()->Text(), "");
}

TEST_F(GridPaletteCommands, MinimalViewSavesAtOnceOnlyWhenUnsaved) {
    Palettes({"a"});
    Open("a");
    sr::testing::TestSettings().MinimalView = 1;
    Key(9, "Path_", tone, "a"); // on disk only: a save of the whole palette drops it
    // A glyph is showing, but not the one for unsaved changes, so the save must not be triggered
    // just because the indicator is in use.
    ErrDisp("wait");
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    cImpulse ini(sr::testing::runState().PaletteIniPath);
    EXPECT_EQ(ini.ReadValue("Path_9", 0, "a", ""), tone) << "nothing unsaved: nothing written";
    EXPECT_FALSE(mainwindow::NamingMode(sr::testing::TestSettings(), theme, *freshGrid));
    // Unsaved, and an audio warning shown over the save glyph since: the edit is saved all the same.
    ErrDisp("save");
    // The second call replaces what the first one displayed. The decision to save therefore can't
    // rest on the glyph currently shown.
    ErrDisp("no");
    mainwindow::SavePal(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues, 1);
    EXPECT_EQ(ini.ReadValue("Path_9", 0, "a", "gone"), "gone");
    // The save also takes down the warning that was displayed last.
    EXPECT_FALSE(L("lblErr")->Visible());
}

TEST_F(GridPaletteCommands, AutosaveWaitsForTheEffectsEditor) {
    TestWindowActions actions;
    // The timer saves by triggering the click on the error indicator, so a save shows up as an
    // "error click" entry in the log.
    auto clicks = [&] { return std::count(actions.log.begin(), actions.log.end(), "error click"); };
    mainwindow::grid().edits.FXEditorOpen = 1;
    timers.SaveTimer.setEnabled(true);
    // The timer stays enabled while the editor is open, so the save is postponed, not lost.
    Step(200);
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(timers.SaveTimer.Enabled());
    mainwindow::grid().edits.FXEditorOpen = 0;
    // Once the editor is closed, the next tick clicks once and the timer switches itself off,
    // which keeps it from saving again and again.
    Step(60);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(timers.SaveTimer.Enabled());
}

} // namespace
} // namespace sr::testing
