// Preview playback: the play button, the three jump buttons, the preview slider with the big digits, the
// start/stop choice and the copy into Loop In, and the 16 ms position timer.
#include "audio/engine_links.h"
#include "audio/slot_stop.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "effects/frm_fx.h"
#include "platform/ui/colour.h"

namespace sr::effects {
namespace {

bool active(HSTREAM s) {
    const DWORD a = BASS_ChannelIsActive(s);
    return a == BASS_ACTIVE_PLAYING || a == BASS_ACTIVE_STALLED || a == BASS_ACTIVE_PAUSED;
}

QWORD whole(double bytes) {
    return QWORD(std::max<long long>(std::llround(bytes), 0));
}

} // namespace

// The short fade before a stop or a jump; the rest runs once it is done, without holding up the window.
void frmFX::quickFade(std::function<void()> then) {
    const HSTREAM play = edited().play();
    const int quick = std::max<int>(EngState().QuickFade, 0);
    BASS_ChannelSlideAttribute(play, BASS_ATTRIB_VOL, 0, DWORD(quick));
    const std::uint64_t session = m_session;
    Links().After(quick + 10, [this, session, then = std::move(then)] {
        if (session == m_session)
            then();
    });
}

void frmFX::stoppedColour() {
    const std::string& col = edited().BTNCol;
    std::int32_t c = std::int32_t(ui::vbButtonFace);
    if (col != "vbButtonFace" && !col.empty()) {
        const QString hex = QString::fromStdString(col).remove('#');
        const int rgb = hex.left(6).toInt(nullptr, 16);
        c = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    ckPlay->setBackColor(c);
}

void frmFX::showPlaying() {
    ckPlay->setBackColor(config::settings().PlayingColor);
    TimerPos.setEnabled(true);
}

void frmFX::removeStopSync() {
    if (m_stopSync != 0)
        BASS_ChannelRemoveSync(m_stopSyncStream, m_stopSync);
    m_stopSync = 0;
    m_stopSyncStream = 0;
}

// One pending stop sync at a time: a new one replaces the last.
void frmFX::armStopSync() {
    const JingleSlot& j = edited();
    removeStopSync();
    if (j.StopPos == 0)
        return;
    m_stopSyncStream = j.play();
    m_stopSync = BASS_ChannelSetSync(m_stopSyncStream, BASS_SYNC_POS | BASS_SYNC_ONETIME, whole(j.StopPos),
                                     FadeOutSync, nullptr);
}

void frmFX::Play() {
    Trap("frmFX.Play", [&] {
        JingleSlot& j = edited();
        const HSTREAM play = j.play(), source = j.source();
        if (active(play)) {
            quickFade([play] { BASS_ChannelStop(play); });
            removeStopSync();
            stoppedColour();
            TimerPos.setEnabled(false);
            LoopOutTestArmed = 0;
            return;
        }
        const bool loop = j.Seq != 0 || j.Loop != 0;
        BASS_ChannelFlags(source, loop ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
        if (j.Seq != 0) {
            BASS_ChannelSetPosition(source, whole(j.LoopIn), BASS_POS_LOOP);
            BASS_ChannelSetPosition(source, whole(j.LoopOut), BASS_POS_END);
            const double back = j.LoopOut - double(bytesOf(play, 1.0));
            BASS_ChannelSetPosition(play, whole(back), BASS_POS_BYTE);
        }
        BASS_FXReset(play);
        if (LoopOutTestArmed == 0)
            BASS_ChannelSetPosition(play, whole(j.CueStart), BASS_POS_BYTE);
        BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOL, 1.0f);
        BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP, 1.0f);
        BASS_ChannelPlay(play, FALSE);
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
        quickFade([this, startShown] {
            JingleSlot& j = edited();
            const HSTREAM play = j.play();
            BASS_FXReset(play);
            double at = j.CueStart;
            if (!startShown) {
                const double stop = j.StopPos == 0 ? double(playLength()) : j.StopPos;
                at = std::max(0.0, stop - double(bytesOf(play, 0.5)));
            }
            BASS_ChannelSetPosition(play, whole(at), BASS_POS_BYTE);
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOL, 1.0f);
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP, 1.0f);
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::PlayFromLoopIn_Click() {
    Trap("frmFX.PlayFromLoopIn_Click", [&] {
        LoopOutTestArmed = 0;
        quickFade([this] {
            JingleSlot& j = edited();
            const HSTREAM play = j.play(), source = j.source();
            BASS_FXReset(play);
            BASS_ChannelFlags(source, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
            BASS_ChannelSetPosition(source, whole(j.LoopIn), BASS_POS_LOOP);
            BASS_ChannelSetPosition(play, whole(j.LoopIn), BASS_POS_BYTE);
            BASS_ChannelSetPosition(source, whole(j.LoopOut), BASS_POS_END);
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOL, 1.0f);
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOLDSP, 1.0f);
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::TestLoopOut_Click() {
    Trap("frmFX.TestLoopOut_Click", [&] {
        LoopOutTestArmed = 1;
        quickFade([this] {
            JingleSlot& j = edited();
            const HSTREAM play = j.play(), source = j.source();
            BASS_ChannelSetAttribute(play, BASS_ATTRIB_VOL, 1.0f);
            BASS_ChannelFlags(source, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
            BASS_ChannelSetPosition(source, whole(j.LoopIn), BASS_POS_LOOP);
            BASS_ChannelSetPosition(source, whole(j.LoopOut), BASS_POS_END);
            BASS_ChannelSetPosition(play, whole(std::max(0.0, j.LoopOut - double(bytesOf(play, 1.0)))),
                                    BASS_POS_BYTE);
        });
        showPlaying();
        armStopSync();
    });
}

void frmFX::showDigits(double seconds) {
    const TimeTriple t = WriteTriple(seconds);
    const std::string all = t.min.substr(t.min.size() - 3) + t.sec + t.cs;
    for (std::size_t i = 0; i < digits.size() && i < all.size(); ++i)
        digits[i]->setCaption(QString(QChar(all[i])));
}

void frmFX::SlidePos_Scroll(int value) {
    Trap("frmFX.SlidePos_Scroll", [&] {
        if (ckPlay->BackColor() != ui::OleColor(config::settings().PlayingColor))
            Play();
        const HSTREAM play = edited().play();
        const double at = double(value) / SlidePos->Max() * double(m_editJingleLength);
        BASS_ChannelSetPosition(play, whole(at), BASS_POS_BYTE);
        showDigits(secondsOf(play, at));
        UpdateJFX();
    });
}

void frmFX::optStartEnd_Click(int index) {
    try {
        if (m_quietOptions)
            return;
        PositionSwitching = 1;
        if (index == 0) {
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
    } catch (...) {
        PositionSwitching = 0;
        ErrorTrap("frmFX.optStartEnd_Click");
    }
}

void frmFX::btCopyStartPos_MouseDown() {
    Trap("frmFX.btCopyStartPos_MouseDown", [&] {
        li.write(pos.read());
        checktimeLI();
    });
}

void frmFX::TimerPos_Timer() {
    try {
        const HSTREAM play = edited().play();
        const QWORD length = BASS_ChannelGetLength(play, BASS_POS_BYTE);
        const QWORD at = BASS_ChannelGetPosition(play, BASS_POS_BYTE);
        if (at != QWORD(-1)) {
            showDigits(secondsOf(play, double(at)));
            if (length != QWORD(-1) && length > 0)
                SlidePos->setValue(int(std::min<double>(double(at) / double(length), 1.0) * SlidePos->Max()));
        }
        if (BASS_ChannelIsActive(play) == BASS_ACTIVE_STOPPED) {
            TimerPos.setEnabled(false);
            stoppedColour();
        }
    } catch (...) {
        TimerPos.setEnabled(false);
        ErrorTrap("frmFX.TimerPos_Timer");
    }
}

} // namespace sr::effects
