/*
 * Gathers the dialog's widgets as plain pointers that start null and are not deleted here.
 * FormSettingsControls keeps a reference to the struct, so the struct must outlive that object.
 * The fill gets it through table() and hands each widget to a setter together with the value to
 * show, so a member has to be set before the fill runs for its value to appear.
 */
#pragma once
// The settings dialog's controls as typed members, set where its design makes them
// (settings/frm_sett_design*, backup_row, support_tab), so the fill here and the dialog's handlers fail to
// compile on a renamed or missing control. Arrays of the design are arrays here, at the design's indexes.
//
// Thread contract: user-interface thread only.
#include <array>
#include <cstddef>

#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/uc_scrollbar.h"
#include "platform/ui/up_down.h"

namespace sr::mainwindow {

// The Support tab's controls.
struct SupportTab {
    // The fill writes lblVersionVal and lblBassVer. The second needs the word bassver in its
    // caption, which the fill replaces with the audio library's version.
    ui::Label *lblVersion = nullptr, *lblVersionVal = nullptr, *lblCheckUpdate = nullptr,
              *lblUpdateChannel = nullptr, *lblSupportAccount = nullptr, *lblSuppUser = nullptr,
              *lblSuppPwd = nullptr, *lblOnlyASCII = nullptr, *lblBassVer = nullptr;
    ui::lvButtons_H *btCheckUpdate = nullptr, *btnCheckAccount = nullptr, *btnMyPosts = nullptr,
                    *btnGoCreateAccount = nullptr, *btResetSett = nullptr, *btClearErrors = nullptr;
    ui::CheckBox* ckCheckUpdate = nullptr;
    ui::ComboBox* cmbUpdateChannel = nullptr;
    ui::TextBox *txtSuppUser = nullptr, *txtSuppPwd = nullptr;
    ui::TextBox* web = nullptr; // the product-site link: a locked, borderless box drawn as a link
};

// Sizes both the array of boxes below and the fill's array of colours. Raising it without adding a
// colour there still compiles and gives the last box colour 0.
inline constexpr std::size_t kButtonColourBoxes = 14;

struct SettingsControls {
    // Frame.
    ui::SSTab* TabSt = nullptr;
    ui::lvButtons_H *btHelp = nullptr, *btOK = nullptr;
    // placeInterfacePanel moves picIntFrame into picIntContainer and shows it; sizeWindow pushes
    // picFocus out past the left edge.
    ui::PictureBox *picIntContainer = nullptr, *picIntFrame = nullptr, *picFocus = nullptr;
    ui::ucScrollbar* ucScrollbarV = nullptr;
    ui::ListBox *lstInDevs = nullptr, *lstOutDevs = nullptr;
    ui::ComboBox* cmbOutDevsGUI = nullptr;
    std::array<ui::ListBox*, 5> lstbox{}; // lstbox, lstbox2 ... lstbox5

    // The configuration backup's row on the Audio tab (settings/backup_row.h).
    ui::lvButtons_H *btExport = nullptr, *btImport = nullptr, *btPurge = nullptr;
    ui::PictureBox *picProgBar = nullptr, *picRewriteBar = nullptr, *FloppyIn = nullptr, *FloppyOut = nullptr;
    ui::Label *labProgress = nullptr, *labRewrite = nullptr;

    // Number fields of the other tabs.
    ui::TextBox *TxtWarTim = nullptr, *TxtAmix = nullptr;
    ui::UpDown *UpDownTxtWarTim = nullptr, *UpDownTxtAmix = nullptr;
    // The fill gives this slider its maximum, 5000, together with the value; the other sliders it
    // fills keep the range they have.
    ui::Slider* SlideAmix = nullptr;

    // General interface options.
    ui::ComboBox* cmbLang = nullptr;
    ui::lvButtons_H *btLangEditor = nullptr, *btMinimalView = nullptr, *btMVButtons = nullptr;
    // The fill ticks each of these for a stored value of exactly 1. ckOnTop shows AlwaysOnTop and
    // ckBringPalTab shows BringLstPal; the others share their setting's name.
    ui::CheckBox *ckFullScreen = nullptr, *ckOnTop = nullptr, *ckConfirmExit = nullptr,
                 *ckShutdownOnQuit = nullptr, *ckHoldExitToShutDown = nullptr,
                 *ckDisplayJingleSearch = nullptr, *ckResultsInSearch = nullptr, *ckCenterLstPal = nullptr,
                 *ckLoopLstPal = nullptr, *ckBringPalTab = nullptr, *ckDarkLstPal = nullptr,
                 *ckRevLstPalCol = nullptr;
    ui::TextBox *TxtAutoClJSearch = nullptr, *TxtBlinksJSearch = nullptr;
    ui::UpDown *UpDownAutoClJSearch = nullptr, *UpDownBlinksJSearch = nullptr;

    // Interface colours.
    ui::CheckBox* ckDarkMode = nullptr;
    // ColForeCB stands for two settings: the fill shows ColForeCBDM in it when DarkMode is 1 and
    // the setting ColForeCB otherwise.
    ui::PictureBox *ColDarkFore = nullptr, *ColDarkBack = nullptr, *ColForeCB = nullptr;
    // Colps ... Colmo: the tools, toggles and special buttons, in the order of settings/colour_boxes.
    std::array<ui::PictureBox*, kButtonColourBoxes> ButtonColourBoxes{};
    ui::Slider *SlideShade = nullptr, *SlideThreshold = nullptr;

    // Jingle buttons.
    ui::ComboBox *cmbJingRows = nullptr, *cmbJingCols = nullptr, *cmbHotJinglesPos = nullptr,
                 *cmbHotJinglesRows = nullptr, *cmbHotJinglesHeight = nullptr, *cmbJLblFrmt = nullptr,
                 *cmbJLblFont = nullptr, *cmbJNumbPos = nullptr, *cmbJRemLevPos = nullptr,
                 *cmbJRemLevThickness = nullptr;
    // The fill disables btRecallSRP when the grid lists read 6 rows and 5 columns, and enables it
    // for other grids.
    ui::lvButtons_H *btRecallSRP = nullptr, *btColPJCopy = nullptr, *btJRemLevColBgCopy = nullptr;
    std::array<ui::Label*, 2>
        lblJingPerPalWait{}; // lblJingPerPal(21), (22): the wait shown while the grid redraws
    ui::TextBox *TxtJLblSep = nullptr, *TxtJLblSz = nullptr;
    ui::UpDown* UpDownTxtJLblSz = nullptr;
    // ckJoinedJButtons goes with the gap the fill reports: 0 when its setting is 1, else 120.
    ui::CheckBox *ckJDispDuration = nullptr, *ckJU2Sp = nullptr, *ckJoinedJButtons = nullptr,
                 *ckJFontAutoSize = nullptr, *ckJFontBold = nullptr, *ckJFontItalic = nullptr,
                 *ckJRemLevTrBg = nullptr;
    // The settings behind ColFt and ColFtCB are variants, which the fill rounds to whole colour
    // numbers; the other six are passed straight on.
    ui::PictureBox *ColFt = nullptr, *ColFtCB = nullptr, *ColPJ = nullptr, *ColPJF = nullptr,
                   *ColPJAnotherPal = nullptr, *ColJRemLev = nullptr, *ColJRemLevBg = nullptr,
                   *ColJRemLevBgPl = nullptr;

    // Level meters.
    std::array<ui::lvButtons_H*, 2> btVUPos{};
    ui::TextBox *TxtVUPeakDelay = nullptr, *TxtVUMid = nullptr, *TxtVUHi = nullptr;
    ui::UpDown *UpDownVUPeakDelay = nullptr, *UpDownVUMid = nullptr, *UpDownVUHi = nullptr;
    ui::CheckBox *ckTestVU = nullptr, *ckVUgradient = nullptr, *ckVUsolid = nullptr, *ckVUpeak = nullptr,
                 *ckVUresidual = nullptr;
    ui::Slider* SlideVU = nullptr;
    ui::PictureBox *picVUBackground = nullptr, *picLowlvl = nullptr, *picMidlvl = nullptr,
                   *picHilvl = nullptr;
    ui::ComboBox* cmbVUpreset = nullptr;
    ui::lvButtons_H *btAddVUpreset = nullptr, *btDelVUpreset = nullptr;

    // Display.
    ui::ComboBox *cmbDate = nullptr, *cmbTime = nullptr, *cmbBlinkTarget = nullptr, *cmbDISPpreset = nullptr;
    ui::PictureBox *picDispBackground = nullptr, *DTColsel = nullptr, *CDColSel = nullptr, *ColSel = nullptr,
                   *ColPal = nullptr;
    ui::CheckBox *ckWarnAll = nullptr, *ckDispCSec = nullptr, *ckDisPalName = nullptr,
                 *ckLockDisPalName = nullptr;
    // Index 0 shows ClockEnabled and index 1 DateEnabled. The fill enables the second only when
    // MinimalView and ClockEnabled are both 1.
    std::array<ui::CheckBox*, 2> ckClockEnabled{};
    ui::lvButtons_H *btBlinkTest = nullptr, *btAddDISPpreset = nullptr, *btDelDISPpreset = nullptr;
    ui::Slider *SlideWarningBlink = nullptr, *SlideDispspeed = nullptr;

    // MIDI.
    std::array<ui::CheckBox*, 3> ckMIDIEnable{};
    // cmbMIDIOutFixedChan lists 1 to 16, so a channel's item index is one less than its number.
    ui::ComboBox *cmbInDevsGUI = nullptr, *cmbMIDIpresets = nullptr, *cmbMIDIOutFixedDevsGUI = nullptr,
                 *cmbMIDIOutFixedChan = nullptr;
    ui::Label* lblMIDIpresets = nullptr;
    std::array<ui::Label*, 2> lblMIDIOutFixed{};
    ui::lvButtons_H *btMIDICopy = nullptr, *btMIDIDelete = nullptr, *btMIDIOutReset = nullptr,
                    *MIDIVol = nullptr, *MIDIAmix = nullptr;
    ui::TextBox* txtMIDIOutVel = nullptr;

    // Audio and files.
    ui::Label *lblGenVol = nullptr, *txtVol = nullptr, *lblAmx = nullptr, *lblSampleDir = nullptr;
    ui::Slider* SlideVol = nullptr;
    ui::lvButtons_H *btDevices = nullptr, *btBrowseSampleDir = nullptr, *btResetSampleDir = nullptr,
                    *btClearLog = nullptr;
    // btSound carries the time announcer's caption, or the missing-file text in bold, and is
    // written by setTimeAnnounceButton rather than setTick.
    ui::CheckBox *btSound = nullptr, *ckImportFiles = nullptr, *ckOpenReloc = nullptr, *ckAutoSave = nullptr,
                 *ckInhibSpBar = nullptr, *ckLogFadeOut = nullptr, *CkErrLog = nullptr;
    ui::TextBox* txtImportFolderName = nullptr;
    // Its items must follow the order of PriorityItem, since the fill selects by that index: 32
    // picks the third item.
    ui::ComboBox* cmbProcPrio = nullptr;

    // The Support tab (settings/support_tab.h).
    SupportTab Support;
};

} // namespace sr::mainwindow
