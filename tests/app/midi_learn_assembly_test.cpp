// MIDI learning in the assembled player (offscreen, the MIDI loopback as the controller): a right press on
// the palette list, the previous/next buttons, STOP ALL and the two microphone buttons offers "MIDI control"
// alone, checked by the control's stored messages; its item opens the learn dialog, which captures the
// controller's key while nothing acts on it, writes MIDI.ini on OK and then lets the key act; a palette
// save that hides the dialog ends learning.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "app/assembly.h"
#include "app/program_state.h"
#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "midi/midi_bindings.h"
#include "midi/midi_learn.h"
#include "midi/midi_learn_dialogs.h"
#include "midi/midi_state.h"
#include "midi/midi_supervision.h"
#include "platform/audio/bass_api.h"
#include "platform/midi/midi_loopback.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/menu.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"

namespace sr {
namespace {

class MidiLearnAssembly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_midi_learn";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        midiplat::testing::UseLoopbackBackend(true);
        midiplat::testing::AddDevice("Pad");
        folder = new QTemporaryDir;
        testing::writeTone(folder->filePath("alpha.wav"), 2);
        testing::writeTone(folder->filePath("beta.wav"), 2);
        testing::writeText(folder->filePath("MIDI.ini"),
                           "[Pad]\r\nPaletteUp=9010,801000\r\nOutStopAll=,903B01\r\n"
                           "MicON=9030,803000\r\nMainVolume=B007,0\r\n");
        testing::startPlayer(*folder,
                             "PaletteIndex=Alpha\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                             "MIDIDevice=Pad\r\nLanguage=English\r\nLoopLstPal=1\r\n",
                             "[Alpha]\r\nPath_0=alpha.wav\r\n[Beta]\r\nPath_0=beta.wav\r\n");
        // The device timer opens the input within its 2 s period.
        testing::pumpUntil(20000, [] { return Supervision().MIDIInOpen == 1; });
        ui::PopupScript::enable();
    }
    static void TearDownTestSuite() {
        ui::PopupScript::disable();
        // The learn dialogs go with the program's quit, which no event loop raises here.
        midi::UnloadLearnDialogs();
        app::DisassemblePlayer(*testing::assembled);
        BASS_Free(); // the streams go before the audio layer's own statics do
        delete folder;
    }

    static ui::Form& Main() { return *mainwindow::GridForm(sr::app::ProgramGrid(*sr::testing::assembled)); }
    // The supervision state of the program's MIDI control, as the assembly installed it.
    static const midi::SupervisionState& Supervision() {
        return sr::testing::settingsLinksOf(*sr::testing::assembled).midiControl().control.supervision;
    }
    static void RightPress(const char* control) {
        if (std::string(control) == "lstPal") {
            Main().get<ui::ListBox>("lstPal")->MouseDown.raise(2, 0, 0, 0);
            return;
        }
        QWidget* w = Main().control(QString::fromLatin1(control));
        ASSERT_NE(w, nullptr) << control;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    static std::vector<QString> LastMenu() {
        const auto& shown = ui::PopupScript::shown();
        return shown.empty() ? std::vector<QString>{} : shown.back();
    }
    static std::string MidiIni() {
        QFile f(folder->filePath("MIDI.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    static bool Inject(std::uint32_t packed) { return midiplat::testing::Inject("Pad", packed); }

    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
};

TEST_F(MidiLearnAssembly, ARightPressOffersMidiControlAloneCheckedByTheControlsStoredMessages) {
    ASSERT_EQ(Supervision().MIDIInOpen, 1) << "the loopback input never opened";
    struct Case {
        const char* control;
        const char* item; // "*": checked
    } cases[] = {
        {"btUp", "*mnuMIDI"},      // a learned press
        {"lstPal", "*mnuMIDI"},    // the list leaves the check mark as the menu had it
        {"btDn", "mnuMIDI"},       // nothing stored
        {"lstPal", "mnuMIDI"},     //
        {"btStop", "*mnuMIDI"},    // an LED message alone
        {"btMicPush", "*mnuMIDI"}, // a learned press
        {"btMicTO", "mnuMIDI"},    //
    };
    for (const Case& c : cases) {
        const std::size_t before = ui::PopupScript::shown().size();
        ui::PopupScript::choose(QString()); // dismissed
        RightPress(c.control);
        ASSERT_EQ(ui::PopupScript::shown().size(), before + 1) << c.control << " opened no menu";
        EXPECT_EQ(LastMenu(), std::vector<QString>{c.item}) << c.control;
        EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, c.control);
    }
    EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 0);
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).PaletteIndex, "Alpha")
        << "a right press stepped the palette";
}

TEST_F(MidiLearnAssembly, TheMenuItemLearnsTheNextPaletteKeyWhichThenStepsThePalette) {
    ui::PopupScript::choose("mnuMIDI");
    RightPress("btDn");
    auto& d = midi::frmMIDIButton();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.lblCtrlName->Caption(), "Next palette");
    EXPECT_EQ(d.windowTitle(), " MIDI control - Next palette");
    EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 1);

    // The key the loopback controller sends: learned, and acting on nothing while learning.
    ASSERT_TRUE(Inject(0x7F3C90));
    ASSERT_TRUE(Inject(0x003C80));
    ASSERT_TRUE(testing::pumpUntil(10000, [&] { return d.lblBtnUpCode->Caption() == "803C00"; }));
    EXPECT_EQ(d.lblBtnDownCode->Caption(), "903C");
    ASSERT_TRUE(Inject(0x7F1090)); // the previous-palette key, learned before
    ASSERT_TRUE(testing::pumpUntil(10000, [&] { return d.lstMidiInDump->ListCount() == 3; }));
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).PaletteIndex, "Alpha");

    d.btOK->Click.raise();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 0);
    EXPECT_NE(MidiIni().find("PaletteDown=903C,803C00"), std::string::npos) << MidiIni();
    EXPECT_NE(MidiIni().find("PaletteUp=9010,801000"), std::string::npos) << MidiIni();

    ASSERT_TRUE(Inject(0x7F3C90));
    ASSERT_TRUE(Inject(0x003C80));
    EXPECT_TRUE(testing::pumpUntil(10000, [] {
        return app::ProgramSettings(*testing::assembled).PaletteIndex == "Beta";
    })) << app::ProgramSettings(*testing::assembled).PaletteIndex;
}

TEST_F(MidiLearnAssembly, TheSettingsDialogsLearnButtonsNameTheirControlsByTheDialogsCaptions) {
    settings::frmSett& sett = settings::Sett();
    auto caption = [&](const char* name) {
        QWidget* w = sett.control(QString::fromLatin1(name));
        if (auto* l = dynamic_cast<ui::Label*>(w))
            return l->Caption();
        auto* b = dynamic_cast<ui::lvButtons_H*>(w);
        return b ? b->Caption() : QString();
    };
    struct Case {
        ui::lvButtons_H* button;
        midi::LearnDialog* dialog;
        const char* named; // the control whose caption names the target
    } cases[] = {{sett.MIDIVol, &midi::frmMIDIFader(), "lblGenVol"},
                 {sett.MIDIAmix, &midi::frmMIDIFader(), "lblAmx"},
                 {sett.btMIDIOutReset, &midi::frmMIDIReset(), "btMIDIOutReset"}};
    for (const Case& c : cases) {
        ASSERT_FALSE(caption(c.named).isEmpty()) << c.named;
        c.button->Click.raise();
        ASSERT_TRUE(c.dialog->isVisible()) << c.named;
        EXPECT_EQ(c.dialog->windowTitle(), " MIDI control - " + caption(c.named));
        EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 1);
        c.dialog->btCancel->Click.raise();
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 0);
    }
}

TEST_F(MidiLearnAssembly, APaletteSaveThatHidesTheDialogEndsLearning) {
    ui::PopupScript::choose("mnuMIDI");
    RightPress("lstPal");
    auto& s = midi::frmMIDIScroll();
    ASSERT_TRUE(s.isVisible());
    ASSERT_EQ(sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn, 1);
    const std::string before = MidiIni();

    // The save status's click hides every other window before it saves.
    auto* icon = Main().get<ui::Label>("lblErr");
    ASSERT_NE(icon, nullptr);
    icon->setCaption("f");
    icon->setVisible(true);
    mainwindow::ErrClick(app::ProgramPaletteFiles(*testing::assembled),
                         app::ProgramSettings(*testing::assembled), app::ProgramRunState(*testing::assembled),
                         mainwindow::MainForm().theme(), mainwindow::MainForm().grid(),
                         mainwindow::MainForm().values(), mainwindow::MainForm().display(),
                         app::ProgramGridTimers(*testing::assembled));
    EXPECT_TRUE(testing::pumpUntil(
        5000, [] { return sr::app::ProgramEngine(*sr::testing::assembled).state.MIDILearn == 0; }));
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(MidiIni(), before);
    // The previous-palette key acts again (from the first palette round to the last).
    ASSERT_TRUE(Inject(0x7F1090));
    ASSERT_TRUE(Inject(0x001080));
    EXPECT_TRUE(testing::pumpUntil(
        10000, [] { return app::ProgramSettings(*testing::assembled).PaletteIndex == "Beta"; }));
}

// The settings dialog is unloaded at the exit while a controller may still send: a main-volume fader
// then sets the volume and names it on the display under the dialog's design caption, instead of
// reaching for the dialog that is gone.
TEST_F(MidiLearnAssembly, AMainVolumeFaderAfterTheSettingsDialogIsGoneStillSetsAndShowsTheVolume) {
    ASSERT_EQ(Supervision().MIDIInOpen, 1) << "the loopback input never opened";
    ASSERT_TRUE(settings::SettLoaded());
    ASSERT_TRUE(settings::Sett().Unload());
    ASSERT_FALSE(settings::SettLoaded());
    ASSERT_TRUE(Inject(0x4007B0)); // CC 7 at 64 of 127
    ui::Label* label = mainwindow::GridControls(sr::app::ProgramGrid(*sr::testing::assembled)).lblMIDIDevice;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(testing::pumpUntil(5000, [label] { return label->Caption().startsWith("Main volume "); }))
        << label->Caption().toStdString();
    EXPECT_EQ(label->Caption(),
              QString("Main volume %1 %").arg(app::ProgramSettings(*testing::assembled).DeviceVolume[0]));
    EXPECT_FALSE(settings::SettLoaded()) << "the fader made the dialog anew";
}

} // namespace
} // namespace sr
