#pragma once
// MIDI learning: the one entry clMIDI, which fills and shows the learn dialog that suits a control, and the
// four learn dialogs (buttons, the palette-list encoder, the two faders, the LED reset message). While
// learning (MIDILearn = 1) the dispatcher hands every message to LearnRoute and nothing plays; only the
// dialogs' OK and Cancel end it, and a dialog hidden from outside (a palette save hides every window) runs
// its Cancel so learning never stays on without a dialog.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>

class QWidget;

namespace sr::ui {
class CheckBox;
class Form;
class Label;
class ListBox;
class PictureBox;
class Slider;
class TextBox;
class Timer;
class lvButtons_H;
} // namespace sr::ui

namespace sr::midi {

// The learn buffers the dialogs edit ("0": nothing learned), the button dialog's target and slot, the
// routing target of the open dialog and the scroll dialog's blink phase.
struct LearnState {
    std::string LearnPress = "0", LearnRelease = "0", LearnTarget, RouteTarget;
    std::int16_t EditJingle = 0;
    std::uint8_t ScrollBlinkPhase = 0;
};

struct MidiContext;

// Starts learning for `tag` ("b_Jingle" with its slot, "btUp", "btDn", "ckAutoRep", "ckTouch", "ckAutoMix",
// "btStop", "btMicTO", "btMicPush", "lstPal", "Vol", "Amix", "btMIDIOutReset").
// The dialog reads and changes the learn state and the binding tables of `midi`; it is shown over `owner`
// (the window learning began in), which gets the focus back when it ends.
void clMIDI(const MidiContext& midi, const std::string& tag, std::int16_t slot, QWidget* owner);

// A message while learning, for the dialog of `target`.
void LearnRoute(const MidiContext& midi, const std::string& target, const std::string& full,
                const std::string& prefix, int value);

// The hex byte boxes of the button and reset dialogs: typing keeps hex digits (upper case) and Backspace,
// focus selects all, leaving keeps the last two digits normalised (0: status byte, 1 and 2: data bytes).
void WireHexBox(ui::TextBox* box, std::int16_t position);

class MidiButtonDialog;
class MidiScrollDialog;
class MidiFaderDialog;
class MidiResetDialog;
// The dialogs, created on first use and only hidden afterwards.
MidiButtonDialog& frmMIDIButton();
MidiScrollDialog& frmMIDIScroll();
MidiFaderDialog& frmMIDIFader();
MidiResetDialog& frmMIDIReset();
// Removes the dialogs (program exit, tests).
void UnloadLearnDialogs();

} // namespace sr::midi
