// Preview playback: the play button, the three jump buttons, the preview slider with the big digits, the
// start/stop choice and the copy into Loop In, and the 16 ms position timer.
#include "audio/engine_links.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "effects/frm_fx.h"
#include "palette/palette_links.h"
#include "platform/ui/colour.h"

namespace sr::effects {
namespace {

// Halves go away from zero, so 2.5 becomes 3, unlike wholeEven in the position checks. A negative
// position becomes 0 before the unsigned conversion, so callers may subtract a lead time without
// checking.
std::uint64_t whole(double bytes) {
    return std::uint64_t(std::max<long long>(std::llround(bytes), 0));
}

} // namespace

// The short fade before a stop or a jump; the rest runs once it is done, without holding up the window.
void frmFX::quickFade(std::function<void()> then) {
    const audio::StreamHandle play = edited().play();
    // A negative setting counts as no fade; the rest then still runs through the timer, 10 later.
    const int quick = std::max<int>(context().engine.QuickFade, 0);
    audio::SlideVolume(play, 0, std::uint32_t(quick));
    const std::uint64_t session = m_session;
    Installed(context().engineShared.links).After(quick + 10, [this, session, then = std::move(then)] {
        // If m_session has changed during the wait, the pending step is dropped, so it cannot act
        // on another session's slot.
        if (session == m_session)
            then();
    });
}

// The looks store red first, while the button takes red in the lowest byte, so the outer bytes
// change places: "#FF8000" becomes 0x0080FF. An empty entry or "vbButtonFace" gives the standard
// face, and text that is not hexadecimal reads as 0, black.
void frmFX::stoppedColour() {
    const std::string& col = context().paletteFiles.looks[slot()].BTNCol;
    std::int32_t c = std::int32_t(ui::vbButtonFace);
    if (col != "vbButtonFace" && !col.empty()) {
        const QString hex = QString::fromStdString(col).remove('#');
        const int rgb = hex.left(6).toInt(nullptr, 16);
        c = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    ckPlay->setBackColor(c);
}

// The colour is more than decoration: both SlidePos_Scroll and sldPos_Scroll compare it with
// PlayingColor to tell whether the preview runs.
void frmFX::showPlaying() {
    ckPlay->setBackColor(playerSettings().PlayingColor);
    TimerPos.setEnabled(true);
}

// A handle of 0 means that no sync is pending, so calling this twice does no harm. The stored
// stream is used because edited() may give another one by now.
void frmFX::removeStopSync() {
    if (m_stopSync != 0)
        audio::RemoveSync(m_stopSyncStream, m_stopSync);
    m_stopSync = 0;
    m_stopSyncStream = 0;
}

// One pending stop sync at a time: a new one replaces the last.
void frmFX::armStopSync() {
    const audio::JingleSlot& j = edited();
    removeStopSync();
    // A stop of 0 means play to the end, which needs no sync.
    if (j.StopPos == 0)
        return;
    m_stopSyncStream = j.play();
    m_stopSync = audio::SetStopFadeSync(context().slotTable, m_stopSyncStream, whole(j.StopPos));
}

// Works as a switch: a running preview is faded out and stopped, a stopped one is prepared and
// started. The looping, the loop points and the position are set before the start, so the first
// sound already follows them.
void frmFX::Play() {
    Trap("frmFX.Play", [&] {
        audio::JingleSlot& j = edited();
        const audio::StreamHandle play = j.play(), source = j.source();
        if (!audio::StreamStopped(play)) {
            // The stream is captured by value, so the one that was playing is stopped after the
            // fade.
            quickFade([play] { audio::StopStream(play); });
            removeStopSync();
            stoppedColour();
            TimerPos.setEnabled(false);
            LoopOutTestArmed = 0;
            return;
        }
        const bool loop = j.Seq != 0 || j.Loop != 0;
        audio::SetLooping(source, loop);
        if (j.Seq != 0) {
            audio::SetLoopStart(source, whole(j.LoopIn));
            audio::SetStreamEnd(source, whole(j.LoopOut));
            // One second before the loop out, so that the jump back is soon heard. A loop out
            // within the first second gives a negative value, which whole turns into 0.
            const double back = j.LoopOut - double(bytesOf(play, 1.0));
            audio::SeekStream(play, whole(back));
        }
        audio::ResetEffects(play);
        // Unless a loop-out test is armed, the cue start replaces the position set just above. The
        // flag is cleared at the end, so it counts for one start.
        if (LoopOutTestArmed == 0)
            audio::SeekStream(play, whole(j.CueStart));
        audio::SetFullVolume(play);
        audio::StartStream(play);
        armStopSync();
        showPlaying();
        LoopOutTestArmed = 0;
    });
}

void frmFX::PlayFromStart_Click() {
    Trap("frmFX.PlayFromStart_Click", [&] {
        const bool startShown = optStartEnd[0]->Value();
        if (startShown)
            LoopOutTestArmed = 0;
        // The choice is read before the fade and carried along, because the option could change
        // while the fade runs.
        quickFade([this, startShown] {
            audio::JingleSlot& j = edited();
            const audio::StreamHandle play = j.play();
            audio::ResetEffects(play);
            double at = j.CueStart;
            if (!startShown) {
                // A stored stop of 0 stands for the end, so the length takes its place. The jump
                // then lands half a second before the stop, or at 0 when the stop comes earlier
                // than that.
                const double stop = j.StopPos == 0 ? double(playLength()) : j.StopPos;
                at = std::max(0.0, stop - double(bytesOf(play, 0.5)));
            }
            audio::SeekStream(play, whole(at));
            audio::SetFullVolume(play);
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::PlayFromLoopIn_Click() {
    Trap("frmFX.PlayFromLoopIn_Click", [&] {
        LoopOutTestArmed = 0;
        quickFade([this] {
            audio::JingleSlot& j = edited();
            const audio::StreamHandle play = j.play(), source = j.source();
            audio::ResetEffects(play);
            // Looping is turned on whatever Seq and Loop say, as the button is there to hear the
            // loop. Play sets it again from the slot.
            audio::SetLooping(source, true);
            audio::SetLoopStart(source, whole(j.LoopIn));
            audio::SeekStream(play, whole(j.LoopIn));
            audio::SetStreamEnd(source, whole(j.LoopOut));
            audio::SetFullVolume(play);
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::TestLoopOut_Click() {
    Trap("frmFX.TestLoopOut_Click", [&] {
        // While this is 1, Play skips its jump to the cue start and so keeps the place near the
        // loop out.
        LoopOutTestArmed = 1;
        quickFade([this] {
            audio::JingleSlot& j = edited();
            const audio::StreamHandle play = j.play(), source = j.source();
            audio::SetVolume(play, 1.0f);
            audio::SetLooping(source, true);
            audio::SetLoopStart(source, whole(j.LoopIn));
            audio::SetStreamEnd(source, whole(j.LoopOut));
            audio::SeekStream(play, whole(std::max(0.0, j.LoopOut - double(bytesOf(play, 1.0)))));
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::showDigits(double seconds) {
    const TimeTriple t = WriteTriple(seconds);
    // WriteTriple pads the minutes to at least three characters, so the subtraction cannot go
    // below zero; of longer minutes the last three are kept. 75.5 seconds give "0011550", one
    // character for each digit label.
    const std::string all = t.min.substr(t.min.size() - 3) + t.sec + t.cs;
    for (std::size_t i = 0; i < digits.size() && i < all.size(); ++i)
        digits[i]->setCaption(QString(QChar(all[i])));
}

void frmFX::SlidePos_Scroll(int value) {
    Trap("frmFX.SlidePos_Scroll", [&] {
        // Play has to come before the seek below, because it moves the stream to its own starting
        // place.
        if (ckPlay->BackColor() != ui::OleColor(playerSettings().PlayingColor))
            Play();
        const audio::StreamHandle play = edited().play();
        const double at = double(value) / SlidePos->Max() * double(m_editJingleLength);
        audio::SeekStream(play, whole(at));
        showDigits(secondsOf(play, at));
        UpdateJFX();
    });
}

void frmFX::optStartEnd_Click(int index) {
    Trap(
        "frmFX.optStartEnd_Click",
        [&] {
            if (m_quietOptions)
                return;
            // Holds checktimecue back while the three boxes are exchanged one after another; a
            // check in between would store a mixture of the start and the stop.
            PositionSwitching = 1;
            if (index == 0) {
                // Keeps the check below from seeking the stream merely because the start is shown
                // again.
                FXedit = 0;
                PlayFromStart->setCaption(QStringLiteral("U"));
                setTriple(pos.min, pos.sec, pos.cs,
                          {StartTxtPosMin->Text().toStdString(), StartTxtPosSec->Text().toStdString(),
                           StartTxtPosCs->Text().toStdString()});
            } else {
                PlayFromStart->setCaption(QStringLiteral("W"));
                setTriple(pos.min, pos.sec, pos.cs,
                          {StopTxtPosMin->Text().toStdString(), StopTxtPosSec->Text().toStdString(),
                           StopTxtPosCs->Text().toStdString()});
            }
            PositionSwitching = 0;
            checktimecue();
        },
        [&] { PositionSwitching = 0; });
}

// Copies whichever time pos shows, the stop as well as the start; checktimeLI then bounds it and
// moves the loop out where needed.
void frmFX::btCopyStartPos_MouseDown() {
    Trap("frmFX.btCopyStartPos_MouseDown", [&] {
        li.write(pos.read());
        checktimeLI();
    });
}

void frmFX::TimerPos_Timer() {
    Trap(
        "frmFX.TimerPos_Timer",
        [&] {
            const audio::StreamHandle play = edited().play();
            const std::uint64_t length = audio::StreamLength(play);
            const std::uint64_t at = audio::StreamPosition(play);
            if (at != audio::kUnknownBytes) {
                showDigits(secondsOf(play, double(at)));
                // An unknown or zero length leaves the slider alone, which also avoids dividing by
                // zero.
                if (length != audio::kUnknownBytes && length > 0)
                    SlidePos->setValue(
                        int(std::min<double>(double(at) / double(length), 1.0) * SlidePos->Max()));
            }
            // Tested after the digits are written, so the last position stays on show when the
            // stream ends.
            if (audio::StreamStopped(play)) {
                TimerPos.setEnabled(false);
                stoppedColour();
            }
        },
        [&] { TimerPos.setEnabled(false); });
}

} // namespace sr::effects
