// What screen readers call the dialog's controls that show no caption of their own: the label beside each,
// or several labels together where one alone does not say what the control sets.
#include "platform/ui/accessibility.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "settings/colour_boxes.h"
#include "settings/design_helpers.h"

#include <utility>
#include <vector>

namespace sr::settings {
namespace {

// Names one label on the form. The index picks one of several labels that share a name; -1 means
// the name is used without an index.
struct LabelRef {
    const char* name;
    int index = -1;
};

// One table row: a control and the labels that together describe it. The order in the row is the
// order in which they are handed on.
struct Named {
    const char* control;
    std::vector<LabelRef> labels;
};

// Finds the control and its labels by name and ties them together. One label goes to the nameBy
// overload for a single label, and several go to the overload for a list.
void name(frmSett& f, const char* control, const std::vector<LabelRef>& labels) {
    QWidget* c = f.need<QWidget>(QString::fromLatin1(control));
    std::vector<QLabel*> found;
    found.reserve(labels.size());
    for (const LabelRef& l : labels)
        found.push_back(f.need<ui::Label>(QString::fromLatin1(l.name), l.index));
    if (found.size() == 1)
        ui::nameBy(c, found.front());
    else
        ui::nameBy(c, found);
}

} // namespace

// Works in three passes: names from labels, built-in texts, and names from check-box captions.
// Controls are looked up by their name strings, so they must already be on the form, and renaming
// one where it is built means changing it here too. The captions are read at the moment of the
// call, so a caption changed later is not followed here.
void NameControls(frmSett& f) {
    // A label may serve several controls when another one tells them apart: cmbJingRows and
    // cmbJingCols both begin with lblJingPerPal 0, then take 1 and 2. Where one label says enough,
    // as for TxtAmix and SlideAmix, both controls simply share it.
    const Named byLabels[] = {
        // Display & MIDI
        {"cmbDate", {{"lblDDformat"}}},
        {"cmbTime", {{"lblDDformat"}, {"lblTDformat"}}},
        {"picDispBackground", {{"lblDispBackground"}}},
        {"DTColsel", {{"lblDTCol"}}},
        {"CDColSel", {{"lblCDCol"}}},
        {"ColSel", {{"lblRemCol"}}},
        {"TxtWarTim", {{"lblRemWar"}}},
        {"SlideWarningBlink", {{"lblBlinkWarn"}}},
        {"SlideDispspeed", {{"lblDispspeed"}}},
        {"ColPal", {{"lblColPal"}}},
        {"cmbDISPpreset", {{"lblDispColSet"}}},
        {"cmbInDevsGUI", {{"lblMIDI"}}},
        {"cmbMIDIpresets", {{"lblMIDIpresets"}}},
        {"cmbMIDIOutFixedChan", {{"lblMIDIOutFixed", 0}}},
        {"txtMIDIOutVel", {{"lblMIDIOutFixed", 1}}},
        // Audio
        {"SlideVol", {{"lblGenVol"}}},
        {"TxtAmix", {{"lblAmx"}}},
        {"SlideAmix", {{"lblAmx"}}},
        // Interface
        {"cmbLang", {{"lblLang"}}},
        {"TxtAutoClJSearch", {{"lblAutoClJSearchSec"}}},
        {"TxtBlinksJSearch", {{"lblJSearchBlinks"}}},
        {"ColDarkFore", {{"lblDarkModeText"}}},
        {"ColDarkBack", {{"lblDarkModeBG"}}},
        {"ColForeCB", {{"lblColForeCB"}}},
        {"SlideShade", {{"lblBtnBright"}}},
        {"SlideThreshold", {{"lblBrightTresh"}}},
        {"cmbJingRows", {{"lblJingPerPal", 0}, {"lblJingPerPal", 1}}},
        {"cmbJingCols", {{"lblJingPerPal", 0}, {"lblJingPerPal", 2}}},
        {"cmbHotJinglesPos", {{"lblJingPerPal", 3}}},
        {"cmbHotJinglesRows", {{"lblJingPerPal", 3}, {"lblJingPerPal", 4}}},
        {"cmbHotJinglesHeight", {{"lblJingPerPal", 3}, {"lblJingPerPal", 5}}},
        {"cmbJLblFrmt", {{"lblJLblFrmt"}}},
        {"TxtJLblSep", {{"lblJLblSep"}}},
        {"cmbJNumbPos", {{"lblJNumbPos"}}},
        {"cmbJLblFont", {{"lblJLblFont"}}},
        {"TxtJLblSz", {{"lblJLblSz"}, {"lblJSize"}}},
        {"ColFt", {{"lblJColors"}, {"lblJText"}}},
        {"ColFtCB", {{"lblJColors"}, {"lblJTextCB"}}},
        {"ColPJF", {{"lblJPlayingColor"}, {"lblJPlayingColorText"}}},
        {"ColPJ", {{"lblJPlayingColor"}, {"lblJPlayingColorBG"}}},
        {"ColPJAnotherPal", {{"lblJPlayingColorAnotherPal"}}},
        {"cmbJRemLevPos", {{"lblJRemLev"}}},
        {"ColJRemLev", {{"lblJRemLev"}}},
        {"cmbJRemLevThickness", {{"lblJRemLev"}, {"lblJRemLevThickness"}}},
        {"TxtVUPeakDelay", {{"lblPeakDuration"}}},
        {"SlideVU", {{"lblVUmeters"}, {"lblVUspeed"}}},
        {"picVUBackground", {{"lblVUBackground"}}},
        {"cmbVUpreset", {{"lblVUpreset"}}},
        // Support
        {"txtSuppUser", {{"lblSuppUser"}}},
        {"txtSuppPwd", {{"lblSuppPwd"}}},
        {"web", {{"lblDescription", 2}}},
    };
    // Each row is applied on its own, so the order of the rows does not matter as long as a
    // control appears once.
    for (const auto& [control, labels] : byLabels)
        name(f, control, labels);
    // Boxes and labels are paired by position: the first colour box gets lblCol 0, the second
    // lblCol 1. Reordering buttonColourBoxes without renumbering the labels would give the boxes
    // each other's names.
    const auto& boxes = buttonColourBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        name(f, boxes[i].name, {{"lblCol", int(i)}});

    // No label says what these set: built-in names, which the language table replaces.
    const std::pair<const char*, const char*> builtIn[] = {
        {"picLowlvl", "Low level color"},
        {"picMidlvl", "Medium level color"},
        {"picHilvl", "High level color"},
        {"TxtVUMid", "Medium level from (%)"},
        {"TxtVUHi", "High level from (%)"},
        {"ColJRemLevBg", "Remaining time bar background"},
        {"ColJRemLevBgPl", "Remaining time bar background while playing"},
        {"btDelDISPpreset", "Display's colors schemes: Delete"},
        {"btMIDIDelete", "Presets: Delete"},
        {"ucScrollbarV", "Interface"},
    };
    // The control name is only a lookup key, while the text is read as UTF-8, so a built-in name
    // may hold letters outside ASCII.
    for (const auto& [control, text] : builtIn)
        ui::setSpokenName(f.need<QWidget>(QString::fromLatin1(control)), QString::fromUtf8(text));
    // A check box says what the control beside it is for.
    for (auto [control, box] :
         {std::pair<QWidget*, ui::CheckBox*>{f.cmbMIDIOutFixedDevsGUI, f.ckMIDIEnable[2]},
          std::pair<QWidget*, ui::CheckBox*>{f.txtImportFolderName, f.ckImportFiles}})
        ui::setSpokenName(control, ui::nameFromLabel(box->Caption()));
}

} // namespace sr::settings
