// The MIDI options: the input switch, auto hide and the fixed output switch, the controller choice, the
// binding sets of MIDI.ini copied and deleted, the reset-message and fader learn buttons, and the fixed
// output's device, channel and velocity.
#include <QApplication>
#include <QSignalBlocker>

#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/grid_state.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_learn.h"
#include "midi/midi_state.h"
#include "midi/midi_supervision.h"
#include "platform/ui/events.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"
#include "settings/number_fields.h"

namespace sr::settings {
namespace {

// Fills a combo box from a list of strings without running its click handlers. An index outside
// the new list, such as the -1 that SetMIDIPresetList passes, skips the selection step.
void fillChoice(ui::ComboBox* box, const std::vector<std::string>& entries, int index) {
    const QSignalBlocker block(box); // a refill is no choice of the user's
    box->Clear();
    for (const std::string& e : entries)
        box->AddItem(QString::fromStdString(e));
    if (index >= 0 && index < box->ListCount())
        box->setListIndex(index);
}

// MIDI control's objects, as the assembly handed them to the dialog.
midi::MidiContext midiControl(const frmSett& f) {
    return f.links().midiControl();
}

// The input choice filled from the devices present, for a player that has no controller chosen yet.
void listInputDevices(const midi::MidiContext& m) {
    midi::DeviceChoices& c = m.control.choices;
    c.lstInDevs = midi::ListMidiInDevices();
    // The empty entry comes first, so a device at position n of lstInDevs stands at n + 1 in the
    // choice; two devices give three entries.
    c.cmbInDevsGUI.assign(1, "");
    for (const midi::DeviceEntry& d : c.lstInDevs)
        c.cmbInDevsGUI.push_back(d.name);
    // A negative search result becomes 0, which selects the empty entry.
    c.cmbInDevsIndex = std::max(0, midi::FindChoice(c.cmbInDevsGUI, m.settings.MIDIDevice));
    MIDIDeviceChoicesChanged();
}

// Sends the OutReset message to one output port. Where a caller closes or replaces that port, it
// calls this first, while the handle still belongs to the old device.
void sendReset(const midi::MidiContext& m, std::int32_t port) {
    midi::MIDIOut(m, m.tables.out.OutReset, port);
}

// Starts learning for one dialog button. The tag goes into RouteTarget before clMIDI runs, and
// both get the same text, so the two must not be given different names.
void learn(frmSett& f, const char* tag) {
    const midi::MidiContext m = midiControl(f);
    m.control.learn.RouteTarget = tag;
    midi::clMIDI(m, tag, 0, &f);
}

} // namespace

// The switches that own a group stay outside it: ckMIDIEnable[0] is not in "in" and
// ckMIDIEnable[2] is not in "out". Were they included, switching a group off would also disable
// the box that turns it on again.
void EnableDisableMIDIInOut(DialogState& dialog, const std::string& kind, bool enable) {
    frmSett& f = Sett(dialog);
    std::vector<QWidget*> group;
    if (kind == "in")
        group = {f.cmbInDevsGUI, f.lblMIDIpresets, f.cmbMIDIpresets, f.ckMIDIEnable[1]};
    else if (kind == "out")
        group = {f.cmbMIDIOutFixedDevsGUI, f.lblMIDIOutFixed[0], f.cmbMIDIOutFixedChan, f.lblMIDIOutFixed[1],
                 f.txtMIDIOutVel};
    for (QWidget* w : group)
        w->setEnabled(enable);
}

void MIDIDeviceChoicesChanged() {
    if (SettLoaded())
        FillMIDIDeviceChoices(Sett());
}

void FillMIDIDeviceChoices(frmSett& f) {
    const midi::DeviceChoices& c = midiControl(f).control.choices;
    fillChoice(f.cmbInDevsGUI, c.cmbInDevsGUI, c.cmbInDevsIndex);
    fillChoice(f.cmbMIDIOutFixedDevsGUI, c.cmbMIDIOutFixedDevsGUI, c.cmbMIDIOutFixedIndex);
    // The plain lists hold the devices alone, without the empty entry that listInputDevices puts
    // first in the combo box, so their rows are one lower than the matching combo entries.
    f.lstInDevs->Clear();
    for (const midi::DeviceEntry& d : c.lstInDevs)
        f.lstInDevs->AddItem(QString::fromStdString(d.name));
    f.lstOutDevs->Clear();
    for (const midi::DeviceEntry& d : c.lstOutDevs)
        f.lstOutDevs->AddItem(QString::fromStdString(d.name));
}

void SetMIDIPresetList(const std::vector<std::string>& entries) {
    if (!SettLoaded())
        return;
    frmSett& f = Sett();
    fillChoice(f.cmbMIDIpresets, entries, -1);
    // The refill blocks the box's signals, so the buttons are set here and do not depend on
    // cmbMIDIpresets_Click running.
    f.btMIDICopy->setEnabled(false);
    f.btMIDIDelete->setEnabled(false);
}

void ShowMainVolume(int percent) {
    if (!SettLoaded())
        return;
    Sett().SlideVol->setValue(percent);
    Sett().txtVol->setCaption(QString::number(percent) + QStringLiteral(" %"));
}

void ShowAutoMixTime(int ms) {
    if (SettLoaded())
        Sett().TxtAmix->setText(QString::number(ms));
}

// The slider's current width serves as the record of which layout is showing: 4215 means the
// buttons are visible, any other width counts as wide. A call that asks for the layout already in
// place returns before it moves anything.
void ShowFaderLearnButtons(frmSett& f, bool visible) {
    const double narrow = 4215, wide = 5175;
    const double width = ui::geometry::width(f.SlideVol);
    if (visible == (width == narrow))
        return;
    // A control of a hidden tab stands 75000 twips further left.
    const double offset = ui::geometry::left(f.txtVol) < 0 ? -75000 : 0;
    for (ui::Slider* s : {f.SlideVol, f.SlideAmix})
        ui::geometry::setWidth(s, visible ? narrow : wide);
    // The caption moves by 960, the same amount by which the sliders change (5175 - 4215). On a
    // hidden tab the narrow position becomes 3810 - 75000 = -71190, so the control stays off
    // screen until its tab is shown.
    ui::geometry::setLeft(f.txtVol, (visible ? 3810 : 4770) + offset);
    f.MIDIVol->setVisible(visible);
    f.MIDIAmix->setVisible(visible);
}

void ShowFaderLearnButtons(bool visible) {
    if (SettLoaded())
        ShowFaderLearnButtons(Sett(), visible);
}

void frmSett::connectMidi() {
    for (int i = 0; i < 3; ++i)
        ckMIDIEnable[std::size_t(i)]->Click.connect([this, i] { ckMIDIEnable_Click(i); });
    cmbInDevsGUI->Click.connect([this] { cmbInDevsGUI_Click(); });
    cmbMIDIpresets->Click.connect([this] { cmbMIDIpresets_Click(); });
    btMIDICopy->Click.connect([this] { btMIDICopy_Click(); });
    btMIDIDelete->Click.connect([this] { btMIDIDelete_Click(); });
    // Errors while learning the reset message are dropped here, whereas the two fader buttons
    // below run inside Trap.
    btMIDIOutReset->Click.connect([this] {
        try {
            learn(*this, "btMIDIOutReset");
        } catch (...) {
        }
    });
    MIDIVol->Click.connect([this] { Trap("frmSett.MIDIVol_Click", [this] { learn(*this, "Vol"); }); });
    MIDIAmix->Click.connect([this] { Trap("frmSett.MIDIAmix_Click", [this] { learn(*this, "Amix"); }); });
    cmbMIDIOutFixedDevsGUI->Click.connect([this] { cmbMIDIOutFixedDevsGUI_Click(); });
    cmbMIDIOutFixedChan->Click.connect([this] { cmbMIDIOutFixedChan_Click(); });
    txtMIDIOutVel->Change.connect([this] { txtMIDIOutVel_Change(); });
    txtMIDIOutVel->LostFocus.connect([this] { txtMIDIOutVel_Change(); });
    // Its own filter: digits are typed, and Backspace and Delete (whose key brings the DEL character)
    // edit the number; no key-down is cancelled.
    AttachNumberField(*txtMIDIOutVel, nullptr, {true, false, 0, 0, nullptr, 1, 0, 0});
    // With digitsOnly false and no spin control, the call above adds only the select-all
    // behaviour, which leaves this handler as the field's key filter. Writing 0 into ascii
    // discards the character.
    txtMIDIOutVel->KeyPress.connect([](int& ascii) {
        constexpr int kDel = 127;
        if (ascii != ui::vbKeyBack && ascii != kDel && !(ascii >= '0' && ascii <= '9'))
            ascii = 0;
    });
}

// One handler serves three switches: 0 is MIDI input, 1 is auto hide, 2 is the fixed output.
// Clicks that arrive while the dialog is not open change nothing. After the branch for the switch,
// all three go through the same timer update and redraw.
void frmSett::ckMIDIEnable_Click(int index) {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckMIDIEnable_Click(" + std::to_string(index) + ")", [this, index] {
        config::Settings& s = values();
        const midi::MidiContext m = midiControl(*this);
        midi::MidiControlState& mc = m.control;
        const bool on = isTicked(ckMIDIEnable[std::size_t(index)]);
        if (index == 0 && on) {
            EnableDisableMIDIInOut(dialog(), "in", true);
            s.MIDIEnabled = 1;
            if (cmbInDevsGUI->ListIndex() != 0) {
                // MIDIReopen is set before the supervision's timer routine is called directly, so
                // the request is already there when it runs and no timer tick has to pass. While
                // the flag is set, cmbInDevsGUI_Click treats list changes as not the user's.
                mc.supervision.MIDIReopen = 1;
                midi::TimerMIDIDevices_Timer(m);
                midi::MIDIOutRefresh(m, true);
            } else {
                listInputDevices(m); // no controller yet: the list offers the devices to choose from
            }
        } else if (index == 0) {
            EnableDisableMIDIInOut(dialog(), "in", false);
            // The reset goes out first, then the input port and the binding file are closed.
            // MIDIEnabled is cleared only after that, so the reset and CloseFileMIDI, which both
            // receive the settings, still see them as they were.
            sendReset(m, mc.ports.MidiOutHandle);
            midi::CloseMidiInDevice(mc.ports);
            midi::CloseFileMIDI(m.tables, s.MIDIDevice, m.actions, m.settings);
            s.MIDIEnabled = 0;
            mc.supervision.MIDIInOpen = 0;
            midi::TimerMIDI().setEnabled(false);
            midi::TimerMIDIDevices().setEnabled(false);
        } else if (index == 1) {
            s.MIDIAutoHide = on ? 1 : 0;
        } else {
            EnableDisableMIDIInOut(dialog(), "out", on);
            s.MIDIOutFixedEnabled = on ? 1 : 0;
            if (on)
                midi::SetMIDIOutFixedDevice(m); // lists the output devices to choose from
        }
        // Pending events run here, so the switches tested next are read as they stand afterwards,
        // including a click handled in between.
        ui::DoEvents();
        if (isTicked(ckMIDIEnable[0]) || isTicked(ckMIDIEnable[1])) {
            midi::TimerMIDIDevices().setEnabled(true);
            midi::TimerMIDIDevices_Timer(m);
        } else {
            midi::TimerMIDI().setEnabled(false);
            midi::TimerMIDIDevices().setEnabled(false);
        }
        startup().FormDraw("init");
    });
}

// Tells whether the controller and the fixed output name the same device, and warns the user if
// so. The comparison reads both boxes; the argument only supplies the name in the message. Two
// empty entries are no conflict, because both indexes must be above 0. On true the caller has to
// take its own choice back.
bool frmSett::SameMIDIDevices(const std::string& device) {
    if (!dialogOpen())
        return false;
    if (cmbInDevsGUI->ListIndex() > 0 && cmbMIDIOutFixedDevsGUI->ListIndex() > 0 &&
        cmbInDevsGUI->Text() == cmbMIDIOutFixedDevsGUI->Text()) {
        ui::MsgBox(QString::fromStdString(device + "\r\n" + mainwindow::LangText("sSameDevices")),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Stingrack"), this);
        return true;
    }
    return false;
}

void frmSett::cmbInDevsGUI_Click() {
    Trap("frmSett.cmbInDevsGUI_Click", [this] {
        const midi::MidiContext m = midiControl(*this);
        midi::MidiControlState& mc = m.control;
        // The index is stored before the checks below, so the shared choices follow the box even
        // when the change did not come from the user.
        mc.choices.cmbInDevsIndex = std::max(0, cmbInDevsGUI->ListIndex());
        const std::string text = cmbInDevsGUI->Text().toStdString();
        const bool focused = QApplication::focusWidget() == cmbInDevsGUI;
        // The ports are touched only for a real change by the user: no reopening under way, the
        // dialog open, the box holding the focus, and a name that differs from the stored one.
        // Without these checks a refill of the list could close a working device.
        if (mc.supervision.MIDIReopen != 0 || !dialogOpen() || !focused || text == values().MIDIDevice)
            return;
        // The supervision timer is stopped before the ports are closed, so its tick does not come
        // in the middle of the change during DoEvents.
        midi::TimerMIDIDevices().setEnabled(false);
        ui::DoEvents();
        if (SameMIDIDevices(text))
            cmbInDevsGUI->setListIndex(0); // and on as for the empty entry (the list's own click comes later)
        midi::MidiPorts& ports = mc.ports;
        sendReset(m, ports.MidiOutHandle);
        midi::CloseMidiOutDevice(m, ports.MidiOutHandle);
        mc.supervision.LedPortDeviceId = -100; // the LED port is opened again with the new device
        mc.supervision.MIDIInLost = 0;         // another controller: the one gone is no longer missed
        midi::CloseMidiInDevice(ports);
        // The name is cleared first and written again only for a real device, so choosing the
        // empty entry leaves no controller stored.
        values().MIDIDevice.clear();
        // The index is asked again and not the text: after a conflict the box stands at 0 while
        // text still holds the refused name.
        if (cmbInDevsGUI->ListIndex() <= 0)
            return;
        values().MIDIDevice = text;
        mc.supervision.MIDIReopen = 1;
        midi::TimerMIDIDevices_Timer(m);
        const QString preset = cmbMIDIpresets->Text();
        btMIDICopy->setEnabled(!values().MIDIDevice.empty() && !preset.isEmpty() &&
                               preset.toStdString() != values().MIDIDevice);
    });
}

void frmSett::cmbMIDIpresets_Click() {
    Trap("frmSett.cmbMIDIpresets_Click", [this] {
        const QString preset = cmbMIDIpresets->Text(), device = cmbInDevsGUI->Text();
        // Copy needs a preset and a device with different names, as a section copied onto itself
        // gains nothing; Delete needs only a preset. With "A" in both boxes, Copy is off and
        // Delete is on.
        btMIDICopy->setEnabled(!preset.isEmpty() && !device.isEmpty() && preset != device);
        btMIDIDelete->setEnabled(!preset.isEmpty());
    });
}

// Puts the chosen preset's bindings under the current device's name and takes them into use. The
// section is copied before LoadMIDI, which would otherwise load the bindings the device had
// before, and the input port is closed before the tables are loaded. The preset list is rebuilt
// last because the device may have gained a section of its own.
void frmSett::btMIDICopy_Click() {
    try {
        const std::string preset = cmbMIDIpresets->Text().toStdString();
        const std::string device = cmbInDevsGUI->Text().toStdString();
        if (preset.empty() || device.empty() || preset == device)
            return;
        const midi::MidiContext m = midiControl(*this);
        CopySection(midi::MidiFile(m.tables), preset, device, run().MIDIiniPath);
        cmbMIDIpresets->setListIndex(0);
        btMIDICopy->setEnabled(false);
        btMIDIDelete->setEnabled(false);
        midi::CloseMidiInDevice(m.control.ports);
        values().MIDIDevice = device;
        midi::LoadMIDI(m);
        midi::LoadMIDIPresets(m.tables, m.actions);
        midi::MIDIOutRefresh(m, false);
    } catch (...) {
        // Ends quietly where it failed.
    }
}

void frmSett::btMIDIDelete_Click() {
    try {
        const std::string preset = cmbMIDIpresets->Text().toStdString();
        // An empty preset ends the method before the question is asked, and nothing is deleted
        // unless the user agrees.
        if (preset.empty() || !AskOverDialog("sMIDIClear", preset))
            return;
        const midi::MidiContext m = midiControl(*this);
        midi::MidiFile(m.tables).DeleteSection(preset);
        midi::LoadMIDIPresets(m.tables, m.actions);
    } catch (...) {
    }
}

void frmSett::cmbMIDIOutFixedDevsGUI_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.cmbMIDIOutFixedDevsGUI_Click", [this] {
        const midi::MidiContext m = midiControl(*this);
        midi::MidiControlState& mc = m.control;
        midi::DeviceChoices& c = mc.choices;
        // No selection (-1) counts as the empty entry.
        int p = std::max(0, cmbMIDIOutFixedDevsGUI->ListIndex());
        const std::string text = cmbMIDIOutFixedDevsGUI->Text().toStdString();
        // Setting p to 0 sends a refused device into the closing branch below, so its name is
        // never stored although text still holds it.
        if (SameMIDIDevices(text)) {
            cmbMIDIOutFixedDevsGUI->setListIndex(0); // and on as for the empty entry
            p = 0;
        }
        c.cmbMIDIOutFixedIndex = p;
        midi::MidiPorts& ports = mc.ports;
        sendReset(m, ports.MidiOutFixedHandle);
        mc.supervision.MIDIOutFixedLost = 0; // the user's choice: a port closed here stays closed
        // Entry 0 is empty, so entry p belongs to lstOutDevs[p - 1]: choosing entry 2 opens the
        // device at position 1. The size check keeps an index from a longer, older list from
        // reading past the end.
        if (p > 0 && std::size_t(p) <= c.lstOutDevs.size()) {
            midi::OpenMidiOutDevice(m, c.lstOutDevs[std::size_t(p - 1)].id, ports.MidiOutFixedHandle);
            values().MIDIOutFixedDevice = text;
            mc.supervision.MIDIOutFixedCaption = text;
        } else {
            midi::CloseMidiOutDevice(m, ports.MidiOutFixedHandle);
        }
        midi::SetMIDIOutFixedDevice(m);
    });
}

void frmSett::cmbMIDIOutFixedChan_Click() {
    Trap("frmSett.cmbMIDIOutFixedChan_Change", [this] {
        // List positions count from 0 and channels from 1, while MIDI messages carry the channel
        // as 0 to 15 in one hex digit. Entry 9 gives channel 10 and "9", entry 15 gives channel 16
        // and "F"; no selection gives channel 1 and "0".
        const int channel = std::clamp(cmbMIDIOutFixedChan->ListIndex() + 1, 1, 16);
        values().MIDIOutFixedChan = std::int16_t(channel);
        values().MIDIOutFixedChanHex = QString::number(channel - 1, 16).toUpper().toStdString();
        const midi::MidiContext m = midiControl(*this);
        // The fixed output's data are built from the settings, so this call has to follow both
        // assignments.
        midi::LoadMIDIOutFixeddatas(m.control.fixed, m.settings);
    });
}

void frmSett::txtMIDIOutVel_Change() {
    Trap("frmSett.txtMIDIOutVel_Change", [this] {
        const std::optional<long> v = NumberValue(txtMIDIOutVel->Text().toStdString());
        if (!v)
            return; // no number: the velocity keeps its value
        // MIDI data bytes hold 0 to 127. Typing 200 stores 127 and rewrites the box as "127";
        // "007" becomes "7".
        const long velocity = std::clamp<long>(*v, 0, 127);
        const QString shown = QString::number(velocity);
        // The text is written only when it differs. If the write raises Change again, the second
        // pass finds equal text and stops. The caret goes to the end so that typing can continue.
        if (txtMIDIOutVel->Text() != shown) {
            txtMIDIOutVel->setText(shown);
            txtMIDIOutVel->setSelStart(int(shown.size()));
        }
        values().MIDIOutFixedVel = std::int16_t(velocity);
        // Two hex digits with a leading zero: 5 gives "05", 100 gives "64".
        values().MIDIOutFixedVelHex = QString::asprintf("%02X", int(velocity)).toStdString();
        const midi::MidiContext m = midiControl(*this);
        midi::LoadMIDIOutFixeddatas(m.control.fixed, m.settings);
    });
}

} // namespace sr::settings
