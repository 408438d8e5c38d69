// The live effect controls: each slider, box and volume button acts at once on the jingle's play stream
// and on the slot record.
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/error_trap.h"
#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/colour.h"

namespace sr::effects {
namespace {

// Each handler here runs its body through a trap labelled with its own name, and finds its slot
// and effect handle from the slot number the window shows. Equaliser, tempo and reverb changes go
// to the engine and the caption, then end in effectsTail, which drops the preset choice before
// UpdateJFX. Volume and fade-out changes store their value in the slot and call UpdateJFX
// directly. Most flag boxes write straight to the slot, but only while FXedit is not 0. Double
// clicks put a slider back to its neutral value and apply that value themselves.
template <class F> void trapped(const char* site, F f) {
    Trap(std::string("frmFX.") + site, [&] { f(); });
}

} // namespace

// Once a slider has moved, the chosen preset no longer describes the sound, so its box is cleared
// and both preset buttons go off before the update. Volume and fade-out skip this step and leave
// the preset choice alone.
void frmFX::effectsTail() {
    clearPresetBox();
    btAddFXpreset->setEnabled(false);
    btDelFXpreset->setEnabled(false);
    UpdateJFX();
}

void frmFX::sldEQ_Scroll(int band, int value) {
    trapped("sldEQ_Scroll", [&] {
        // The slider counts the opposite way to the value sent: a slider at -6 sends 6 to the
        // band, and 6 sends -6.
        audio::UpdateFX(context().engineShared, context().slotTable.arrays.EqFX[std::size_t(slot())],
                        std::int16_t(band), std::int16_t(-value));
        effectsTail();
    });
}

void frmFX::sldEQ_DblClick(int band) {
    trapped("sldEQ_DblClick", [&] {
        sldEQ[std::size_t(band)]->setValue(0);
        // The zero is sent here as well as set on the slider, so the reset doesn't depend on
        // setValue raising Scroll.
        audio::UpdateFX(context().engineShared, context().slotTable.arrays.EqFX[std::size_t(slot())],
                        std::int16_t(band), 0);
        effectsTail();
    });
}

// Index 0 is tempo in percent, 1 is the sample rate and 2 is pitch in semitones. Each case sets
// its caption and passes UpdateTempo the same index.
void frmFX::sldTempo_Scroll(int index, int value) {
    trapped("sldTempo_Scroll", [&] {
        audio::JingleSlot& j = edited();
        switch (index) {
        case 0:
            lblTempoVal->setCaption(QString::fromStdString(Signed(value)) + " %");
            audio::UpdateTempo(j.play(), 0, value);
            break;
        case 1: {
            // This slider moves in tenths of a percent, so 25 shows as 2.5 percent. The engine
            // gets a rate in Hz worked out from BaseFreq, not the step itself.
            lblSamplerateValPercent->setCaption(QString::fromStdString(RatePercentText(value * 0.1)));
            const std::int32_t rate = RateForStep(value, j.BaseFreq);
            lblSamplerateVal->setCaption(QString::number(rate) + " Hz");
            audio::UpdateTempo(j.play(), 1, rate);
            break;
        }
        case 2:
            lblPitchVal->setCaption(QString::fromStdString(Signed(value)) + " " +
                                    QString::fromStdString(mainwindow::LangText("fxlblSemitones")));
            audio::UpdateTempo(j.play(), 2, value);
            break;
        default:
            // This leaves the lambda before effectsTail, so an unknown index keeps the preset
            // choice.
            return;
        }
        effectsTail();
    });
}

void frmFX::sldTempo_DblClick(int index) {
    trapped("sldTempo_DblClick", [&] {
        audio::JingleSlot& j = edited();
        // The index picks the slider before the switch looks at it, so it has to be 0, 1 or 2.
        sldTempo[std::size_t(index)]->setValue(0);
        switch (index) {
        case 0:
            lblTempoVal->setCaption(QStringLiteral("0 %"));
            audio::UpdateTempo(j.play(), 0, 0);
            break;
        case 1:
            lblSamplerateVal->setCaption(QString::number(j.BaseFreq) + " Hz");
            lblSamplerateValPercent->setCaption(QString::fromStdString(RatePercentText(0)));
            // Neutral for the rate is BaseFreq, not 0, because this call takes a rate in Hz and
            // not an offset.
            audio::UpdateTempo(j.play(), 1, j.BaseFreq);
            break;
        case 2:
            lblPitchVal->setCaption("0 " + QString::fromStdString(mainwindow::LangText("fxlblSemitones")));
            audio::UpdateTempo(j.play(), 2, 0);
            break;
        default:
            return;
        }
        effectsTail();
    });
}

// Time first, then the mix: the reverb refuses a whole set with one value out of its range. The mix is
// kept within the reverb's range, so a short reverb never keeps the mix of the one before.
void frmFX::reverbTo(int value) {
    // The slider and its double click both come through here, and both call effectsTail
    // afterwards.
    audio::JingleSlot& j = edited();
    const audio::EffectHandle fx = context().slotTable.arrays.ReverbFX[std::size_t(slot())];
    audio::SetReverb(context().engineShared.fxParameters, fx, float(value), float(ReverbMixInRange(value)));
    audio::SetReverbTail(j.play(), value);
    j.ReverbTail = value; // a stop lets the reverb ring this long
    lblReverbVal->setCaption(
        QString::fromStdString(ReverbText(value, mainwindow::LangText("fxlblReverbUnit"))));
}

void frmFX::sldReverb_Scroll(int value) {
    trapped("sldReverb_Scroll", [&] {
        reverbTo(value);
        effectsTail();
    });
}

void frmFX::sldReverb_DblClick() {
    trapped("sldReverb_DblClick", [&] {
        sldReverb->setValue(0);
        reverbTo(0);
        effectsTail();
    });
}

void frmFX::SlideVolCh_Scroll(int value) {
    trapped("SlideVolCh_Scroll", [&] {
        // Red sits in the low byte, so 0x0000FF is red. The test is strict: with m_maxVolm at 120,
        // a volume of 120 keeps the normal face and 121 turns the button red.
        const std::int32_t want = m_maxVolm < value ? 0x0000FF : std::int32_t(ui::vbButtonFace);
        if (btMaxVol->BackColor() != ui::OleColor(want))
            btMaxVol->setBackColor(want);
        lblVolVal->setCaption(QString::number(value) + " %");
        audio::UpdateVol(context().engineShared.fxParameters,
                         context().slotTable.arrays.VolFX[std::size_t(slot())], std::int16_t(value));
        edited().Volm = value;
        UpdateJFX();
    });
}

void frmFX::SlideVolCh_DblClick() {
    trapped("SlideVolCh_DblClick", [&] {
        SlideVolCh->setValue(100);
        // Passing 100 through the scroll handler keeps the button colour, caption, effect and slot
        // in step.
        SlideVolCh_Scroll(100);
    });
}

void frmFX::chooseRange(int range) {
    // The text has the same form that cmbRange_Click reads back: "150 %" loses its sign and spaces
    // and becomes 150.
    cmbRange->setText(QString::number(range) + " %");
    SlideVolCh->setMax(range);
}

void frmFX::cmbRange_Click() {
    trapped("cmbRange_Click", [&] { SlideVolCh->setMax(cmbRange->Text().remove('%').trimmed().toInt()); });
}

void frmFX::btMaxVol_Click() {
    trapped("btMaxVol_Click", [&] {
        // Until the measurement ends, m_maxVolm is only the 100 that Fill put there, so there is
        // no measured value to apply.
        if (m_peakPending)
            return;
        const int range = RangeForVolume(m_maxVolm);
        // The range is widened before the slider is set. A result of 0 means no range was found
        // for this volume, and 100 is used.
        chooseRange(range == 0 ? 100 : range);
        if (btMaxVol->BackColor() != ui::vbButtonFace)
            btMaxVol->setBackColor(ui::vbButtonFace);
        // The slider stops at its own maximum, while the caption, the effect and the slot get
        // m_maxVolm in full.
        SlideVolCh->setValue(std::min<int>(m_maxVolm, SlideVolCh->Max()));
        lblVolVal->setCaption(QString::number(m_maxVolm) + " %");
        audio::UpdateVol(context().engineShared.fxParameters,
                         context().slotTable.arrays.VolFX[std::size_t(slot())], m_maxVolm);
        edited().Volm = m_maxVolm;
        UpdateJFX();
    });
}

void frmFX::sldFadeOut_Scroll(int value) {
    trapped("sldFadeOut_Scroll", [&] {
        // One slider step is 100 units of FadeOut, so 25 stores 2500. The field has 16 bits, so
        // the value has to stay at 327 or below.
        edited().FadeOut = std::int16_t(value * 100);
        lblFadeOutVal->setCaption(QString::fromStdString(FadeText(value * 100)));
        UpdateJFX();
    });
}

void frmFX::sldFadeOut_DblClick() {
    trapped("sldFadeOut_DblClick", [&] {
        edited().FadeOut = 0;
        lblFadeOutVal->setCaption(QStringLiteral("00.0"));
        sldFadeOut->setValue(0);
        UpdateJFX();
    });
}

void frmFX::ckLogFadeOut_Click() {
    trapped("ckLogFadeOut_Click", [&] {
        // Fill loads the boxes while FXedit is 0, and a click raised by that must not write back
        // to the slot.
        if (FXedit == 0)
            return;
        audio::JingleSlot& j = edited();
        const bool on = ckLogFadeOut->Value() == 1;
        j.LogFadeOut = on ? 1 : 0;
        // FadeAttrib follows LogFadeOut, so the two have to be changed together.
        j.FadeAttrib = on ? audio::kFadeAttribLog : audio::kFadeAttribLinear;
    });
}

void frmFX::ckLoopFadeOut_Click() {
    trapped("ckLoopFadeOut_Click", [&] {
        if (FXedit != 0)
            edited().LoopFadeOut = ckLoopFadeOut->Value() == 1 ? 1 : 0;
    });
}

void frmFX::ckAutoDuck_Click() {
    trapped("ckAutoDuck_Click", [&] {
        const bool on = ckAutoDuck->Value() == 1;
        // Off is stored as 2, not 0. Only this write waits for FXedit; the lock on the other box
        // below is applied either way.
        if (FXedit != 0)
            edited().AutoDuck = on ? 1 : 2;
        if (on) {
            // Auto duck forces the second box on and locks it. Switching it off unlocks that box
            // but leaves its tick as it was.
            ckNoTrigDuck->setValue(1);
            ckNoTrigDuck->setEnabled(false);
        } else {
            ckNoTrigDuck->setEnabled(true);
        }
    });
}

void frmFX::ckNoTrigDuck_Click() {
    trapped("ckNoTrigDuck_Click", [&] {
        if (FXedit != 0)
            edited().NoTrigDuck = ckNoTrigDuck->Value() == 1 ? 1 : 0;
    });
}

void frmFX::ckNoAutomix_Click() {
    trapped("ckNoAutomix_Click", [&] {
        if (FXedit != 0)
            edited().NoAutomix = ckNoAutomix->Value() == 1 ? 1 : 0;
    });
}

void frmFX::ckLinkLILO_Click() {
    // No FXedit test is needed, since this changes only the lock picture and nothing in the slot.
    trapped("ckLinkLILO_Click", [&] { imgLockLoopLength->setVisible(ckLinkLILO->Value() == 1); });
}

} // namespace sr::effects
