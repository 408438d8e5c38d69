// The palette list: sorted names, a pick opens the palette, next and previous with the loader's delay,
// the hold jump, deleting the selected palette, and the centring rule.
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "palette/palette_links.h"
#include "tests/mainwindow/grid/grid_fixture.h"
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

// Palettes reach the slots in two ways that the tests watch separately. A pick or a hold goes
// through the openFile hook and lands in opened, while single steps start TimerLoadPal, whose
// ticks are counted in loads.
class GridPaletteList : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        paletteState->PaletteIni.SetFileName(sr::testing::runState().PaletteIniPath);
        // This hook only records the name and loads nothing, so slots do not change when a palette
        // is picked.
        startupCalls.openFile = [this](const std::string& name) { opened.push_back(name); };
        // Adds a further listener to the timer; the loading done on the same tick still takes
        // place.
        timers.TimerLoadPal.Tick.connect([this] { ++loads; });
    }
    void Palettes(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            // Each palette gets a file named after it, so the path in slot 0 tells which palette
            // was loaded: "d" gives d.wav.
            const std::string file = dir.file(n + ".wav");
            WriteTone(file, 1);
            Key(0, "Path_", file, n);
        }
        // Needed because the sections were written straight to the file.
        mainwindow::lstPalRefresh(*paletteState, *freshGrid);
    }
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        out.reserve(std::size_t(paletteListView()->ListCount()));
        for (int i = 0; i < paletteListView()->ListCount(); ++i)
            out.push_back(paletteListView()->List(i).toStdString());
        return out;
    }

    std::vector<std::string> opened;
    int loads = 0;
    struct Watched : TestGridLinks {
        void midiControlMenu(const std::string& tag) override { menus.push_back(tag); }
        std::vector<std::string> menus;
    } links;
};

TEST_F(GridPaletteList, NamesAreListedInCaseInsensitiveOrder) {
    Palettes({"zeta", "Alpha", "beta", "Gamma"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "beta", "Gamma", "zeta"}));
    EXPECT_EQ(paletteListView()->ListIndex(), -1) << "the refresh selects nothing";
}

TEST_F(GridPaletteList, APickOpensThePaletteAtOnce) {
    Palettes({"Morning", "afternoon"});
    // Sorted without regard to case, "afternoon" is entry 0 and "Morning" entry 1. Moving the
    // selection from code opens nothing either, which the empty log below also covers.
    paletteListView()->setListIndex(1);
    paletteListView()->MouseUp.raise(2, 0, 0, 0);
    EXPECT_TRUE(opened.empty()) << "a right click never opens a palette";
    paletteListView()->MouseUp.raise(1, 0, 0, 0);
    EXPECT_EQ(opened, std::vector<std::string>{"Morning"});
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "Morning");
    EXPECT_EQ(L("txtDisPal")->Caption(), "Morning");
    // The comparison is exact: releasing the mouse leaves the name in lower case, while
    // lstPal_MouseDown stores "lstPal".
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "lstpal");
}

TEST_F(GridPaletteList, TheDisplayShowsAnAmpersandAsTyped) {
    Palettes({"Matinée & Co"});
    paletteListView()->setListIndex(0);
    paletteListView()->MouseUp.raise(1, 0, 0, 0);
    EXPECT_EQ(L("txtDisPal")->text(), QString::fromUtf8("Matinée & Co"));
}

TEST_F(GridPaletteList, QuickNextStepsLoadOnlyTheLastPaletteReached) {
    Palettes({"a", "b", "c", "d"});
    mainwindow::SelectPalette(*freshGrid, "a");
    // Three steps 30 ms apart walk from "a" to "d". The selection and PaletteIndex follow at once,
    // but the load waits for a pause, so "b" and "c" are passed over without being read.
    for (int k = 0; k < 3; ++k) {
        mainwindow::evBtDn(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                           engineShared->state, timers.TimerLoadPal);
        Step(30);
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(sr::testing::TestSettings().PaletteIndex, "d");
    Step(150);
    EXPECT_EQ(loads, 1);
    // The hook loads nothing in this fixture, so a filled slot shows that the timer's tick read
    // the palette by itself.
    EXPECT_EQ(J(0).Path, dir.file("d.wav"));
    EXPECT_TRUE(L("lblErr")->Caption().isEmpty()) << "the wait glyph goes once the palette is loaded";
    // At the end the list wraps with LoopLstPal, and stays without it.
    sr::testing::TestSettings().LoopLstPal = 0;
    mainwindow::evBtDn(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                       engineShared->state, timers.TimerLoadPal);
    EXPECT_EQ(paletteListView()->Text(), "d");
    sr::testing::TestSettings().LoopLstPal = 1;
    mainwindow::evBtDn(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                       engineShared->state, timers.TimerLoadPal);
    EXPECT_EQ(paletteListView()->Text(), "a");
    // The wrap works backwards too: one step up from the first entry leads to the last.
    mainwindow::evbtUp(*paletteState, sr::testing::TestSettings(), theme, *freshGrid, freshMainValues,
                       engineShared->state, timers.TimerLoadPal);
    EXPECT_EQ(paletteListView()->Text(), "d");
}

TEST_F(GridPaletteList, HoldingNextOpensTheLastPalette) {
    Palettes({"a", "b", "c"});
    mainwindow::SelectPalette(*freshGrid, "a");
    auto* dn = form->get<ui::lvButtons_H>("btDn");
    dn->simulatePress(1);
    // Long enough for the press to count as a hold. The log then has "c" alone, so the jump opens
    // the last palette directly without opening those in between.
    Step(520);
    EXPECT_EQ(opened, std::vector<std::string>{"c"});
    dn->simulateRelease(1);
    // Releasing must stop the hold timer, or it would go on acting with no button down.
    EXPECT_FALSE(timers.Timerlstpalbot.Enabled());
}

TEST_F(GridPaletteList, TheRightButtonOffersTheMidiControlMenuOnlyWithMidiInputOpen) {
    Palettes({"a", "b"});
    mainwindow::SelectPalette(*freshGrid, "a");
    std::vector<std::string>& menus = links.menus;
    std::uint8_t open = 0;
    // The binding keeps a pointer to the local variable, so assigning to open in the loop changes
    // what the code under test sees. The same holds for MIDI bindings elsewhere in these tests.
    gridMidi.MIDIInOpen.bind(&open);
    sr::testing::TestSettings().MIDIDevice = "Pad";
    sr::testing::TestSettings().MIDIEnabled = 1;
    struct Case {
        std::uint8_t open, enabled;
        const char* device;
        int button;
        // The first case meets all four conditions, and each of the others breaks exactly one: the
        // open port, the enabled setting, the device name or the right button.
        std::vector<std::string> menus;
    } cases[] = {{1, 1, "Pad", 2, {"lstPal", "btStop", "btUp", "btDn"}},
                 {0, 1, "Pad", 2, {}},
                 {1, 0, "Pad", 2, {}},
                 {1, 1, "", 2, {}},
                 {1, 1, "Pad", 1, {}}};
    for (const auto& c : cases) {
        open = c.open;
        sr::testing::TestSettings().MIDIEnabled = c.enabled;
        sr::testing::TestSettings().MIDIDevice = c.device;
        menus.clear();
        mainwindow::lstPal_MouseDown(sr::testing::TestSettings(), *freshGrid, gridMidi, c.button);
        EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "lstPal");
        // A left press on these buttons would carry out their own actions, so they are pressed
        // only in the right-button cases. Their tags appear in the order of the calls.
        if (c.button == 2) {
            mainwindow::btStop_MouseDown(sr::testing::TestSettings(), theme, *freshGrid, *engineShared,
                                         gridMidi, c.button);
            mainwindow::btUp_MouseDown(*paletteState, sr::testing::TestSettings(), theme, *freshGrid,
                                       freshMainValues, *engineShared, timers, gridMidi, c.button);
            mainwindow::btDn_MouseDown(*paletteState, sr::testing::TestSettings(), theme, *freshGrid,
                                       freshMainValues, *engineShared, timers, gridMidi, c.button);
        }
        EXPECT_EQ(menus, c.menus) << int(c.open) << int(c.enabled) << c.device << c.button;
    }
    // A right click opens no palette and steps none.
    EXPECT_EQ(form->get<ui::ListBox>("lstPal")->Text(), "a");
    EXPECT_FALSE(timers.Timerlstpalbot.Enabled());
}

TEST_F(GridPaletteList, PaletteButtonsLightTheControllerAndEveryReleaseSendsIdle) {
    Palettes({"a", "b", "c"});
    mainwindow::SelectPalette(*freshGrid, "b");
    // The eight messages all differ, so the list of what was sent shows which were used and in
    // what order.
    const std::string pressed = "903C7F", idle = "903C00", on = "907B7F", off = "907B00";
    const std::string upPressed = "903D7F", upIdle = "903D00", upOn = "907A7F", upOff = "907A00";
    mainwindow::GridMidi& m = gridMidi;
    // The bindings point at the local strings above, which must live as long as the buttons are
    // pressed in this test.
    m.OutPaletteDownPressed.bind(&pressed);
    m.OutPaletteDownIdle.bind(&idle);
    m.MIDIOutFixedPaletteDownOn.bind(&on);
    m.MIDIOutFixedPaletteDownOff.bind(&off);
    m.OutPaletteUpPressed.bind(&upPressed);
    m.OutPaletteUpIdle.bind(&upIdle);
    m.MIDIOutFixedPaletteUpOn.bind(&upOn);
    m.MIDIOutFixedPaletteUpOff.bind(&upOff);
    auto* dn = form->get<ui::lvButtons_H>("btDn");
    auto* up = form->get<ui::lvButtons_H>("btUp");
    struct Row {
        const char* what;
        ui::lvButtons_H* button;
        int mouse;
        std::vector<std::string> sent;
        std::string selected;
    };
    // The rows build on each other and must keep their order: the selection goes from "b" to "c",
    // back to "b", and stays there for the right button.
    const Row rows[] = {
        {"next, left button", dn, 1, {pressed, on, idle, off}, "c"},
        {"previous, left button", up, 1, {upPressed, upOn, upIdle, upOff}, "b"},
        {"next, right button: idle only, no step", dn, 2, {idle, off}, "b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Drops the messages of the row before, so that only this press and release are compared.
        midi.clear();
        r.button->simulatePress(r.mouse);
        r.button->simulateRelease(r.mouse);
        std::vector<std::string> sent;
        // The port is ignored; only the content and order of the messages count.
        for (const auto& [message, port] : midi)
            sent.push_back(message);
        EXPECT_EQ(sent, r.sent);
        EXPECT_EQ(paletteListView()->Text().toStdString(), r.selected);
    }
    // A disabled list: the LEDs, but no step and no hold.
    paletteListView()->setEnabled(false);
    dn->simulatePress(1);
    EXPECT_FALSE(timers.Timerlstpalbot.Enabled());
    EXPECT_EQ(paletteListView()->Text(), "b");
    // Completes the press, so the button isn't left held down.
    dn->simulateRelease(1);
}

TEST_F(GridPaletteList, DeletingSelectsTheEntryBeforeOrTheNewFirst) {
    Palettes({"a", "b", "c"});
    // lstpaldel acts only if the list was the last control used, so the test has to set that up
    // first.
    mainwindow::grid().edits.LastCtrlName = "lstPal";
    mainwindow::SelectPalette(*freshGrid, "b");
    ui::MsgBoxScript::push(ui::vbNo);
    mainwindow::lstpaldel(*paletteState, sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(Listed().size(), 3u) << "nothing changes without Yes";
    ui::MsgBoxScript::push(ui::vbYes);
    mainwindow::lstpaldel(*paletteState, sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(paletteListView()->Text(), "a");
    // The new selection is also opened, so the buttons match the highlighted name.
    EXPECT_EQ(opened.back(), "a");
    ui::MsgBoxScript::push(ui::vbYes);
    // "a" is now selected at index 0 with nothing before it, so the rule falls back to the entry
    // that moves up.
    mainwindow::lstpaldel(*paletteState, sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(paletteListView()->Text(), "c") << "deleting the first selects the new first";
    // A jingle button used last keeps the Delete key away from the list.
    mainwindow::grid().edits.LastCtrlName = "b_Jingle";
    // The three questions asked above are still in the log and have to go before the check that
    // none is asked.
    ui::MsgBoxScript::clear();
    mainwindow::lstpaldel(*paletteState, sr::testing::TestSettings(), *freshGrid);
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
    EXPECT_EQ(Listed(), std::vector<std::string>{"c"});
}

TEST_F(GridPaletteList, CentringRule) {
    // The list height divided by the row height gives the visible rows, and half of them, rounded
    // down, go above the entry: 2100 / 300 = 7, 7 / 2 = 3, 10 - 3 = 7. With 8 rows it is 10 - 4 =
    // 6.
    EXPECT_EQ(mainwindow::CentredTopIndex(10, 7 * 300, 300), 7); // row 3 of 7
    EXPECT_EQ(mainwindow::CentredTopIndex(10, 8 * 300, 300), 6); // row 4 of 8
    // Here 0 - 3 would be negative, so the result is held at 0.
    EXPECT_EQ(mainwindow::CentredTopIndex(0, 7 * 300, 300), 0);
    // A row height of 0 must give 0 instead of being used as a divisor.
    EXPECT_EQ(mainwindow::CentredTopIndex(2, 7 * 300, 0), 0);
}

} // namespace
} // namespace sr::testing
