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
    ui::Slider *SlideShade = nullptr, *SlideThreshold = nullptr;

    // Jingle buttons.
    ui::ComboBox *cmbJingRows = nullptr, *cmbJingCols = nullptr, *cmbHotJinglesPos = nullptr,
                 *cmbHotJinglesRows = nullptr, *cmbHotJinglesHeight = nullptr, *cmbJLblFrmt = nullptr,
                 *cmbJLblFont = nullptr, *cmbJNumbPos = nullptr, *cmbJRemLevPos = nullptr,
                 *cmbJRemLevThickness = nullptr;
    ui::lvButtons_H *btRecallSRP = nullptr, *btColPJCopy = nullptr, *btJRemLevColBgCopy = nullptr;
    ui::TextBox *TxtJLblSep = nullptr, *TxtJLblSz = nullptr;
    ui::UpDown* UpDownTxtJLblSz = nullptr;
    ui::CheckBox *ckJDispDuration = nullptr, *ckJU2Sp = nullptr, *ckJoinedJButtons = nullptr,
                 *ckJFontAutoSize = nullptr, *ckJFontBold = nullptr, *ckJFontItalic = nullptr,
                 *ckJRemLevTrBg = nullptr;
    ui::PictureBox *ColFt = nullptr, *ColFtCB = nullptr, *ColPJ = nullptr, *ColPJF = nullptr,
                   *ColPJAnotherPal = nullptr, *ColJRemLev = nullptr, *ColJRemLevBg = nullptr,
                   *ColJRemLevBgPl = nullptr;

    // Level meters (the number fields Close repairs).
    ui::TextBox *TxtVUPeakDelay = nullptr, *TxtVUMid = nullptr, *TxtVUHi = nullptr;
    ui::UpDown *UpDownVUPeakDelay = nullptr, *UpDownVUMid = nullptr, *UpDownVUHi = nullptr;
    ui::CheckBox* ckTestVU = nullptr;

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

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void buildFrame();
    void buildGeneral(double& top);
    void buildColours(double& top);
    void buildButtons(double& top);
    void buildMeters(double& top);
    void buildOtherTabs();
    void buildBackupRow();
    void connectFrame();
    void connectGeneral();
    void connectColours();
    void connectButtons();
};

// The one dialog, created and loaded (hidden) on first use.
frmSett& Sett();
bool SettLoaded();

// What the dialog needs of windows and routines that live elsewhere; the assembly binds every member.
struct SettingsLinks {
    std::function<void(const std::string& mode)> SwitchDarkMode;
    std::function<void()> ReColorizeBtn;
    std::function<void(QWidget* owner, double left, double top)> showMinimalViewEditor;
    std::function<void()> hideMinimalViewEditor;
    std::function<void()> TmAnnFormat, DTDelay_Change, ListPlayStreams;
    std::function<void()> ShowShortcutList;
    std::function<void()> JingSearch;
    std::function<void()> closeSearchWindow; // the opener's first step
    // The search window's entry box and result lists take the palette list's colours.
    std::function<void(std::int32_t back, std::int32_t fore)> colourSearchWindow;
};
SettingsLinks& settingsLinks();

// The main window's opener of the dialog (F2, the settings button): hides the dialog when it is open,
// else refreshes it, shows it owned by the main window and sets SettingsOpen last.
void OpenSettings();

// F10's selection of the hot-jingle position in the dialog (its handler applies it while open).
void showHotJinglesPos(int index);
// ChangeWindowMode's full-screen box.
void setFullScreenBox(int value);

} // namespace sr::settings
