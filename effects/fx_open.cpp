// Opening the editor on a slot: the fill of every control from the slot, the peak measurement, the
// loop-and-sequence view and the window's own load and start-up fill.
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "audio/engine_links.h"
#include "audio/fx_values.h"
#include "audio/slot_captions.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "core/vb_convert.h"
#include "core/vb_strings.h"
#include "core/widgets/window_utils.h"
#include "effects/frm_fx.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "palette/palette_links.h"
#include "palette/palette_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/colour.h"

namespace sr::effects {
namespace {

// clFXSet fills the window from one slot and shows it modally only if Fill succeeds. Fill writes
// the slot number into the JID caption, and slot, edited and the length helpers all read it from
// there, so the caption has to be set before they are used. FXedit stays 0 during the fill, which
// keeps the guarded handlers from writing back, and becomes 1 near the end. The peak is measured
// on a pool thread and comes back through a queued call to applyPeak, which runs only if the
// window still exists and no later opening has begun.
std::int32_t colourOf(const std::string& btnCol) {
    if (btnCol == "vbButtonFace" || btnCol.empty())
        return std::int32_t(ui::vbButtonFace);
    const mainwindow::RGBColor c = mainwindow::HexToRGB(btnCol);
    // Red goes in the low byte: R 255, G 128, B 0 gives 255 + 128 * 256 = 33023.
    return c.R | (c.G << 8) | (c.B << 16);
}

void rangeSlider(ui::Slider* s, int min, int max) {
    // Passing through 0 to 1 drops the old limits, so the new ones are applied from a known range.
    // For -12 to 12 the steps are 0 to 1, 0 to 12, then -12 to 12. The new minimum comes last.
    s->setMin(0);
    s->setMax(1);
    s->setMax(max);
    s->setMin(min);
}

} // namespace

TimeTriple TimeBoxes::read() const {
    return {min->Text().toStdString(), sec->Text().toStdString(), cs->Text().toStdString()};
}

void TimeBoxes::write(const TimeTriple& t) const {
    // A box rewritten while it is typed into keeps the caret as far from its end as it was, so the next
    // digit lands where the user typed.
    for (const auto& [box, text] : {std::pair{min, &t.min}, {sec, &t.sec}, {cs, &t.cs}}) {
        // With "5" and the caret behind it the distance is 0, so after the text becomes "05" the
        // caret lands at 2.
        const int fromEnd = int(box->Text().size()) - box->SelStart();
        const QString now = QString::fromStdString(*text);
        // A check that writes back the same numbers leaves the box alone, so its caret and
        // selection stay.
        if (now == box->Text())
            continue;
        box->setText(now);
        box->setSelStart(int(now.size()) - fromEnd);
    }
}

frmFX& FX() {
    return ui::form<frmFX>();
}

bool FXLoaded() {
    return ui::formLoaded<frmFX>();
}

void FXpresetsRefreshOpen() {
    // The loaded test comes first, so FX() is called only for a window that is already loaded.
    if (FXLoaded() && FX().handed())
        FX().FXpresetsRefresh();
}

void clFXSet(const FxContext& context, config::Settings& settings, int slot) {
    frmFX& f = FX();
    // Fill returns false for a bad slot number, an empty path, a missing file or a trapped error.
    // The window is then not shown.
    if (!f.Fill(context, settings, slot))
        return;
    f.Show(ui::vbModal, startup::startupHooks().mainWindow());
}

config::Settings& frmFX::playerSettings() const {
    // Only pointers are stored, set by FillOnStart or Fill, so the settings and the context must
    // outlive their use by this window.
    return Handed(m_settings);
}

const FxContext& frmFX::context() const {
    return Handed(m_context);
}

int frmFX::slot() const {
    bool ok = false;
    const int s = JID->Caption().toInt(&ok);
    // The caption is the only record of the slot number, so it is checked on each read. Text that
    // is no number, or a number outside 0 to kSlotCount - 1, throws before it can index a table.
    if (!ok || s < 0 || s >= audio::kSlotCount)
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    return s;
}

audio::JingleSlot& frmFX::edited() const {
    // This is a reference into the shared slot table, so writing to it changes the slot itself.
    // The caption is read anew on each call.
    return context().slotTable.jingles[std::size_t(slot())];
}

std::int64_t frmFX::sourceLength() const {
    const std::uint64_t n = audio::StreamLength(edited().source());
    // An unknown length becomes 0, which callers such as Fill test for with a plain comparison
    // against 0.
    return n == audio::kUnknownBytes ? 0 : std::int64_t(n);
}

std::int64_t frmFX::playLength() const {
    const std::uint64_t n = audio::StreamLength(edited().play());
    return n == audio::kUnknownBytes ? 0 : std::int64_t(n);
}

std::int64_t frmFX::bytesOf(audio::StreamHandle stream, double seconds) const {
    const std::uint64_t n = audio::SecondsToBytes(stream, std::max(seconds, 0.0));
    // Negative seconds count as 0, and the cap at INT64_MAX keeps the cast from giving a negative
    // number.
    return n == audio::kUnknownBytes ? 0 : std::int64_t(std::min<std::uint64_t>(n, std::uint64_t(INT64_MAX)));
}

double frmFX::secondsOf(audio::StreamHandle stream, double bytes) const {
    // Bytes are rounded first, so 1234.6 becomes 1235, and anything negative becomes 0. A negative
    // result from the conversion is returned as 0 as well.
    const double s = audio::BytesToSeconds(stream, std::uint64_t(std::max<double>(std::llround(bytes), 0)));
    return s < 0 ? 0 : s;
}

void frmFX::setTriple(ui::TextBox* min, ui::TextBox* sec, ui::TextBox* cs, const TimeTriple& t) {
    // Unlike TimeBoxes::write, this always rewrites the text and doesn't look after the caret.
    min->setText(QString::fromStdString(t.min));
    sec->setText(QString::fromStdString(t.sec));
    cs->setText(QString::fromStdString(t.cs));
}

void frmFX::Form_Load() {
    Trap("frmFX.Form_Load", [&] {
        startup::startupHooks().LnStrings("frmFX");
        reachByKeyboard(); // Tab stays on the page that shows
        const QString srn = QStringLiteral("SRN");
        for (ui::Label* d : digits) {
            d->setFontName(srn);
            d->setFontSize(20); // the icon font's digits are wide: 20 points fit 270 twips
        }
        for (ui::Label* l : {lblPosMinVal, lblPosSecVal}) {
            l->setFontName(srn);
            l->setFontSize(22);
        }
        // This is the order from left to right, with the two separators set among the seven
        // digits. The digits stand at 0, 270 and 540, the first separator at 810, and the next
        // digit at 810 plus kSeparatorWidth.
        ui::Label* order[9] = {digits[0], digits[1],    digits[2], lblPosMinVal, digits[3],
                               digits[4], lblPosSecVal, digits[5], digits[6]};
        double left = 0;
        for (int i = 0; i < 9; ++i) {
            order[i]->setLeft(left);
            left += (order[i] == lblPosMinVal || order[i] == lblPosSecVal) ? kSeparatorWidth : 270;
        }
    });
}

void frmFX::FillOnStart(const FxContext& context, config::Settings& settings) {
    // Both pointers are stored before anything else, because context() and playerSettings() depend
    // on them.
    m_context = &context;
    m_settings = &settings;
    for (ui::Slider* s : sldEQ)
        s->setThumbPicture(ui::thumbPicture(107));
    for (ui::Slider* s : sldTempo)
        s->setThumbPicture(ui::thumbPicture(106));
    sldReverb->setThumbPicture(ui::thumbPicture(106));
    // The two labels can share one place because Fill shows one and hides the other.
    lblSeqModNotice->setTop(lblSeqMod->Top());
    const int tab = settings.ActiveFXTab;
    // A stored tab that doesn't exist opens the first one: with four tabs, a stored 4 becomes 0.
    TabFX->setTab(tab >= 0 && tab < TabFX->Tabs() ? tab : 0);
    FXpresetsRefresh();
}

void frmFX::ShowEqGain(int band, float gain) {
    // A band outside 0 to 6 is ignored, as there is no label for it.
    if (band >= 0 && band < 7)
        lblEQV[std::size_t(band)]->setCaption(QString::fromStdString(BandGainText(gain)));
}

bool frmFX::Fill(const FxContext& context, config::Settings& settings, int s) {
    m_context = &context;
    m_settings = &settings;
    return TrapOr("frmFX::Fill (effects/fx_open.cpp)", false, [&] {
        if (s < 0 || s >= audio::kSlotCount)
            throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
        audio::JingleSlot& j = context.slotTable.jingles[std::size_t(s)];
        // Leaving here has changed nothing but the two pointers, so the state of an earlier
        // opening still stands.
        if (j.Path.empty() || j.FileMissing == audio::kTrue)
            return false;
        FXedit = 0;
        // A peak result carries the session it was started in, so raising the number makes late
        // results of earlier openings be dropped.
        ++m_session;
        if (!ButtonEditsUnsaved())
            ErrDisp("wait");
        hb_sleep(100);
        mainwindow::GridEdits& edits = context.grid.edits;
        edits.EditJID = std::int16_t(s);
        mainwindow::gridLinks(context.grid).ResetJingles(s);

        clearPresetBox();
        btAddFXpreset->setEnabled(false);
        btDelFXpreset->setEnabled(false);
        // From here on slot(), edited() and playLength() refer to the new slot. Before this line
        // they would still read the old number.
        JID->setCaption(QString::number(s));
        ckPlay->setCaption(QString::fromStdString(audio::btCaption(settings, j.Path)));

        const config::Settings& st = settings;
        const audio::StreamHandle play = j.play(), source = j.source();
        ckPlay->setBackColor(colourOf(context.paletteFiles.looks[s].BTNCol));
        // The window is reused between openings, so what the last one left for stopping and loop
        // testing is cleared.
        m_stopSync = 0;
        m_stopSyncStream = 0;
        LoopOutTestArmed = 0;
        // A playing jingle gets the playing colour and the timer, and its digits are left as they
        // are. Otherwise digits and slider go to zero.
        if (audio::StreamPlaying(play)) {
            ckPlay->setBackColor(st.PlayingColor);
            TimerPos.setEnabled(true);
        } else {
            for (ui::Label* d : digits)
                d->setCaption(QStringLiteral("0"));
            SlidePos->setValue(0);
        }

        // Volume and its range.
        const int volm = CInt(j.Volm);
        // The range is chosen before the slider gets its value. If no range is found, the current
        // one stays.
        if (const int range = RangeForVolume(volm); range != 0)
            chooseRange(range);
        lblVolVal->setCaption(QString::number(volm) + " %");
        SlideVolCh->setValue(volm);

        m_savedVolm = j.Volm;
        // This stays empty during the fill and is taken at the end, when the controls hold the
        // slot's values.
        m_savedFXState.clear();
        const audio::FxValues fx = audio::ParseFXV(j.FXV, j.BaseFreq);
        // Equaliser.
        const int eqMax = st.EQVMax;
        for (int n = 0; n < 7; ++n) {
            ui::Slider* e = sldEQ[std::size_t(n)];
            rangeSlider(e, -eqMax, eqMax);
            const int gain = CInt(fx.eq[std::size_t(n)]);
            e->setValue(gain);
            lblEQV[std::size_t(n)]->setCaption(QString::fromStdString(GainText(gain)));
            // With fewer than seven frequencies in the settings, the remaining bands get an empty
            // text instead of reading past the end.
            const std::string freq =
                std::size_t(n) < st.EQBandFreqs.size() ? st.EQBandFreqs[std::size_t(n)] : "";
            lblEQ[std::size_t(n)]->setCaption(QString::fromStdString(BandFrequencyText(freq)));
        }
        // Reverb.
        lblReverbVal->setCaption(
            QString::fromStdString(ReverbText(fx.reverbTail, mainwindow::LangText("fxlblReverbUnit"))));
        sldReverb->setValue(fx.reverbTail);
        // Tempo, rate and pitch.
        const int tempoMax = st.TempoMax;
        const int t = TempoSpan(tempoMax);
        rangeSlider(sldTempo[0], -t, t);
        // The rate slider counts tenths of a percent, so with TempoMax at 50 its upper end is 500.
        rangeSlider(sldTempo[1], -10 * t, 10 * tempoMax);
        rangeSlider(sldTempo[2], -tempoMax, tempoMax);
        // For a base of 44100 and a rate of 48510, p is 10 and the slider goes to 100. A base of 0
        // gives 0, which avoids the division.
        const double p = j.BaseFreq > 0 ? (double(fx.rate) / j.BaseFreq - 1) * 100 : 0;
        sldTempo[0]->setValue(fx.tempo);
        sldTempo[1]->setValue(int(RoundHalfEven(10 * p)));
        sldTempo[2]->setValue(fx.pitch);
        lblTempoVal->setCaption(QString::number(fx.tempo) + " %");
        lblSamplerateVal->setCaption(QString::number(fx.rate) + " Hz");
        lblSamplerateValPercent->setCaption(QString::fromStdString(RatePercentText(p)));
        const std::string semitones = mainwindow::LangText("fxlblSemitones");
        lblPitchVal->setCaption(QString::number(fx.pitch) + " " +
                                QString::fromStdString(semitones.empty() ? "semitone(s)" : semitones));

        edits.EditJingle = std::int16_t(s);
        audio::DisableBuffering(play);

        // Positions.
        const std::int64_t length = playLength();
        m_editJingleLength = length;
        const std::int64_t margin = EndMargin(bytesOf(play, 0.33), length);
        const double cue = std::clamp<double>(j.CueStart, 0, double(length));
        // The slider's full travel covers the length less the end margin: 1000000 bytes with a
        // margin of 60000 leave 940000. When the margin takes the whole length, the full length is
        // used so that the divisor isn't 0 or negative.
        const double usable = double(length - margin) > 0 ? double(length - margin) : double(length);
        sldPos->setValue(SliderValue(cue, usable, sldPos->Max()));
        const TimeTriple start = WriteTriple(secondsOf(play, cue));
        pos.write(start);
        setTriple(StartTxtPosMin, StartTxtPosSec, StartTxtPosCs, start);
        // A StopPos of 0 stands for the end of the play stream. Any other value is a byte position
        // in the source, so it is capped and converted with the source stream.
        const double stopSeconds =
            j.StopPos == 0 ? secondsOf(play, double(length))
                           : secondsOf(source, std::min<double>(j.StopPos, double(sourceLength())));
        setTriple(StopTxtPosMin, StopTxtPosSec, StopTxtPosCs, WriteTriple(stopSeconds));

        // Loop points from the palette: kept within the file, the end after the start.
        const double srcLength = double(sourceLength());
        // An unknown source length arrives as 0, and the loop points are then left as they are.
        if (srcLength > 0) {
            if (j.LoopOut <= 0 || j.LoopOut > srcLength)
                j.LoopOut = srcLength;
            j.LoopIn = std::clamp(j.LoopIn, 0.0, srcLength);
            // With a length of 1000, a loop from 600 to 400 becomes 0 to 1000, the whole file.
            if (j.LoopOut <= j.LoopIn) {
                j.LoopIn = 0;
                j.LoopOut = srcLength;
            }
        }
        // The saved points are taken after the correction, so they hold the valid loop and not
        // what the slot held before.
        m_savedLoopIn = std::llround(j.LoopIn);
        m_savedLoopOut = std::llround(j.LoopOut);
        sldLI->setValue(SliderValue(j.LoopIn, double(length), sldLI->Max()));
        li.write(WriteTriple(secondsOf(play, double(m_savedLoopIn))));
        sldLO->setValue(SliderValue(j.LoopOut, double(length), sldLO->Max()));
        lo.write(WriteTriple(secondsOf(play, double(m_savedLoopOut))));

        j.SeqSaved = j.Seq;
        // The length has to follow the corrected points, since UpdateLoopDuration reads it further
        // down.
        j.LoopLength = j.LoopOut - j.LoopIn;
        const bool lock = OpensLocked(j.LoopIn, j.LoopOut, srcLength > 0 ? srcLength : double(length));
        ckLinkLILO->setValue(lock ? 1 : 0);
        imgLockLoopLength->setVisible(lock);

        // Fade-out.
        m_savedFadeOut = j.FadeOut.load();
        lblFadeOutVal->setCaption(QString::fromStdString(FadeText(m_savedFadeOut)));
        sldFadeOut->setValue(m_savedFadeOut / sldFadeOut->Max());

        // Flags: the boxes' handlers write nothing while FXedit is 0.
        m_savedLogFadeOut = j.LogFadeOut;
        m_savedLoopFadeOut = j.LoopFadeOut;
        m_savedNoTrigDuck = j.NoTrigDuck;
        m_savedAutoDuck = j.AutoDuck;
        m_savedNoAutomix = j.NoAutomix;
        ckLogFadeOut->setValue(j.LogFadeOut == 1 ? 1 : 0);
        ckLoopFadeOut->setValue(j.LoopFadeOut == 1 ? 1 : 0);
        ckNoTrigDuck->setValue(j.NoTrigDuck == 1 ? 1 : 0);
        // This is the same rule as in ckAutoDuck_Click: auto duck shows the second box ticked and
        // locked, even when the slot's own NoTrigDuck is not 1.
        if (j.AutoDuck == 1) {
            ckAutoDuck->setValue(1);
            ckNoTrigDuck->setValue(1);
            ckNoTrigDuck->setEnabled(false);
        } else {
            ckAutoDuck->setValue(0);
            ckNoTrigDuck->setEnabled(true);
        }
        ckNoAutomix->setValue(j.NoAutomix == 1 ? 1 : 0);
        m_savedFXState = savedState();

        // The peak, measured off the user-interface thread; the button waits for it.
        m_jinglePeakPct = 100;
        m_maxVolm = 100;
        measurePeak(GetFullPath(j.Path));

        UpdateLoopDuration(s);

        if (QWidget* main = startup::startupHooks().mainWindow()) {
            const QRect m = main->geometry();
            // This centres the window over the main one: with main at left 100 and width 1000, a
            // window 600 wide goes to 300.
            move(m.left() + (m.width() - width()) / 2, m.top() + (m.height() - height()) / 2);
        }
        // What waits unsaved beside this slot's edits; an edit elsewhere while the editor is open adds to it.
        const bool othersUnsaved = ButtonEditsUnsaved() || palette::JingleMoved == 1;
        context.paletteFiles.PaletteChanged = othersUnsaved ? std::uint8_t(-1) : 0;
        ErrDisp(othersUnsaved ? "save" : "hide");
        edits.FXEditorOpen = 1;
        ExitingFX = false;
        const bool seq = j.Seq == 1;
        SeqView(seq);
        lblSeqMod->setVisible(seq);
        lblSeqModNotice->setVisible(!seq);
        // The flag is up only while the option is set. The explicit call after it then applies the
        // start choice once, whether or not setValue changed anything.
        m_quietOptions = true;
        optStartEnd[0]->setValue(true);
        m_quietOptions = false;
        optStartEnd_Click(0);
        // From here on the guarded handlers write to the slot, so all filling of their controls
        // has to come before this line.
        FXedit = 1;
        SetTopMostWindow(this, st.AlwaysOnTop == 1 ? 1 : 0);
        return true;
    });
}

// On the global pool, which the application waits for when it ends; a newer opening or the window's end
// cancels a measurement still running.
void frmFX::measurePeak(const std::string& path) {
    if (m_peakCancel)
        m_peakCancel->store(true);
    // Each measurement gets a flag of its own. Resetting the old flag would let a cancelled run
    // carry on, and shared ownership keeps it alive for a worker that outlasts the window.
    m_peakCancel = std::make_shared<std::atomic<bool>>(false);
    m_peakPending = true;
    btMaxVol->setEnabled(false);
    const std::uint64_t session = m_session;
    // The worker can outlive the window, and this pointer turns null when the window is destroyed.
    QPointer<frmFX> self(this);
    std::shared_ptr<std::atomic<bool>> cancel = m_peakCancel;
    QThreadPool::globalInstance()->start([self, session, path, cancel] {
        float left = 0, right = 0;
        if (!audio::FilePeak(path, left, right, cancel.get())) {
            // A cancelled run ends without a message. Any other failure goes on with a peak of 0,
            // which applyPeak turns into 100.
            if (cancel->load())
                return;
            left = right = 0;
        }
        // The louder channel counts: 0.5 left and 0.8 right give 80 percent.
        const double peak = 100.0 * double(left > right ? left : right);
        // The call is queued to the application object, so the window is tested and used on the
        // application's thread and not on the worker.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, session, peak] {
                    // Both tests are needed: the window may be gone, or it may have been filled
                    // again since this run began.
                    if (self && self->m_session == session)
                        self->applyPeak(peak);
                },
                Qt::QueuedConnection);
    });
}

frmFX::~frmFX() {
    // The worker isn't waited for here. It is only told to stop.
    if (m_peakCancel)
        m_peakCancel->store(true);
}

void frmFX::applyPeak(double peakPercent) {
    Trap("frmFX::applyPeak (effects/fx_open.cpp)", [&] {
        // This lets btMaxVol_Click act again, as m_maxVolm is about to hold a measured limit.
        m_peakPending = false;
        // A silent or unreadable file gives 0, and 100 is used so that the limit is worked out
        // from a usable peak.
        m_jinglePeakPct = peakPercent > 0 ? peakPercent : 100;
        m_maxVolm = MaxVolumeFor(m_jinglePeakPct);
        btMaxVol->setEnabled(true);
        const std::string text = mainwindow::LangText("fxbtMaxVol");
        // The letters "vol" in the language text mark where the number goes: "Max vol %" with 120
        // becomes "Max 120 %".
        btMaxVol->setCaption(QString::fromStdString(Replace(text, "vol", std::to_string(m_maxVolm))));
        // The slot's volume was set before the peak was known, so the colour is decided again by
        // the scroll handler's rule: red only above the limit.
        const std::int32_t want =
            CInt(edited().Volm) <= m_maxVolm ? std::int32_t(ui::vbButtonFace) : 0x0000FF;
        if (btMaxVol->BackColor() != ui::OleColor(want))
            btMaxVol->setBackColor(want);
    });
}

void frmFX::SeqView(bool visible) {
    Trap("frmFX::SeqView (effects/fx_open.cpp)", [&] {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 lblSeqMod,  lblLI,       btCopyStartPos, lblSeqMin,    lblSeqSec,
                 lblSeqCs,   sldLI,       PlayFromLoopIn, li.min,       li.sec,
                 li.cs,      li.upMin,    li.upSec,       li.upCs,      lblLO,
                 ckLinkLILO, lblLDurMin,  lblLDurSec,     lblLDurCs,    imgLockLoopLength,
                 sldLO,      TestLoopOut, lo.min,         lo.sec,       lo.cs,
                 lo.upMin,   lo.upSec,    lo.upCs,        ckLoopFadeOut})
            w->setVisible(visible);
        // The loop above shows the lock picture along with the rest, so it is set once more from
        // the link box. When the view is hidden, it stays hidden.
        if (visible)
            imgLockLoopLength->setVisible(ckLinkLILO->Value() == 1);
    });
}

void frmFX::UpdateLoopDuration(int s) {
    Trap("frmFX::UpdateLoopDuration (effects/fx_open.cpp)", [&] {
        const audio::JingleSlot& j = context().slotTable.jingles[std::size_t(s)];
        // LoopLength is in bytes of the source stream, so that stream converts it. A negative
        // length shows as zero time.
        const TimeTriple t = WriteTriple(secondsOf(j.source(), std::max(0.0, j.LoopLength)));
        lblLDurMin->setCaption(QString::fromStdString(t.min));
        lblLDurSec->setCaption(QString::fromStdString(t.sec));
        lblLDurCs->setCaption(QString::fromStdString(t.cs));
    });
}

} // namespace sr::effects
