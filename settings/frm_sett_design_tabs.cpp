// The first two tabs' controls: the display options and presets with the MIDI group, and the audio and
// file options. The audio tab's lower part is kept free for the configuration backup's buttons.
#include "settings/design_helpers.h"
#include "settings/frm_sett.h"

namespace sr::settings {

// Fills the first two pages of the tab control at fixed places, without a running position. TabSt
// has to exist before any of these builders runs, as it is the parent of what they create.
// buildDisplayTab assigns its page by sweeping over the dialog's controls, while the MIDI and
// audio builders record what they make and place only that. The sweep makes order matter:
// buildDisplayTab belongs before buildAudioTab, since it could otherwise claim the audio controls
// for the first page.
void frmSett::buildDisplayTab() {
    QWidget* t = TabSt;
    label(*this, "lblDDformat", t, 120, 450, 1140, "Date format");
    cmbDate = list(*this, "cmbDate", t, 1260, 420, 2160);
    // The entries are the format patterns themselves. In Qt's own date formats a lower-case m
    // means minutes, so these patterns cannot be handed to Qt's formatting as they stand.
    fill(cmbDate, "ddd dd mmmm yyyy,mmmm dd ddd yyyy,ddd mmmm dd yyyy,yyyy mmmm dd ddd");
    label(*this, "lblTDformat", t, 3480, 450, 780, "and time");
    cmbTime = list(*this, "cmbTime", t, 4260, 420, 1275);
    fill(cmbTime, "HH:mm:ss,hh:mm:ss AM/PM");

    label(*this, "lblDispBackground", t, 120, 795, 2100, "Background");
    picDispBackground = colourBox(*this, "picDispBackground", t, 2220, 780, 420);
    label(*this, "lblDTCol", t, 2820, 795, 2100, "Date and time color");
    DTColsel = colourBox(*this, "DTColsel", t, 4980, 780, 420);
    label(*this, "lblCDCol", t, 120, 1095, 2100, "Remaining time color");
    CDColSel = colourBox(*this, "CDColSel", t, 2220, 1080, 420);
    label(*this, "lblRemCol", t, 2820, 1095, 2100, "Remaining warning color");
    ColSel = colourBox(*this, "ColSel", t, 4980, 1080, 420);

    label(*this, "lblRemWar", t, 120, 1425, 3600, "Remaining warning time (s)");
    TxtWarTim = number(*this, "TxtWarTim", t, 3840, 1395);
    UpDownTxtWarTim = spin(*this, "UpDownTxtWarTim", t, TxtWarTim);
    ckWarnAll = check(*this, "ckWarnAll", t, 120, 1725, 5300, "Including jingles under this duration");

    label(*this, "lblBlinkWarn", t, 120, 2085, 1500, "Blinking speed");
    SlideWarningBlink = put<ui::Slider>(*this, "SlideWarningBlink", t, 1620, 2010, 2880, 375);
    SlideWarningBlink->setMin(0);
    SlideWarningBlink->setMax(100);
    btBlinkTest = button(*this, "btBlinkTest", t, 4620, 2025, 780, 345, "Test");
    cmbBlinkTarget = list(*this, "cmbBlinkTarget", t, 120, 2430, 5280);
    fill(cmbBlinkTarget,
         "Apply to display,Apply to remaining time bars,Apply to display and remaining time bars");

    ckDispCSec = check(*this, "ckDispCSec", t, 120, 2820, 2700, "Display second's hundredths");
    // The two check boxes share a name and are told apart by index 0 and 1. Side by side their
    // captions read as one phrase, and the doubled ampersand in the second shows as a single one.
    ckClockEnabled[0] = put<ui::CheckBox>(*this, "ckClockEnabled", t, 2880, 2820, 1680, 255, 0);
    ckClockEnabled[0]->setCaption(QStringLiteral("Time (Min. view)"));
    ckClockEnabled[1] = put<ui::CheckBox>(*this, "ckClockEnabled", t, 4620, 2820, 840, 255, 1);
    ckClockEnabled[1]->setCaption(QStringLiteral("&& date"));

    label(*this, "lblDispspeed", t, 120, 3195, 1500, "Refresh rate");
    SlideDispspeed = put<ui::Slider>(*this, "SlideDispspeed", t, 1620, 3120, 3780, 375);
    // The range starts at 10, so code that reads the slider does not get zero from it.
    SlideDispspeed->setMin(10);
    SlideDispspeed->setMax(100);

    ckDisPalName = check(*this, "ckDisPalName", t, 120, 3540, 2700, "Display current palette name");
    ckLockDisPalName = check(*this, "ckLockDisPalName", t, 2880, 3540, 840, "Lock");
    label(*this, "lblColPal", t, 120, 3855, 2700, "Current palette name color:");
    ColPal = colourBox(*this, "ColPal", t, 2880, 3840, 420);

    label(*this, "lblDispColSet", t, 120, 4185, 5300, "Display's colors schemes:");
    cmbDISPpreset = put<ui::ComboBox>(*this, "cmbDISPpreset", t, 120, 4440, 3060, 315);
    cmbDISPpreset->setSorted(true);
    btAddDISPpreset = button(*this, "btAddDISPpreset", t, 3240, 4440, 1050, 315, "Add");
    btDelDISPpreset = button(*this, "btDelDISPpreset", t, 4350, 4440, 1050, 315, "Delete");
    // The buttons start disabled, like those of the meter presets.
    btAddDISPpreset->setEnabled(false);
    btDelDISPpreset->setEnabled(false);

    // Takes the direct children of the tab control only, so the Help and Close buttons and the
    // contents of the tall panel are passed over. The viewport and its scroll bar are children
    // too, but already belong to page 2; without the two exceptions they would be moved here. A
    // control added above needs no entry of its own.
    for (QWidget* w : controls())
        if (w->parentWidget() == TabSt && w != picIntContainer && w != ucScrollbarV)
            TabSt->placeOnTab(w, 0);
}

// Continues the first page below the colour schemes, from 4905 down. It places its own controls,
// so it does not depend on the sweep in buildDisplayTab having seen them.
void frmSett::buildMidiGroup() {
    QWidget* t = TabSt;
    std::vector<QWidget*> made;
    // Records a control and hands the same pointer back with its own type, so that a call can be
    // wrapped around the creation and still be assigned to a typed member. A control created
    // without it would be missing from the loop at the end.
    auto keep = [&made](auto* w) {
        made.push_back(w);
        return w;
    };
    keep(heading(*this, "lblMIDI", t, 4905, "MIDI"));
    for (int i = 0; i < 3; ++i) {
        // The tables are read by the same index: for i = 2 the box stands at 120, 6525 and is 5300
        // wide, on a row of its own, while 0 and 1 share the row at 5190. A fourth box needs a
        // value in each table, a higher loop limit and room in ckMIDIEnable.
        static constexpr double kLeft[] = {120, 1680, 120}, kTop[] = {5190, 5190, 6525},
                                kWidth[] = {1500, 1500, 5300};
        static constexpr const char* kCaption[] = {"Enabled", "Auto hide",
                                                   "Enable aux. to control third party software"};
        ckMIDIEnable[std::size_t(i)] =
            keep(put<ui::CheckBox>(*this, "ckMIDIEnable", t, kLeft[i], kTop[i], kWidth[i], 255, i));
        ckMIDIEnable[std::size_t(i)]->setCaption(QString::fromLatin1(kCaption[i]));
    }
    cmbInDevsGUI = keep(list(*this, "cmbInDevsGUI", t, 3240, 5160, 2160));
    lblMIDIpresets = keep(label(*this, "lblMIDIpresets", t, 120, 5520, 1500, "Presets"));
    cmbMIDIpresets = keep(list(*this, "cmbMIDIpresets", t, 1680, 5490, 3720));
    cmbMIDIpresets->setSorted(true);
    btMIDICopy = keep(button(*this, "btMIDICopy", t, 120, 5865, 2040, 345, "Copy to selected"));
    btMIDIDelete = keep(button(*this, "btMIDIDelete", t, 2220, 5865, 1260, 345, "Delete"));
    btMIDIOutReset = keep(button(*this, "btMIDIOutReset", t, 3540, 5865, 1860, 345, "Reset message"));
    // Copy and Delete start disabled, while the reset button is usable from the beginning.
    btMIDICopy->setEnabled(false);
    btMIDIDelete->setEnabled(false);
    cmbMIDIOutFixedDevsGUI = keep(list(*this, "cmbMIDIOutFixedDevsGUI", t, 120, 6840, 5280));
    lblMIDIOutFixed[0] = keep(label(*this, "lblMIDIOutFixed", t, 120, 7230, 900, "Canal", 0));
    cmbMIDIOutFixedChan = keep(list(*this, "cmbMIDIOutFixedChan", t, 1020, 7200, 795));
    lblMIDIOutFixed[1] = keep(label(*this, "lblMIDIOutFixed", t, 2280, 7230, 1200, "Velocity", 1));
    txtMIDIOutVel = keep(number(*this, "txtMIDIOutVel", t, 3480, 7200, 615));
    for (QWidget* w : made)
        TabSt->placeOnTab(w, 0);
}

// Builds the second page and, like the MIDI group, places exactly the controls passed through
// keep. Labels that no member refers to go through it as well, because they need a page too.
void frmSett::buildAudioTab() {
    QWidget* t = TabSt;
    std::vector<QWidget*> made;
    auto keep = [&made](auto* w) {
        made.push_back(w);
        return w;
    };
    lblGenVol = keep(label(*this, "lblGenVol", t, 120, 450, 3000, "Volume"));
    txtVol = keep(label(*this, "txtVol", t, 4770, 450, 630, "100 %"));
    SlideVol = keep(put<ui::Slider>(*this, "SlideVol", t, 120, 705, 5175, 375));
    SlideVol->setMin(0);
    SlideVol->setMax(100);
    MIDIVol = keep(button(*this, "MIDIVol", t, 4440, 720, 960, 345, "MIDI"));
    MIDIVol->setAccessibleName(QStringLiteral("MIDI volume fader"));
    // The button overlaps the right end of the volume slider: it starts at 4440 and the slider
    // runs to 5295. It therefore starts hidden, and showing it calls for a shorter slider. The
    // auto mix button further down has the same arrangement.
    MIDIVol->setVisible(false);

    lblAmx = keep(label(*this, "lblAmx", t, 120, 1170, 2400, "Auto mix (ms)"));
    TxtAmix = keep(number(*this, "TxtAmix", t, 4380, 1140, 675));
    UpDownTxtAmix = keep(spin(*this, "UpDownTxtAmix", t, TxtAmix));
    SlideAmix = keep(put<ui::Slider>(*this, "SlideAmix", t, 120, 1425, 5175, 375));
    // The lower limit is 1, so the slider cannot give a mix time of zero.
    SlideAmix->setMin(1);
    SlideAmix->setMax(5000);
    MIDIAmix = keep(button(*this, "MIDIAmix", t, 4440, 1440, 960, 345, "MIDI"));
    MIDIAmix->setAccessibleName(QStringLiteral("MIDI auto mix fader"));
    MIDIAmix->setVisible(false);

    btDevices = keep(button(*this, "btDevices", t, 120, 1890, 5280, 375, "Audio devices"));
    keep(label(*this, "lblTasig", t, 120, 2355, 5280, "Time announce signal"));
    // Despite its prefix this is a check box, so its state is read as checked or not.
    btSound = keep(check(*this, "btSound", t, 120, 2610, 5280, "Time_Announce.wav"));
    btSound->setStyle(1);
    btSound->setAccessibleDescription(QStringLiteral("btSound"));

    keep(label(*this, "lblSampleDirLab", t, 120, 3075, 5280, "Default folder for new jingles"));
    // Starts without text; the folder has to be filled in after the build.
    lblSampleDir = keep(label(*this, "lblSampleDir", t, 120, 3330, 3000, ""));
    btBrowseSampleDir = keep(button(*this, "btBrowseSampleDir", t, 3180, 3300, 1080, 315, "Select"));
    btResetSampleDir = keep(button(*this, "btResetSampleDir", t, 4320, 3300, 1080, 315, "Reset"));
    // The caption runs on into the text box beside it, which holds the folder's name, so the two
    // should stay on one row.
    ckImportFiles = keep(put<ui::CheckBox>(*this, "ckImportFiles", t, 120, 3705, 3240, 435));
    ckImportFiles->setCaption(QStringLiteral("Import outside files into"));
    txtImportFolderName = keep(put<ui::TextBox>(*this, "txtImportFolderName", t, 3420, 3720, 1980, 285));

    ckOpenReloc = keep(check(*this, "ckOpenReloc", t, 120, 4245, 5280, "Search a missing file on its click"));
    ckAutoSave = keep(check(*this, "ckAutoSave", t, 120, 4545, 5280, "Save palette changes at once"));
    ckInhibSpBar = keep(check(*this, "ckInhibSpBar", t, 120, 4845, 5280, "Space bar does not play"));
    ckLogFadeOut = keep(check(*this, "ckLogFadeOut", t, 120, 5145, 5280, "Logarithmic fades"));
    keep(label(*this, "lblProcPri", t, 120, 5505, 2400, "Process priority"));
    cmbProcPrio = keep(list(*this, "cmbProcPrio", t, 2520, 5475, 2880));
    CkErrLog = keep(check(*this, "CkErrLog", t, 120, 5880, 3600, "Error log"));
    // Ends at 5850 + 315 = 6165, above the space from 6300 that is kept free.
    btClearLog = keep(button(*this, "btClearLog", t, 3780, 5850, 1620, 315, "Clear log"));
    // Below 6300 twips: the backup, restore and purge buttons with their progress bars.
    for (QWidget* w : made)
        TabSt->placeOnTab(w, 1);
}

} // namespace sr::settings
