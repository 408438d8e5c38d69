// The window's events wired to their handlers, and the nine time boxes' key rules: digits only, the
// arrows step the number (up/down by one, right/left by ten), a click selects the whole text, and every
// change goes to the check of its triple, which carries a part past its range into the next.
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/widgets/window_utils.h"
#include "effects/frm_fx.h"

namespace sr::effects {
namespace {

// Control events are tied to the window's methods through small lambdas that capture the window
// and, where controls come in rows, their index. connectHandlers does the whole wiring and calls
// connectTimeBoxes once for each group of time boxes. In a time box, a key down first steps the
// number, then passes through the digit filter, and then the group's check runs. The shown
// position and the two loop points share this path but differ in which later events run the check
// and where the caret goes.
QLineEdit* line(ui::TextBox* box) {
    return qobject_cast<QLineEdit*>(box->editor());
}

} // namespace

// triple: 0 the shown position, 1 loop in, 2 loop out.
void frmFX::connectTimeBoxes(TimeBoxes& boxes, int triple) {
    // The group number is captured by value, because the handlers run long after this call has
    // returned.
    auto check = [this, triple] {
        if (triple == 0)
            checktimecue();
        else if (triple == 1)
            checktimeLI();
        else
            checktimeLO();
    };
    for (ui::TextBox* box : {boxes.min, boxes.sec, boxes.cs}) {
        // An editor that is not a QLineEdit gives null here and gets no validator. The line edit
        // is the validator's parent and frees it. A leading minus is accepted because stepping can
        // take a part below zero: 5 with the left arrow becomes -5, which the check then has to
        // deal with.
        if (QLineEdit* l = line(box))
            l->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), l));
        // The selection start is set before the length, so the selection covers the text from its
        // first character.
        box->Click.connect([box] { box->setSelStart(0), box->setSelLength(box->Text().size()); });
        box->GotFocus.connect([box] { box->setSelStart(0), box->setSelLength(box->Text().size()); });
        box->KeyDown.connect([box, check](int& keyCode, int) {
            // These are the Windows virtual key codes: 38 up, 40 down, 39 right, 37 left. Other
            // keys give 0 and leave the number alone.
            const int step = keyCode == 38   ? 1
                             : keyCode == 40 ? -1
                             : keyCode == 39 ? 10
                             : keyCode == 37 ? -10
                                             : 0;
            if (step != 0) {
                bool ok = false;
                const int n = box->Text().trimmed().toInt(&ok);
                // An empty box or a lone minus doesn't parse, so the arrow changes nothing instead
                // of counting from 0.
                if (ok)
                    box->setText(QString::number(n + step));
            }
            // The filter takes a 16-bit code by reference, so the code is copied in and then back,
            // letting the event see any change the filter makes.
            std::int16_t code = std::int16_t(keyCode);
            DigitKeyDown(line(box), code, 1);
            keyCode = code;
            check();
        });
        box->KeyPress.connect([box, check, triple](int& keyAscii) {
            keyAscii = DigitKeyPress(line(box), std::int16_t(keyAscii), 1);
            // Only the shown position is checked at this stage. The loop boxes are checked on key
            // down and key up.
            if (triple == 0)
                check();
        });
        box->KeyUp.connect([box, check, triple](int& keyCode, int) {
            std::int16_t code = std::int16_t(keyCode);
            DigitKeyDown(line(box), code, 1);
            keyCode = code;
            // In the loop boxes the caret goes to the end after each key. The position boxes keep
            // theirs here.
            if (triple != 0)
                box->setSelStart(box->Text().size());
            check();
        });
        box->Change.connect([this, box, check, triple] {
            if (triple == 0) {
                // Fill writes these boxes while FXedit is 0, and a check at that moment would act
                // on a half-filled window.
                if (FXedit != 1)
                    return;
                // The caret moved is that of the cs box, whichever of the three boxes changed.
                pos.cs->setSelStart(pos.cs->Text().size());
                check();
            } else {
                // A changed loop box only moves its caret. Its check comes from the keys and from
                // the up-down buttons.
                box->setSelStart(box->Text().size());
            }
        });
    }
    // Only the loop groups have their up-down buttons connected, and these run the same check as
    // the keys.
    if (triple != 0)
        for (ui::UpDown* u : {boxes.upMin, boxes.upSec, boxes.upCs})
            u->Change.connect(check);
}

void frmFX::connectHandlers() {
    TimerPos.Tick.connect([this] { TimerPos_Timer(); });
    ckPlay->MouseDown.connect([this](int, int, float, float) {
        // Fill clears ExitingFX near its end, so a press before that starts nothing.
        if (!ExitingFX)
            Play();
    });
    SlidePos->Scroll.connect([this](int v) { SlidePos_Scroll(v); });
    // The loop number is captured by value, so each slider keeps its own band from 0 to 6. A
    // reference would dangle once the loop ends.
    for (int n = 0; n < 7; ++n) {
        sldEQ[std::size_t(n)]->Scroll.connect([this, n](int v) { sldEQ_Scroll(n, v); });
        sldEQ[std::size_t(n)]->DblClick.connect([this, n] { sldEQ_DblClick(n); });
    }
    // Here k is the index that sldTempo_Scroll switches on: 0 tempo, 1 rate, 2 pitch.
    for (int k = 0; k < 3; ++k) {
        sldTempo[std::size_t(k)]->Scroll.connect([this, k](int v) { sldTempo_Scroll(k, v); });
        sldTempo[std::size_t(k)]->DblClick.connect([this, k] { sldTempo_DblClick(k); });
    }
    sldReverb->Scroll.connect([this](int v) { sldReverb_Scroll(v); });
    sldReverb->DblClick.connect([this] { sldReverb_DblClick(); });
    cmbFXpreset->Change.connect([this] { cmbFXpreset_Change(); });
    cmbFXpreset->Click.connect([this] { cmbFXpreset_Click(); });
    btAddFXpreset->Click.connect([this] { btAddFXpreset_Click(); });
    btDelFXpreset->Click.connect([this] { btDelFXpreset_Click(); });
    // Both OK buttons run the same method, and so do both reset buttons below.
    for (ui::lvButtons_H* b : {btOK, btOKBis})
        b->Click.connect([this] { OKfx(); });
    for (ui::lvButtons_H* b : {btReset, btResetBis})
        b->Click.connect([this] { resetfx(); });

    SlideVolCh->Scroll.connect([this](int v) { SlideVolCh_Scroll(v); });
    SlideVolCh->DblClick.connect([this] { SlideVolCh_DblClick(); });
    cmbRange->Click.connect([this] { cmbRange_Click(); });
    btMaxVol->Click.connect([this] { btMaxVol_Click(); });
    sldFadeOut->Scroll.connect([this](int v) { sldFadeOut_Scroll(v); });
    sldFadeOut->DblClick.connect([this] { sldFadeOut_DblClick(); });
    ckLogFadeOut->Click.connect([this] { ckLogFadeOut_Click(); });
    ckLoopFadeOut->Click.connect([this] { ckLoopFadeOut_Click(); });
    ckAutoDuck->Click.connect([this] { ckAutoDuck_Click(); });
    ckNoTrigDuck->Click.connect([this] { ckNoTrigDuck_Click(); });
    ckNoAutomix->Click.connect([this] { ckNoAutomix_Click(); });
    ckLinkLILO->Click.connect([this] { ckLinkLILO_Click(); });
    for (int i = 0; i < 2; ++i)
        optStartEnd[std::size_t(i)]->Click.connect([this, i] {
            // Only the option that is now on passes its click along, so the one being switched off
            // doesn't run the handler too.
            if (optStartEnd[std::size_t(i)]->Value())
                optStartEnd_Click(i);
        });
    sldPos->Scroll.connect([this](int v) { sldPos_Scroll(v); });
    sldPos->DblClick.connect([this] { sldPos_DblClick(); });
    // The playback buttons act on mouse down, not on the finished click, and ignore where the
    // mouse is.
    PlayFromStart->MouseDown.connect([this](int, int, float, float) { PlayFromStart_Click(); });
    PlayFromLoopIn->MouseDown.connect([this](int, int, float, float) { PlayFromLoopIn_Click(); });
    TestLoopOut->MouseDown.connect([this](int, int, float, float) { TestLoopOut_Click(); });
    btCopyStartPos->MouseDown.connect([this](int, int, float, float) { btCopyStartPos_MouseDown(); });
    sldLI->Scroll.connect([this](int v) { sldLI_Scroll(v); });
    sldLO->Scroll.connect([this](int v) { sldLO_Scroll(v); });
    sldLI->DblClick.connect([this] { sldLI_DblClick(); });
    sldLO->DblClick.connect([this] { sldLO_DblClick(); });
    // These numbers have to match the branches in connectTimeBoxes, or a group would run another
    // group's check.
    connectTimeBoxes(pos, 0);
    connectTimeBoxes(li, 1);
    connectTimeBoxes(lo, 2);
}

} // namespace sr::effects
