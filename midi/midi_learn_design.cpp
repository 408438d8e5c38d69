// The learn dialogs' design: the controls each makes, by the names its window gives them, their places,
// captions and spoken names. The handlers are wired in midi_learn.cpp.
#include <QString>
#include <array>
#include <string>

#include "core/error_trap.h"
#include "midi/midi_learn_dialogs.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"

namespace sr::midi {
namespace {

// The colour's low byte is red, so 0x0000FF is pure red; the banner and the scroll dialog's two
// marks take it.
constexpr ui::OleColor kRed = kLearnRed;
// The button dialog's LED message rows, Down, Avail, UnAvail and Play.
constexpr const char* kRowNames[4] = {"txtMIDIOutDown", "txtMIDIOutAvail", "txtMIDIOutUnAvail",
                                      "txtMIDIOutPlay"};

// What box `column` of an LED message row holds, as a screen reader names it.
QString ByteName(int column) {
    // Both arrays are indexed by `column`, which must be 0 to 2, so a key and its fallback text
    // have to stay at the same position.
    static const char* const kKeys[3] = {"mMIDIOutByte0", "mMIDIOutByte1", "mMIDIOutByte2"};
    static const char* const kDesign[3] = {"status byte", "first data byte", "second data byte"};
    return LearnText(kKeys[column], kDesign[column]);
}

} // namespace

// Names a row of three LED message boxes and its delete image after the row's caption.
void NameRow(const QString& caption, const std::array<ui::TextBox*, 3>& boxes, QWidget* deleteImage) {
    // With the design texts, the caption "Reset message" makes the first box "Reset message,
    // status byte", so boxes in different rows do not sound alike.
    for (int i = 0; i < 3; ++i)
        ui::setSpokenName(boxes[std::size_t(i)], caption + QStringLiteral(", ") + ByteName(i));
    // The caption replaces %1; a translation that drops %1 would lose the row's name.
    ui::setSpokenName(deleteImage, LearnText("mMIDIOutClearRow", "Clear %1").arg(caption));
}

// A language text, or the window's design text when the language file has none.
QString LearnText(const char* key, const char* design) {
    // An entry that is present but empty counts as absent too, so a translation cannot blank a
    // caption this way.
    const std::string t = LanguageIniText(key);
    return QString::fromStdString(t.empty() ? std::string(design) : t);
}

// The caption doubles as the spoken name. Height is the same for each button made here, so callers
// pass only place and width.
ui::lvButtons_H* LearnDialog::button(const QString& name, const QString& caption, double left, double top,
                                     double width) {
    auto* b = add<ui::lvButtons_H>(name);
    b->setCaption(caption);
    b->setAccessibleName(caption);
    b->setLeft(left);
    b->setTop(top);
    b->setWidth(width);
    b->setHeight(375);
    return b;
}

// `index` tells apart labels that share one name, such as the three copy marks; single labels keep
// the default -1. The height fits one line, so a taller label must be resized after this call.
ui::Label* LearnDialog::label(const QString& name, const QString& caption, double left, double top,
                              double width, int index) {
    auto* l = add<ui::Label>(name, index);
    l->setCaption(caption);
    l->setLeft(left);
    l->setTop(top);
    l->setWidth(width);
    l->setHeight(255);
    return l;
}

// Called by the button, scroll and fader designs. MidiResetDialog::design does not call it, so
// code shared by the dialogs must not assume Picture1 and lblCtrlName were made.
void LearnDialog::banner(double width) {
    Picture1 = add<ui::PictureBox>("Picture1");
    Picture1->setLeft(120);
    Picture1->setTop(120);
    Picture1->setWidth(width);
    Picture1->setHeight(420);
    Picture1->setBackColor(kRed);
    // The label is a child of Picture1, so the picture has to exist first and the label's place
    // counts from the picture's corner. Its 60 left and the width less 120 leave equal margins on
    // both sides.
    lblCtrlName = add<ui::Label>("lblCtrlName", -1, Picture1);
    lblCtrlName->setBackStyle(0);
    lblCtrlName->setAlignment(2);
    lblCtrlName->setForeColor(0xFFFFFF);
    lblCtrlName->setLeft(60);
    lblCtrlName->setTop(90);
    lblCtrlName->setWidth(width - 120);
    lblCtrlName->setHeight(255);
}

// `height` is the list's alone: the caption sits above it and the list starts 270 lower. In the
// scroll dialog, top 1500 and height 1400 put the list at 1770 to 3170, just above the buttons at
// 3250.
void LearnDialog::monitor(double left, double top, double width, double height) {
    label("lblMIDIMonitor", LearnText("mMIDIMonitor", "MIDI messages"), left, top, width);
    lstMidiInDump = add<ui::ListBox>("lstMidiInDump");
    // The caption label is not tied to the list, so the list needs a spoken name of its own.
    lstMidiInDump->setAccessibleName(LearnText("mMIDIMonitor", "MIDI messages"));
    lstMidiInDump->setLeft(left);
    lstMidiInDump->setTop(top + 270);
    lstMidiInDump->setWidth(width);
    lstMidiInDump->setHeight(height);
}

// Input controls stand on the left, the LED message rows on the right. The rows must be made
// before the copy marks, which read their places from the first row. Row captions stay empty and
// the boxes get no top here, so this method alone does not finish the rows' layout or names.
void MidiButtonDialog::design() {
    banner(8190);
    label("lblMIDIInput", LearnText("mMIDIInput", "Input messages"), 120, 660, 3600);
    label("lblMIDIOutput", LearnText("mMIDIOutput", "Output messages"), 4200, 660, 3600);
    monitor(120, 960, 1500, 1500);
    // The codes stand right of the longest caption of both shipped languages.
    ui::Label* down = label("lblBtnDown", LearnText("mMIDIPress", "Press"), 1740, 1230, 1200);
    lblBtnDownCode = label("lblBtnDownCode", kNoCode, 2970, 1230, 1110);
    ui::Label* up = label("lblBtnUp", LearnText("mMIDIRelease", "Release"), 1740, 1560, 1200);
    lblBtnUpCode = label("lblBtnUpCode", kNoCode, 2970, 1560, 1110);
    lblVelocity = label("lblVelocity", LearnText("mMIDIVelocity", "Velocity"), 1740, 1890, 1200);
    // This text must match the slider's starting value, set below.
    lblVelocityCode = label("lblVelocityCode", "127", 2970, 1890, 600);
    // Ties each code to its caption, since dashes or hex digits alone would not tell a screen
    // reader user which control they belong to.
    ui::labelledBy(lblBtnDownCode, down);
    ui::labelledBy(lblBtnUpCode, up);
    ui::labelledBy(lblVelocityCode, lblVelocity);
    SlideVelocity = add<ui::Slider>("SlideVelocity");
    SlideVelocity->setAccessibleName(LearnText("mMIDIVelocity", "Velocity"));
    // MIDI treats a note-on with velocity 0 as a release, so the range starts at 1; 127 is the
    // highest value a data byte can hold.
    SlideVelocity->setMin(1);
    SlideVelocity->setMax(127);
    SlideVelocity->setValue(127);
    SlideVelocity->setLeft(1740);
    SlideVelocity->setTop(2190);
    SlideVelocity->setWidth(2300);
    SlideVelocity->setHeight(300);
    ckVelocityLimit = add<ui::CheckBox>("ckVelocityLimit");
    ckVelocityLimit->setCaption(LearnText("mMIDILimit", "Limit"));
    ckVelocityLimit->setAccessibleName(LearnText("mMIDILimit", "Limit"));
    ckVelocityLimit->setValue(1);
    ckVelocityLimit->setLeft(1740);
    ckVelocityLimit->setTop(2520);
    ckVelocityLimit->setWidth(1500);
    ckVelocityLimit->setHeight(255);
    btClear = button("btClear", LearnText("mMIDIInClear", "Clear MIDI input datas"), 120, 2900, 3900);
    btCpyPrev = button("btCpyPrev", LearnText("mMIDIOutCopy", "Copy"), 4200, 960, 3900);
    // The order must match kRowNames, because `r` picks the label, the boxes and the delete image
    // of one row.
    static const char* kLabels[4] = {"lblMIDIOutDown", "lblMIDIOutAvail", "lblMIDIOutUnAvail",
                                     "lblMIDIOutPlay"};
    for (int r = 0; r < 4; ++r) {
        rowLabels[r] = label(kLabels[r], "", 4200, 0, 2100);
        for (int i = 0; i < 6; ++i) {
            auto* b = add<ui::TextBox>(kRowNames[r], i);
            // Taking `i % 3` puts each hidden box in the same column as its visible partner: boxes
            // 1 and 4 both get 6400 + 540 = 6940. The step of 540 leaves 60 between boxes 480
            // wide.
            b->setLeft(6400 + (i % 3) * 540);
            b->setWidth(480);
            b->setHeight(300);
            if (i >= 3)
                b->setVisible(false); // the texts of the last OK
            rows[r][i] = b;
        }
        // The image's index is its row number, the same numbering imgDelete_Click takes.
        imgDelete[r] = add<ui::PictureBox>("imgDelete", r);
        imgDelete[r]->setLeft(8040);
        imgDelete[r]->setWidth(270);
        imgDelete[r]->setHeight(270);
    }
    // Left and width come from the first row's boxes, so moving a column above moves its copy mark
    // with it.
    for (int i = 0; i < 3; ++i) {
        // The icon font draws "X" as an arrow: copy this column down.
        lblCpyval[i] = label("lblCpyval", "X", rows[0][i]->Left(), 0, rows[0][i]->Width(), i);
        lblCpyval[i]->setAlignment(2);
        lblCpyval[i]->setFontName(QStringLiteral("SRN"));
        lblCpyval[i]->setFontSize(8);
        lblCpyval[i]->setHeight(195);
        // The visible caption is only a letter that the icon font draws as an arrow, so the action
        // has to be spelled out for a screen reader.
        ui::setSpokenName(lblCpyval[i],
                          LearnText("mMIDIOutCopyColumn", "Copy the %1 to the rows below").arg(ByteName(i)));
        // Shares the place of the visible mark and is hidden at once, so it needs no spoken name
        // here.
        lblCpyAll[i] = label("lblCpyAll", "X", rows[0][i]->Left(), 0, rows[0][i]->Width(), i);
        lblCpyAll[i]->setVisible(false);
    }
    btClearOut = button("btClearOut", LearnText("mMIDIOutClear", "Clear output"), 4200, 2900, 3900);
    btCancel = button("btCancel", LearnText("mMIDICancel", "Cancel"), 2400, 0, 1800);
    btOK = button("btOK", LearnText("mMIDIOK", "OK"), 4500, 0, 1800);
}

void MidiScrollDialog::design() {
    banner(5160);
    ui::Label* anti =
        label("lblAntiClockwise", LearnText("mMIDIAntiClockwise", "Counterclockwise"), 120, 700, 2500);
    ui::Label* clockwise = label("lblClockwise", LearnText("mMIDIClockwise", "Clockwise"), 2800, 700, 2500);
    picAntiClockw = add<ui::PictureBox>("picAntiClockw");
    picClockw = add<ui::PictureBox>("picClockw");
    // Both marks start in the resting colour and differ only in their left edge, set after the
    // loop.
    for (auto* p : {picAntiClockw, picClockw}) {
        p->setTop(1000);
        p->setWidth(400);
        p->setHeight(400);
        p->setBackColor(kRed);
    }
    picAntiClockw->setLeft(120);
    picClockw->setLeft(2800);
    lblAntiClockwiseCode = label("lblAntiClockwiseCode", kNoCode, 600, 1080, 2000);
    lblClockwiseCode = label("lblClockwiseCode", kNoCode, 3280, 1080, 2000);
    ui::labelledBy(lblAntiClockwiseCode, anti);
    ui::labelledBy(lblClockwiseCode, clockwise);
    monitor(120, 1500, 5160, 1400);
    // Never shown by this design, so it gets no place, size or spoken name.
    lstMidiInDumpUnique = add<ui::ListBox>("lstMidiInDumpUnique");
    lstMidiInDumpUnique->setVisible(false);
    // Clear takes the room its caption needs on one line; Cancel and OK share the rest.
    btClear = button("btClear", LearnText("mMIDIInClear", "Clear MIDI input datas"), 120, 3250, 3000);
    // The row fills the banner's width exactly: Clear ends at 3120, Cancel runs from 3180 to 4200
    // and OK from 4260 to 5280, which is 120 + 5160. Widening one button means shrinking another.
    btCancel = button("btCancel", LearnText("mMIDICancel", "Cancel"), 3180, 3250, 1020);
    btOK = button("btOK", LearnText("mMIDIOK", "OK"), 4260, 3250, 1020);
}

void MidiFaderDialog::design() {
    banner(5160);
    ui::Label* fader = label("lblFader", LearnText("mMIDIFaderControl", "Fader control"), 120, 700, 2000);
    lblFaderCode = label("lblFaderCode", kNoCode, 2200, 700, 1800);
    ui::labelledBy(lblFaderCode, fader);
    SlideFader = add<ui::Slider>("SlideFader");
    SlideFader->setAccessibleName(LearnText("mMIDIFaderControl", "Fader control"));
    // 0 to 127 is the full range of a MIDI data byte, so unlike the velocity slider this one
    // includes 0.
    SlideFader->setMin(0);
    SlideFader->setMax(127);
    SlideFader->setLeft(120);
    SlideFader->setTop(1000);
    SlideFader->setWidth(3800);
    SlideFader->setHeight(300);
    ckReverse = add<ui::CheckBox>("ckReverse");
    ckReverse->setCaption(LearnText("mMIDIReverse", "Reverse"));
    ckReverse->setAccessibleName(LearnText("mMIDIReverse", "Reverse"));
    ckReverse->setLeft(4050);
    ckReverse->setTop(1000);
    ckReverse->setWidth(1250);
    ckReverse->setHeight(300);
    monitor(120, 1400, 5160, 1500);
    // Clear takes the room its caption needs on one line; Cancel and OK share the rest.
    btClear = button("btClear", LearnText("mMIDIInClear", "Clear MIDI input datas"), 120, 3250, 3000);
    // Same places as in the scroll dialog, so the two button rows look alike only while both are
    // changed together.
    btCancel = button("btCancel", LearnText("mMIDICancel", "Cancel"), 3180, 3250, 1020);
    btOK = button("btOK", LearnText("mMIDIOK", "OK"), 4260, 3250, 1020);
}

// Has neither banner nor monitor nor Clear button, so this design leaves those base class pointers
// unset.
void MidiResetDialog::design() {
    const QString reset = LearnText("mMIDIOutReset", "Reset message");
    label("lblMIDIReset", reset, 120, 200, 2370);
    for (int i = 0; i < 3; ++i) {
        // One row with indexes 0 to 2; the button dialog's extra boxes 3 to 5 have no counterpart
        // here.
        auto* b = add<ui::TextBox>("txtMIDIOutDown", i);
        b->setLeft(2550 + i * 540);
        b->setTop(160);
        b->setWidth(480);
        b->setHeight(300);
        txtMIDIOutDown[i] = b;
    }
    imgDelete = add<ui::PictureBox>("imgDelete", 0);
    imgDelete->setLeft(4250);
    imgDelete->setTop(175);
    imgDelete->setWidth(270);
    imgDelete->setHeight(270);
    // Must follow the creation of the boxes and the image, as it sets names on both.
    NameRow(reset, txtMIDIOutDown, imgDelete);
    lblMIDIResetDesc = label("lblMIDIResetDesc", "", 120, 600, 5160);
    lblMIDIResetDesc->setWordWrapValue(true);
    // label() has already set a one-line height, so the room for wrapped text must be given after
    // it.
    lblMIDIResetDesc->setHeight(1400);
    btCancel = button("btCancel", LearnText("mMIDICancel", "Cancel"), 1900, 2200, 1600);
    btOK = button("btOK", LearnText("mMIDIOK", "OK"), 3600, 2200, 1680);
}

} // namespace sr::midi
