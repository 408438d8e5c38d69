// The global play-mode toggles, the per-jingle tools and the setters they apply: which values and
// colours each press leaves, the MIDI messages on the two ports, and what a click on a jingle changes.
#include "tests/editing/edit_fixture.h"

#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/ini_objects.h"
#include "editing/editing_events.h"
#include "editing/setters.h"
#include "editing/toggles.h"
#include "editing/tools.h"
#include "platform/ui/picture_box.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {

// Two different handles let a recorded message be told apart by its port: LED messages carry 11,
// fixed messages 22.
constexpr std::int32_t kLedPort = 11, kFixedPort = 22;

// The fixture puts the editing controls over a form with known colours, ports and settings. Tests
// either press a control, which runs the connected handlers, or call the toggle or setter
// directly. They then read the result from the settings, the jingles, the control faces, the
// recorded MIDI messages and the shared grid state.
class ToolsTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        config::Settings& s = sr::testing::TestSettings();
        // The shaded colours all differ, so a face compared with one of them also tells which tool
        // or mode painted it.
        s.arColorShaded = 0x80FFFF;
        s.tcColorShaded = 0x80FF80;
        s.amColorShaded = 0xFFFF00;
        s.amColorInvShaded = 0x0000FF;
        s.psColorShaded = 0x8080FF;
        s.nsColorShaded = 0xFFCC99;
        s.lpColorShaded = 0x80C0FF;
        s.sqColorShaded = 0xBAFF00;
        s.fxColorShaded = 0xFFFF80;
        s.coColorShaded = 0x8880FF;
        // With the three global modes at zero, the first press of each toggle switches its mode
        // on.
        s.Autorepeat = s.Touch = s.AutoMix = 0;
        sr::testing::TestEngine().state.MidiOutHandle = kLedPort;
        // The handle is bound by address, so it lives in a member of the fixture and not in a
        // local of this method.
        gridMidi.MidiOutFixedHandle.bind(&fixedPort);
        toggleLinks.textsByName = true;
        // The toggles' ini is a file in the test's own directory, so what they store can be read
        // back there.
        sr::testing::runState().SRini.SetFileName(dir.file("sr.ini"));
        sr::testing::runState().SRini.SetSection("Settings");
        // Slots in use that lack a play-mode mark get a hidden one. Without it
        // Visible("pm_Jingle", slot) would find no control and fail the test instead of reporting
        // a hidden mark.
        for (int i = 0; i < audio::kSlotCount; ++i)
            if (mainwindow::InUseSlot(sr::testing::TestSettings(), i) &&
                !form->get<ui::PictureBox>("pm_Jingle", i))
                form->add<ui::PictureBox>("pm_Jingle", i)->setVisible(false);
        // Connecting comes last, after the marks exist and the settings and links passed here have
        // their test values.
        editing::ConnectEditingControls(edit, sr::testing::TestSettings(), toggleLinks, editLinks.playlists);
    }

    ui::lvButtons_H* Ctl(const char* name) { return form->get<ui::lvButtons_H>(name); }
    std::int32_t Face(const char* name) { return Ctl(name)->BackColor(); }
    // Sends a whole click, since the work is split: the press sends the pressed LED and the
    // release leaves the state LED. Button 1 is the left one, 2 the right one.
    void Press(const char* name, int button = 1) {
        Ctl(name)->simulatePress(button, 0, QPointF(1, 1));
        Ctl(name)->simulateRelease(button, 0, QPointF(1, 1));
    }
    // Keeps only the texts sent on the fixed port, in sending order. Comparing the whole vector
    // with one element therefore also proves that no second message went out.
    std::vector<std::string> Fixed() {
        std::vector<std::string> out;
        for (const auto& [m, port] : midi)
            if (port == kFixedPort)
                out.push_back(m);
        return out;
    }
    // A slot of -1 is for a control that exists once, such as lp_LED. A missing control is
    // reported as a failure and counts as hidden, so the null pointer is never followed.
    bool Visible(const char* name, int slot = -1) {
        auto* p = form->get<ui::PictureBox>(name, slot);
        EXPECT_NE(p, nullptr) << name;
        return p && p->Visible();
    }

    std::int32_t fixedPort = kFixedPort;
    // The tools' setters are the editing ones, as in the player.
    struct Tools : EditGridLinks {
        using EditGridLinks::EditGridLinks;
        // The overrides forward to the real setters. The edit used here is the base's own member,
        // as a nested struct has no access to the fixture's; tools{edit} below hands the fixture's
        // one in.
        void clAutoRepSet(int slot) override {
            editing::clAutoRepSet(edit, sr::testing::TestSettings(), slot);
        }
        void clTouchSet(int slot) override { editing::clTouchSet(edit, sr::testing::TestSettings(), slot); }
        void clPlayStopSet(int slot) override {
            editing::clPlayStopSet(edit, sr::testing::TestSettings(), slot);
        }
        void clNoStopSet(int slot) override { editing::clNoStopSet(edit, sr::testing::TestSettings(), slot); }
        void clLoopSet(int slot) override { editing::clLoopSet(edit, sr::testing::TestSettings(), slot); }
        void clSeqSet(int slot) override { editing::clSeqSet(edit, sr::testing::TestSettings(), slot); }
        void ResetOption() override { editing::ResetOption(edit, sr::testing::TestSettings()); }
    } tools{edit};
};

} // namespace

// The rows form one sequence, each starting from the modes the row before left. Row 2 presses
// touch while auto-repeat is on: the modes go from 1, 0 to 0, 1 in a single press.
TEST_F(ToolsTest, AutoRepeatAndTouchExcludeEachOther) {
    config::Settings& s = sr::testing::TestSettings();
    struct Step {
        const char* press;
        int autorepeat, touch;
        bool repOn, touchOn;
        const char* fixed;
    } steps[] = {
        {"ckAutoRep", 1, 0, true, false, "MIDIOutFixedAutoRepeatOn"},
        {"ckTouch", 0, 1, false, true, "MIDIOutFixedTouchPlayOn"}, // no auto-repeat off message
        {"ckAutoRep", 1, 0, true, false, "MIDIOutFixedAutoRepeatOn"},
        {"ckAutoRep", 0, 0, false, false, "MIDIOutFixedAutoRepeatOff"},
        {"ckTouch", 0, 1, false, true, "MIDIOutFixedTouchPlayOn"},
        {"ckTouch", 0, 0, false, false, "MIDIOutFixedTouchPlayOff"},
    };
    for (const Step& st : steps) {
        // Only the recordings are emptied between rows, so the checks count this press alone while
        // the settings carry over.
        midi.clear();
        toggleLinks.stateLeds.clear();
        Press(st.press);
        EXPECT_EQ(s.Autorepeat, st.autorepeat) << st.press;
        EXPECT_EQ(s.Touch, st.touch) << st.press;
        EXPECT_EQ(Face("ckAutoRep"), st.repOn ? s.arColorShaded : kTheme) << st.press;
        EXPECT_EQ(Face("ckTouch"), st.touchOn ? s.tcColorShaded : kTheme) << st.press;
        // Exactly one message per press: in row 2 an added auto-repeat off message would make the
        // vector two long and fail.
        EXPECT_EQ(Fixed(), std::vector<std::string>{st.fixed}) << st.press;
        // The press sends the pressed LED first; the toggle leaves its own state LED to the release.
        ASSERT_FALSE(midi.empty());
        // The LED message must be the first of the press, ahead of the one on the fixed port.
        EXPECT_EQ(midi.front().second, kLedPort);
        EXPECT_EQ(toggleLinks.stateLeds, (std::vector<std::string>{st.press, ""})) << st.press;
    }
}

// The toggles are called directly here, so the ini is looked at right after each one, with no
// release or close in between that could have stored something.
TEST_F(ToolsTest, AutoRepeatIsWrittenAtOnceAndTouchNever) {
    editing::ckAutoRepTog(edit, toggleLinks, sr::testing::TestSettings());
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("Autorepeat", 0, "", ""), "1");
    editing::ckTouchTog(edit, toggleLinks, sr::testing::TestSettings());
    // Touch switches auto-repeat off in memory only: the setting is 0 while the file still holds
    // the 1 written by the first toggle.
    EXPECT_EQ(sr::testing::TestSettings().Autorepeat, 0);
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("Autorepeat", 0, "", ""), "1");
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("Touch", 0, "", ""), "");
    // The comparison is case-sensitive: the toggle leaves a capital C, whereas a right press on
    // the same control leaves "ckTouch".
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "CkTouch");
}

// Three presses run 0, 1, 2 and back to 0. States 1 and 2 send the same message on the fixed port,
// so only the setting and the face colour tell them apart.
TEST_F(ToolsTest, AutoMixCyclesThroughItsThreeStates) {
    config::Settings& s = sr::testing::TestSettings();
    struct Step {
        int mode;
        std::int32_t face;
        const char* fixed;
    } steps[] = {{1, s.amColorShaded, "MIDIOutFixedAutoMixOn"},
                 {2, s.amColorInvShaded, "MIDIOutFixedAutoMixOn"},
                 {0, kTheme, "MIDIOutFixedAutoMixOff"}};
    for (const Step& st : steps) {
        midi.clear();
        Press("ckAutoMix");
        EXPECT_EQ(s.AutoMix, st.mode);
        EXPECT_EQ(Face("ckAutoMix"), st.face);
        EXPECT_EQ(Fixed(), std::vector<std::string>{st.fixed});
    }
    // An unknown stored value changes no colour and sends nothing on the fixed port.
    s.AutoMix = 7;
    // The last step's off message is still recorded and would make the check for an empty fixed
    // port fail.
    midi.clear();
    editing::ckAutoMixTog(edit, toggleLinks, sr::testing::TestSettings());
    EXPECT_EQ(s.AutoMix, 7);
    EXPECT_TRUE(Fixed().empty());
}

TEST_F(ToolsTest, TogglesDoNothingWhileLearningAndRightPressOffersOnlyMidi) {
    sr::testing::TestEngine().state.MIDILearn = 1;
    editing::ckAutoRepTog(edit, toggleLinks, sr::testing::TestSettings());
    editing::ckTouchTog(edit, toggleLinks, sr::testing::TestSettings());
    editing::ckAutoMixTog(edit, toggleLinks, sr::testing::TestSettings());
    const config::Settings& s = sr::testing::TestSettings();
    // All three modes start at 0, so one sum covers the three toggles.
    EXPECT_EQ(s.Autorepeat + s.Touch + s.AutoMix, 0);
    EXPECT_TRUE(Fixed().empty());
    // Learning ends before the right presses; otherwise its own block could be what keeps the
    // modes at 0.
    sr::testing::TestEngine().state.MIDILearn = 0;

    // The MIDI input closed: a right press neither toggles nor opens a menu.
    const std::size_t menus = ui::PopupScript::shown().size();
    Press("ckAutoRep", 2);
    EXPECT_EQ(s.Autorepeat, 0);
    // The list of shown menus is shared, so the test compares with the count taken before the
    // press and not with zero.
    EXPECT_EQ(ui::PopupScript::shown().size(), menus);
    // Open: the menu offers "MIDI control" alone.
    std::uint8_t open = 1;
    gridMidi.MIDIInOpen.bind(&open);
    // A named device and the enabled flag go with the open input: the menu is expected with all
    // three in place.
    sr::testing::TestSettings().MIDIDevice = "pad";
    sr::testing::TestSettings().MIDIEnabled = 1;
    Press("ckTouch", 2);
    // This has to stop the test on failure, because back() on an empty list would be undefined.
    ASSERT_EQ(ui::PopupScript::shown().size(), menus + 1);
    EXPECT_EQ(ui::PopupScript::shown().back(), std::vector<QString>{"mnuMIDI"});
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "ckTouch");
    EXPECT_EQ(s.Touch, 0);
}

// The slots cover one condition each: 0 plain, 1 sequential, 2 missing file, 3 fading out, 4 not
// decodable, 5 empty. Slots 2, 4 and 5 are shaded by no tool here. The sequential slot is left out
// by the auto-repeat and no-stop tools, and the fading one by the loop tool.
TEST_F(ToolsTest, ArmingAToolShadesTheButtonsItCanActOn) {
    Assign(0, Tone("plain.wav"));
    Assign(1, Tone("seq.wav"));
    J(1).Seq = 1;
    Assign(2, Tone("lost.wav"));
    J(2).FileMissing = audio::kTrue;
    Assign(3, Tone("fading.wav"));
    J(3).setState(audio::kPlayStopping);
    Assign(4, Tone("noise.wav"));
    J(4).DecodeFailed = audio::kTrue;
    const config::Settings& s = sr::testing::TestSettings();
    struct Case {
        const char* tool;
        std::int32_t colour;
        std::array<bool, 6> eligible; // slots 0 to 5 (5 is empty)
        const char* code;
    } cases[] = {
        {"ckAutoRepI", s.arColorShaded, {true, false, false, true, false, false}, "ar"},
        {"ckNoStopI", s.nsColorShaded, {true, false, false, true, false, false}, "ns"},
        {"ckColorI", s.coColorShaded, {true, true, false, true, false, false}, "co"},
        {"ckFXI", s.fxColorShaded, {true, true, false, true, false, false}, "fx"},
        {"ckLoopI", s.lpColorShaded, {true, true, false, false, false, false}, "lp"},
    };
    for (const Case& c : cases) {
        Press(c.tool, 2); // any mouse button arms
        EXPECT_EQ(Face(c.tool), c.colour) << c.tool;
        // The armed flag is -1 when set and 0 when clear, so it must not be compared with 1.
        EXPECT_EQ(mainwindow::grid().ToolArmed, -1) << c.tool;
        EXPECT_EQ(mainwindow::grid().ArmedToolCode, c.code) << c.tool;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Button(i)->BackColor(), c.eligible[std::size_t(i)] ? c.colour : kTheme)
                << c.tool << " slot " << i;
        // Colours hold red in the lowest byte, so 0x0000FF is red. It is the text colour, which
        // arming leaves alone while it changes the background.
        EXPECT_EQ(Button(2)->ForeColor(), 0x0000FF) << "a lost file is written in red";
        EXPECT_EQ(Button(4)->ForeColor(), 0x0000FF) << "a file that is no audio is written in red";
        // Only the tool pressed last shows armed.
        for (const char* other : {"ckPlayStopI", "ckAutoRepI", "ckTouchI", "ckNoStopI", "ckFXI", "ckColorI"})
            if (std::string(other) != c.tool) {
                EXPECT_EQ(Face(other), kTheme) << c.tool << " left " << other << " armed";
            }
        // A second press moves the loop tool on to its sequential state instead of disarming it,
        // so it stands last in the table and skips the disarm check.
        if (std::string(c.tool) == "ckLoopI")
            continue;
        Press(c.tool); // the same tool again disarms it
        EXPECT_EQ(Face(c.tool), kTheme);
        EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
        EXPECT_EQ(editing::ArmedToolName(*freshGrid), "");
    }
}

// Each press goes one state further: 1 shades for loop, 2 for sequential, 0 is off. Of the two
// marks exactly one shows, and completing the cycle brings the loop mark back.
TEST_F(ToolsTest, LoopToolCyclesOffLoopSequentialOff) {
    const config::Settings& s = sr::testing::TestSettings();
    struct Step {
        int mode;
        std::int32_t face;
        bool lp, sq;
        const char* code;
    } steps[] = {{1, s.lpColorShaded, true, false, "lp"},
                 {2, s.sqColorShaded, false, true, "sq"},
                 {0, kTheme, true, false, ""}};
    for (const Step& st : steps) {
        Press("ckLoopI");
        EXPECT_EQ(mainwindow::grid().edits.LoopToolMode, st.mode);
        EXPECT_EQ(Face("ckLoopI"), st.face);
        EXPECT_EQ(Visible("lp_LED"), st.lp);
        EXPECT_EQ(Visible("sq_LED"), st.sq);
        EXPECT_EQ(mainwindow::grid().ArmedToolCode, st.code);
    }
    // Another tool from the sequential state: the loop tool is off, its sequence mark stays.
    Press("ckLoopI");
    // The second press reaches state 2, from which the touch tool then takes over. Unlike the
    // third press of the cycle, this way out does not bring the loop mark back.
    Press("ckLoopI");
    Press("ckTouchI");
    EXPECT_EQ(mainwindow::grid().edits.LoopToolMode, 0);
    EXPECT_EQ(Face("ckLoopI"), kTheme);
    EXPECT_TRUE(Visible("sq_LED"));
}

TEST_F(ToolsTest, ResetOptionPaintsToolsOffOnceAndKeepsTheArmedState) {
    Press("ckColorI");
    editing::ResetOption(edit, sr::testing::TestSettings());
    EXPECT_EQ(Face("ckColorI"), kTheme);
    EXPECT_EQ(mainwindow::grid().ToolArmed, -1); // the caller clears it
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "");
    // A colour no tool uses serves as a probe: a second reset that painted again would put the
    // theme colour back.
    Ctl("ckColorI")->setBackColor(0x123456);
    editing::ResetOption(edit, sr::testing::TestSettings()); // nothing to reset the second time
    EXPECT_EQ(Face("ckColorI"), 0x123456);
}

// The modes act as bits, but the result is one mode or none. If the current value contains the
// pressed bit, everything is cleared: 7 with 2 gives 0, not 5. Otherwise the pressed mode replaces
// the rest: 3 with 4 gives 4, not 7.
TEST_F(ToolsTest, PlayModeToggling) {
    struct Case {
        int current, mode, result;
    } cases[] = {{0, 1, 1}, {4, 1, 1}, {1, 1, 0}, {7, 2, 0}, {3, 4, 4}, {2, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(editing::ToggledPlayMode(c.current, c.mode), c.result) << c.current << " with " << c.mode;
}

TEST_F(ToolsTest, AnArmedToolAppliesToTheClickedButtonAndDisarms) {
    Assign(0, Tone("a.wav"));
    Assign(1, Tone("b.wav"));
    // Starting from 4 shows that the tool replaces the mode: auto-repeat is 1, and the result is
    // 1, not 5.
    J(0).PlayMod = 4;
    Press("ckAutoRepI");
    Button(0)->simulateClick(1);
    EXPECT_EQ(J(0).PlayMod, 1);
    EXPECT_EQ(J(1).PlayMod, 0);
    EXPECT_TRUE(Visible("pm_Jingle", 0));
    EXPECT_EQ(Face("ckAutoRepI"), kTheme);
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(paletteState->PaletteChanged, 255);
    Step(50);
    EXPECT_EQ(J(0).playing(), 0) << "a click with a tool armed edits instead of playing";

    // A sequential jingle takes no play mode: the click changes nothing and the tool stays armed.
    J(1).Seq = 1;
    Press("ckPlayStopI");
    Button(1)->simulateClick(1);
    EXPECT_EQ(J(1).PlayMod, 0);
    // The shaded face is the sign that the refused click did not use up the tool.
    EXPECT_EQ(Face("ckPlayStopI"), sr::testing::TestSettings().psColorShaded);

    // The loop tool: loop on, then the sequential state takes the play mode away.
    J(0).PlayMod = 3;
    Press("ckLoopI");
    Button(0)->simulateClick(1);
    EXPECT_EQ(J(0).Loop, 1);
    EXPECT_TRUE(Visible("lp_Jingle", 0));
    // The click put the loop tool back to state 0, so the next two presses lead to state 2,
    // sequential.
    EXPECT_EQ(mainwindow::grid().edits.LoopToolMode, 0);
    Press("ckLoopI");
    Press("ckLoopI");
    Button(0)->simulateClick(1);
    EXPECT_EQ(J(0).Seq, 1);
    // Sequential and loop exclude each other on a jingle: setting Seq clears the Loop set above,
    // and the two marks change places.
    EXPECT_EQ(J(0).Loop, 0);
    EXPECT_EQ(J(0).PlayMod, 0);
    EXPECT_FALSE(Visible("lp_Jingle", 0));
    EXPECT_TRUE(Visible("sq_Jingle", 0));
}

// The setters get slot 0 but act on the whole selection. Each slot toggles from its own value:
// loop goes from 0 to 1 on slot 0 and from 1 to 0 on slot 1, so the selection is not brought to
// one common state.
TEST_F(ToolsTest, SettersFromTheMenuWorkOnEverySelectedSlot) {
    Assign(0, Tone("a.wav"));
    Assign(1, Tone("b.wav"));
    J(1).Loop = 1;
    mainwindow::grid().SelectedJings = {0, 1, 5}; // 5 is empty: loop still toggles, play modes skip it
    editing::clLoopSet(edit, sr::testing::TestSettings(), 0);
    EXPECT_EQ(J(0).Loop, 1);
    EXPECT_EQ(J(1).Loop, 0);
    EXPECT_EQ(J(5).Loop, 1);
    editing::clTouchSet(edit, sr::testing::TestSettings(), 0);
    // Both loaded slots take mode 2 although only slot 0 loops now: a loop does not bar a play
    // mode as Seq does.
    EXPECT_EQ(J(0).PlayMod, 2);
    EXPECT_EQ(J(1).PlayMod, 2);
    EXPECT_EQ(J(5).PlayMod, 0);
    EXPECT_FALSE(Visible("pm_Jingle", 5));
}
