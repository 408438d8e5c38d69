// MIDI learning on the loopback: the entry's filling, the button dialog's capture, velocity and reassignment,
// the scroll encoder's two directions, the fader with reverse, the reset message's boxes, and learn mode
// swallowing every message until OK, Cancel or a hide from outside ends it.
#include <QApplication>
#include <QKeyEvent>

#include "midi/midi_learn.h"
#include "midi/midi_learn_dialogs.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

// Window actions that route learning the way the player does.
class LearnActions : public RecordingActions {
public:
    explicit LearnActions(const midi::MidiContext& midi) : m_midi(midi) {}
    std::string lastCtrlName() override { return m_midi.control.learn.RouteTarget; }
    // Records the message before routing it, so a test sees in Take what arrived while the open
    // dialog receives it as well.
    void learnMessage(const std::string& t, const std::string& full, const std::string& prefix,
                      int value) override {
        RecordingActions::learnMessage(t, full, prefix, value);
        midi::LearnRoute(m_midi, t, full, prefix, value);
    }

private:
    // Held by reference: the context must outlive this object. In LearnTest it does, as mc belongs
    // to the base class.
    const midi::MidiContext& m_midi;
};

class LearnTest : public MidiFixture {
protected:
    // The dialogs are reached through functions and are not members of the fixture, so they are
    // unloaded here, before the base class takes down the MIDI state they work on.
    void TearDown() override {
        midi::UnloadLearnDialogs();
        MidiFixture::TearDown();
    }
    // The INI must be written before Connect, which loads the bindings from it. Take then discards
    // the calls that connecting made, so a test sees its own calls only.
    void Start(const std::string& section) {
        WriteMidiIni("[Pad]\r\n" + section);
        Connect();
        learn.Take();
    }
    // Reads the file and not the tables, so it shows what was really stored; "none" stands for a
    // key without a value.
    std::string Key(const char* key) { return midi::MidiFile(mc.tables).ReadValue(key, 0, "Pad", "none"); }
    static std::string Caption(const ui::Label* l) { return l->Caption().toStdString(); }
    // Tells whether a message got through to playback, stop or volume. Other recorded calls, such
    // as learnMessage, do not count, since learning itself makes them.
    static bool Played(const std::vector<std::string>& calls) {
        for (const auto& c : calls)
            if (c.rfind("clPlay", 0) == 0 || c == "evStop" || c.rfind("volume", 0) == 0)
                return true;
        return false;
    }
    LearnActions learn{mc};
};

// The stored third field joins two inputs: the slider's 100 plus 128 for the ticked limit box
// gives 228.
TEST_F(LearnTest, ButtonLearnCapturesPressAndReleaseStoresVelocityAndThenPlays) {
    Start("StopAll=9015,801500\r\n");
    midi::clMIDI(mc, "b_Jingle", 3, nullptr);
    auto& d = midi::frmMIDIButton();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 1);
    // Slot 3 has no binding yet, so the dialog shows the placeholder.
    EXPECT_EQ(Caption(d.lblBtnDownCode), "- - - - - -");
    // Learning swallows even a bound message.
    Play({0x643C90, 0x003C80, 0x7F1590});
    EXPECT_FALSE(Played(learn.Take()));
    // A press is kept as status and note, since its velocity varies; a release is kept with all
    // three bytes.
    EXPECT_EQ(Caption(d.lblBtnDownCode), "903C");
    EXPECT_EQ(Caption(d.lblBtnUpCode), "803C00");
    EXPECT_EQ(d.lstMidiInDump->ListCount(), 3);
    d.SlideVelocity->setValue(100);
    d.ckVelocityLimit->setValue(1);
    d.rows[0][0]->setText("90");
    d.rows[0][1]->setText("3C");
    d.rows[0][2]->setText("7F");
    d.btOK_Click();
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Key("Jingle3"), "903C,803C00,228");
    // Only the first LED row was filled in; the other three stay as empty fields, so the positions
    // of the four states hold.
    EXPECT_EQ(Key("OutJingle3"), "903C7F,,,");
    EXPECT_EQ(Key("StopAll"), "9015,801500");
    // The copy buffer now holds the row: the button says so.
    midi::clMIDI(mc, "btUp", 0, nullptr);
    EXPECT_TRUE(d.btCpyPrev->isEnabled());
    d.btCancel_Click();
    learn.Take();
    Play({0x643C90});
    // The pad's 0x64 is 100, which equals the learned sensitivity, so the jingle plays at the full
    // 127.
    EXPECT_EQ(learn.Take(), TextList({"clPlay 3 127"}));
}

// A pair belongs to one target at a time. OK takes it from StopAll in the file and in the loaded
// table before the new owner can answer to it alone, and the message box reports the move.
TEST_F(LearnTest, LearningAPairHeldElsewhereMovesItAndNamesTheOldOwnerTwice) {
    Start("StopAll=903C,803C00\r\nJingle5=9040,804000,255\r\n");
    midi::clMIDI(mc, "b_Jingle", 3, nullptr);
    Play({0x643C90, 0x003C80});
    midi::frmMIDIButton().btOK_Click();
    EXPECT_EQ(Key("StopAll"), "none");
    EXPECT_FALSE(midi::Bound(tables->in.InStopAllPress));
    EXPECT_EQ(Key("Jingle3"), "903C,803C00,255");
    const auto calls = learn.Take();
    ASSERT_FALSE(calls.empty());
    const std::string& box = calls.back();
    // The box is the last call recorded, and the search text spans a line break so that the old
    // owner's name has to appear on both sides of it.
    EXPECT_NE(box.find(" 'STOP ALL'.\n'STOP ALL' "), std::string::npos) << box;

    // The pair the target already holds: no note.
    midi::clMIDI(mc, "b_Jingle", 5, nullptr);
    Play({0x644090, 0x004080});
    midi::frmMIDIButton().btOK_Click();
    for (const auto& c : learn.Take())
        EXPECT_EQ(c.rfind("box", 0), std::string::npos) << c;
    EXPECT_EQ(Key("Jingle5"), "9040,804000,255");
}

// The stored number is split again when the entry opens: 64 is below 128, so the slider is 64 and
// the limit off; 200 is 128 + 72, so the slider is 72 and the limit on. Slot 0 has no entry and
// shows 127 with the limit on.
TEST_F(LearnTest, TheEntryShowsTheStoredVelocityAndTheRowsOfEachTarget) {
    Start("Jingle1=9041,804100,64\r\nJingle2=9042,804200,200\r\nOutAutoMix=901401,901400,901441,90147F\r\n");
    struct Case {
        int slot, slider, limit;
    } cases[] = {{0, 127, 1}, {1, 64, 0}, {2, 72, 1}};
    auto& d = midi::frmMIDIButton();
    for (const auto& c : cases) {
        midi::clMIDI(mc, "b_Jingle", std::int16_t(c.slot), nullptr);
        EXPECT_EQ(d.SlideVelocity->Value(), c.slider) << c.slot;
        EXPECT_EQ(d.ckVelocityLimit->Value(), c.limit) << c.slot;
        EXPECT_EQ(Caption(d.lblVelocityCode), std::to_string(c.slider));
    }
    EXPECT_EQ(Caption(d.lblBtnDownCode), "9042");
    midi::clMIDI(mc, "ckAutoMix", 0, nullptr);
    // Velocity belongs to jingles, so its slider goes away for a toggle. isVisibleTo asks about
    // the control within its dialog, whether or not the dialog itself is on screen.
    EXPECT_FALSE(d.SlideVelocity->isVisibleTo(&d));
    EXPECT_TRUE(d.rows[3][0]->isVisibleTo(&d));
    // The last byte of the fourth message, 90147F.
    EXPECT_EQ(d.rows[3][2]->Text(), "7F");
    midi::clMIDI(mc, "btStop", 0, nullptr);
    // StopAll has two states, on and off, hence two rows; the rows left from AutoMix must be
    // hidden again.
    EXPECT_TRUE(d.rows[1][0]->isVisibleTo(&d));
    EXPECT_FALSE(d.rows[2][0]->isVisibleTo(&d));
    // An unknown name must clear what the previous target left in the shared dialog: no control
    // name and no copy button.
    midi::clMIDI(mc, "CkAutoRep", 0, nullptr); // no such target
    EXPECT_EQ(Caption(d.lblCtrlName), "");
    EXPECT_FALSE(d.btCpyPrev->isVisibleTo(&d));
    d.btCancel_Click();
}

// The two orders differ: the key stores clockwise first, while learning asks for the anticlockwise
// turn first.
TEST_F(LearnTest, ScrollLearnTakesTheFirstDistinctMessageAsAnticlockwiseAndTheSecondAsClockwise) {
    Start("PaletteScroll=B01041,B0103F\r\n");
    midi::clMIDI(mc, "lstPal", 0, nullptr);
    auto& s = midi::frmMIDIScroll();
    EXPECT_EQ(Caption(s.lblClockwiseCode), "B01041");
    // The dialog opened filled with the stored pair, so it has to be cleared before new messages
    // can be captured.
    s.btClear_Click();
    // An encoder repeats its message while it turns. Three equal ones fill one direction and must
    // not spill over into the other.
    Play({0x3F10B0, 0x3F10B0, 0x3F10B0});
    EXPECT_EQ(Caption(s.lblAntiClockwiseCode), "B0103F");
    EXPECT_EQ(Caption(s.lblClockwiseCode), "- - - - - -");
    // The second distinct message completes the pair; B01101, the third, is listed but changes
    // nothing.
    Play({0x4110B0, 0x0111B0});
    EXPECT_EQ(Caption(s.lblClockwiseCode), "B01041");
    EXPECT_EQ(s.lstMidiInDump->ListCount(), 5);
    // Five messages arrived, three of them distinct: B0103F, B01041 and B01101.
    EXPECT_EQ(s.lstMidiInDumpUnique->ListCount(), 3);
    EXPECT_FALSE(s.TimerBlinkLearn.Enabled());
    EXPECT_FALSE(Played(learn.Take()));
    s.btOK_Click();
    EXPECT_EQ(Key("PaletteScroll"), "B01041,B0103F");
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
    // The pair was the scroll's own: no note.
    for (const auto& c : learn.Take())
        EXPECT_EQ(c.rfind("box", 0), std::string::npos) << c;

    // OK after Clear with nothing turned unbinds the scroll.
    midi::clMIDI(mc, "lstPal", 0, nullptr);
    // Opening the dialog again starts with empty lists, even though the pair is still bound.
    EXPECT_EQ(s.lstMidiInDumpUnique->ListCount(), 0);
    s.btClear_Click();
    s.btOK_Click();
    EXPECT_FALSE(midi::Bound(tables->in.InPaletteScrollClockwise));
}

// A fader is known by status and controller number, and the value byte only moves the slider.
TEST_F(LearnTest, FaderLearnFollowsTheFirstControllerAndKeepsTheStoredReverse) {
    Start("MainVolume=B007,1\r\n");
    midi::clMIDI(mc, "Vol", 0, nullptr);
    auto& f = midi::frmMIDIFader();
    EXPECT_EQ(f.ckReverse->Value(), 1);
    EXPECT_EQ(Caption(f.lblFaderCode), "B007");
    f.btClear_Click();
    // Set after Clear, so that the box is surely ticked when the messages arrive.
    f.ckReverse->setValue(1);
    // B008 comes first and is taken. The message of B007 in between is listed but moves nothing,
    // and the last value 0x20 shows reversed as 127 - 32 = 95.
    Play({0x4008B0, 0x1007B0, 0x2008B0});
    EXPECT_EQ(Caption(f.lblFaderCode), "B008");
    EXPECT_EQ(f.SlideFader->Value(), 127 - 0x20);
    EXPECT_FALSE(Played(learn.Take()));
    // Row 1 is the second message received: choosing it by hand overrides the controller that was
    // captured first.
    f.lstMidiInDump->setListIndex(1);
    f.lstMidiInDump_Click();
    EXPECT_EQ(Caption(f.lblFaderCode), "B007");
    f.btOK_Click();
    EXPECT_EQ(Key("MainVolume"), "B007,1");
    // The dialog resets its box on OK, while the stored key keeps the reverse flag.
    EXPECT_EQ(f.ckReverse->Value(), 0);
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
}

// The boxes bring bytes into range: a status of 2 becomes 80, and a data byte of FF becomes 7F.
// With one box empty there is no complete message, so the key from the case before is emptied in
// the table and has no value in the file.
TEST_F(LearnTest, TheResetDialogWritesItsKeyFromTheThreeBoxes) {
    Start("OutReset=B00000\r\n");
    struct Case {
        const char *a, *b, *c, *key;
    } cases[] = {{"90", "00", "7F", "90007F"}, {"2", "5", "FF", "80057F"}, {"90", "", "7F", ""}};
    auto& r = midi::frmMIDIReset();
    for (const auto& c : cases) {
        midi::clMIDI(mc, "btMIDIOutReset", 0, nullptr);
        EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 1);
        const char* typed[3] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i) {
            r.txtMIDIOutDown[i]->setText(typed[i]);
            // Setting the text from code does not move the focus, so leaving the box is raised by
            // hand; that is when the byte is normalised.
            r.txtMIDIOutDown[i]->LostFocus.raise();
        }
        r.btOK_Click();
        EXPECT_EQ(tables->out.OutReset, c.key) << c.a << c.b << c.c;
        EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("OutReset", 0, "Pad", "none"), *c.key ? c.key : "none");
        EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
    }
}

// The handler changes the key through its argument: 0 swallows it, a letter comes back in upper
// case, and backspace (8) passes. On leaving, a long text keeps its last two digits and a short
// one gets a leading zero.
TEST_F(LearnTest, TheHexBoxesKeepHexDigitsAndTheLastTwoOnLeaving) {
    ui::TextBox box;
    midi::WireHexBox(&box, 1);
    int key = 'g';
    box.KeyPress.raise(key);
    EXPECT_EQ(key, 0);
    key = 'a';
    box.KeyPress.raise(key);
    EXPECT_EQ(key, 'A');
    key = 8;
    box.KeyPress.raise(key);
    EXPECT_EQ(key, 8);
    box.setText("123");
    box.LostFocus.raise();
    EXPECT_EQ(box.Text(), "23");
    box.setText("5");
    box.LostFocus.raise();
    EXPECT_EQ(box.Text(), "05");
}

TEST_F(LearnTest, TypedLedBytesMoveOnWithTabAndEnterFinishesTheLearn) {
    Start("");
    midi::clMIDI(mc, "btUp", 0, nullptr);
    auto& d = midi::frmMIDIButton();
    // Keys go to the focus widget of the active window, so the dialog must be active first.
    QApplication::setActiveWindow(&d);
    Play({0x7F3C90, 0x003C80});
    // Keys as the keyboard sends them, to whatever has the focus.
    auto key = [](int code, const QString& text = {}) {
        // Looked up anew for each key, so that after Tab the next one lands in the box that
        // received the focus. The release goes to the widget that got the press, even if the press
        // moved the focus.
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(to, &up);
    };
    // Handles digits and Latin letters only. The text is passed on as typed, so the lower-case
    // "3c" tests that the box itself turns it into "3C".
    auto type = [&](const QString& text) {
        for (const QChar c : text)
            key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'), c);
    };
    d.rows[0][0]->setFocus();
    type("90");
    key(Qt::Key_Tab, "\t");
    type("3c");
    key(Qt::Key_Tab, "\t");
    type("01");
    EXPECT_EQ(d.rows[0][0]->Text(), "90");
    EXPECT_EQ(d.rows[0][1]->Text(), "3C");
    EXPECT_EQ(d.rows[0][2]->Text(), "01");
    LedSent();
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0) << "Enter is OK";
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(tables->in.InPaletteUpPress, "903C");
    EXPECT_EQ(tables->out.OutPaletteUpPressed, "903C01");
    // Palette up has two LED states; the second row was left empty, so the value ends with a
    // comma.
    EXPECT_EQ(Key("OutPaletteUp"), "903C01,");
}

// Compares the whole file byte for byte, so that even a rewritten but equivalent entry would show.
TEST_F(LearnTest, CancelOrAHideFromOutsideEndsLearningWithoutStoringAnything) {
    Start("PaletteUp=9010,801000\r\n");
    const std::string before = ReadBytes(sr::testing::runState().MIDIiniPath);
    midi::clMIDI(mc, "btUp", 0, nullptr);
    auto& d = midi::frmMIDIButton();
    Play({0x643C90, 0x003C80});
    d.btCancel_Click();
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
    EXPECT_EQ(ReadBytes(sr::testing::runState().MIDIiniPath), before);
    EXPECT_EQ(tables->in.InPaletteUpPress, "9010");

    midi::clMIDI(mc, "btUp", 0, nullptr);
    ASSERT_EQ(sr::testing::TestEngine().state.MIDILearn, 1);
    d.hide(); // a palette save hides every window
    // Lets events that the hide has queued run before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(sr::testing::TestEngine().state.MIDILearn, 0);
    EXPECT_EQ(d.lstMidiInDump->ListCount(), 0);
    learn.Take();
    Play({0x641090});
    // The old binding answers again: the stored press 9010 reaches its button instead of the
    // dialog.
    EXPECT_EQ(learn.Take(), TextList({"hold first", "evbtUp"}));
}

// The window learning began in comes with each call: a later learn from another window moves the dialog
// over that one, so Cancel gives the focus back where the presenter was.
TEST_F(LearnTest, EachLearnShowsItsDialogOverTheWindowItBeganIn) {
    Start("");
    QWidget main, settings;
    main.show();
    settings.show();
    midi::clMIDI(mc, "btUp", 0, &main);
    // The reference stays good for the whole test: the same button dialog is later given another
    // parent and not built anew.
    auto& d = midi::frmMIDIButton();
    EXPECT_EQ(d.parentWidget(), &main);
    d.btCancel_Click();
    midi::clMIDI(mc, "Vol", 0, &settings);
    EXPECT_EQ(midi::frmMIDIFader().parentWidget(), &settings);
    midi::frmMIDIFader().btCancel_Click();
    midi::clMIDI(mc, "btStop", 0, &settings);
    EXPECT_EQ(d.parentWidget(), &settings);
    d.btCancel_Click();
}

} // namespace
} // namespace sr::testing
