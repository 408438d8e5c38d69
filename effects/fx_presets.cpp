// Effect presets: FXpresets.ini, one section per preset with the eleven values under "FXP" (item 9 is the
// rate change in tenths of a percent, so a preset suits a jingle of any rate).
#include <QFileInfo>
#include <algorithm>

#include "audio/fx_updates.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/text_utils.h"
#include "core/vb_convert.h"
#include "core/vb_strings.h"
#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/message_box.h"

namespace sr::effects {
namespace {

// The second button, No, is the default, so a stray Enter neither replaces nor deletes a preset.
// Any answer but Yes counts as a refusal.
bool ask(QWidget* owner, const std::string& key, const std::string& name) {
    const QString prompt = QString::fromStdString(mainwindow::LangText(key) + "\r\n" + name);
    return ui::MsgBox(prompt, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbExclamation,
                      QStringLiteral("Stingrack"), owner) == ui::vbYes;
}

} // namespace

// The flag makes the Change and Click handlers return at once, so emptying the box neither applies
// a preset nor touches the add and delete buttons.
void frmFX::clearPresetBox() {
    m_refreshingPresets = true;
    if (cmbFXpreset->ListIndex() >= 0)
        cmbFXpreset->setListIndex(-1);
    cmbFXpreset->setText(QString());
    m_refreshingPresets = false;
}

// Rebuilds the list from the file and ends with an empty box and nothing selected. A caller that
// wants a name shown afterwards has to put it back itself, as btAddFXpreset_Click does.
void frmFX::FXpresetsRefresh() {
    Trap(
        "frmFX.FXpresetsRefresh",
        [&] {
            m_refreshingPresets = true;
            cmbFXpreset->Clear();
            cmbFXpreset->setText(QString());
            m_refreshingPresets = false;
            // The Change handler was held off while the box was emptied, so the buttons are turned
            // off here to match it.
            btAddFXpreset->setEnabled(false);
            btDelFXpreset->setEnabled(false);
            const std::string path = context().run.FXpresetsPath;
            const QFileInfo file(QString::fromStdString(path));
            // A missing or empty file simply means no presets: the box stays empty and both
            // buttons stay off.
            if (!file.exists() || file.size() == 0)
                return;
            cImpulse& ini = presetsFile();
            ini.LoadSectionNames();
            std::vector<std::string> names;
            // Sections are numbered from 1 up to and including the count.
            for (std::int32_t i = 1; i <= ini.SectionCount(); ++i)
                names.push_back(ini.SectionName(i));
            // Letter case is ignored, so "alpha" comes before "Beta", which a plain byte
            // comparison would turn round. Names that compare equal keep their order from the
            // file.
            std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
            });
            lstbox->Clear();
            m_refreshingPresets = true;
            for (const std::string& n : names) {
                lstbox->AddItem(QString::fromStdString(n));
                cmbFXpreset->AddItem(QString::fromStdString(n));
            }
            cmbFXpreset->setListIndex(-1);
            cmbFXpreset->setText(QString());
            m_refreshingPresets = false;
        },
        [&] { m_refreshingPresets = false; });
}

// Typing a name allows saving but does not enable deleting; that takes a preset picked from the
// list or one just saved. An empty box turns both off.
void frmFX::cmbFXpreset_Change() {
    Trap("frmFX.cmbFXpreset_Change", [&] {
        if (m_refreshingPresets)
            return;
        const bool empty = cmbFXpreset->Text().isEmpty();
        btAddFXpreset->setEnabled(!empty);
        if (empty)
            btDelFXpreset->setEnabled(false);
    });
}

// The path is set again on each call, so a changed FXpresetsPath takes effect at the next access.
cImpulse& frmFX::presetsFile() {
    FXpresetsIni.SetFileName(context().run.FXpresetsPath);
    return FXpresetsIni;
}

// Applies a preset: each value moves its slider, sets its label where there is one and goes to the
// stream in the same pass. The positions in the list are fixed: 0 to 6 the bands, 7 the reverb, 8
// the tempo, 9 the rate, 10 the pitch.
void frmFX::cmbFXpreset_Click() {
    Trap("frmFX.cmbFXpreset_Click", [&] {
        if (m_refreshingPresets || cmbFXpreset->ListIndex() < 0)
            return;
        const std::string name = cmbFXpreset->List(cmbFXpreset->ListIndex()).toStdString();
        const std::vector<std::string> parts = Split(presetsFile().ReadValue("FXP", 0, name, ""), ",");
        const int s = slot();
        audio::JingleSlot& j = edited();
        auto item = [&](std::size_t k) {
            // A list that is too short raises the VB subscript error instead of reading past the
            // vector.
            if (k >= parts.size())
                throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
            return int(CInt(parts[k]));
        };
        for (int n = 0; n < 7; ++n) {
            const int v = item(std::size_t(n));
            // The preset holds the slider's own value, whose sign is opposite to the one UpdateFX
            // takes: a stored -6 is passed on as 6.
            sldEQ[std::size_t(n)]->setValue(v);
            audio::UpdateFX(context().engineShared, context().slotTable.arrays.EqFX[std::size_t(s)],
                            std::int16_t(n), std::int16_t(-v));
        }
        // The file can be edited by hand, so the value is held to the slider's range before
        // reverbTo gets it.
        const int reverb = std::clamp(item(7), 0, sldReverb->Max());
        sldReverb->setValue(reverb);
        reverbTo(reverb);
        const int tempo = item(8);
        lblTempoVal->setCaption(QString::fromStdString(Signed(tempo)) + " %");
        sldTempo[0]->setValue(tempo);
        audio::UpdateTempo(j.play(), 0, tempo);
        const int rateStep = item(9);
        lblSamplerateValPercent->setCaption(QString::fromStdString(RatePercentText(rateStep * 0.1)));
        sldTempo[1]->setValue(rateStep);
        // The same step gives a different rate for each file: step 50 shows "+5.0 %" and means
        // 46305 Hz for a base of 44100 and 50400 Hz for 48000.
        const std::int32_t rate = RateForStep(rateStep, j.BaseFreq);
        lblSamplerateVal->setCaption(QString::number(rate) + " Hz");
        audio::UpdateTempo(j.play(), 1, rate);
        const int pitch = item(10);
        lblPitchVal->setCaption(QString::fromStdString(Signed(pitch)) + " " +
                                QString::fromStdString(mainwindow::LangText("fxlblSemitones")));
        sldTempo[2]->setValue(pitch);
        audio::UpdateTempo(j.play(), 2, pitch);
        btAddFXpreset->setEnabled(true);
        btDelFXpreset->setEnabled(true);
        UpdateJFX();
    });
}

void frmFX::btAddFXpreset_Click() {
    Trap("frmFX.btAddFXpreset_Click", [&] {
        // The values are joined in the order cmbFXpreset_Click reads them back by position. A new
        // value can only go at the end, or the presets already in the file would be misread.
        std::string values;
        for (ui::Slider* s : sldEQ)
            values += std::to_string(s->Value()) + ",";
        values += std::to_string(sldReverb->Value()) + "," + std::to_string(sldTempo[0]->Value()) + "," +
                  std::to_string(sldTempo[1]->Value()) + "," + std::to_string(sldTempo[2]->Value());
        const std::string name = cmbFXpreset->Text().toStdString();
        // An empty name ends quietly. ValidPresetName refuses it too, so without this return the
        // bad-name message would appear.
        if (name.empty())
            return;
        if (!ValidPresetName(name)) {
            ui::MsgBox(QString::fromStdString(mainwindow::LangText("fxMsPresetNameBad")),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Stingrack"), this);
            return;
        }
        // Section names do not tell letter case apart, so neither does the question.
        bool exists = false;
        for (int i = 0; i < cmbFXpreset->ListCount(); ++i)
            exists = exists ||
                     cmbFXpreset->List(i).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
        if (exists && !ask(this, "fxMsrp", name))
            return;
        cImpulse& ini = presetsFile();
        // The old section is removed whole, so nothing of it remains beside the new value.
        ini.DeleteSection(name);
        ini.WriteValue("FXP", 0, name, "", values);
        FXpresetsRefresh();
        // The refresh has emptied the box and turned both buttons off, so the name and the delete
        // button are restored after it.
        cmbFXpreset->setText(QString::fromStdString(name));
        btDelFXpreset->setEnabled(true);
    });
}

void frmFX::btDelFXpreset_Click() {
    Trap("frmFX.btDelFXpreset_Click", [&] {
        // The name comes from the text of the box, not from the selected entry.
        const std::string name = cmbFXpreset->Text().toStdString();
        if (name.empty() || !ask(this, "fxMsdp", name))
            return;
        presetsFile().DeleteSection(name);
        FXpresetsRefresh();
    });
}

} // namespace sr::effects
