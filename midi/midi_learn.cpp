/*
 * Binds MIDI controls to program functions by having the user operate them, and edits the messages
 * sent back to the device. clMIDI loads the stored codes for a tag into the learn state that the
 * dialogs share, switches learning on in the engine and shows one of four dialogs; LearnRoute then
 * passes messages to the dialog that belongs to the target. OK writes the learned codes and typed
 * boxes into the tables, passes those to the CloseFile functions and finishes through Cancel,
 * which switches learning off. Values must therefore be read before Cancel runs, and a dialog must
 * be handed its MidiContext before it uses the learn state.
 */
#include "midi/midi_learn.h"

#include <QApplication>
#include <QHideEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/core_hooks.h"
#include "core/error_trap.h"
#include "core/startup/console_window.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_learn_dialogs.h"
#include "midi/midi_message.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/check_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"
#include "platform/ui/window_ops.h"

namespace sr::midi {
namespace {

// OLE colours keep blue in the high byte and red in the low one, so 0xFFFF00 is blue plus green,
// which is cyan; read as RGB it would be yellow.
constexpr ui::OleColor kRed = kLearnRed, kCyan = 0xFFFF00, kGreen = 0x00FF00;

// Each window has one owner at a time: here until it is shown over its owner window, then that window,
// which deletes it when it goes; the pointers follow either way.
QPointer<MidiButtonDialog> g_button;
QPointer<MidiScrollDialog> g_scroll;
QPointer<MidiFaderDialog> g_fader;
QPointer<MidiResetDialog> g_reset;

// Slots from kHotSlotBase upwards count from zero again, so slot kHotSlotBase + 2 is named with
// the number 2. MidiButtonDialog::btOK_Click passes the result to WarnMoved as the name of the new
// holder.
std::string JingleName(int slot) {
    return slot < audio::kHotSlotBase
               ? LanguageIniText("mJingle") + " " + std::to_string(slot)
               : LanguageIniText("mHotJingle") + " " + std::to_string(slot - audio::kHotSlotBase);
}

// The reassignment note, after the dialog has closed.
void WarnMoved(MidiActions& actions, const std::string& previous, const std::string& name) {
    // Nothing is shown when no earlier holder was found, or when the code was stored again on the
    // target that already had it.
    if (previous.empty() || previous == name)
        return;
    const std::string text = LanguageIniText("sMIDIPrevControl1") + " '" + previous + "'.\n'" + previous +
                             "' " + LanguageIniText("sMIDIPrevControl2");
    actions.messageBox(text, ui::vbOKOnly, ui::AppTitle().toStdString());
}

// For captions only; the learn state gets its text from AsLearnText, which marks an unbound field
// differently.
std::string ShownCode(const std::string& field) {
    return Bound(field) ? field : kNoCode;
}

// An unbound field becomes "0" here. The OK handlers write the learn state back as it stands, so
// confirming a freshly opened dialog without a new message stores this text.
std::string AsLearnText(const std::string& field) {
    return Bound(field) ? field : "0";
}

// Ties a button's tag to its fields in the two tables through pointers to members, so that clMIDI,
// FillButtonDialog and btOK_Click serve the whole table with the same code. In an expression such
// as in.*t->press the arrow binds first: the member pointer is read from the entry and then
// applied to the table.
struct ButtonTarget {
    const char* tag; // the learn target's name, as MIDI.ini and the learn dialogs know it
    CaptionOf captioned;
    // A learned press is the first four characters of a message, without its value, while a
    // learned release is a whole message; AnalyzeMIDI cuts them that way.
    std::string InBindings::*press;
    std::string InBindings::*release;
    std::array<std::string OutMessages::*, 4> rows; // null: the target has no such row
    std::array<const char*, 4> labels;              // row label keys (row 1 always "mMIDIOutlblDown")
    // The message btOK_Click sends right after storing, which puts the control back in its idle
    // state. In each entry of ButtonTargets it is the same field as rows[1].
    std::string OutMessages::*resting;
};

const std::array<ButtonTarget, 8>& ButtonTargets() {
    using I = InBindings;
    using O = OutMessages;
    // Built on the first call and kept until the program ends, so the pointers FindButtonTarget
    // returns into it stay valid. Rows and labels left out of an entry are null. An empty label
    // key, like a null one, makes FillButtonDialog leave that row's caption alone.
    static const std::array<ButtonTarget, 8> t{{
        {"btUp",
         CaptionOf::btUp,
         &I::InPaletteUpPress,
         &I::InPaletteUpRelease,
         {&O::OutPaletteUpPressed, &O::OutPaletteUpIdle},
         {"", "mMIDIOutlblAvailB"},
         &O::OutPaletteUpIdle},
        {"btDn",
         CaptionOf::btDn,
         &I::InPaletteDownPress,
         &I::InPaletteDownRelease,
         {&O::OutPaletteDownPressed, &O::OutPaletteDownIdle},
         {"", "mMIDIOutlblAvailB"},
         &O::OutPaletteDownIdle},
        {"ckAutoRep",
         CaptionOf::ckAutoRep,
         &I::InAutoRepeatPress,
         &I::InAutoRepeatRelease,
         {&O::OutAutoRepeatPressed, &O::OutAutoRepeatOff, &O::OutAutoRepeatOn},
         {"", "mMIDIOutlblAvailB", "mMIDIOutlblUnAvailB"},
         &O::OutAutoRepeatOff},
        {"ckTouch",
         CaptionOf::ckTouch,
         &I::TouchPlayPress,
         &I::TouchPlayRelease,
         {&O::OutTouchPlayPressed, &O::OutTouchPlayOff, &O::OutTouchPlayOn},
         {"", "mMIDIOutlblAvailB", "mMIDIOutlblUnAvailB"},
         &O::OutTouchPlayOff},
        {"ckAutoMix",
         CaptionOf::ckAutoMix,
         &I::InAutoMixPress,
         &I::InAutoMixRelease,
         {&O::OutAutoMixPressed, &O::OutAutoMixMode0, &O::OutAutoMixMode1, &O::OutAutoMixMode2},
         {"", "mMIDIOutlblAvailB", "mMIDIOutlblUnAvailB", ""},
         &O::OutAutoMixMode0},
        {"btStop",
         CaptionOf::btStop,
         &I::InStopAllPress,
         &I::InStopAllRelease,
         {&O::OutStopAllPressed, &O::OutStopAllIdle},
         {"", "mMIDIOutlblAvailB"},
         &O::OutStopAllIdle},
        {"btMicTO",
         CaptionOf::btMicTO,
         &I::InTalkOverPress,
         &I::InTalkOverRelease,
         {&O::OutTalkOverPressed, &O::OutTalkOverIdle, &O::OutTalkOverOn},
         {"", "mMIDIOutlblAvailB", "mMIDIOutlblUnAvailB"},
         &O::OutTalkOverIdle},
        // The fourth row is stored on OK but not offered when the dialog opens.
        {"btMicPush",
         CaptionOf::btMicPush,
         &I::InMicONPress,
         &I::InMicONRelease,
         {&O::OutMicONPressed, &O::OutMicONIdle, &O::OutMicONOn, &O::OutMicONSpare},
         {"", "mMIDIOutlblAvailB", "mMIDIOutlblPlayB", nullptr},
         &O::OutMicONIdle},
    }};
    return t;
}

// Null for a tag that has no entry, such as b_Jingle, lstPal or Vol, which the callers handle in
// branches of their own. btOK_Click asks for an exact match for the input bindings and ignores
// case for the output messages.
const ButtonTarget* FindButtonTarget(const std::string& tag, bool anyCase) {
    for (const auto& t : ButtonTargets())
        if (anyCase ? QString::fromStdString(tag).compare(t.tag, Qt::CaseInsensitive) == 0 : tag == t.tag)
            return &t;
    return nullptr;
}

// Comes last in each path of clMIDI, when captions and boxes are already filled, so the window
// appears complete. The owner may be null; the dialog is then shown without being centred.
void Present(LearnDialog& d, const std::string& name, QWidget* owner) {
    d.setOwner(owner);
    d.setCaption(QString::fromStdString(" " + LanguageIniText("mmnuMIDI") + " - " + name));
    d.reachByKeyboard();
    d.Show(ui::vbModeless, owner);
    if (owner)
        ui::centreOver(d, *owner->window());
    ui::setTopMost(&d, AlwaysOnTopOn());
    // An open console is made topmost too, whatever AlwaysOnTopOn says, so that a topmost dialog
    // cannot keep it underneath.
    if (startup::ConsoleOpen())
        if (auto* c = startup::consoleWindow())
            ui::setTopMost(c, true);
    d.activateWindow();
    d.setFocus();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Common window parts

LearnDialog::LearnDialog(const QString& name, int width, int height) : ui::Form(name, nullptr) {
    setFixedToolWindow();
    setWidth(width);
    setHeight(height);
    setKeyPreview(true);
    // Runs while only the base part of the object exists, so an override in a derived dialog is
    // not reached from here. The derived constructors call design() afterwards and touch their
    // controls only then.
    Load();
}

void LearnDialog::Form_KeyDown(int& keyCode, int) {
    // Keys other than Enter pass through unchanged. Enter counts only once there is an OK button
    // and the dialog is on screen.
    if (keyCode != ui::vbKeyReturn || !btOK || !isVisible())
        return;
    // A zero key code marks Enter as used, so that the focused control does not act on it as well.
    keyCode = 0;
    // The box being typed in is normalised as leaving it does, before OK reads it.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    // Raising Click runs the handler that the derived constructor connected, Trap included, so
    // Enter and a mouse click take the same path.
    btOK->Click.raise();
}

void LearnDialog::EndLearn() {
    // hideEvent runs as a result of Hide() below and has to see the dialog's own ending, not a
    // hide from outside. Learning is also switched off before the hide, so that neither test in
    // hideEvent can queue another Cancel. The flag is dropped again because the same window is
    // reused for the next learn.
    m_ending = true;
    if (m_midi)
        m_midi->engine.MIDILearn = 0;
    Hide();
    m_ending = false;
    if (m_owner) {
        m_owner->activateWindow();
        m_owner->setFocus();
    }
}

// A spontaneous hide comes from the window system, for example when the window is minimised, and
// leaves learning on. For other hides the check is queued, not run at once, and tests again when
// it fires: a dialog that was hidden only for a moment is visible by then and goes on learning.
// The dialog is the timer's context object, so deleting it drops the queued call.
void LearnDialog::hideEvent(QHideEvent* e) {
    ui::Form::hideEvent(e);
    // Hidden by someone else while learning: end as Cancel does, or every jingle press stays swallowed.
    if (!m_ending && !e->spontaneous() && m_midi && m_midi->engine.MIDILearn == 1 &&
        learn().RouteTarget.size())
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() && m_midi && m_midi->engine.MIDILearn == 1)
                Trap(objectName().toStdString() + ".btCancel_Click", [&] { btCancel_Click(); });
        });
}

// The close box must not destroy the window, so the unload is cancelled and the dialog ends as
// Cancel does, by hiding. Unloads for other reasons go ahead.
void LearnDialog::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != ui::vbFormControlMenu)
        return;
    cancel = 1;
    if (isVisible())
        Trap(objectName().toStdString() + ".btCancel_Click", [&] { btCancel_Click(); });
}

// Makes a text box accept one byte as hex digits. The position, 0 to 2, is the byte's place in the
// message and goes to MIDIHex when the box is left, so each box of a row needs its own.
void WireHexBox(ui::TextBox* box, std::int16_t position) {
    box->setAlignment(2);
    box->KeyPress.connect([](int& ascii) {
        if (ascii < 32)
            return; // Backspace, and Tab and Enter, which move on or finish
        const QChar c = QChar(ascii).toUpper();
        // Zero discards the key. Typing "a" enters "A", while "g" enters nothing.
        ascii = QStringLiteral("0123456789ABCDEF").contains(c) ? c.unicode() : 0;
    });
    box->GotFocus.connect([box] {
        box->setSelStart(0);
        box->setSelLength(box->Text().size());
    });
    box->LostFocus.connect([box, position] {
        std::string t = box->Text().toStdString();
        // Only the last two characters count: "903C" becomes "3C" before MIDIHex puts it into its
        // final form. Text set by code or pasted has not been through the key filter, so the
        // length cannot be relied on here.
        if (t.size() > 2)
            t = t.substr(t.size() - 2);
        box->setText(QString::fromStdString(MIDIHex(position, t)));
        box->setSelStart(box->Text().size());
    });
}

// ---------------------------------------------------------------------------------------------------------
// Button dialog

MidiButtonDialog::MidiButtonDialog() : LearnDialog("frmMIDIButton", 8430, 4095) {
    design();
    // Only columns 0 to 2 are typed in. Columns 3 to 5 hold the copy btOK_Click makes of them, so
    // they get no key filter.
    for (auto& row : rows)
        for (int i = 0; i < 3; ++i)
            WireHexBox(row[std::size_t(i)], std::int16_t(i));
    for (int r = 0; r < 4; ++r)
        imgDelete[std::size_t(r)]->Click.connect([this, r] {
            Trap("MidiButtonDialog::imgDelete_Click (midi/midi_learn.cpp)", [&] { imgDelete_Click(r); });
        });
    for (int i = 0; i < 3; ++i)
        lblCpyval[std::size_t(i)]->Click.connect([this, i] {
            Trap("MidiButtonDialog::lblCpyval_Click (midi/midi_learn.cpp)", [&] { lblCpyval_Click(i); });
        });
    SlideVelocity->Scroll.connect([this](int v) { lblVelocityCode->setCaption(QString::number(v)); });
    SlideVelocity->DblClick.connect([this] {
        Trap("MidiButtonDialog::SlideVelocity_DblClick (midi/midi_learn.cpp)",
             [&] { SlideVelocity_DblClick(); });
    });
    btClear->Click.connect(
        [this] { Trap("MidiButtonDialog::btClear_Click (midi/midi_learn.cpp)", [&] { btClear_Click(); }); });
    btClearOut->Click.connect([this] {
        Trap("MidiButtonDialog::btClearOut_Click (midi/midi_learn.cpp)", [&] { btClearOut_Click(); });
    });
    btOK->Click.connect(
        [this] { Trap("MidiButtonDialog::btOK_Click (midi/midi_learn.cpp)", [&] { btOK_Click(); }); });
    btCancel->Click.connect([this] {
        Trap("MidiButtonDialog::btCancel_Click (midi/midi_learn.cpp)", [&] { btCancel_Click(); });
    });
}

// Derives both codes from the captured list. LearnRoute calls it when the second message arrives,
// so the first line is the press and the last one the release. With "903C64" and "803C00" the
// press becomes "903C", which matches at any velocity, and the release stays "803C00", which has
// to match in full.
void MidiButtonDialog::AnalyzeMIDI() {
    auto& l = learn();
    if (lstMidiInDump->ListCount() < 2)
        return;
    // Takes bits 16 to 23 of the packed second message, the place of the third byte in a short
    // MIDI message. Only the value 1 moves the slider.
    const int value = int(PackMessage(lstMidiInDump->List(1).toStdString()) >> 16) & 0xFF;
    if (value == 1)
        SlideVelocity->setValue(1);
    l.LearnPress = lstMidiInDump->List(0).toStdString().substr(0, 4);
    l.LearnRelease = lstMidiInDump->List(lstMidiInDump->ListCount() - 1).toStdString();
    lblBtnDownCode->setCaption(QString::fromStdString(l.LearnPress));
    lblBtnUpCode->setCaption(QString::fromStdString(l.LearnRelease));
}

// Also the first half of Cancel, and OK ends in Cancel, so whatever OK needs from the list, the
// slider or the learned codes must be read before this runs. The output boxes are not touched;
// btClearOut_Click empties those.
void MidiButtonDialog::btClear_Click() {
    lstMidiInDump->Clear();
    forgetLearned();
    ckVelocityLimit->setValue(1);
    SlideVelocity->setValue(127);
    lblVelocityCode->setCaption("127");
    lblBtnDownCode->setCaption(kNoCode);
    lblBtnUpCode->setCaption(kNoCode);
}

// Looks only at the first box of each group: column 3 for the copy kept by the last OK, column 0
// for what is in the row now. A kept copy in one row is enough for the caption to read Paste. With
// neither present there is nothing to copy or paste, and the button is disabled.
void MidiButtonDialog::RefreshCopyButton() {
    bool stored = false, any = false;
    for (const auto& r : rows) {
        stored = stored || !r[3]->Text().isEmpty();
        any = any || !r[0]->Text().isEmpty() || !r[3]->Text().isEmpty();
    }
    btCpyPrev->setCaption(stored ? LearnText("mMIDIOutPaste", "Paste") : LearnText("mMIDIOutCopy", "Copy"));
    btCpyPrev->setEnabled(any);
}

void MidiButtonDialog::btClearOut_Click() {
    for (auto& r : rows)
        for (int i = 0; i < 3; ++i)
            r[i]->setText("");
    RefreshCopyButton();
}

// Copies one byte of the pressed row down to the other three rows, whether they are visible or
// not. The text goes through MIDIHex for its column, so a value gets the same form as after
// leaving the box.
void MidiButtonDialog::lblCpyval_Click(int column) {
    for (int r = 1; r < 4; ++r) {
        std::string t = rows[0][column]->Text().toStdString();
        rows[r][column]->setText(QString::fromStdString(MIDIHex(std::int16_t(column), t)));
    }
}

void MidiButtonDialog::imgDelete_Click(int row) {
    for (int i = 0; i < 3; ++i)
        rows[row][i]->setText("");
}

void MidiButtonDialog::SlideVelocity_DblClick() {
    lblVelocityCode->setCaption("127");
    SlideVelocity->setValue(127);
}

void MidiButtonDialog::btOK_Click() {
    // The context and the learn state are used only beyond this test.
    if (cancelledUnhanded())
        return;
    auto& l = learn();
    auto& in = context().tables.in;
    MidiActions& actions = context().actions; // still there after the close below
    // Asked before the new codes go into the tables, so that the answer describes the bindings as
    // they were. The result is kept for WarnMoved, which runs when the dialog is gone.
    const std::string previous = MIDIassignedTo(context().tables, context().settings.MIDIDevice, l.LearnPress,
                                                l.LearnRelease, actions, context().settings);
    std::string name;
    const int slot = l.EditJingle;
    const bool jingle = l.LearnTarget == "b_Jingle" && slot >= 0 && slot < audio::kSlotCount;
    if (jingle) {
        in.JinglePress[slot] = l.LearnPress;
        in.JingleRelease[slot] = l.LearnRelease;
        // Slider and check box share one byte: the low seven bits are the velocity and 128 is the
        // limit flag. A slider at 100 with the box ticked is stored as 228, and 127 gives 255, the
        // most the byte can hold. clMIDI takes the two apart again.
        in.JingleVelocity[slot] =
            std::uint8_t(SlideVelocity->Value() + (ckVelocityLimit->Value() == 1 ? 128 : 0));
        name = JingleName(slot);
    } else if (const auto* t = FindButtonTarget(l.LearnTarget, false)) {
        in.*t->press = l.LearnPress;
        in.*t->release = l.LearnRelease;
        name = actions.caption(t->captioned);
    }
    CloseFileMIDI(context().tables, context().settings.MIDIDevice, actions, context().settings);
    bool allEmpty = true;
    std::array<std::string, 4> message;
    // Keeps a copy of each row in columns 3 to 5, which RefreshCopyButton looks for later, and
    // joins the three boxes into one message: "90", "3C" and "7F" give "903C7F". A blank row gives
    // an empty string, and allEmpty stays true only if all four rows are blank.
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 3; ++i) {
            rows[r][i + 3]->setText(rows[r][i]->Text());
            message[r] += rows[r][i]->Text().toStdString();
        }
        allEmpty = allEmpty && message[r].empty();
    }
    auto& out = context().tables.out;
    const MidiPorts& ports = context().control.ports;
    if (QString::fromStdString(l.LearnTarget).compare("b_Jingle", Qt::CaseInsensitive) == 0) {
        if (slot >= 0 && slot < audio::kSlotCount) {
            out.OutJingleDown[slot] = message[0];
            out.OutJingleAvail[slot] = message[1];
            out.OutJingleUnAvail[slot] = message[2];
            out.OutJinglePlay[slot] = message[3];
        }
    } else if (const auto* t = FindButtonTarget(l.LearnTarget, true)) {
        // A null entry means the target has no field for this row, so its text is not stored.
        for (int r = 0; r < 4; ++r)
            if (t->rows[r])
                out.*t->rows[r] = message[r];
        // Sent after the loop so that the device receives the resting message that was just
        // stored, not the earlier one.
        MIDIOut(context(), out.*t->resting, ports.MidiOutHandle);
    }
    CloseFileMIDIOut(context().tables, context().engine, context().settings);
    // These go out whichever target was edited, followed by the play modes and a refresh that is
    // told whether all the rows were blank.
    MIDIOut(context(), out.OutStopAllIdle, ports.MidiOutHandle);
    MIDIOut(context(), out.OutPaletteUpIdle, ports.MidiOutHandle);
    MIDIOut(context(), out.OutPaletteDownIdle, ports.MidiOutHandle);
    PlayModesTogglesMIDIOut(context(), "");
    MIDIOutRefresh(context(), allEmpty);
    // Clears the learned codes and the velocity controls, then ends learning and hides the window.
    // By now everything has been stored, and the note that follows no longer has a learning dialog
    // behind it.
    btCancel_Click();
    WarnMoved(actions, previous, name);
}

void MidiButtonDialog::btCancel_Click() {
    btClear_Click();
    EndLearn();
}

// ---------------------------------------------------------------------------------------------------------
// Scroll dialog

MidiScrollDialog::MidiScrollDialog() : LearnDialog("frmMIDIScroll", 5400, 4300) {
    design();
    TimerBlinkLearn.setInterval(500);
    TimerBlinkLearn.Tick.connect([this] {
        Trap("MidiScrollDialog::TimerBlinkLearn_Timer (midi/midi_learn.cpp)",
             [&] { TimerBlinkLearn_Timer(); });
    });
    btClear->Click.connect(
        [this] { Trap("MidiScrollDialog::btClear_Click (midi/midi_learn.cpp)", [&] { btClear_Click(); }); });
    btOK->Click.connect(
        [this] { Trap("MidiScrollDialog::btOK_Click (midi/midi_learn.cpp)", [&] { btOK_Click(); }); });
    btCancel->Click.connect([this] {
        Trap("MidiScrollDialog::btCancel_Click (midi/midi_learn.cpp)", [&] { btCancel_Click(); });
    });
}

// Shows which direction is expected next, judged by the number of distinct messages so far. The
// box that is waiting alternates between red and cyan, and a finished one stays red. With two or
// more messages both are red and the timer stops itself. The phase is kept in the learn state, so
// nothing can be drawn before a context has been handed over.
void MidiScrollDialog::TimerBlinkLearn_Timer() {
    if (!handed())
        return;
    auto& phase = learn().ScrollBlinkPhase;
    const ui::OleColor blink = phase == 1 ? kRed : kCyan;
    switch (lstMidiInDumpUnique->ListCount()) {
    case 0:
        picAntiClockw->setBackColor(blink);
        break;
    case 1:
        picAntiClockw->setBackColor(kRed);
        picClockw->setBackColor(blink);
        break;
    default:
        picAntiClockw->setBackColor(kRed);
        picClockw->setBackColor(kRed);
        TimerBlinkLearn.setEnabled(false);
        break;
    }
    phase = phase == 1 ? 0 : 1;
}

// The first distinct message is taken as anticlockwise and the second as clockwise; repeats and
// any further messages change neither code. If a wheel sends "B0107F", "B0107F", "B01001", the
// release is "B0107F" and the press is "B01001". The whole message is compared, because the two
// directions may differ in the last byte alone.
void MidiScrollDialog::Learn(const std::string& full) {
    auto& l = learn();
    const QString m = QString::fromStdString(full);
    bool known = false;
    for (int i = 0; i < lstMidiInDumpUnique->ListCount(); ++i)
        known = known || lstMidiInDumpUnique->List(i) == m;
    if (!known) {
        lstMidiInDumpUnique->AddItem(m);
        if (lstMidiInDumpUnique->ListCount() == 1) {
            l.LearnRelease = full;
            lblAntiClockwiseCode->setCaption(m);
            picAntiClockw->setBackColor(kRed);
            picClockw->setBackColor(kCyan);
            // Switching the timer off and on starts a fresh interval. Phase 1 makes the next tick
            // paint red over the cyan set just above, so the blink changes colour at once.
            TimerBlinkLearn.setEnabled(false);
            l.ScrollBlinkPhase = 1;
            TimerBlinkLearn.setEnabled(true);
        } else if (lstMidiInDumpUnique->ListCount() == 2) {
            l.LearnPress = full;
            lblClockwiseCode->setCaption(m);
            picAntiClockw->setBackColor(kRed);
            picClockw->setBackColor(kRed);
            TimerBlinkLearn.setEnabled(false);
        }
    }
    lstMidiInDump->AddItem(m);
    lstMidiInDump->setTopIndex(lstMidiInDump->ListCount() - 1);
    // When both codes are equal the anticlockwise box wins. A message that matches neither code is
    // listed without a flash.
    ui::PictureBox* flash = full == l.LearnRelease ? picAntiClockw
                            : full == l.LearnPress ? picClockw
                                                   : nullptr;
    if (flash) {
        flash->setBackColor(kGreen);
        // The picture box is the timer's context object, so the call is dropped if the dialog is
        // deleted within the 50 ms.
        QTimer::singleShot(50, flash, [flash] { flash->setBackColor(kRed); });
    }
}

// Returns to waiting for the anticlockwise message. Emptying the list of distinct messages is what
// makes Learn treat the next message as the first one again.
void MidiScrollDialog::btClear_Click() {
    lstMidiInDump->Clear();
    lstMidiInDumpUnique->Clear();
    TimerBlinkLearn.setEnabled(false);
    picAntiClockw->setBackColor(kCyan);
    picClockw->setBackColor(kRed);
    if (handed())
        learn().ScrollBlinkPhase = 1;
    TimerBlinkLearn.setEnabled(true);
    forgetLearned();
    lblAntiClockwiseCode->setCaption(kNoCode);
    lblClockwiseCode->setCaption(kNoCode);
}

void MidiScrollDialog::btOK_Click() {
    if (cancelledUnhanded())
        return;
    auto& l = learn();
    InBindings& in = context().tables.in;
    MidiActions& actions = context().actions; // still there after the close below
    // The lookup comes before the two assignments, so that it works on the bindings as they were.
    const std::string previous = MIDIassignedTo(context().tables, context().settings.MIDIDevice, l.LearnPress,
                                                l.LearnRelease, actions, context().settings);
    const std::string name = LanguageIniText("mListPal");
    // In this dialog the press code stands for clockwise and the release code for anticlockwise,
    // the same mapping clMIDI uses to load them.
    in.InPaletteScrollClockwise = l.LearnPress;
    in.InPaletteScrollAntiClockwise = l.LearnRelease;
    CloseFileMIDI(context().tables, context().settings.MIDIDevice, actions, context().settings);
    btCancel_Click();
    WarnMoved(actions, previous, name);
}

void MidiScrollDialog::btCancel_Click() {
    btClear_Click();
    EndLearn();
}

// ---------------------------------------------------------------------------------------------------------
// Fader dialog

MidiFaderDialog::MidiFaderDialog() : LearnDialog("frmMIDIFader", 5400, 4300) {
    design();
    lstMidiInDump->Click.connect([this] {
        Trap("MidiFaderDialog::lstMidiInDump_Click (midi/midi_learn.cpp)", [&] { lstMidiInDump_Click(); });
    });
    ckReverse->Click.connect([this] {
        Trap("MidiFaderDialog::ckReverse_Click (midi/midi_learn.cpp)", [&] { ckReverse_Click(); });
    });
    btClear->Click.connect(
        [this] { Trap("MidiFaderDialog::btClear_Click (midi/midi_learn.cpp)", [&] { btClear_Click(); }); });
    btOK->Click.connect(
        [this] { Trap("MidiFaderDialog::btOK_Click (midi/midi_learn.cpp)", [&] { btOK_Click(); }); });
    btCancel->Click.connect(
        [this] { Trap("MidiFaderDialog::btCancel_Click (midi/midi_learn.cpp)", [&] { btCancel_Click(); }); });
}

// The first message after a clear picks the control by its first four characters, and the slider
// then follows that control only. With "B00740" the code is "B007"; a value of 64 puts the slider
// at 64, or at 63 when reversed. Messages from other controls are listed and can still be chosen
// with a click.
void MidiFaderDialog::Learn(const std::string& full, const std::string& prefix, int value) {
    auto& l = learn();
    lstMidiInDump->AddItem(QString::fromStdString(full));
    lstMidiInDump->setTopIndex(lstMidiInDump->ListCount() - 1);
    if (lstMidiInDump->ListCount() == 1) {
        l.LearnPress = full.substr(0, 4);
        lblFaderCode->setCaption(QString::fromStdString(l.LearnPress));
    }
    if (prefix == l.LearnPress)
        SlideFader->setValue(ckReverse->Value() == 1 ? 127 - value : value);
}

void MidiFaderDialog::lstMidiInDump_Click() {
    const std::string line = lstMidiInDump->Text().toStdString();
    // An empty selection or a line too short to hold a code leaves the learned one as it is.
    if (line.size() < 4 || !handed())
        return;
    learn().LearnPress = line.substr(0, 4);
    lblFaderCode->setCaption(QString::fromStdString(learn().LearnPress));
}

// Mirrors the present position, so the slider shows the new direction before the next message: 100
// becomes 27, and a second click brings back 100.
void MidiFaderDialog::ckReverse_Click() {
    SlideFader->setValue(127 - SlideFader->Value());
}

void MidiFaderDialog::btClear_Click() {
    lstMidiInDump->Clear();
    forgetLearned();
    lblFaderCode->setCaption(kNoCode);
    ckReverse->setValue(0);
}

void MidiFaderDialog::btOK_Click() {
    if (cancelledUnhanded())
        return;
    auto& l = learn();
    InBindings& in = context().tables.in;
    // Read now because Cancel, further down, resets the check box.
    const std::uint8_t reverse = ckReverse->Value() == 1 ? 1 : 0;
    MidiActions& actions = context().actions; // still there after the close below
    // A fader has no release message, so its direction, "0" or "1", takes the place of the release
    // code in the lookup. clMIDI fills LearnRelease in the same way.
    const std::string previous = MIDIassignedTo(context().tables, context().settings.MIDIDevice, l.LearnPress,
                                                std::to_string(reverse), actions, context().settings);
    std::string name;
    if (target == "Vol") {
        name = actions.caption(CaptionOf::lblGenVol);
        in.InMainVolume = l.LearnPress;
        in.InMainVolumeReverse = reverse;
    } else if (target == "Amix") {
        name = actions.caption(CaptionOf::lblAmx);
        in.InAutoMixTime = l.LearnPress;
        in.InAutoMixTimeReverse = reverse;
    }
    CloseFileMIDI(context().tables, context().settings.MIDIDevice, actions, context().settings);
    btCancel_Click();
    WarnMoved(actions, previous, name);
}

void MidiFaderDialog::btCancel_Click() {
    btClear_Click();
    EndLearn();
}

// ---------------------------------------------------------------------------------------------------------
// Reset dialog

MidiResetDialog::MidiResetDialog() : LearnDialog("frmMIDIReset", 5400, 2900) {
    design();
    for (int i = 0; i < 3; ++i)
        WireHexBox(txtMIDIOutDown[std::size_t(i)], std::int16_t(i));
    imgDelete->Click.connect([this] {
        Trap("MidiResetDialog::imgDelete_Click (midi/midi_learn.cpp)", [&] { imgDelete_Click(); });
    });
    btOK->Click.connect(
        [this] { Trap("MidiResetDialog::btOK_Click (midi/midi_learn.cpp)", [&] { btOK_Click(); }); });
    btCancel->Click.connect(
        [this] { Trap("MidiResetDialog::btCancel_Click (midi/midi_learn.cpp)", [&] { btCancel_Click(); }); });
}

void MidiResetDialog::imgDelete_Click() {
    for (auto* b : txtMIDIOutDown)
        b->setText("");
}

void MidiResetDialog::btOK_Click() {
    if (cancelledUnhanded())
        return;
    std::string m;
    // One blank box makes the whole message blank, so no partial reset message is stored: "B0",
    // "", "00" is stored as an empty string.
    bool complete = true;
    for (auto* b : txtMIDIOutDown) {
        complete = complete && !b->Text().isEmpty();
        m += b->Text().toStdString();
    }
    context().tables.out.OutReset = complete ? m : std::string();
    MidiFile(context().tables).SetSection(context().settings.MIDIDevice);
    CloseFileMIDIOut(context().tables, context().engine, context().settings);
    btCancel_Click();
}

// No list or learned code belongs to this dialog, so there is nothing to clear. Text that was
// typed and not confirmed is replaced when clMIDI next fills the boxes from the stored message.
void MidiResetDialog::btCancel_Click() {
    EndLearn();
}

// ---------------------------------------------------------------------------------------------------------
// The windows, the entry and the routing

// The windows go before the application object does.
void UnloadAtQuit() {
    // Set only once an application object exists, so an earlier call leaves the connection to a
    // later one. After that the flag keeps it from being made twice.
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { UnloadLearnDialogs(); });
    }
}

// Makes the dialog on first use, and again after an owner window has deleted it, since the guarded
// pointer is null by then. A new dialog has no context until hand() is called. Don't keep the
// reference beyond the life of the owner; ask again.
MidiButtonDialog& frmMIDIButton() {
    UnloadAtQuit();
    if (!g_button)
        g_button = new MidiButtonDialog();
    return *g_button;
}
MidiScrollDialog& frmMIDIScroll() {
    UnloadAtQuit();
    if (!g_scroll)
        g_scroll = new MidiScrollDialog();
    return *g_scroll;
}
MidiFaderDialog& frmMIDIFader() {
    UnloadAtQuit();
    if (!g_fader)
        g_fader = new MidiFaderDialog();
    return *g_fader;
}
MidiResetDialog& frmMIDIReset() {
    UnloadAtQuit();
    if (!g_reset)
        g_reset = new MidiResetDialog();
    return *g_reset;
}

// Deleting a null pointer does nothing, and each guarded pointer becomes null when its dialog
// goes. Dialogs that were never made or are already deleted need no test, and a second call is
// harmless.
void UnloadLearnDialogs() {
    delete g_button.data();
    delete g_scroll.data();
    delete g_fader.data();
    delete g_reset.data();
}

namespace {

// Sets up the shared button window for one target: hides the optional rows, shows those the target
// has, sets positions, and fills the boxes from the output table. The window is reused, so
// whatever one target shows has to be hidden or overwritten here for the next.
void FillButtonDialog(const MidiContext& midi, const std::string& tag, std::int16_t slot,
                      const std::string& name, const std::string& press, const std::string& release,
                      QWidget* owner) {
    auto& d = frmMIDIButton();
    d.hand(midi);
    auto& l = midi.control.learn;
    d.lblCtrlName->setCaption(QString::fromStdString(name));
    d.lblBtnDownCode->setCaption(QString::fromStdString(press));
    d.lblBtnUpCode->setCaption(QString::fromStdString(release));
    l.LearnTarget = tag;
    // Rows that showRow does not reach keep an empty value, and the boxes are later filled from
    // this array, so no text of an earlier target stays behind in a hidden row.
    std::array<std::string, 4> value{};
    d.btCpyPrev->setVisible(false);
    for (int r = 1; r < 4; ++r) {
        d.rowLabels[r]->setVisible(false);
        d.imgDelete[r]->setVisible(false);
        for (int i = 0; i < 3; ++i)
            d.rows[r][i]->setVisible(false);
    }
    for (int i = 0; i < 3; ++i) {
        d.lblCpyval[i]->setVisible(false);
        d.lblCpyAll[i]->setVisible(false);
    }
    // Row 0 is never hidden, so only the rows below it have to be switched on. Without a label key
    // the caption stays as it is.
    auto showRow = [&](int r, const std::string& source, const char* labelKey) {
        value[r] = source;
        if (r > 0) {
            d.rowLabels[r]->setVisible(true);
            d.imgDelete[r]->setVisible(true);
            for (int i = 0; i < 3; ++i)
                d.rows[r][i]->setVisible(true);
        }
        if (labelKey && *labelKey)
            d.rowLabels[r]->setCaption(LearnText(labelKey));
    };
    const ButtonTarget* t = FindButtonTarget(tag, false);
    // The range test protects the per-slot output arrays that are indexed below.
    const bool jingle = tag == "b_Jingle" && slot >= 0 && slot < audio::kSlotCount;
    if (jingle || t) {
        d.btCpyPrev->setVisible(true);
        for (auto* c : d.lblCpyval)
            c->setVisible(true);
        d.rowLabels[0]->setCaption(LearnText("mMIDIOutlblDown"));
    }
    if (jingle) {
        const auto& o = midi.tables.out;
        showRow(0, o.OutJingleDown[slot], nullptr);
        showRow(1, o.OutJingleAvail[slot], "mMIDIOutlblAvail");
        showRow(2, o.OutJingleUnAvail[slot], "mMIDIOutlblUnAvail");
        showRow(3, o.OutJinglePlay[slot], "mMIDIOutlblPlay");
    } else if (t) {
        const bool micPush = std::string(t->tag) == "btMicPush";
        for (int r = 0; r < 4; ++r)
            if (t->rows[r] && !(micPush && r == 3))
                showRow(r, midi.tables.out.*t->rows[r], t->labels[r]);
        if (std::string(t->tag) == "ckAutoMix" && d.rowLabels[3]->Caption().isEmpty())
            d.rowLabels[3]->setCaption(QString::fromStdString(midi.actions.caption(CaptionOf::ckAutoMix)) +
                                       " 2");
    }
    // Layout, the same for every target.
    for (int i = 0; i < 3; ++i) {
        // Everything below the copy button is placed relative to it. With top1 at 1000 the lower
        // rows land at 1495, 1840 and 2185, and the Clear buttons at 2605 or further down.
        const double top1 = d.btCpyPrev->Top() + d.btCpyPrev->Height() + 120;
        d.rows[0][i]->setTop(top1);
        // The copy markers sit in the gap under their column, clear of the boxes.
        d.lblCpyval[i]->setTop(top1 + d.rows[0][i]->Height());
        d.lblCpyAll[i]->setTop(d.lblCpyval[i]->Top());
        d.rows[1][i]->setTop(top1 + 75 + 420);
        d.rows[2][i]->setTop(d.rows[1][i]->Top() + 345);
        d.rows[3][i]->setTop(d.rows[2][i]->Top() + 345);
    }
    // Labels and delete marks take their place from the boxes, so this has to follow the loop that
    // positions the rows.
    for (int r = 0; r < 4; ++r) {
        d.rowLabels[r]->setTop(d.rows[r][0]->Top() + 45);
        d.imgDelete[r]->setTop(d.rows[r][0]->Top() + 15);
        const auto parts = MIDIDecomp(value[r]);
        for (int i = 0; i < 3; ++i)
            d.rows[r][i]->setText(QString::fromStdString(parts[i]));
    }
    // Taking the larger value never moves the button up. The remaining buttons and the window
    // height follow from its place, so the order of these lines matters.
    d.btClear->setTop(std::max(d.btClear->Top(), d.rows[3][0]->Top() + 420));
    d.btClearOut->setTop(d.btClear->Top());
    d.btCancel->setTop(d.btClear->Top() + 600);
    d.btOK->setTop(d.btClear->Top() + 600);
    d.setHeight(d.btOK->Top() + d.btOK->Height() + 585);
    // The names are built from the label captions, so this comes after the captions for the target
    // are set.
    for (int r = 0; r < 4; ++r)
        NameRow(ui::nameFromLabel(d.rowLabels[r]->Caption()), {d.rows[r][0], d.rows[r][1], d.rows[r][2]},
                d.imgDelete[r]);
    // Needs the boxes filled, because their text decides whether the copy button is enabled.
    d.RefreshCopyButton();
    Present(d, name, owner);
}

} // namespace

// Starts learning for one tag. The stored codes go into the learn state before any message is
// captured, so OK without a new message keeps a binding that exists. The slot matters only for
// b_Jingle.
void clMIDI(const MidiContext& midi, const std::string& tag, std::int16_t slot, QWidget* owner) {
    auto& l = midi.control.learn;
    Trap("clMIDI (midi/midi_learn.cpp)", [&] {
        l.EditJingle = slot;
        std::string press = kNoCode, release = kNoCode, name;
        // The button dialog is made for every tag, including those that show another window. Its
        // velocity controls are hidden first and shown again only in the jingle branch.
        auto& d = frmMIDIButton();
        for (QWidget* w : std::initializer_list<QWidget*>{d.SlideVelocity, d.ckVelocityLimit, d.lblVelocity,
                                                          d.lblVelocityCode})
            w->setVisible(false);
        const auto& in = midi.tables.in;
        // Fills two forms of each code at once: the one OK will store and the one the dialog
        // displays.
        auto take = [&](const std::string& first, const std::string& second) {
            l.LearnPress = AsLearnText(first);
            l.LearnRelease = AsLearnText(second);
            press = ShownCode(first);
            release = ShownCode(second);
        };
        const ButtonTarget* t = FindButtonTarget(tag, false);
        if (tag == "b_Jingle" && slot >= 0 && slot < audio::kSlotCount) {
            name = (slot < audio::kHotSlotBase ? LanguageIniText("mJingle") : LanguageIniText("mHotJingle")) +
                   " " + std::to_string(slot);
            take(in.JinglePress[slot], in.JingleRelease[slot]);
            for (QWidget* w : std::initializer_list<QWidget*>{d.SlideVelocity, d.ckVelocityLimit,
                                                              d.lblVelocity, d.lblVelocityCode})
                w->setVisible(true);
            const int v = in.JingleVelocity[slot];
            // Reverses the packing done by OK: 228 gives a slider at 100 with the limit ticked,
            // while 100 gives the same slider without it.
            d.SlideVelocity->setValue(v >= 128 ? v - 128 : v);
            d.ckVelocityLimit->setValue(v >= 128 ? 1 : 0);
            d.lblVelocityCode->setCaption(QString::number(d.SlideVelocity->Value()));
        } else if (t) {
            name = std::string(t->tag) == "ckAutoMix" ? LanguageIniText("mckAutoMix")
                                                      : midi.actions.caption(t->captioned);
            take(in.*t->press, in.*t->release);
        } else if (tag == "lstPal") {
            name = LanguageIniText("mListPal");
            take(in.InPaletteScrollClockwise, in.InPaletteScrollAntiClockwise);
        } else if (tag == "Vol" || tag == "Amix") {
            const bool vol = tag == "Vol";
            name = midi.actions.caption(vol ? CaptionOf::lblGenVol : CaptionOf::lblAmx);
            const std::string& prefix = vol ? in.InMainVolume : in.InAutoMixTime;
            l.LearnPress = AsLearnText(prefix);
            // For a fader the release code carries the direction as "0" or "1", and the check box
            // is set from it below.
            l.LearnRelease = std::to_string(vol ? in.InMainVolumeReverse : in.InAutoMixTimeReverse);
            press = ShownCode(prefix);
        }
        // The target is set before learning is switched on, and both before the dialog is shown.
        // LearnDialog::hideEvent relies on the two together to recognise a learn in progress.
        l.RouteTarget = tag;
        midi.engine.MIDILearn = 1;
        if (tag == "lstPal") {
            auto& s = frmMIDIScroll();
            s.hand(midi);
            s.lblCtrlName->setCaption(QString::fromStdString(name));
            s.lblClockwiseCode->setCaption(QString::fromStdString(press));
            s.lblAntiClockwiseCode->setCaption(QString::fromStdString(release));
            // Clear and Cancel empty this list. If it still holds messages, the dialog was opened
            // again in the middle of a learn, and its colours and timer are left as they are.
            if (s.lstMidiInDumpUnique->ListCount() == 0) {
                l.ScrollBlinkPhase = 1;
                s.TimerBlinkLearn.setEnabled(true);
                s.picAntiClockw->setBackColor(kCyan);
                s.picClockw->setBackColor(kRed);
            }
            Present(s, name, owner);
        } else if (tag == "Vol" || tag == "Amix") {
            auto& f = frmMIDIFader();
            f.hand(midi);
            f.target = tag;
            f.lblFaderCode->setCaption(QString::fromStdString(press));
            f.lblCtrlName->setCaption(QString::fromStdString(name));
            // Show the stored direction, so that OK without a change keeps it.
            f.ckReverse->setValue(l.LearnRelease == "1" ? 1 : 0);
            Present(f, name, owner);
        } else if (tag == "btMIDIOutReset") {
            auto& r = frmMIDIReset();
            r.hand(midi);
            const auto parts = MIDIDecomp(midi.tables.out.OutReset);
            for (int i = 0; i < 3; ++i)
                r.txtMIDIOutDown[i]->setText(QString::fromStdString(parts[i]));
            r.lblMIDIResetDesc->setCaption(LearnText(
                "mMIDIOutResetDesc", "This message is sent to the MIDI device when Stingrack starts and "
                                     "closes, and should match the message to turn off all LEDs (see "
                                     "the MIDI device's chart)."));
            name = midi.actions.caption(CaptionOf::btMIDIOutReset);
            Present(r, name, owner);
        } else {
            FillButtonDialog(midi, tag, slot, name, press, release, owner);
        }
    });
}

// Works on the guarded pointers and not on the frmMIDI functions, so a message never creates a
// window; without the dialog it is simply dropped. The context is handed over again each time,
// before the dialog uses the learn state.
void LearnRoute(const MidiContext& midi, const std::string& target, const std::string& full,
                const std::string& prefix, int value) {
    if (target == "lstPal") {
        if (g_scroll) {
            g_scroll->hand(midi);
            g_scroll->Learn(full);
        }
        return;
    }
    if (target == "Vol" || target == "Amix") {
        if (g_fader) {
            g_fader->hand(midi);
            g_fader->Learn(full, prefix, value);
        }
        return;
    }
    if (target == "btMIDIOutReset" || !g_button)
        return; // the reset message is typed; incoming messages control nothing meanwhile
    auto& d = *g_button;
    d.hand(midi);
    auto& l = midi.control.learn;
    d.lstMidiInDump->AddItem(QString::fromStdString(full));
    // Exactly the second message triggers the analysis, so later ones only light the picture and
    // do not change the codes until the list is cleared. It runs before the comparisons below,
    // which lets the second message itself be recognised as the release.
    if (d.lstMidiInDump->ListCount() == 2)
        Trap("LearnRoute (midi/midi_learn.cpp)", [&] { d.AnalyzeMIDI(); });
    d.lstMidiInDump->setTopIndex(d.lstMidiInDump->ListCount() - 1);
    // The full release is tested before the press prefix because some devices release a key with
    // the same status and a value of zero. With press "903C" and release "903C00", the message
    // "903C00" fits both tests and has to show red; "903C64" fits only the prefix and shows green
    // with its value.
    if (full == l.LearnRelease) {
        d.Picture1->setBackColor(kRed);
    } else if (prefix == l.LearnPress) {
        d.Picture1->setBackColor(kGreen);
        d.lblVelocityCode->setCaption(QString::number(value));
    } else if (d.lstMidiInDump->ListCount() == 1) {
        d.lblVelocityCode->setCaption(QString::number(value));
    }
}

} // namespace sr::midi
