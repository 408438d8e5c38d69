#pragma once
// frmMixer, the audio-devices window: the main and auxiliary output devices and their volumes, the live
// input with its switch, device and two volumes, the internal mixers' rate, whether devices are remembered
// by list position or by name, the single-output mode, and the talk-over and auto-ducking values, on a
// scrolled panel. Loaded and filled once at start-up, then only shown (from the settings dialog's devices
// button) and hidden (its Close button, which reopens the settings dialog).
//
// The device handlers act only while the window is open (MixerOpen 1), so the fill, which selects list
// entries and ticks boxes, changes no device.
//
// Thread contract: user-interface thread only.
#include <array>
#include <functional>
#include <string>

#include "audio/engine_links.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/timer.h"
#include "platform/ui/uc_scrollbar.h"

namespace sr::config {
struct Settings;
}

namespace sr::live {

struct LiveSourceState;

class frmMixer : public ui::Form {
public:
    // The window of `state` (Mixer makes it): the settings, the device graph, the open flag and the
    // settings dialog it reaches are those of `state`.
    explicit frmMixer(LiveSourceState& state);

    ui::PictureBox *picIntContainer = nullptr, *picIntFrame = nullptr, *picFocus = nullptr;
    ui::ucScrollbar* ucScrollbarV = nullptr;
    ui::CheckBox* ckDeviceSingle = nullptr;
    ui::Frame *frmOutputs = nullptr, *frmInput = nullptr, *frmMixerFreq = nullptr, *frmSavDevBy = nullptr,
              *frmAutoDuck = nullptr;
    std::array<ui::Label*, 2> lblDevice{}, lblVol{}, lblVolDeviceVal{}, lblVolIn{}, lblVolDeviceInVal{},
        lblDuration{};
    std::array<ui::ComboBox*, 2> cmbDev{};
    std::array<ui::Slider*, 2> SlideVolDevice{}, SlideVolIn{};
    ui::CheckBox *ckInputEnable = nullptr, *ckVolInLink = nullptr;
    ui::Label* lblDeviceIn = nullptr;
    ui::ComboBox *cmbInDev = nullptr, *cmbFreq = nullptr, *cmbAutoDuckMode = nullptr;
    ui::Label *lblHz = nullptr, *lblFreqChg = nullptr, *lblSavDevBy = nullptr;
    std::array<ui::OptionButton*, 2> optDevBy{};
    ui::Label *lblTalkOver = nullptr, *lblThreshold = nullptr, *lblTOThresh = nullptr, *lblRelease = nullptr,
              *lblTORelease = nullptr, *lblOtherSources = nullptr, *lblAutoDuckMode = nullptr,
              *lblFadeOutSpeed = nullptr, *lblFadeOutSpeedVal = nullptr, *lblFadeInSpeed = nullptr,
              *lblFadeInSpeedVal = nullptr, *lblFadeInAdvance = nullptr, *lblFadeInAdvanceVal = nullptr,
              *lblAttn = nullptr, *lblAttnVol = nullptr, *lblAudioDev = nullptr;
    ui::Slider *SlideTOThresh = nullptr, *SlideTORelease = nullptr, *SlideFadeOutSpeed = nullptr,
               *SlideFadeInSpeed = nullptr, *SlideFadeInAdvance = nullptr, *SlideAttnVol = nullptr;
    ui::lvButtons_H* btOK = nullptr;
    ui::Timer Timer1{nullptr, 500, false};
    // True while the engine fills the device lists: what it selects there is no user's choice.
    bool engineFilling = false;

    // Handlers (the controls' events call them; tests call them directly).
    void cmbDev_Click(int i);
    void SlideVolDevice_Scroll(int i, int position);
    void SlideVolDevice_DblClick(int i);
    void ckInputEnable_Click();
    void cmbInDev_Click();
    void SlideVolIn_Scroll(int i, int position);
    void SlideVolIn_DblClick(int i);
    void ckVolInLink_Click();
    void cmbFreq_Click();
    void ckDeviceSingle_Click();
    void optDevBy_Click(int k);
    void cmbAutoDuckMode_Click();
    void btOK_Click();
    void Timer1_Timer();
    void ucScrollbarV_Change();
    void SetPicFocus();

    // The window fill of start-up: frames stacked, controls from the settings values, lists locked.
    void Fill();
    // The main-device slider and its label at `percent` (the settings dialog and MIDI move it).
    void ShowMainVolume(int percent);

protected:
    void Form_Load() override;

private:
    void build();
    void connectControls();
    void restartNotice(const std::string& text);
    config::Settings& S() const;
    bool mixerOpen() const;
    // A user's choice in a device list or option: only while the window is open.
    bool userChoice() const;
    LiveSourceState& m_live;
    bool m_puttingBack = false; // a device list set back after a refused choice
};

// The window of `state`, created on first use.
frmMixer& Mixer(LiveSourceState& state);

// What the window reaches beyond the live sources; the program implements it.
class MixerLinks {
public:
    virtual ~MixerLinks() = default;
    // The settings window, the owner of this one.
    virtual QWidget* settingsWindow() = 0;
    // The settings dialog's main-volume slider and its label.
    virtual void showSettingsVolume(int percent) = 0;
    // The player's settings the window shows and changes (devices, volumes, single-output mode, the
    // talk-over and ducking values): app/'s one object.
    virtual config::Settings& playerSettings() = 0;
    // The microphone's TimerTOrelease: the release interval set here, started when the input goes off.
    virtual ui::Timer& TimerTOrelease() = 0;
};
// The settings dialog's devices button: `state`'s window shown modeless, owned by the settings window,
// top-most by AlwaysOnTop (the console above it again), MixerOpen 1, the focus on picFocus, Timer1 on.
void ShowMixer(LiveSourceState& state);

// The device lists as the engine fills them: the window's cmbDev, cmbInDev and optDevBy, of `state`.
class MixerDeviceLists : public audio::DeviceListView {
public:
    explicit MixerDeviceLists(LiveSourceState& state) : m_live(state) {}
    void Clear(List list) override;
    void Add(List list, const std::string& text) override;
    void AddNoDevice(List list) override;
    int Count(List list) const override;
    std::string Text(List list, int index) const override;
    void Select(List list, int index) override;
    void SetRememberByName(bool byName) override;

private:
    ui::ComboBox* listOf(List list) const;
    LiveSourceState& m_live;
};

// The sample-rate list's entries; a rate outside it is shown as 44100.
inline constexpr std::array<int, 5> kMixerRates{11025, 22050, 44100, 48000, 96000};
// The ducking modes' names while the language table has given none: by level, by time.
inline constexpr const char* kAutoDuckModes = "Ducking by level,Ducking by time";

} // namespace sr::live
