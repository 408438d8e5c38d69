#pragma once
// frmFX, the effects editor: one jingle slot at a time, edited in place. Tab 0 holds the equaliser,
// tempo, rate, pitch, reverb and the effect presets; tab 1 the volume, the start and stop positions, the
// fade-out, the ducking and auto-mix flags and the loop points of sequential mode. The wide button on top
// previews the jingle. Every control is named as the program names it, so texts and tests find it.
// Loaded once, then filled by clFXSet and hidden again by the close.
//
// Thread contract: user-interface thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/engine_types.h"
#include "audio/jingle_slot.h"
#include "core/cimpulse.h"
#include "effects/fx_rules.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/timer.h"
#include "platform/ui/up_down.h"

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config
namespace sr::audio {
struct EngineState;
struct EngineShared;
} // namespace sr::audio
namespace sr::mainwindow {
struct GridState;
struct ThemeState;
} // namespace sr::mainwindow
namespace sr::palette {
struct PaletteFileState;
}

namespace sr::effects {

// The program's state objects the editor acts on: app/ builds the program's one beside the objects it
// names, a test from its own; the opening and the start-up fill hand it to the window.
struct FxContext {
    audio::SlotTable& slotTable;             // the edited jingle and its effect handles
    const audio::EngineState& engine;        // the quick fade before a stop or a jump
    mainwindow::GridState& grid;             // the armed tool, the slot edited, whether the editor is open
    const mainwindow::ThemeState& theme;     // the effects tool's face after the close
    palette::PaletteFileState& paletteFiles; // whether the open palette waits unsaved
    config::RunState& run;                   // sr.ini (the stored tab) and the presets file's path
    audio::EngineShared& engineShared;       // the effects' records, the button view and the links
};

// Width (twips) of the ":" and "." of the position display: their icon-font glyphs at 22 points need it.
inline constexpr double kSeparatorWidth = 150;

// One of the three time triples of tab 1 (the selected position, loop in, loop out).
struct TimeBoxes {
    ui::TextBox *min = nullptr, *sec = nullptr, *cs = nullptr;
    ui::UpDown *upMin = nullptr, *upSec = nullptr, *upCs = nullptr;
    TimeTriple read() const;
    void write(const TimeTriple& t) const;
};

class frmFX : public ui::Form {
public:
    frmFX();
    ~frmFX() override;

    // Top area.
    ui::lvButtons_H* ckPlay = nullptr;
    ui::Slider* SlidePos = nullptr;
    ui::PictureBox* Picture1 = nullptr;
    std::array<ui::Label*, 7> digits{}; // TxtPosMinValC ... TxtPosCsValU
    ui::Label *lblPosMinVal = nullptr, *lblPosSecVal = nullptr;
    ui::Timer TimerPos{nullptr, 16, false};
    ui::SSTab* TabFX = nullptr;

    // Tab 0.
    std::array<ui::Slider*, 7> sldEQ{};
    std::array<ui::Label*, 7> lblEQ{}, lblEQV{};
    std::array<ui::Slider*, 3> sldTempo{};
    ui::Slider* sldReverb = nullptr;
    ui::Label *lblTempoVal = nullptr, *lblSamplerateVal = nullptr, *lblSamplerateValPercent = nullptr,
              *lblPitchVal = nullptr, *lblReverbVal = nullptr, *lblTempo = nullptr, *lblSampleRate = nullptr,
              *lblPitch = nullptr, *lblReverb = nullptr, *lblFXpreset = nullptr;
    ui::ComboBox* cmbFXpreset = nullptr;
    ui::lvButtons_H *btAddFXpreset = nullptr, *btDelFXpreset = nullptr, *btReset = nullptr, *btOK = nullptr;
    ui::ListBox* lstbox = nullptr;

    // Tab 1.
    ui::Label *lblVol = nullptr, *lblVolVal = nullptr, *lblVolRange = nullptr;
    ui::Slider* SlideVolCh = nullptr;
    ui::ComboBox* cmbRange = nullptr;
    ui::lvButtons_H* btMaxVol = nullptr;
    ui::CheckBox *ckAutoDuck = nullptr, *ckNoTrigDuck = nullptr, *ckNoAutomix = nullptr;
    std::array<ui::OptionButton*, 2> optStartEnd{};
    ui::Slider* sldPos = nullptr;
    ui::lvButtons_H* PlayFromStart = nullptr;
    TimeBoxes pos, li, lo;
    ui::Label *lblPosMin = nullptr, *lblPosSec = nullptr, *lblPosCs = nullptr, *lblFadeOut = nullptr,
              *lblFadeOutVal = nullptr, *lblFadeOutUnit = nullptr;
    ui::Slider* sldFadeOut = nullptr;
    ui::CheckBox *ckLogFadeOut = nullptr, *ckLoopFadeOut = nullptr, *ckLinkLILO = nullptr;
    ui::Label *lblSeqMod = nullptr, *lblSeqModNotice = nullptr, *lblLI = nullptr, *lblLO = nullptr,
              *lblSeqMin = nullptr, *lblSeqSec = nullptr, *lblSeqCs = nullptr, *lblLDurMin = nullptr,
              *lblLDurSec = nullptr, *lblLDurCs = nullptr, *imgLockLoopLength = nullptr;
    ui::lvButtons_H *btCopyStartPos = nullptr, *PlayFromLoopIn = nullptr, *TestLoopOut = nullptr;
    ui::Slider *sldLI = nullptr, *sldLO = nullptr;
    ui::lvButtons_H *btResetBis = nullptr, *btOKBis = nullptr;

    // Out of view.
    ui::TextBox *StartTxtPosMin = nullptr, *StartTxtPosSec = nullptr, *StartTxtPosCs = nullptr,
                *StopTxtPosMin = nullptr, *StopTxtPosSec = nullptr, *StopTxtPosCs = nullptr;
    ui::Label* JID = nullptr;

    // Window values.
    std::uint8_t FXedit = 0;
    bool ExitingFX = false;
    double MinLoopLength = 0.01; // seconds: the shortest loop the positions allow
    std::uint8_t PositionSwitching = 0, LoopOutTestArmed = 0;

    // Filling and closing. Fill is the whole opening but the modal show; false when nothing opens. The
    // window keeps `context` and `settings` (the player's, app/'s one object) for its handlers while it is
    // open.
    bool Fill(const FxContext& context, config::Settings& settings, int slot);
    void OKfx();
    void resetfx();
    void UpdateJFX();
    void FXpresetsRefresh();
    void SeqView(bool visible);
    void UpdateLoopDuration(int slot);
    // The start-up fill: thumbs, the notice over the heading, the stored tab, the preset list.
    void FillOnStart(const FxContext& context, config::Settings& settings);
    // Whether a fill handed the window its state.
    bool handed() const { return m_context != nullptr; }
    // The gain the engine's equaliser update left in a band, shown in the band's label.
    void ShowEqGain(int band, float gain);

    // Live effect controls.
    void sldEQ_Scroll(int band, int value);
    void sldEQ_DblClick(int band);
    void sldTempo_Scroll(int index, int value);
    void sldTempo_DblClick(int index);
    void sldReverb_Scroll(int value);
    void sldReverb_DblClick();
    void SlideVolCh_Scroll(int value);
    void SlideVolCh_DblClick();
    void cmbRange_Click();
    void btMaxVol_Click();
    void sldFadeOut_Scroll(int value);
    void sldFadeOut_DblClick();
    void ckLogFadeOut_Click();
    void ckLoopFadeOut_Click();
    void ckAutoDuck_Click();
    void ckNoTrigDuck_Click();
    void ckNoAutomix_Click();
    void ckLinkLILO_Click();

    // Presets.
    void cmbFXpreset_Change();
    void cmbFXpreset_Click();
    void btAddFXpreset_Click();
    void btDelFXpreset_Click();
    // FXpresets.ini; each use binds it to the path start-up recorded.
    cImpulse FXpresetsIni;

    // Preview.
    void Play();
    void PlayFromStart_Click();
    void PlayFromLoopIn_Click();
    void TestLoopOut_Click();
    void SlidePos_Scroll(int value);
    void optStartEnd_Click(int index);
    void btCopyStartPos_MouseDown();
    void TimerPos_Timer();

    // Positions and loop points.
    void checktimecue();
    void SetEndSync(bool toEnd);
    void sldPos_DblClick();
    void sldPos_Scroll(int value);
    void checktimeLI();
    void checktimeLO();
    void sldLI_DblClick();
    void sldLO_DblClick();
    void sldLI_Scroll(int value);
    void sldLO_Scroll(int value);

    // The edited slot (the number in JID).
    int slot() const;
    audio::JingleSlot& edited() const;
    // The peak measurement of the open jingle is still running.
    bool peakPending() const { return m_peakPending; }

protected:
    void Form_Load() override;
    // The window manager's close works as Close does: the window stays loaded.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    void placeLoopIn(double in, double length, bool shown);
    void placeLoopOut(double out, double length, bool shown);
    void buildTop();
    void buildEffectsTab();
    void buildVolumeTab();
    void connectHandlers();
    void connectTimeBoxes(TimeBoxes& boxes, int triple);
    void effectsTail();
    void clearPresetBox();
    cImpulse& presetsFile();
    void stoppedColour();
    void showPlaying();
    void quickFade(std::function<void()> then);
    void armStopSync();
    void removeStopSync();
    void showDigits(double seconds);
    void setTriple(ui::TextBox* min, ui::TextBox* sec, ui::TextBox* cs, const TimeTriple& t);
    void measurePeak(const std::string& path);
    void applyPeak(double peakPercent);
    void reverbTo(int value);
    void chooseRange(int range);
    bool changedSinceOpening() const;
    std::string savedState() const;
    std::int64_t sourceLength() const;
    std::int64_t playLength() const;
    std::int64_t bytesOf(audio::StreamHandle stream, double seconds) const;
    double secondsOf(audio::StreamHandle stream, double bytes) const;

    // Opening record.
    std::string m_savedFXState;
    double m_savedVolm = 0;
    std::int64_t m_savedLoopIn = 0, m_savedLoopOut = 0;
    std::int32_t m_savedFadeOut = 0;
    std::uint8_t m_savedLogFadeOut = 0, m_savedLoopFadeOut = 0, m_savedAutoDuck = 0, m_savedNoAutomix = 0,
                 m_savedNoTrigDuck = 0;
    std::int64_t m_editJingleLength = 0;
    std::int16_t m_maxVolm = 100;
    double m_jinglePeakPct = 100;
    bool m_peakPending = false;
    std::shared_ptr<std::atomic<bool>> m_peakCancel; // set to end the running measurement
    bool m_refreshingPresets = false; // the preset list is refilled: its selection changes apply nothing
    bool m_quietOptions = false;      // the fill selects the start option itself
    bool m_inCueCheck = false;        // the check's own box writes do not run it again
    std::uint64_t m_session = 0;      // counts openings, so a late peak result finds its own opening
    audio::SyncHandle m_stopSync = 0; // the pending one-time stop sync on the play stream
    audio::StreamHandle m_stopSyncStream = 0;

private:
    // The settings the last fill was handed (PlayingColor, PlayingFColor, ActiveFXTab).
    config::Settings& playerSettings() const;
    config::Settings* m_settings = nullptr;
    // The state the last fill was handed.
    const FxContext& context() const;
    const FxContext* m_context = nullptr;
};

// The one editor window, loaded on first use.
frmFX& FX();
bool FXLoaded();
// The editor reads its presets afresh when it opens; an open one (filled at least once) lists them now.
void FXpresetsRefreshOpen();

// The entry the jingle tools and the context menu call.
void clFXSet(const FxContext& context, config::Settings& settings, int slot);

} // namespace sr::effects
