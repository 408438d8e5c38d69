#pragma once
// frmSett, the settings dialog: four tabs, the scrolled Interface panel, the number fields and every
// option control, each a typed member and named as the program names it (the language texts find it so).
// Loaded once at start (hidden), then only shown and hidden; its controls keep their state in between.
// Every option applies at once while SettingsOpen is 1; Close repairs the number fields, stores them and
// hides the window.
//
// Thread contract: user-interface thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/settings_controls.h"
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
#include "settings/dialog_state.h"
#include "settings/support_tab.h"

namespace sr::midi {
struct MidiContext;
}
namespace sr::audio {
struct EngineState;
}

namespace sr::settings {

class SettingsLinks;

class frmSett : public ui::Form, public mainwindow::SettingsControls {
public:
    // `state` is the one the command that made the dialog handed it; the dialog keeps it while loaded.
    explicit frmSett(DialogState& state);
    // The opener's hand-over to a dialog already loaded (each command that opens it hands its state).
    void hand(DialogState& state) { m_state = &state; }

    // The dialog's own values and what it reaches in the program through them; a handler that runs
    // before the assembly gave one ends the program naming it.
    DialogState& dialog() const { return *m_state; }
    config::Settings& values() const;
    config::RunState& run() const;
    mainwindow::GridState& gridState() const;
    mainwindow::GridTimers& timers() const;
    mainwindow::MainValues& windowValues() const;
    mainwindow::ThemeState& themeState() const;
    mainwindow::DisplayState& display() const;
    audio::EngineState& engine() const;
    startup::StartupHooks& startup() const; // the main window, its layout and texts
    // The engine's graph, settings and links, which the main volume and a new announcement open on.
    audio::EngineShared& engineShared() const;
    SettingsLinks& links() const;
    BackupButtonLinks& backupLinks() const;
    SupportLinks& supportLinks() const;
    // The guard of the guarded option handlers: the dialog is shown and filled (SettingsOpen 1).
    bool dialogOpen() const { return m_state->SettingsOpen != 0; }

    // Its controls are the members of SettingsControls (mainwindow/settings_controls.h).
    ui::Timer TimerCheckAccount{nullptr, 3000, false};
    bool CancelBackup = false;
    std::uint8_t PreFullScreenState = 0;
    std::vector<QWidget*> VUOptions; // the level meters' option rows the "not shown" position hides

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
    DialogState* m_state;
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

// The one dialog, created and loaded (hidden) on first use, handed `state`.
frmSett& Sett(DialogState& state);
// The dialog already loaded: a use before any Sett(state) ends the program naming it.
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
    virtual void showMinimalViewEditor(QWidget* owner, config::Settings& settings,
                                       mainwindow::MainValues& values, double left, double top) = 0;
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
// The main window's opener of the dialog (F2, the settings button): hides the dialog when it is open,
// else refreshes it, shows it owned by the main window and sets SettingsOpen last.
void OpenSettings(DialogState& state);
// The announce file does not open: the dialog shown over the main window with its announce button in red,
// the file choice run and the Audio tab selected.
void OpenSettingsOnAnnounceFile(DialogState& state);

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
void RefreshPresetLists(const mainwindow::MainValues& values);

} // namespace sr::settings
