// The button context menu: its shape by the button's state, the multi-selection shape, and the items
// that fill, copy and empty a button.
#include "tests/editing/edit_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <type_traits>

#include "mainwindow/jingle_menu_items.h"
#include "mainwindow/modifier_poll.h"
#include "platform/ui/menu.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {
// Opens the button menu by a simulated right click and reads the scripted pop-up's list of visible
// items, or lets it choose one and checks what the action did. The shape depends on the slot's
// state, on ClipSource and, with Ctrl held, on the checked boxes. RightClick queues the choice
// before the click, and dialog and message box answers likewise have to be queued before the item
// that asks for them.
class MenuTest : public EditFixture {
protected:
    // The visible items of the pop-up a right click on `slot` opens ("~" disabled, "*" checked).
    std::vector<QString> RightClick(int slot, const QString& choose = QString()) {
        ui::PopupScript::choose(choose);
        // Counting first tells a new pop-up from an old one: if the click opens none, the result
        // is an empty list and not the previous menu's shape.
        const std::size_t before = ui::PopupScript::shown().size();
        Button(slot)->simulateClick(2);
        if (ui::PopupScript::shown().size() == before)
            return {};
        return ui::PopupScript::shown().back();
    }
};
std::vector<QString> Items(std::initializer_list<const char*> names) {
    std::vector<QString> out;
    for (const char* n : names)
        out.push_back(QString::fromLatin1(n));
    return out;
}
} // namespace

// Every item the menu's members name is made by its design, each its own and in the menu: a member left out
// of the design would be passed over by every shape and action. A second build makes nothing new.
TEST_F(MenuTest, TheDesignMakesEveryMenuItem) {
    using mainwindow::JingleMenuItems;
    // The copy below treats the struct as a plain array of pointers, which holds only for a
    // standard layout whose size is a multiple of a pointer's. A member of another kind would
    // break the count and the indexes.
    static_assert(std::is_standard_layout_v<JingleMenuItems> && sizeof(JingleMenuItems) % sizeof(void*) == 0,
                  "the menu's items are pointers only");
    constexpr std::size_t kCount = sizeof(JingleMenuItems) / sizeof(void*);
    const JingleMenuItems* menu = mainwindow::GridJingleMenu(mainwindow::grid());
    ASSERT_NE(menu, nullptr);
    std::array<ui::MenuItem*, kCount> pointers{};
    // Reaching the members by index means that a newly added one is checked without being named
    // here.
    std::memcpy(pointers.data(), menu, sizeof(JingleMenuItems));
    // The menu itself has to be the first member, because the loop starts at 1 to skip it.
    ASSERT_EQ(pointers[0], menu->mnuSR);
    const std::set<ui::MenuItem*> inMenu(menu->mnuSR->items().begin(), menu->mnuSR->items().end());
    std::set<ui::MenuItem*> seen;
    for (std::size_t i = 1; i < kCount; ++i) {
        EXPECT_NE(pointers[i], nullptr) << "member " << i << " of JingleMenuItems is never made";
        // insert gives false in second when the pointer is already in the set, which catches two
        // members sharing one item.
        EXPECT_TRUE(seen.insert(pointers[i]).second) << "member " << i << " repeats another";
    }
    // Equality works both ways: it also fails for an item in the menu that no member points to.
    EXPECT_EQ(seen, inMenu) << "the members are the menu's items";

    editing::BuildJingleMenu(edit, *form, editLinks.menu);
    EXPECT_EQ(mainwindow::GridJingleMenu(mainwindow::grid()), menu);
    // One less than kCount, because member 0 is the menu and not an item. A second build that
    // added items would raise the size.
    EXPECT_EQ(menu->mnuSR->items().size(), kCount - 1);
}

// Covers four states: slot 0 empty, slot 1 idle, slot 2 playing and slot 3 with its file missing.
// The lists are compared in order, so moving a menu item changes the expected result.
TEST_F(MenuTest, ShapeFollowsTheButtonState) {
    sr::testing::TestSettings().SampleDir = dir.path();
    Assign(1, Tone("idle.wav"));
    Assign(2, Tone("playing.wav", 3));
    Assign(3, Tone("lost.wav"));
    std::filesystem::remove(dir.file("lost.wav"));
    // The flag is set by hand along with deleting the file, so the shape does not depend on when
    // the loss would be noticed.
    J(3).FileMissing = audio::kTrue;
    Button(2)->simulateClick(1);
    Step(50);
    ASSERT_NE(J(2).playing(), 0);
    struct Case {
        int slot;
        std::vector<QString> items;
    } cases[] = {
        {0, Items({"mnuAss", "mnuASDir"})},
        {3, Items({"mnuAss", "mnuReloc", "mnuASDir", "mnuClr"})},
        {1, Items({"mnuPlayStop", "mnuAutoRep", "mnuTouch", "mnuNoStop", "mnuLoop", "mnuSeq", "mnuFX",
                   "mnuCol", "mnuTa", "mnuspc2", "mnuAss", "mnuCopy", "mnuCut", "mnuRename", "mnuJPath",
                   "mnuASDir", "mnuClr"})},
        {2, Items({"mnuFX", "mnuTa", "mnuJPath", "mnuASDir"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RightClick(c.slot), c.items) << "slot " << c.slot;
        EXPECT_EQ(mainwindow::grid().edits.EditJID, c.slot);
    }
    // A pending clip offers Paste everywhere but on a playing button.
    mainwindow::grid().edits.ClipSource = 1;
    auto shape = RightClick(0);
    EXPECT_NE(std::find(shape.begin(), shape.end(), "mnuPaste"), shape.end());
    shape = RightClick(2);
    EXPECT_EQ(std::find(shape.begin(), shape.end(), "mnuPaste"), shape.end());
}

TEST_F(MenuTest, PlayModeChecksAndSequentialDisablesThem) {
    Assign(0, Tone("m.wav"));
    J(0).PlayMod = 3;
    J(0).Seq = 1;
    const auto shape = RightClick(0);
    // Both marks at once: checked because PlayMod is 3, disabled because Seq is 1. mnuAutoRep
    // below is disabled without being checked.
    EXPECT_EQ(std::count(shape.begin(), shape.end(), "~*mnuPlayStop"), 1);
    EXPECT_EQ(std::count(shape.begin(), shape.end(), "~mnuAutoRep"), 1);
    // No "~" here: the sequential item itself stays enabled, so the mode can be switched off
    // again.
    EXPECT_EQ(std::count(shape.begin(), shape.end(), "*mnuSeq"), 1);
}

TEST_F(MenuTest, LoadAJingleAndClearFromTheMenu) {
    const std::string wav = Tone("menu.wav");
    ui::DialogScript::pushFile(QString::fromStdString(wav));
    RightClick(6, "mnuAss");
    EXPECT_EQ(J(6).Path, wav);
    // Clearing asks first, so the Yes has to be waiting before the item is chosen.
    ui::MsgBoxScript::push(ui::vbYes);
    RightClick(6, "mnuClr");
    EXPECT_TRUE(J(6).Path.empty());
    // Clearing empties the button only; the audio file stays on disk.
    EXPECT_TRUE(std::filesystem::exists(wav));
}

TEST_F(MenuTest, CopyPutsTheCaptionNotThePathOnTheClipboard) {
    Assign(0, Tone("Morning Show.wav"));
    RightClick(0, "mnuCopy");
    EXPECT_EQ(clipboard, "Morning Show");
    EXPECT_EQ(clipboard.find(dir.path()), std::string::npos);
    // The same choice also makes slot 0 the pending source, which is why the paste below works
    // without another copy.
    EXPECT_EQ(mainwindow::grid().edits.ClipSource, 0);
    RightClick(4, "mnuPaste");
    EXPECT_EQ(J(4).Path, J(0).Path);
}

TEST_F(MenuTest, MultiSelectionWithCtrlOffersColourClearAndModes) {
    Assign(0, Tone("s0.wav"));
    Assign(1, Tone("s1.wav"));
    Assign(2, Tone("s2.wav"));
    form->get<ui::CheckBox>("ckJingSel", 0)->setValue(1);
    form->get<ui::CheckBox>("ckJingSel", 1)->setValue(1);
    // The key state is set directly, since no real key is pressed, and put back after the click so
    // that it does not leak into later ones.
    sr::testing::TestEngine().state.CtrlDown = audio::kTrue;
    const auto shape = RightClick(2);
    sr::testing::TestEngine().state.CtrlDown = 0;
    // Compared with the idle button's menu, the items that concern a single jingle, such as mnuFX,
    // mnuRename and mnuCopy, are left out.
    EXPECT_EQ(shape, Items({"mnuPlayStop", "mnuAutoRep", "mnuTouch", "mnuNoStop", "mnuLoop", "mnuSeq",
                            "mnuCol", "mnuspc2", "mnuClr"}));
    EXPECT_EQ(mainwindow::grid().SelectedJings, (std::vector<int>{0, 1}))
        << "the right-clicked button is not checked";

    // One box checked: the right-clicked button alone.
    form->get<ui::CheckBox>("ckJingSel", 1)->setValue(0);
    sr::testing::TestEngine().state.CtrlDown = audio::kTrue;
    RightClick(2);
    sr::testing::TestEngine().state.CtrlDown = 0;
    // With box 0 alone still checked the selection is {2}, not {0} or {0, 2}: it is rebuilt on
    // each of these clicks, and a single checked box does not count as a multi-selection.
    EXPECT_EQ(mainwindow::grid().SelectedJings, (std::vector<int>{2}));
}

TEST_F(MenuTest, CaptionListOfTheCheckedButtons) {
    editModifiers.SelectorsShown = audio::kTrue;
    editing::CopyAllJings(edit, sr::testing::TestSettings());
    // The heading is written even when no button is checked.
    EXPECT_EQ(clipboard, "=============== HOT JINGLES ===============");
    Assign(0, Tone("one.wav"));
    Assign(97, Tone("hot.wav"));
    form->get<ui::CheckBox>("ckJingSel", 0)->setValue(1);
    form->get<ui::CheckBox>("ckJingSel", 97)->setValue(1);
    editing::CopyAllJings(edit, sr::testing::TestSettings());
    // Slot 0 comes before the heading and slot 97 after it. Lines are joined by \r\n, with none
    // after the last.
    EXPECT_EQ(clipboard, "one\r\n=============== HOT JINGLES ===============\r\nhot");
    editModifiers.SelectorsShown = 0;
}
