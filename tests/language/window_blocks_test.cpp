// The blocks of the effects editor and of the MIDI learn dialogs: each key lands in every control it names,
// in whichever window holds it; a missing or empty key leaves the design text; the MIDI group is selected
// only by its group name; a window that fills itself is refilled in its turn.
#include <map>
#include <memory>

#include "language/ln_strings.h"
#include "language/midi_dialog_texts.h"
#include "platform/ui/check_box.h"
#include "platform/ui/control_text.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/ss_tab.h"
#include "tests/language/language_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshRunState>();
} // namespace

namespace sr::language::testing {
namespace {

// Selects the widget class that SetUp adds for a row of the table; Button becomes a
// ui::lvButtons_H and Option a ui::OptionButton. The switch in SetUp has no default branch, so a
// new kind needs its own case there, or a null widget is handed to ui::setControlCaption.
enum class Kind { Label, Button, Check, Option };

// One row describes one control that SetUp builds inside the form named by its window. Rows of the
// same window share one form.
struct Control {
    const char* window;
    const char* name;
    // -1 stands for a control without an index; 0 and up pick one of several controls sharing a
    // name, as optStartEnd 0 and 1 do.
    int index;
    Kind kind;
    // Set before the language file is applied, so it is also the expected text wherever a key is
    // empty or absent. It must differ from the text a test writes, or a write would go unnoticed.
    const char* design;
};

// The windows the two blocks write, with design texts of their own so a write shows.
const Control kControls[] = {
    {"frmFX", "optStartEnd", 0, Kind::Option, "Start position"},
    {"frmFX", "optStartEnd", 1, Kind::Option, "Stop position"},
    {"frmFX", "lblPosMin", -1, Kind::Label, "Min."},
    {"frmFX", "lblSeqMin", -1, Kind::Label, "Min."},
    {"frmFX", "ckAutoDuck", -1, Kind::Check, "Auto-ducking"},
    {"frmFX", "ckNoAutomix", -1, Kind::Check, "Exclude from Auto mix"},
    {"frmFX", "btOK", -1, Kind::Button, "Close"},
    {"frmFX", "btOKBis", -1, Kind::Button, "Close"},
    {"frmFX", "btReset", -1, Kind::Button, "Reset"},
    {"frmFX", "btResetBis", -1, Kind::Button, "Reset"},
    {"frmFX", "lblSampleRate", -1, Kind::Label, "Samplerate 44100 Hz"},
    {"frmMIDIButton", "btOK", -1, Kind::Button, "Sauvegarder"},
    {"frmMIDIButton", "btCancel", -1, Kind::Button, "Cancel"},
    {"frmMIDIButton", "btClear", -1, Kind::Button, "Clear input datas"},
    {"frmMIDIButton", "btClearOut", -1, Kind::Button, "Clear output datas"},
    {"frmMIDIButton", "lblMIDIMonitor", -1, Kind::Label, "MIDI messages"},
    {"frmMIDIButton", "lblBtnDown", -1, Kind::Label, "Press"},
    {"frmMIDIButton", "lblBtnUp", -1, Kind::Label, "Release"},
    {"frmMIDIButton", "lblVelocity", -1, Kind::Label, "Velocity"},
    {"frmMIDIButton", "ckVelocityLimit", -1, Kind::Check, "Limit"},
    {"frmMIDIFader", "btOK", -1, Kind::Button, "Sauvegarder"},
    {"frmMIDIFader", "btCancel", -1, Kind::Button, "Cancel"},
    {"frmMIDIFader", "btClear", -1, Kind::Button, "Clear MIDI input datas"},
    {"frmMIDIFader", "lblMIDIMonitor", -1, Kind::Label, "MIDI messages"},
    {"frmMIDIFader", "ckReverse", -1, Kind::Check, "Reverse"},
    {"frmMIDIFader", "lblFader", -1, Kind::Label, "Fader control"},
    {"frmMIDIScroll", "btOK", -1, Kind::Button, "Sauvegarder"},
    {"frmMIDIScroll", "btCancel", -1, Kind::Button, "Cancel"},
    {"frmMIDIScroll", "btClear", -1, Kind::Button, "Clear MIDI input datas"},
    {"frmMIDIScroll", "lblMIDIMonitor", -1, Kind::Label, "MIDI messages"},
    {"frmMIDIScroll", "lblAntiClockwise", -1, Kind::Label, "Counterclockwise"},
    {"frmMIDIScroll", "lblClockwise", -1, Kind::Label, "Clockwise"},
    {"frmMIDIReset", "btOK", -1, Kind::Button, "Sauvegarder"},
    {"frmMIDIReset", "btCancel", -1, Kind::Button, "Cancel"},
    {"frmMIDIReset", "lblMIDIReset", -1, Kind::Label, "Reset message"},
    {"frmMIDIReset", "lblMIDIResetDesc", -1, Kind::Label, "This message is sent"},
    {"frmSett", "lblMIDIOutFixed", 0, Kind::Label, "Channel"},
    {"frmSett", "lblMIDIOutFixed", 1, Kind::Label, "Velocity"},
};

// Adds the forms of kControls to the language fixture, so that a test can write a language file,
// call LnStrings and read the captions back through text().
class WindowBlocksTest : public LanguageTest {
protected:
    // The base set-up and registerMain() come first, because the windows built here are registered
    // with the same texts object and text() reads the main window through m_main.
    void SetUp() override {
        LanguageTest::SetUp();
        registerMain();
        for (const Control& c : kControls) {
            // The reference is to the map's own slot, empty when a window name is first met. The
            // form is then made and registered once, and later rows find it filled: the eleven
            // frmFX rows yield one form.
            auto& form = m_forms[c.window];
            if (!form) {
                form = std::make_unique<ui::Form>(QString::fromLatin1(c.window));
                form->setCaption(QStringLiteral("Design title"));
                // The callback keeps a plain pointer while m_forms owns the form, so it must not
                // be called once the map is gone.
                RegisterLanguageWindow(texts, c.window, [f = form.get()]() -> ui::Form* { return f; });
            }
            QWidget* w = nullptr;
            const QString name = QString::fromLatin1(c.name);
            switch (c.kind) {
            case Kind::Label:
                w = form->add<ui::Label>(name, c.index);
                break;
            case Kind::Button:
                w = form->add<ui::lvButtons_H>(name, c.index);
                break;
            case Kind::Check:
                w = form->add<ui::CheckBox>(name, c.index);
                break;
            case Kind::Option:
                w = form->add<ui::OptionButton>(name, c.index);
                break;
            }
            ui::setControlCaption(w, QString::fromUtf8(c.design));
        }
        // The tab control carries two captions, which a row of kControls cannot express, so it is
        // added by hand. This has to follow the loop: before it, the lookup would give an empty
        // pointer.
        auto* tabs = m_forms["frmFX"]->add<ui::SSTab>(QStringLiteral("TabFX"));
        tabs->setTabs(2);
        tabs->setTabCaption(0, QStringLiteral("Effects"));
        tabs->setTabCaption(1, QStringLiteral("Volume and positions"));
    }

    // Reads back what a control shows now. The main window is not in m_forms and is asked through
    // m_main; the string_view makes the name test compare characters instead of pointers.
    std::string text(const char* window, const char* name, int index = -1) {
        if (std::string_view(window) == "frmMain")
            return m_main->textOf(name, index);
        QWidget* w = m_forms.at(window)->control(QString::fromLatin1(name), index);
        return w ? ui::controlCaption(w).toStdString() : "<none>";
    }

    // Keyed by window name, and owner of the forms that the registered callbacks point to.
    std::map<std::string, std::unique_ptr<ui::Form>> m_forms;
};

// One control and the caption it must show after the fill; window, name and index are passed to
// text() as they stand.
struct Expect {
    const char* window;
    const char* name;
    int index;
    const char* text;
};

TEST_F(WindowBlocksTest, EachKeyLandsInEveryControlItNamesAndAnEmptyOrMissingKeyKeepsTheDesignText) {
    // fxCkNoAutomix and mMIDIOK are present but empty, and other texts have no key at all; both
    // cases must leave the design text. One key may serve several controls: mMIDIVelocity=Force is
    // expected in lblVelocity of frmMIDIButton and in lblMIDIOutFixed(1) of frmSett.
    WriteLanguage("[English]\r\nmTabCt1=Announce\r\n"
                  "fxForm=FX\r\nfxTab1=Levels\r\nfxlblStopPos=Stop here\r\nfxlblPosMin=mn\r\n"
                  "fxCkAutoDuck=Duck\r\nfxCkNoAutomix=\r\nfxbtOK=Done\r\nfxbtReset=Again\r\n"
                  "fxlblSamplerate=Rate\r\n"
                  "mMIDICancel=Drop\r\nmMIDIOK=\r\nmMIDIInClear=Wipe\r\nmMIDIVelocity=Force\r\n"
                  "mMIDIMonitor=Seen\r\nmMIDIOutResetDesc=Sent at start\r\nmMIDIClockwise=CW\r\n");
    LnStrings(texts, sr::testing::TestSettings(), "");
    const Expect cases[] = {
        {"frmFX", "optStartEnd", 0, "Start position"},
        {"frmFX", "optStartEnd", 1, "Stop here"},
        {"frmFX", "lblPosMin", -1, "mn"},
        {"frmFX", "lblSeqMin", -1, "mn"},
        {"frmFX", "ckAutoDuck", -1, "Duck"},
        {"frmFX", "ckNoAutomix", -1, "Exclude from Auto mix"},
        {"frmMain", "ckNoAutomixLive", -1, "Exclude from Auto mix"},
        {"frmFX", "btOK", -1, "Done"},
        {"frmFX", "btOKBis", -1, "Done"},
        {"frmFX", "btReset", -1, "Again"},
        {"frmFX", "btResetBis", -1, "Again"},
        {"frmFX", "lblSampleRate", -1, "Rate"},
        {"frmMIDIButton", "btCancel", -1, "Drop"},
        {"frmMIDIFader", "btCancel", -1, "Drop"},
        {"frmMIDIScroll", "btCancel", -1, "Drop"},
        {"frmMIDIReset", "btCancel", -1, "Drop"},
        {"frmMIDIButton", "btOK", -1, "Sauvegarder"},
        {"frmMIDIReset", "btOK", -1, "Sauvegarder"},
        {"frmMIDIButton", "btClear", -1, "Wipe"},
        {"frmMIDIFader", "btClear", -1, "Wipe"},
        {"frmMIDIScroll", "btClear", -1, "Wipe"},
        {"frmMIDIButton", "btClearOut", -1, "Clear output datas"},
        {"frmMIDIButton", "lblMIDIMonitor", -1, "Seen"},
        {"frmMIDIFader", "lblMIDIMonitor", -1, "Seen"},
        {"frmMIDIScroll", "lblMIDIMonitor", -1, "Seen"},
        {"frmMIDIButton", "lblVelocity", -1, "Force"},
        {"frmSett", "lblMIDIOutFixed", 1, "Force"},
        {"frmSett", "lblMIDIOutFixed", 0, "Channel"},
        {"frmMIDIButton", "ckVelocityLimit", -1, "Limit"},
        {"frmMIDIReset", "lblMIDIResetDesc", -1, "Sent at start"},
        {"frmMIDIScroll", "lblClockwise", -1, "CW"},
        {"frmMIDIScroll", "lblAntiClockwise", -1, "Counterclockwise"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names each wrong
    // control.
    for (const Expect& e : cases)
        EXPECT_EQ(text(e.window, e.name, e.index), e.text)
            << e.window << "." << e.name << "(" << e.index << ")";
    // The file holds FX without spaces; the two leading spaces are part of the title the window
    // must end up with.
    EXPECT_EQ(m_forms["frmFX"]->Caption().toStdString(), "  FX");
    auto* tabs = m_forms["frmFX"]->get<ui::SSTab>(QStringLiteral("TabFX"));
    EXPECT_EQ(tabs->TabCaption(0).toStdString(), "Effects");
    // fxTab1 counts from zero, so it lands on the second tab, while the first has no key and keeps
    // its design caption.
    EXPECT_EQ(tabs->TabCaption(1).toStdString(), "Levels");
    // The main-window block runs after the effects block: without its own key the external-source
    // auto-ducking box keeps the effects text.
    EXPECT_EQ(text("frmMain", "ckAutoDuckLive"), "Duck");
    EXPECT_EQ(reports(), 0);
}

// Two keys write the same box, so the block that ran last decides its text.
TEST_F(WindowBlocksTest, TheEffectsTextOfTheAutoDuckingBoxHoldsUntilTheNextMainWindowFill) {
    WriteLanguage("[English]\r\nmTabCt1=Announce\r\nfxCkAutoDuck=Duck\r\nmckAutoDuckLive=Duck live\r\n");
    LnStrings(texts, sr::testing::TestSettings(), "");
    EXPECT_EQ(text("frmMain", "ckAutoDuckLive"), "Duck live");
    // Filling the effects window alone also reaches into the main window and puts Duck over Duck
    // live; the frmMain call below restores it.
    LnStrings(texts, sr::testing::TestSettings(), "frmFX");
    EXPECT_EQ(text("frmMain", "ckAutoDuckLive"), "Duck");
    LnStrings(texts, sr::testing::TestSettings(), "frmMain");
    EXPECT_EQ(text("frmMain", "ckAutoDuckLive"), "Duck live");
}

TEST_F(WindowBlocksTest, OnlyTheGroupNameSelectsTheMidiTexts) {
    WriteLanguage("[English]\r\nmTabCt1=Announce\r\nmMIDICancel=Drop\r\nmMIDIVelocity=Force\r\n");
    // Neither the dialogs' own names nor frmSett, which holds one of the MIDI labels, may bring in
    // the MIDI texts. Both captions checked next must therefore still be the design ones.
    for (const char* name :
         {kMidiButtonWindow, kMidiFaderWindow, kMidiScrollWindow, kMidiResetWindow, "frmSett"})
        LnStrings(texts, sr::testing::TestSettings(), name);
    EXPECT_EQ(text("frmMIDIButton", "btCancel"), "Cancel");
    EXPECT_EQ(text("frmSett", "lblMIDIOutFixed", 1), "Velocity");
    // One call with the group name writes across windows, shown by a dialog button and a label of
    // frmSett.
    LnStrings(texts, sr::testing::TestSettings(), "frmMIDI");
    EXPECT_EQ(text("frmMIDIFader", "btCancel"), "Drop");
    EXPECT_EQ(text("frmSett", "lblMIDIOutFixed", 1), "Force");
    EXPECT_EQ(reports(), 0);
}

TEST_F(WindowBlocksTest, AWindowThatFillsItselfIsRefilledInItsOwnTurn) {
    WriteLanguage("[English]\r\nmTabCt1=Announce\r\n");
    int fills = 0;
    // The counter is captured by reference, so the fill must not run after this test body ends.
    RegisterLanguageFill(texts, "frmUpdateNews", [&] { ++fills; });
    // frmUpdateNewsX extends the registered name by one letter; matching by prefix would count it
    // too and give 3 instead of 2.
    for (const char* name : {"frmSett", "frmShortcuts", "frmUpdateNewsX", "frmUpdateNews", ""})
        LnStrings(texts, sr::testing::TestSettings(), name);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(reports(), 0);
}

} // namespace
} // namespace sr::language::testing
