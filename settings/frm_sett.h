#pragma once
// frmSett, the settings dialog: four tabs, the scrolled Interface panel, the number fields and every
// option control, each named as the program names it so that fills, texts and tests find it by name.
// Loaded once at start (hidden), then only shown and hidden; its controls keep their state in between.
// Every option applies at once while SettingsOpen is 1; Close repairs the number fields, stores them and
// hides the window.
//
// Thread contract: user-interface thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/check_box.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/timer.h"
#include "platform/ui/uc_scrollbar.h"
#include "platform/ui/up_down.h"
#include "settings/support_tab.h"

namespace sr::midi {
struct MidiContext;
}

namespace sr::settings {

class frmSett : public ui::Form {
public:
    frmSett();

    // Frame.
    ui::SSTab* TabSt = nullptr;
    ui::lvButtons_H *btHelp = nullptr, *btOK = nullptr;
    ui::PictureBox *picIntContainer = nullptr, *picIntFrame = nullptr, *picFocus = nullptr;
    ui::ucScrollbar* ucScrollbarV = nullptr;
    ui::ListBox *lstInDevs = nullptr, *lstOutDevs = nullptr;
    ui::ComboBox* cmbOutDevsGUI = nullptr;
    std::array<ui::ListBox*, 5> lstbox{}; // lstbox, lstbox2 ... lstbox5
    ui::Timer TimerCheckAccount{nullptr, 3000, false};
    bool CancelBackup = false;

    // The configuration backup's row on the Audio tab (settings/backup_row.h).
    ui::lvButtons_H *btExport = nullptr, *btImport = nullptr, *btPurge = nullptr;
    ui::PictureBox *picProgBar = nullptr, *picRewriteBar = nullptr, *FloppyIn = nullptr, *FloppyOut = nullptr;
    ui::Label *labProgress = nullptr, *labRewrite = nullptr;

    // Number fields of the other tabs.
    ui::TextBox *TxtWarTim = nullptr, *TxtAmix = nullptr;
    ui::UpDown *UpDownTxtWarTim = nullptr, *UpDownTxtAmix = nullptr;
    ui::Slider* SlideAmix = nullptr;

    // General interface options.
    ui::ComboBox* cmbLang = nullptr;
    ui::lvButtons_H *btLangEditor = nullptr, *btMinimalView = nullptr, *btMVButtons = nullptr;
    ui::CheckBox *ckFullScreen = nullptr, *ckOnTop = nullptr, *ckConfirmExit = nullptr,
                 *ckShutdownOnQuit = nullptr, *ckHoldExitToShutDown = nullptr,
                 *ckDisplayJingleSearch = nullptr, *ckResultsInSearch = nullptr, *ckCenterLstPal = nullptr,
                 *ckLoopLstPal = nullptr, *ckBringPalTab = nullptr, *ckDarkLstPal = nullptr,
                 *ckRevLstPalCol = nullptr;
    ui::TextBox *TxtAutoClJSearch = nullptr, *TxtBlinksJSearch = nullptr;
    ui::UpDown *UpDownAutoClJSearch = nullptr, *UpDownBlinksJSearch = nullptr;
    std::uint8_t PreFullScreenState = 0;

    // Interface colours.
    ui::CheckBox* ckDarkMode = nullptr;
    ui::PictureBox *ColDarkFore = nullptr, *ColDarkBack = nullptr, *ColForeCB = nullptr;
    std::vector<ui::PictureBox*> ButtonColourBoxes; // Colps ... Colmo, in the order of buttonColourBoxes()
    ui::Slider *SlideShade = nullptr, *SlideThreshold = nullptr;

    // Jingle buttons.
    ui::ComboBox *cmbJingRows = nullptr, *cmbJingCols = nullptr, *cmbHotJinglesPos = nullptr,
                 *cmbHotJinglesRows = nullptr, *cmbHotJinglesHeight = nullptr, *cmbJLblFrmt = nullptr,
                 *cmbJLblFont = nullptr, *cmbJNumbPos = nullptr, *cmbJRemLevPos = nullptr,
                 *cmbJRemLevThickness = nullptr;
    ui::lvButtons_H *btRecallSRP = nullptr, *btColPJCopy = nullptr, *btJRemLevColBgCopy = nullptr;
    std::array<ui::Label*, 2>
        lblJingPerPalWait{}; // lblJingPerPal(21), (22): the wait shown while the grid redraws
    ui::TextBox *TxtJLblSep = nullptr, *TxtJLblSz = nullptr;
    ui::UpDown* UpDownTxtJLblSz = nullptr;
    ui::CheckBox *ckJDispDuration = nullptr, *ckJU2Sp = nullptr, *ckJoinedJButtons = nullptr,
                 *ckJFontAutoSize = nullptr, *ckJFontBold = nullptr, *ckJFontItalic = nullptr,
                 *ckJRemLevTrBg = nullptr;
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
    std::vector<QWidget*> VUOptions; // the option rows the "not shown" position hides

    // Display.
    ui::ComboBox *cmbDate = nullptr, *cmbTime = nullptr, *cmbBlinkTarget = nullptr, *cmbDISPpreset = nullptr;
    ui::PictureBox *picDispBackground = nullptr, *DTColsel = nullptr, *CDColSel = nullptr, *ColSel = nullptr,
                   *ColPal = nullptr;
    ui::CheckBox *ckWarnAll = nullptr, *ckDispCSec = nullptr, *ckDisPalName = nullptr,
                 *ckLockDisPalName = nullptr;
    std::array<ui::CheckBox*, 2> ckClockEnabled{};
    ui::lvButtons_H *btBlinkTest = nullptr, *btAddDISPpreset = nullptr, *btDelDISPpreset = nullptr;
    ui::Slider *SlideWarningBlink = nullptr, *SlideDispspeed = nullptr;

    // MIDI.
    std::array<ui::CheckBox*, 3> ckMIDIEnable{};
    ui::ComboBox *cmbInDevsGUI = nullptr, *cmbMIDIpresets = nullptr, *cmbMIDIOutFixedDevsGUI = nullptr,
                 *cmbMIDIOutFixedChan = nullptr;
    ui::Label* lblMIDIpresets = nullptr;
    std::array<ui::Label*, 2> lblMIDIOutFixed{};
    ui::lvButtons_H *btMIDICopy = nullptr, *btMIDIDelete = nullptr, *btMIDIOutReset = nullptr,
                    *MIDIVol = nullptr, *MIDIAmix = nullptr;
    ui::TextBox* txtMIDIOutVel = nullptr;

    // Audio and files.
    ui::Label *txtVol = nullptr, *lblSampleDir = nullptr;
    ui::Slider* SlideVol = nullptr;
    ui::lvButtons_H *btDevices = nullptr, *btBrowseSampleDir = nullptr, *btResetSampleDir = nullptr,
                    *btClearLog = nullptr;
    ui::CheckBox *btSound = nullptr, *ckImportFiles = nullptr, *ckOpenReloc = nullptr, *ckAutoSave = nullptr,
                 *ckInhibSpBar = nullptr, *ckLogFadeOut = nullptr, *CkErrLog = nullptr;
    ui::TextBox* txtImportFolderName = nullptr;
    ui::ComboBox* cmbProcPrio = nullptr;

    // The Support tab (support_tab.h).
    SupportTab Support;

    // The colour dialog of every colour box.
    ui::CommonDialog cmDlg{this};

    // Frame handlers.
    void btOK_Click();
    void btHelp_Click();
    void TabSt_Click();
    void ucScrollbarV_Change();
    void SetPicFocus();

    // General options.
    void btMinimalView_Click();
    void MinimalViewTog();
    void ckFullScreen_Click();
    void ckShutdownOnQuit_Click();
    void ckDisplayJingleSearch_Click();
    void ckCenterLstPal_Click();
    void PaletteListColours_Click(ui::CheckBox* box);
    void btMVButtons_Click();
    void cmbLang_Click();
    void btLangEditor_Click();

    // Colours.
    void ckDarkMode_Click();
    void DarkColour_MouseDown(bool background, int button);
    void ButtonColorPick(const std::string& side, const std::string& key, std::int32_t current);
    void SlideShade_dblClick();
    void SlideThreshold_DblClick();

    // Jingle buttons.
    void GridSize_Click(bool rows);
    void btRecallSRP_Click();
    // The end of a grid change's wait state (the relayout's last step, unless the grid is being reset).
    void EndGridWait();
    void LabelColour_MouseDown(ui::PictureBox* box, int button);

    // A colour from the colour dialog started at `current`; `current` when cancelled.
    std::int32_t ChooseColour(std::int32_t current);

    // Level meters.
    void btVUPos_Click();
    void VUColour_MouseDown(ui::PictureBox* box, int button);
    void TxtVUPeakDelay_Change();
    void TxtVULevel_Change(bool high);
    void cmbVUpreset_Click();
    void btAddVUpreset_Click();
    void btDelVUpreset_Click();

    // Display.
    void DispColour_MouseDown(ui::PictureBox* box, int button);
    void SlideWarningBlink_Scroll(int value);
    void SlideDispspeed_Scroll(int value);
    void btBlinkTest_MouseDown(int button);
    void btBlinkTest_MouseUp();
    void ckClockEnabled_Click(int index);
    void cmbDISPpreset_Click();
    void btAddDISPpreset_Click();
    void btDelDISPpreset_Click();

    // MIDI.
    void ckMIDIEnable_Click(int index);
    void cmbInDevsGUI_Click();
    void cmbMIDIpresets_Click();
    void btMIDICopy_Click();
    void btMIDIDelete_Click();
    void cmbMIDIOutFixedDevsGUI_Click();
    void cmbMIDIOutFixedChan_Click();
    void txtMIDIOutVel_Change();
    bool SameMIDIDevices(const std::string& device);

    // Audio and files.
    void SlideVol_Scroll(int value);
    void SlideVol_dblClick();
    void SlideAmix_Scroll(int value);
    void btDevices_MouseUp();
    void ChangetmSound();
    void btBrowseSampleDir_Click();
    void btResetSampleDir_Click();
    void txtImportFolderName_Change();
    void cmbProcPrio_Click();
    void btClearLog_Click();

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    // Tab and Shift+Tab pass over the controls of the tabs not shown and those parked outside the window.
    bool focusNextPrevChild(bool next) override;

private:
    // Scrolls the Interface panel so that `control`, given the focus, is in its view.
    void showFocusedInPanel(QWidget* control);
    bool m_scrollingToFocus = false; // the scroll follows the focus: leave the focus where it is
    // The window that takes the focus after Close: the main window, or the window shown next, which takes
    // it itself; Close then leaves the dialog shown for the caller to hide once that window is up.
    enum class FocusAfterClose { MainWindow, NextWindow };
    void closeDialog(FocusAfterClose focus);

    void buildFrame();
    void buildGeneral(double& top);
    void buildColours(double& top);
    void buildButtons(double& top);
    void buildMeters(double& top);
    void buildDisplayTab();
    void buildMidiGroup();
    void buildAudioTab();
    void buildBackupRow();
    void connectFrame();
    void connectGeneral();
    void connectColours();
    void connectButtons();
    void connectMeters();
    void connectDisplay();
    void connectMidi();
    void connectAudio();
};

// The one dialog, created and loaded (hidden) on first use.
frmSett& Sett();
bool SettLoaded();
// After a restore: the dialog in its normal width goes, so that the main window it reloaded shows.
void SettAsideForReload();

// What the dialog needs of windows and routines that live elsewhere; the program implements it.
class SettingsLinks {
public:
    virtual ~SettingsLinks() = default;
    virtual void SwitchDarkMode(const std::string& mode) = 0;
    virtual void ReColorizeBtn() = 0;
    virtual void showMinimalViewEditor(QWidget* owner, double left, double top) = 0;
    virtual void hideMinimalViewEditor() = 0;
    virtual void TmAnnFormat() = 0;
    virtual void DTDelay_Change() = 0;
    virtual void ListPlayStreams() = 0;
    virtual void ShowShortcutList() = 0;
    virtual void JingSearch() = 0;
    virtual void closeSearchWindow() = 0; // the opener's first step
    // The search window's entry box and result lists take the palette list's colours.
    virtual void colourSearchWindow(std::int32_t back, std::int32_t fore) = 0;
    // The display's date and time lines and the minimal view's clock, drawn again in the new formats.
    virtual void DateTimeUpdate() = 0;
    virtual void ClockUpdate() = 0;
    // The audio-devices window, shown modeless over the main window.
    virtual void showAudioDevices() = 0;
    // That window's main-device volume slider and its label, moved along with SlideVol.
    virtual void showMixerVolume(int percent) = 0;
    // MIDI control's objects, which the MIDI options show and change.
    virtual midi::MidiContext midiControl() = 0;
};
// Installed by the assembly before the dialog is first used (nullptr takes it away).
void InstallSettingsLinks(SettingsLinks* links);
bool SettingsLinksInstalled();
SettingsLinks& settingsLinks();

// The main window's opener of the dialog (F2, the settings button): hides the dialog when it is open,
// else refreshes it, shows it owned by the main window and sets SettingsOpen last.
void OpenSettings();
// The announce file does not open: the dialog shown over the main window with its announce button in red,
// the file choice run and the Audio tab selected.
void OpenSettingsOnAnnounceFile();

// F10's selection of the hot-jingle position in the dialog (its handler applies it while open).
void showHotJinglesPos(int index);
// ChangeWindowMode's full-screen box.
void setFullScreenBox(int value);

// What the main window's layout shows of the meter options: the position glyph, the peak option (off
// while the meters stand in the display), all options hidden while the meters are not shown.
void ShowMeterPosition(frmSett& f, const std::string& glyph);
void EnableMeterPeakOption(frmSett& f, bool enabled);
void HideMeterOptions(frmSett& f);
// The level-meter and display preset lists read again from their files (after a restore).
void RefreshPresetLists();

} // namespace sr::settings
