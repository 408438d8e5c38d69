#include "mainwindow/refresh_tick.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/late_periods.h"
#include "audio/slot_load.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/console_window.h"
#include "core/startup/program_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/remaining_display.h"
#include "platform/audio/bass_api.h"
#include "platform/ui/clock.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::mainwindow {
namespace {

constexpr double kNoDuration = 99999999;

template <class C> void back(C* c, std::int32_t colour) {
    if (c && c->BackColor() != colour)
        c->setBackColor(colour);
}
template <class C> void fore(C* c, std::int32_t colour) {
    if (c && c->ForeColor() != colour)
        c->setForeColor(colour);
}
template <class C> void visible(C* c, bool on) {
    if (c && c->Visible() != on)
        c->setVisible(on);
}
template <class C> void width(C* c, double w) {
    if (c && c->Width() != w)
        c->setWidth(w);
}

// The tick's running values (m, d and the foreground minimum, with whether a triggering source plays).
struct TickValues {
    double m = 0; // smallest time left over the playing sources, 0 when none has any left
    double d = kNoDuration;
    double fg = 0;
    bool trigger = false; // a foreground source that may start ducking is playing
};

// Order-independent minimum: sources with nothing left do not hide the others' time.
void fold(double& min, double t) {
    if (t > 0 && (min == 0 || t < min))
        min = t;
}

void companions(int i, ui::lvButtons_H* b) {
    const std::int32_t face = b->BackColor();
    const std::int32_t text = b->ForeColor();
    back(Ctl<ui::PictureBox>("picPlaylist", i), face);
    fore(Ctl<ui::Label>("lblPlaylist", i), text);
    back(Ctl<ui::PictureBox>("picbtnumber", i), face);
    fore(Ctl<ui::Label>("lblbtnumber", i), text);
}

void sendAvailable(int i) {
    JingleSlot& j = Jingles()[std::size_t(i)];
    if (j.Pressed != 0 || startup::programValues().StartupDone == 0)
        return;
    const std::string& msg = Links().OutJingleAvail[std::size_t(i)];
    SendMidi(msg, Links().MidiOutHandle);
    Slots().OutJingleLast[std::size_t(i)] = msg;
}

void playingSlot(int i, DWORD state, ui::lvButtons_H* b, TickValues& v) {
    const config::Settings& s = config::settings();
    const GridState& g = grid();
    JingleSlot& j = Jingles()[std::size_t(i)];
    const HSTREAM ch = j.play();
    if (state == BASS_ACTIVE_PLAYING && g.ToolArmed == 0 && b->BackColor() != s.PlayingColor) {
        if (j.ReloadPending != 0) {
            back(b, s.PlayingColorAnotherPal);
            fore(b, Links().GetForeColor(s.PlayingColorAnotherPal, ""));
        } else {
            back(b, s.PlayingColor);
            fore(b, s.PlayingFColor);
        }
    }
    companions(i, b);

    const QWORD L = BASS_ChannelGetLength(ch, BASS_POS_BYTE);
    const double playable = double(L) - j.CueStart - double(j.EndOffset);
    const double D = playable > 0 ? BASS_ChannelBytes2Seconds(ch, QWORD(playable)) : 0.0;
    if (D < v.d)
        v.d = D;
    const QWORD pos = BASS_ChannelGetPosition(ch, BASS_POS_BYTE);
    const double left = std::max(0.0, double(L) - double(pos) - double(j.EndOffset));
    const double t = TickSeconds(BASS_ChannelBytes2Seconds(ch, QWORD(left)));

    auto* bar = Ctl<ui::PictureBox>("JRemLev", i);
    if (t > s.RemainWarn && g.BlinkTest == 0)
        back(bar, s.JRemLevCol);
    width(bar, RemainingBarWidth(t, D, b->Width()));

    fold(v.m, t);
    if (j.AutoDuck == 0 || j.AutoDuck == 2) {
        fold(v.fg, t);
        if (j.NoTrigDuck == 0)
            v.trigger = true;
    }
}

void idleSlot(int i, ui::lvButtons_H* b) {
    const config::Settings& s = config::settings();
    const GridState& g = grid();
    JingleSlot& j = Jingles()[std::size_t(i)];
    auto* bar = Ctl<ui::PictureBox>("JRemLev", i);
    if (g.BlinkTest == 1)
        width(bar, b->Width() - 60);
    else
        visible(bar, false);

    if (g.ToolArmed == 0) {
        const std::int32_t theme = Links().ThemeBackColor;
        if (j.FileMissing == kTrue) {
            if (!(b->BackColor() == theme && b->ForeColor() == 255)) {
                back(b, theme);
                fore(b, 255);
            }
        } else if (!j.BTNCol.empty() && j.BTNCol != "vbButtonFace") {
            if (b->BackColor() != j.FaceColor) {
                back(b, j.FaceColor);
                fore(b, j.TextColor);
                sendAvailable(i);
            }
        } else if (b->BackColor() != theme) {
            back(b, theme);
            fore(b, j.TextColor);
            sendAvailable(i);
        }
    }
    back(Ctl<ui::PictureBox>("lp_Jingle", i), s.lpColorShaded);
    back(Ctl<ui::PictureBox>("sq_Jingle", i), s.sqColorShaded);
    back(Ctl<ui::PictureBox>("fx_Jingle", i), s.fxColorShaded);

    j.setState(kPlayIdle);
    j.setPlaying(kFalse);
    BASS_FXReset(j.play());

    if (j.ReloadPending != 0) {
        j.ReloadPending = kFalse;
        if (i < kHotSlotBase) {
            auto* list = Ctl<ui::ListBox>("lstPal");
            const std::string palette = list ? list->Text().toStdString() : s.PaletteIndex;
            openNames(std::int16_t(i), palette, 0);
        } else {
            openNames(std::int16_t(i), "HotJingles", kTrue);
        }
        openStreams(std::int16_t(i));
    }
    companions(i, b);
}

std::vector<int> blinkingSlots() {
    std::vector<int> out;
    std::stringstream ss(grid().FindJinglesList);
    std::string item;
    while (std::getline(ss, item, ','))
        try {
            out.push_back(std::stoi(item));
        } catch (...) {
        }
    return out;
}

std::string taJingleCaption() {
    const config::Settings& s = config::settings();
    std::string c = Links().btCaption ? Links().btCaption(Links().TAJinglePath) : Links().TAJinglePath;
    if (s.JDispDuration == 1)
        c += "\r\n (" + grid().TAJingleDuration + ")";
    return c;
}

// Steps 1 and 2 of the second half: the announcement and the jingle after it.
void announcement(TickValues& v) {
    const config::Settings& s = config::settings();
    GridState& g = grid();
    const std::int32_t theme = Links().ThemeBackColor;
    auto* ck = Ctl<ui::lvButtons_H>("ckTmAnn");
    const HSTREAM ta = Links().TAStream;
    if (BASS_ChannelIsActive(ta) != BASS_ACTIVE_STOPPED) {
        if (ck && ck->BackColor() != s.PlayingColor && ck->BackColor() != theme) {
            g.TAPlaying = kTrue;
            gridLinks().TmAnnFormat();
            back(ck, s.PlayingColor);
            fore(ck, s.PlayingFColor);
        }
        double h = BASS_ChannelBytes2Seconds(ta, BASS_ChannelGetLength(ta, BASS_POS_BYTE)) -
                   BASS_ChannelBytes2Seconds(ta, BASS_ChannelGetPosition(ta, BASS_POS_BYTE));
        if (h < 0.1)
            h = 0;
        fold(v.m, h);
        fold(v.fg, h);
        v.trigger = true;
    } else if (ck && ck->BackColor() != theme && ck->BackColor() != s.taColorShaded) {
        g.TAPlaying = kFalse;
        gridLinks().TmAnnFormat();
        back(ck, s.taColorShaded);
        fore(ck, Links().GetForeColor(s.taColorShaded, ""));
    }

    auto* jb = Ctl<ui::lvButtons_H>("b_tmAnJin");
    const HSTREAM tj = Links().TAJingleStream.load();
    const bool annOn = gridLinks().timeAnnounceOn();
    if (BASS_ChannelIsActive(tj) != BASS_ACTIVE_STOPPED) {
        if (jb && jb->BackColor() != s.PlayingColor && annOn) {
            if (s.MinimalView != 1)
                jb->setCaption(QString::fromStdString(taJingleCaption()));
            back(jb, s.PlayingColor);
            fore(jb, s.PlayingFColor);
        }
        const double left = double(BASS_ChannelGetLength(tj, BASS_POS_BYTE)) -
                            double(BASS_ChannelGetPosition(tj, BASS_POS_BYTE)) - g.tmJnEndOffset;
        double h = left > 0 ? BASS_ChannelBytes2Seconds(tj, QWORD(left)) : 0;
        if (h < 0.1)
            h = 0;
        fold(v.m, h);
        fold(v.fg, h);
        v.trigger = true;
    } else if (jb) {
        const bool hasJingle = !Links().TAJinglePath.empty();
        if (hasJingle && jb->BackColor() == s.taColorShaded && s.taColorShaded != theme) {
            if (s.MinimalView != 1) {
                const QString c = QString::fromStdString(taJingleCaption());
                if (jb->Caption() != c)
                    jb->setCaption(c);
            }
            back(jb, s.taColorShaded);
            fore(jb, Links().GetForeColor(s.taColorShaded, ""));
        }
        if (annOn && hasJingle && jb->BackColor() != s.taColorShaded) {
            back(jb, s.taColorShaded);
            fore(jb, Links().GetForeColor(s.taColorShaded, ""));
        }
    }
}

void leaveIdleClock() {
    gridTimers().TimerIdleClock.setEnabled(false);
    for (int k = 0; k < 3; ++k)
        visible(Ctl<ui::Label>("lblClock", k), false);
    Links().IdleClockShown = 0;
    startup::programValues().IdleClockShown = 0;
    if (auto* sep = Ctl<ui::Label>("sepsd"))
        if (sep->Caption() != ".")
            sep->setCaption(".");
}

void warning(const TickValues& v) {
    const config::Settings& s = config::settings();
    const GridState& g = grid();
    if (g.BlinkTest == 1) {
        if (!gridTimers().TimerWarnBlink.Enabled())
            gridTimers().TimerWarnBlink.setEnabled(true);
        return;
    }
    if (g.DispRemaining <= 0)
        return;
    if (g.DispRemaining > s.RemainWarn)
        StopWarning();
    else if (s.WarnAllJ == 1 || v.d > s.RemainWarn)
        StartWarning();
    else
        StopWarning();
}

void announcementReset() {
    GridState& g = grid();
    const HSTREAM ta = Links().TAStream;
    const HSTREAM tj = Links().TAJingleStream.load();
    if (BASS_ChannelIsActive(ta) == BASS_ACTIVE_PLAYING)
        g.TAPlaying = kTrue;
    if (BASS_ChannelIsActive(ta) == BASS_ACTIVE_STOPPED && BASS_ChannelIsActive(tj) == BASS_ACTIVE_STOPPED &&
        g.TAPlaying != 0 && g.TAJinglePending == 0) {
        g.TAPlaying = kFalse;
        BASS_ChannelStop(ta);
        BASS_ChannelSetPosition(ta, 0, BASS_POS_BYTE);
        BASS_ChannelStop(tj);
        BASS_ChannelSetPosition(tj, 0, BASS_POS_BYTE);
    }
}

void duckByTime() {
    const config::Settings& s = config::settings();
    GridState& g = grid();
    const HSTREAM live = Links().LiveStream;
    const bool mixByTa = ToggleOn("ckMixByTa");
    const double volLive = s.VolLive.toNumber() * 0.01 * s.CoefVolLive.toNumber();
    if (g.AutoDuckActive == 1 && g.ForegroundRemaining * 1000 < s.FadeInAdvance) {
        g.AutoDuckActive = 0;
        g.AutoDuckTrigger = 0;
        for (int i = 0; i <= 95 + 2 * int(s.JinglesCols) && i < kSlotCount; ++i) {
            const JingleSlot& j = Jingles()[std::size_t(i)];
            if (j.AutoDuck == 1)
                BASS_ChannelSlideAttribute(j.play(), BASS_ATTRIB_VOL, j.StartLevel, DWORD(s.FadeInSpeed));
        }
        if (BASS_ChannelIsActive(live) == BASS_ACTIVE_PLAYING && !mixByTa)
            BASS_ChannelSlideAttribute(live, BASS_ATTRIB_VOLDSP, float(volLive), DWORD(s.FadeInSpeed));
    }
    if (g.AutoDuckActive == 0 && g.AutoDuckTrigger == 1) {
        g.AutoDuckActive = 1;
        for (int i = 0; i <= 95 + 2 * int(s.JinglesCols) && i < kSlotCount; ++i) {
            const JingleSlot& j = Jingles()[std::size_t(i)];
            if (j.AutoDuck == 1)
                BASS_ChannelSlideAttribute(j.play(), BASS_ATTRIB_VOL, float(s.AttnVol * 0.01),
                                           DWORD(s.FadeOutSpeed));
        }
        if (!mixByTa && s.LiveAutoDuck == 1 && BASS_ChannelIsActive(live) == BASS_ACTIVE_PLAYING)
            BASS_ChannelSlideAttribute(live, BASS_ATTRIB_VOLDSP, float(s.AttnVol * 0.01 * volLive),
                                       DWORD(s.FadeOutSpeed));
    }
}

} // namespace

double TickSeconds(double seconds) {
    const double t = std::round(seconds * 100.0) / 100.0;
    return t < 0.1 ? 0.0 : t;
}

std::int32_t RemainingBarWidth(double remaining, double duration, double buttonWidth) {
    if (!(duration > 0))
        return 0;
    const double w = std::nearbyint(remaining / duration * (buttonWidth - 60));
    return std::int32_t(std::fabs(std::floor(w / 15.0) * 15.0));
}

void TimerDispAndJButtons_Timer() {
    try {
        if (std::uint64_t late = 0; CheckLatePeriods(ui::Clock::tickCount(), &late))
            startup::Console("Late render periods: " + std::to_string(late));
        const config::Settings& s = config::settings();
        GridState& g = grid();
        TickValues v;
        g.AutoDuckTrigger = 0;
        const std::vector<int> blinking = g.FindJinglesList.empty() ? std::vector<int>{} : blinkingSlots();
        const int last = std::min(kSlotCount - 1, 95 + 2 * int(s.JinglesCols));
        for (int i = 0; i <= last; ++i) {
            g.DispLoopIndex = i;
            if (std::find(blinking.begin(), blinking.end(), i) != blinking.end())
                continue;
            if (Slots().JButtonExists[std::size_t(i)] != 1)
                continue;
            auto* b = Ctl<ui::lvButtons_H>("b_jingle", i);
            if (!b)
                continue;
            const DWORD state = BASS_ChannelIsActive(Jingles()[std::size_t(i)].play());
            if (state != BASS_ACTIVE_STOPPED)
                playingSlot(i, state, b, v);
            else
                idleSlot(i, b);
        }
        Links().MinRemaining = v.m;

        announcement(v);
        g.ForegroundRemaining = v.fg;
        g.ShortestDuration = v.d;
        // Ducking is decided once, from the final foreground minimum, so it cannot flutter.
        if (v.trigger && g.AutoDuckActive == 0 && std::floor(v.fg * 1000) > s.FadeInAdvance)
            g.AutoDuckTrigger = 1;

        g.DispRemaining = v.m;
        warning(v);

        if (s.MinimalView == 1) {
            if (g.DispRemaining <= 0) {
                StopWarning();
                if (s.ClockEnabled == 1) {
                    if (!gridTimers().TimerIdleClock.Enabled())
                        gridTimers().TimerIdleClock.setEnabled(true);
                } else if (Links().IdleClockShown == 1) {
                    leaveIdleClock();
                }
            } else if (Links().IdleClockShown == 1) {
                leaveIdleClock();
            }
        }

        if (Links().IdleClockShown == 0) {
            ShowDigits(DigitsFor(g.DispRemaining, s.DispCSec == 1));
            if (g.DispRemaining <= 0 && gridTimers().TimerWarnBlink.Enabled())
                ShowZeroAfterWarning(s.DispCSec == 1);
        }

        announcementReset();

        if (!gridLinks().liveSourceOn())
            if (auto* ps = Ctl<ui::lvButtons_H>("ckPlayStream"))
                if (ps->Value())
                    ps->setValue(false);

        if (s.AutoDuckMode == 1)
            duckByTime();
    } catch (...) {
        ErrorTrap("frmMain.TimerDispAndJButtons_Timer");
    }
}

} // namespace sr::mainwindow
