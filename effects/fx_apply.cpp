// Keeping the rest of the player in step with the editor: the effect text and its marker, the unsaved
// glyph, the close that hands the slot back to normal playback, and the reset of the shown tab.
#include "audio/engine_links.h"
#include "audio/fx_values.h"
#include "audio/slot_captions.h"
#include "audio/slot_stop.h"
#include "audio/slot_transport.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "core/text_utils.h"
#include "core/time_text.h"
#include "core/vb_convert.h"
#include "core/vb_strings.h"
#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/jingle_menu_items.h"
#include "mainwindow/slot_button_view.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "palette/slot_looks.h"
#include "platform/ui/menu.h"

namespace sr::effects {
namespace {

// Carries the editor's state over to the slot and the rest of the player. editText joins the seven
// bands, reverb, tempo, rate and pitch with commas; UpdateJFX stores that text, sets the marker
// and menu tick, and compares the slot with the values remembered at opening to decide on the
// unsaved glyph. OKfx runs the same update before it restores normal playback and hides the form,
// and the window's close box leads there too. resetfx puts the shown tab back to its defaults and
// also ends in UpdateJFX. The field order must match audio::NeutralFXV, because the texts are
// compared as strings.
std::string editText(const frmFX& f, std::int32_t baseFreq) {
    std::string t;
    for (ui::Slider* s : f.sldEQ)
        t += std::to_string(s->Value()) + ",";
    t += std::to_string(f.sldReverb->Value()) + ",";
    t += std::to_string(f.sldTempo[0]->Value()) + ",";
    t += std::to_string(RateForStep(f.sldTempo[1]->Value(), baseFreq)) + ",";
    t += std::to_string(f.sldTempo[2]->Value());
    return t;
}

// Does nothing when the grid has no jingle menu.
void checkFxMenu(const mainwindow::GridState& grid, bool on) {
    if (const mainwindow::JingleMenuItems* m = mainwindow::GridJingleMenu(grid))
        m->mnuFX->setChecked(on);
}

} // namespace

// Joined with "|" into one string to be compared with m_savedFXState, so the order and format here
// must stay the same as when that was recorded.
std::string frmFX::savedState() const {
    const audio::JingleSlot& j = edited();
    return j.FXV + "|" + CStr(j.CueStart) + "|" + CStr(j.StopPos) + "|" + std::to_string(j.FadeOut.load());
}

// Compares values, not actions: a setting that is changed and then put back counts as unchanged.
// Loop points are compared exactly, without tolerance.
bool frmFX::changedSinceOpening() const {
    const audio::JingleSlot& j = edited();
    return savedState() != m_savedFXState || j.Volm != m_savedVolm || j.LoopIn != double(m_savedLoopIn) ||
           j.LoopOut != double(m_savedLoopOut) || j.FadeOut.load() != m_savedFadeOut ||
           j.LogFadeOut != m_savedLogFadeOut || j.LoopFadeOut != m_savedLoopFadeOut ||
           j.AutoDuck != m_savedAutoDuck || j.NoAutomix != m_savedNoAutomix ||
           j.NoTrigDuck != m_savedNoTrigDuck;
}

void frmFX::UpdateJFX() {
    Trap("frmFX.UpdateJFX", [&] {
        const int s = slot();
        audio::JingleSlot& j = edited();
        const std::string fxv = editText(*this, j.BaseFreq);
        // A moved start position lights the marker even when all sliders are neutral.
        const bool neutral = j.CueStart == 0 && fxv == audio::NeutralFXV(j.BaseFreq);
        Installed(context().engineShared.views.buttons)
            .SetMarkerVisible(s, audio::SlotMarker::Effects, !neutral);
        checkFxMenu(context().grid, !neutral);
        // Must come before changedSinceOpening, which reads FXV through savedState; otherwise the
        // glyph would lag one edit behind.
        j.FXV = fxv;
        if (changedSinceOpening())
            ErrDisp("save", false, mainwindow::LangText("mPalToSave"));
        else if (context().paletteFiles.PaletteChanged == 0) {
            MarkButtonEditsSaved(); // back to what it was at opening, with nothing else waiting
            ErrDisp("hide", false, "");
        }
    });
}

// Closes the editor: applies the last state, gives the slot back its normal playback settings,
// remembers the tab and hides the form rather than destroying it.
void frmFX::OKfx() {
    Trap("frmFX.OKfx", [&] {
        FXedit = 0;
        // Stays set until the form is hidden, so that a close request arriving meanwhile does not
        // start OKfx a second time through Form_QueryUnload.
        ExitingFX = true;
        UpdateJFX();
        const int s = slot();
        audio::JingleSlot& j = edited();
        const audio::StreamHandle play = j.play(), source = j.source();
        audio::SetVolume(play, 1.0f);
        // The saved mode has to be back before the test below, which chooses between sequential
        // and normal playback.
        j.Seq = j.SeqSaved;
        if (j.Seq == 1) {
            j.setState(audio::kPlayStarted);
        } else {
            // Outside sequential mode the loop points do not apply: looping follows the slot's
            // Loop setting and the stream runs from 0 to the full source length.
            audio::SetLooping(source, j.Loop == 1);
            audio::SetLoopStart(source, 0);
            audio::SetStreamEnd(source, std::uint64_t(sourceLength()));
        }
        config::Settings& st = playerSettings();
        if (!audio::StreamStopped(play))
            mainwindow::PaintSlotButton(context().grid, s, st.PlayingColor, st.PlayingFColor);
        else // the button's own face (the theme's face for an uncoloured one)
            mainwindow::PaintSlotButton(context().grid, s, context().paletteFiles.looks[s].FaceColor,
                                        context().paletteFiles.looks[s].TextColor);
        if (auto* fxi = mainwindow::GridControls(context().grid).ckFXI) {
            fxi->setBackColor(context().theme.ThemeBackColor);
            fxi->setForeColor(context().theme.ThemeForeColor);
        }
        const int tab = TabFX->Tab();
        st.ActiveFXTab = std::uint8_t(tab);
        cImpulse& srIni = context().run.SRini;
        // -1 matches no tab. If the setting cannot be read or is not a number, the value stays -1
        // and the tab is written; if it already equals the tab, the write is skipped.
        double stored = -1;
        try {
            stored = CDbl(srIni.ReadValue("ActiveFXTab", 0, "Settings", "0"));
        } catch (...) {
        }
        if (stored != tab)
            srIni.WriteValue("ActiveFXTab", 0, "Settings", "", std::to_string(tab));
        TimerPos.setEnabled(false);
        audio::DisableBuffering(play);
        clearPresetBox();
        Hide();
        if (QWidget* main = startup::startupHooks().mainWindow())
            main->activateWindow();
        context().grid.ToolArmed = 0;
        context().grid.edits.FXEditorOpen = 0;
        FXedit = 0;
        ExitingFX = false;
        if (play == 0)
            return; // nothing decodes: the button keeps its error caption
        // Both calculations come before SlotLoaded, which is handed j.Duration.
        audio::EndOffsetCalc(j);
        audio::JDurationCalc(j);
        Installed(context().engineShared.views.buttons)
            .SlotLoaded(s, {audio::LoadResult::Loaded, j.Path, 0, j.Duration});
    });
}

// Acts only on the window's own close box. Setting cancel keeps the form alive, since OKfx just
// hides it; other unload reasons pass through untouched.
void frmFX::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != ui::vbFormControlMenu)
        return;
    cancel = 1;
    if (isVisible() && !ExitingFX)
        OKfx();
}

// Resets only the tab in view, mostly by calling the sliders' double-click handlers, so a slider's
// default is defined in one place.
void frmFX::resetfx() {
    Trap("frmFX.resetfx", [&] {
        switch (TabFX->Tab()) {
        case 0:
            for (int n = 0; n < 7; ++n)
                sldEQ_DblClick(n);
            for (int k = 0; k < 3; ++k)
                sldTempo_DblClick(k);
            sldReverb_DblClick();
            clearPresetBox();
            break;
        case 1: {
            chooseRange(100);
            SlideVolCh_DblClick();
            // The length lock is released before Loop In and Loop Out are reset, so that each can
            // return to its own default.
            ckLinkLILO->setValue(0);
            imgLockLoopLength->setVisible(false);
            sldPos_DblClick();
            sldLI_DblClick();
            sldLO_DblClick();
            sldFadeOut_DblClick();
            audio::JingleSlot& j = edited();
            ckLoopFadeOut->setValue(0);
            j.LoopFadeOut = 0;
            ckLogFadeOut->setValue(0);
            j.LogFadeOut = 0;
            j.FadeAttrib = audio::kFadeAttribLinear;
            SetEndSync(true);
            // The stored stop position becomes 0, while the hidden stop boxes are given the full
            // play length.
            j.StopPos = 0;
            setTriple(StopTxtPosMin, StopTxtPosSec, StopTxtPosCs,
                      WriteTriple(secondsOf(j.play(), double(playLength()))));
            j.FadeOut = 0;
            lblFadeOutVal->setCaption(QStringLiteral("00.0"));
            sldFadeOut->setValue(0);
            break;
        }
        default:
            break;
        }
        // One update after all the changes, for either tab, refreshes the effect text, marker and
        // unsaved glyph.
        UpdateJFX();
    });
}

} // namespace sr::effects
