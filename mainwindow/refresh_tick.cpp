/*
 * Repaints the jingle grid and the big time display on each timer tick, and works out from the
 * playing channels when to warn and when to duck. The tick walks the slots first, painting each as
 * playing or idle and folding its time into one TickValues. It then adds the announcement and its
 * jingle, and only after that decides on ducking, warning and digits, which need the final
 * minimums. RefreshTickState carries the found controls and the last idle pass between ticks, so a
 * grid with nothing to change skips the walk.
 */
#include "mainwindow/refresh_tick.h"

#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"
#include "audio/slot_load.h"
#include "audio/slot_transport.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/status_icon.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/remaining_display.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/clock.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::mainwindow {
namespace {

// Starting value for the shortest duration. With only an announcement running no slot lowers it,
// so warning() finds it above any ordinary RemainWarn and still warns.
constexpr double kNoDuration = 99999999;

// This helper and the three after it skip a null control and write only a value that differs. A
// pass over idle slots can then leave everything untouched, which IdlePass needs in order to
// settle.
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
    // Folded like m, but only from the announcement, its jingle and slots whose AutoDuck is 0 or
    // 2.
    double fg = 0;
    bool trigger = false; // a foreground source that may start ducking is playing
};

// Order-independent minimum: sources with nothing left do not hide the others' time.
void fold(double& min, double t) {
    // A min of 0 means no time yet: folding in 0, 5, 0 and 3 gives 0, 5, 5 and 3.
    if (t > 0 && (min == 0 || t < min))
        min = t;
}

// Returns the slot's controls, looking them up on first use. A new control tree generation or
// another grid form drops all found marks at once, because the stored pointers may belong to
// controls that have been rebuilt.
const SlotControls& slotControls(const GridState& g, SlotControlCache& k, int i) {
    auto& found = k.found;
    if (k.generation != ui::controlTreeGeneration() || k.form != GridForm(g)) {
        found.fill(false);
        k.generation = ui::controlTreeGeneration();
        k.form = GridForm(g);
    }
    SlotControls& c = k.cache[std::size_t(i)];
    // A control deleted since is looked up again (it may have been made anew).
    const bool lost = (!c.button && found[std::size_t(i)]);
    if (!found[std::size_t(i)] || lost) {
        c.button = GridSlot(g, i).b_jingle;
        c.remaining = GridSlot(g, i).JRemLev;
        c.loop = GridSlot(g, i).lp_Jingle;
        c.sequence = GridSlot(g, i).sq_Jingle;
        c.effects = GridSlot(g, i).fx_Jingle;
        c.playlistFace = GridSlot(g, i).picPlaylist;
        c.playlistText = GridSlot(g, i).lblPlaylist;
        c.numberFace = GridSlot(g, i).picbtnumber;
        c.numberText = GridSlot(g, i).lblbtnumber;
        found[std::size_t(i)] = true;
    }
    return c;
}

// Copies the button's present colours to the playlist and number controls, so callers run it after
// they have painted the button.
void companions(const SlotControls& c, ui::lvButtons_H* b) {
    const std::int32_t face = b->BackColor();
    const std::int32_t text = b->ForeColor();
    back(c.playlistFace.data(), face);
    fore(c.playlistText.data(), text);
    back(c.numberFace.data(), face);
    fore(c.numberText.data(), text);
}

// Sends the slot's availability message and records it as the last one sent. Callers reach it only
// when the face colour has to change, so an idle slot is not announced on every tick. A pressed
// slot is left out.
void sendAvailable(audio::EngineShared& e, const config::RunState& run, int i) {
    audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
    if (j.Pressed != 0 || run.StartupDone == 0)
        return;
    const std::string& msg = e.state.OutJingleAvail[std::size_t(i)];
    SendMidi(Installed(e.links), msg, e.state.MidiOutHandle);
    e.slotTable.arrays.OutJingleLast[std::size_t(i)] = msg;
}

// Handles a channel that is not stopped. If `playing` is false it is not running either, and the
// button then keeps its colours while the bar and the times are still updated.
void playingSlot(const GridState& g, audio::EngineShared& e, const config::Settings& s,
                 const ThemeState& themeState, int i, const SlotControls& c, bool playing, ui::lvButtons_H* b,
                 TickValues& v) {
    audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
    const audio::StreamHandle ch = j.play();
    if (playing && g.ToolArmed == 0 && b->BackColor() != s.PlayingColor) {
        if (j.ReloadPending != 0) {
            back(b, s.PlayingColorAnotherPal);
            fore(b, GetForeColor(s, themeState, s.PlayingColorAnotherPal, ""));
        } else {
            back(b, s.PlayingColor);
            fore(b, s.PlayingFColor);
        }
    }
    companions(c, b);

    const std::uint64_t L = audio::StreamLength(ch);
    // The playable part leaves out what lies before CueStart and the tail of EndOffset. With
    // length 1000, cue 100 and end offset 200, D covers 700 bytes; at position 400 the time left
    // covers 400. Negative values are stopped before the casts, since std::uint64_t cannot hold
    // them.
    const double playable = double(L) - j.CueStart - double(j.EndOffset);
    const double D = playable > 0 ? audio::BytesToSeconds(ch, std::uint64_t(playable)) : 0.0;
    if (D < v.d)
        v.d = D;
    const std::uint64_t pos = audio::StreamPosition(ch);
    const double left = std::max(0.0, double(L) - double(pos) - double(j.EndOffset));
    const double t = TickSeconds(audio::BytesToSeconds(ch, std::uint64_t(left)));

    ui::PictureBox* bar = c.remaining;
    if (t > s.RemainWarn && g.BlinkTest == 0)
        back(bar, s.JRemLevCol);
    width(bar, RemainingBarWidth(t, D, b->Width()));
    ui::setPlaying(b, true, t, D);

    fold(v.m, t);
    // AutoDuck 1 marks the slots that duckByTime turns down, so their time must not count as
    // foreground. A slot with NoTrigDuck set still counts towards the foreground minimum but
    // cannot start a duck.
    if (j.AutoDuck == 0 || j.AutoDuck == 2) {
        fold(v.fg, t);
        if (j.NoTrigDuck == 0)
            v.trigger = true;
    }
}

// Handles a stopped channel: paints the button for the state of its file, clears the play state
// and carries out a pending reload, which thus waits until the slot's channel has stopped.
void idleSlot(const GridState& g, audio::EngineShared& e, const config::Settings& s,
              const config::RunState& run, const ThemeState& themeState, const palette::SlotLooks& looks,
              int i, const SlotControls& c, ui::lvButtons_H* b, bool resetEffects) {
    audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
    const palette::SlotLook& look = looks[i];
    ui::PictureBox* bar = c.remaining;
    if (g.BlinkTest == 1)
        width(bar, b->Width() - 60);
    else
        visible(bar, false);

    if (g.ToolArmed == 0) {
        const std::int32_t theme = themeState.ThemeBackColor;
        // A file that is gone or cannot be read as audio is written in red on the theme.
        if (j.FileMissing == audio::kTrue || j.DecodeFailed == audio::kTrue) {
            // Both colours are compared, because a slot painted in the plain theme already has
            // this face and differs only in its text.
            if (!(b->BackColor() == theme && b->ForeColor() == 255)) {
                back(b, theme);
                fore(b, 255);
            }
        } else if (!look.BTNCol.empty() && look.BTNCol != "vbButtonFace") {
            if (b->BackColor() != look.FaceColor) {
                back(b, look.FaceColor);
                fore(b, look.TextColor);
                sendAvailable(e, run, i);
            }
        } else if (b->BackColor() != theme) {
            back(b, theme);
            fore(b, look.TextColor);
            sendAvailable(e, run, i);
        }
    }
    back(c.loop.data(), s.lpColorShaded);
    back(c.sequence.data(), s.sqColorShaded);
    back(c.effects.data(), s.fxColorShaded);

    ui::setPlaying(b, false);
    j.setState(audio::kPlayIdle);
    j.setPlaying(audio::kFalse);
    if (resetEffects)
        audio::ResetEffects(j.play());

    // Clearing the flag first keeps a request that is raised during the opening itself. Slots
    // below kHotSlotBase take their names from the palette chosen in the list, or from
    // PaletteIndex when there is no list; the rest use HotJingles.
    if (j.ReloadPending != 0) {
        j.ReloadPending = audio::kFalse;
        if (i < audio::kHotSlotBase) {
            auto* list = GridControls(g).lstPal;
            const std::string palette = list ? list->Text().toStdString() : s.PaletteIndex;
            audio::openNames(run, e, std::int16_t(i), palette, 0);
        } else {
            audio::openNames(run, e, std::int16_t(i), "HotJingles", audio::kTrue);
        }
        audio::openStreams(e, std::int16_t(i));
    }
    companions(c, b);
}

// Reads comma-separated slot numbers. Items that std::stoi rejects are skipped, so "4,,x,12" gives
// 4 and 12.
std::vector<int> blinkingSlots(const GridState& g) {
    std::vector<int> out;
    std::stringstream ss(g.FindJinglesList);
    std::string item;
    while (std::getline(ss, item, ','))
        try {
            out.push_back(std::stoi(item));
        } catch (...) {
        }
    return out;
}

std::string taJingleCaption(const GridState& g, audio::EngineShared& e, const config::Settings& s) {
    std::string c = audio::btCaption(s, e.state.TAJinglePath);
    if (s.JDispDuration == 1)
        c += "\r\n (" + g.TAJingleDuration + ")";
    return c;
}

// Steps 1 and 2 of the second half: the announcement and the jingle after it.
void announcement(GridState& g, audio::EngineShared& e, const config::Settings& s,
                  const ThemeState& themeState, TickValues& v) {
    const std::int32_t theme = themeState.ThemeBackColor;
    auto* ck = GridControls(g).ckTmAnn;
    const audio::StreamHandle ta = e.state.TAStream;
    if (!audio::StreamStopped(ta)) {
        // A button in the plain theme colour is left as it is, both when the announcement starts
        // and when it ends. The colour test also limits the format call to once per change.
        if (ck && ck->BackColor() != s.PlayingColor && ck->BackColor() != theme) {
            g.TAPlaying = audio::kTrue;
            gridLinks(g).TmAnnFormat();
            back(ck, s.PlayingColor);
            fore(ck, s.PlayingFColor);
        }
        // Less than a tenth of a second counts as nothing left, and fold() then ignores it. The
        // trigger is still set, but ducking also needs a foreground time above FadeInAdvance.
        double h = audio::StreamLengthSeconds(ta) - audio::BytesToSeconds(ta, audio::StreamPosition(ta));
        if (h < 0.1)
            h = 0;
        fold(v.m, h);
        fold(v.fg, h);
        v.trigger = true;
    } else if (ck && ck->BackColor() != theme && ck->BackColor() != s.taColorShaded) {
        g.TAPlaying = audio::kFalse;
        gridLinks(g).TmAnnFormat();
        back(ck, s.taColorShaded);
        fore(ck, GetForeColor(s, themeState, s.taColorShaded, ""));
    }

    auto* jb = GridControls(g).b_tmAnJin;
    const audio::StreamHandle tj = e.state.TAJingleStream.load();
    const bool annOn = gridLinks(g).timeAnnounceOn();
    if (!audio::StreamStopped(tj)) {
        if (jb && jb->BackColor() != s.PlayingColor && annOn) {
            if (s.MinimalView != 1)
                jb->setCaption(QString::fromStdString(taJingleCaption(g, e, s)));
            back(jb, s.PlayingColor);
            fore(jb, s.PlayingFColor);
        }
        const double left =
            double(audio::StreamLength(tj)) - double(audio::StreamPosition(tj)) - g.tmJnEndOffset;
        double h = left > 0 ? audio::BytesToSeconds(tj, std::uint64_t(left)) : 0;
        if (h < 0.1)
            h = 0;
        fold(v.m, h);
        fold(v.fg, h);
        v.trigger = true;
    } else if (jb) {
        const bool hasJingle = !e.state.TAJinglePath.empty();
        if (hasJingle && jb->BackColor() == s.taColorShaded && s.taColorShaded != theme) {
            if (s.MinimalView != 1) {
                const QString c = QString::fromStdString(taJingleCaption(g, e, s));
                if (jb->Caption() != c)
                    jb->setCaption(c);
            }
            back(jb, s.taColorShaded);
            fore(jb, GetForeColor(s, themeState, s.taColorShaded, ""));
        }
        if (annOn && hasJingle && jb->BackColor() != s.taColorShaded) {
            back(jb, s.taColorShaded);
            fore(jb, GetForeColor(s, themeState, s.taColorShaded, ""));
        }
    }
}

// Gives the big digits back to the remaining time. The flag in the engine state has to drop here,
// because the tick tests it right afterwards and writes the digits in the same pass only if it is
// 0.
void leaveIdleClock(const GridState& g, audio::EngineShared& e, DisplayState& d, ui::Timer& idleClock) {
    idleClock.setEnabled(false);
    for (int k = 0; k < 3; ++k)
        visible(GridControls(g).lblClock[std::size_t(k)], false);
    NameDisplayDigits(g, "Remaining time");
    e.state.IdleClockShown = 0;
    d.IdleClockShown = 0;
    if (auto* sep = GridControls(g).sepsd)
        if (sep->Caption() != ".")
            sep->setCaption(".");
}

// A short source would be inside the warning range from its start. With RemainWarn 10, a 6 second
// jingle playing alone makes v.d 6, so no warning starts unless WarnAllJ is 1; a 30 second jingle
// with 8 seconds left does warn.
void warning(const GridState& g, ui::Timer& warnBlink, const config::Settings& s, const TickValues& v) {
    if (g.BlinkTest == 1) {
        if (!warnBlink.Enabled())
            warnBlink.setEnabled(true);
        return;
    }
    // At zero the warning is left running here; the tick ends it later, through StopWarning in the
    // minimal view or ShowZeroAfterWarning.
    if (g.DispRemaining <= 0)
        return;
    if (g.DispRemaining > s.RemainWarn)
        StopWarning(g, warnBlink, s);
    else if (s.WarnAllJ == 1 || v.d > s.RemainWarn)
        StartWarning(g, warnBlink, s);
    else
        StopWarning(g, warnBlink, s);
}

// Rewinds the announcement and its jingle once both have stopped. A pending jingle holds this off,
// as both channels can be stopped before it starts, and clearing TAPlaying keeps the rewind from
// repeating on each tick.
void announcementReset(GridState& g, audio::EngineShared& e) {
    const audio::StreamHandle ta = e.state.TAStream;
    const audio::StreamHandle tj = e.state.TAJingleStream.load();
    if (audio::StreamPlaying(ta))
        g.TAPlaying = audio::kTrue;
    if (audio::StreamStopped(ta) && audio::StreamStopped(tj) && g.TAPlaying != 0 && g.TAJinglePending == 0) {
        g.TAPlaying = audio::kFalse;
        audio::StopStream(ta);
        audio::SeekStream(ta, 0);
        audio::StopStream(tj);
        audio::SeekStream(tj, 0);
    }
}

// A slot fading out to its stop (the announcement's auto mix among them) keeps its fade.
void duckByTime(GridState& g, audio::EngineShared& e, const config::Settings& s,
                const ThemeState& themeState) {
    const audio::StreamHandle live = e.state.LiveStream;
    const bool mixByTa = ToggleOn(themeState, GridControls(g).ckMixByTa);
    // Volumes are percentages: VolLive 80 with a coefficient of 0.5 gives 0.4, and AttnVol 25
    // ducks that to 0.1.
    const double volLive = s.VolLive.toNumber() * 0.01 * s.CoefVolLive.toNumber();
    // Ducking ends FadeInAdvance milliseconds before the foreground runs out, so the lowered
    // sources are already rising when it stops. With 500, a foreground of 3.2 s can start a duck
    // (3200 > 500) and 0.49 s releases it (490 < 500).
    if (g.AutoDuckActive == 1 && g.ForegroundRemaining * 1000 < s.FadeInAdvance) {
        g.AutoDuckActive = 0;
        g.AutoDuckTrigger = 0;
        for (int i = 0; i <= 95 + 2 * int(s.JinglesCols) && i < audio::kSlotCount; ++i) {
            const audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
            if (j.AutoDuck == 1 && j.state() != audio::kPlayStopping)
                audio::SlideVolume(j.play(), j.StartLevel, std::uint32_t(s.FadeInSpeed));
        }
        if (audio::StreamPlaying(live) && !mixByTa)
            audio::SlideLevel(live, float(volLive), std::uint32_t(s.FadeInSpeed));
    }
    if (g.AutoDuckActive == 0 && g.AutoDuckTrigger == 1) {
        g.AutoDuckActive = 1;
        for (int i = 0; i <= 95 + 2 * int(s.JinglesCols) && i < audio::kSlotCount; ++i) {
            const audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
            if (j.AutoDuck == 1 && j.state() != audio::kPlayStopping)
                audio::SlideVolume(j.play(), float(s.AttnVol * 0.01), std::uint32_t(s.FadeOutSpeed));
        }
        if (!mixByTa && s.LiveAutoDuck == 1 && audio::StreamPlaying(live))
            audio::SlideLevel(live, float(s.AttnVol * 0.01 * volLive), std::uint32_t(s.FadeOutSpeed));
    }
}

// Snapshots the values the idle pass reads. The tick compares the one taken before the slot walk
// with the one it kept and with another taken afterwards. A new input to idleSlot belongs here
// too, or its change may wait for the next full pass.
IdleKey idleKey(const GridState& g, audio::EngineShared& e, const config::Settings& s,
                const config::RunState& run, const ThemeState& themeState, const palette::SlotLooks& looks,
                int last) {
    IdleKey k;
    k.audio = audio::PlayStateChanges();
    k.paint = ui::paintGeneration();
    k.controls = ui::controlTreeGeneration();
    k.form = GridForm(g);
    k.theme = themeState.ThemeBackColor;
    k.lp = s.lpColorShaded;
    k.sq = s.sqColorShaded;
    k.fx = s.fxColorShaded;
    k.toolArmed = g.ToolArmed;
    k.blinkTest = g.BlinkTest;
    k.last = last;
    k.startupDone = run.StartupDone;
    for (int i = 0; i <= last; ++i) {
        const audio::JingleSlot& j = e.slotTable.jingles[std::size_t(i)];
        const palette::SlotLook& look = looks[i];
        SlotKey& sk = k.slot[std::size_t(i)];
        sk.play = j.play();
        sk.exists = e.slotTable.arrays.JButtonExists[std::size_t(i)];
        sk.state = j.state();
        sk.pressed = j.Pressed;
        sk.playing = j.playing();
        sk.missing = j.FileMissing;
        sk.decodeFailed = j.DecodeFailed;
        sk.reload = j.ReloadPending;
        sk.face = look.FaceColor;
        sk.text = look.TextColor;
        sk.colour = look.BTNCol;
    }
    return k;
}

// Runs at the very end of the tick, when the settled mark, the warning timer and the ducking state
// are final. The idle clock is not looked at, so a grid showing it can still count as idle.
bool quietAfter(const GridState& g, audio::EngineShared& e, const GridTimers& t, const TickValues& v) {
    const audio::StreamHandle live = e.state.LiveStream;
    return t.refreshTick.idle.settled && v.m <= 0 && !v.trigger && g.AutoDuckActive == 0 &&
           g.BlinkTest == 0 && g.TAPlaying == 0 && g.TAJinglePending == 0 && g.FindJinglesList.empty() &&
           !t.TimerWarnBlink.Enabled() && !gridLinks(g).liveSourceOn() &&
           (live == 0 || audio::StreamStopped(live)) && audio::StreamStopped(e.state.TAStream) &&
           audio::StreamStopped(e.state.TAJingleStream.load());
}

} // namespace

double TickSeconds(double seconds) {
    const double t = std::round(seconds * 100.0) / 100.0;
    return t < 0.1 ? 0.0 : t;
}

// With 3.1 s of 20 s left on a button 1260 wide, 3.1 / 20 * 1200 is 186 twips or 12.4 pixels, cut
// to 12, so the result is 180. The test is written negated so that a NaN duration also gives 0.
std::int32_t RemainingBarWidth(double remaining, double duration, double buttonWidth) {
    if (!(duration > 0))
        return 0;
    const double w = std::nearbyint(remaining / duration * (buttonWidth - 60));
    return std::int32_t(std::fabs(std::floor(w / 15.0) * 15.0));
}

bool RefreshFoundIdle(const RefreshTickState& tick) {
    return tick.foundIdle;
}

void TimerDispAndJButtons_Timer(const config::Settings& s, const config::RunState& run,
                                const ThemeState& themeState, GridState& g, audio::EngineShared& e,
                                DisplayState& d, GridTimers& t, const palette::SlotLooks& looks) {
    RefreshTickState& tick = t.refreshTick;
    // Cleared before the work starts, so a tick that is left early does not keep the last answer.
    tick.foundIdle = false;
    Trap("frmMain.TimerDispAndJButtons_Timer", [&] {
        if (std::uint64_t late = 0; audio::CheckLatePeriods(tick.latePeriods, ui::Clock::tickCount(), &late))
            startup::Console("Late render periods: " + std::to_string(late));
        audio::WatchOutputs(e);
        // An output that did not open, or lost its server, stays said: shown again before the icon would
        // time out.
        for (std::uint8_t o = 0; o < 2; ++o)
            if (const auto& f = audio::OutputFailure(e.graph, o); f.failed() && StatusIconTicks >= 10)
                ErrDisp("no", false,
                        f.lost ? OutputLostText(o != 0, f.device, false)
                               : OutputFailureText(o != 0, f.device, f.code, f.playingOn));
        TickValues v;
        g.AutoDuckTrigger = 0;
        const std::vector<int> blinking = g.FindJinglesList.empty() ? std::vector<int>{} : blinkingSlots(g);
        // Slots 0 to 95 plus two for each column: 10 columns give 115 as the last index, cut to
        // the end of the table.
        const int last = std::min(audio::kSlotCount - 1, 95 + 2 * int(s.JinglesCols));
        IdlePass& idle = tick.idle;
        const std::int64_t now = ui::Clock::tickCount();
        IdleKey before = idleKey(g, e, s, run, themeState, looks, last);
        const bool unchanged = idle.settled && before == idle.key;
        const bool skip = unchanged && blinking.empty() && now - idle.at < 1000;
        bool allIdle = true;
        // Starting past the last index leaves the loop empty when the pass is skipped;
        // DispLoopIndex is then set by hand to where a full loop would have left it.
        for (int i = skip ? last + 1 : 0; i <= last; ++i) {
            g.DispLoopIndex = i;
            if (std::find(blinking.begin(), blinking.end(), i) != blinking.end())
                continue;
            if (e.slotTable.arrays.JButtonExists[std::size_t(i)] != 1)
                continue;
            const SlotControls& c = slotControls(g, tick.controls, i);
            ui::lvButtons_H* b = c.button;
            if (!b)
                continue;
            const audio::StreamHandle play = e.slotTable.jingles[std::size_t(i)].play();
            if (!audio::StreamStopped(play)) {
                allIdle = false;
                playingSlot(g, e, s, themeState, i, c, audio::StreamPlaying(play), b, v);
            } else {
                // Effects of a slot found idle by a settled pass, with no play state changed since,
                // have rendered nothing since that pass reset them.
                idleSlot(g, e, s, run, themeState, looks, i, c, b, !unchanged);
            }
        }
        if (skip) {
            g.DispLoopIndex = last;
        } else {
            // Settled only when this pass changed nothing that the next one would read.
            idle.settled =
                allIdle && blinking.empty() && idleKey(g, e, s, run, themeState, looks, last) == before;
            idle.at = now;
            idle.key = std::move(before);
        }
        // Written before the announcement is folded in, so this minimum covers the slots alone,
        // while DispRemaining below includes the announcement and its jingle.
        e.state.MinRemaining = v.m;

        announcement(g, e, s, themeState, v);
        g.ForegroundRemaining = v.fg;
        g.ShortestDuration = v.d;
        // Ducking is decided once, from the final foreground minimum, so it cannot flutter.
        if (v.trigger && g.AutoDuckActive == 0 && std::floor(v.fg * 1000) > s.FadeInAdvance)
            g.AutoDuckTrigger = 1;

        g.DispRemaining = v.m;
        warning(g, t.TimerWarnBlink, s, v);

        // The settings dialog's warning test, while held, owns the big digits and their colours.
        const bool testHeld = g.BlinkTest == 1;
        // In the minimal view the idle clock can take over the big digits when no time is left.
        // Once something plays, or the clock is switched off, leaveIdleClock clears the flag and
        // the next block writes the digits in the same tick.
        if (s.MinimalView == 1 && !testHeld) {
            if (g.DispRemaining <= 0) {
                StopWarning(g, t.TimerWarnBlink, s);
                if (s.ClockEnabled == 1) {
                    if (!t.TimerIdleClock.Enabled())
                        t.TimerIdleClock.setEnabled(true);
                } else if (e.state.IdleClockShown == 1) {
                    leaveIdleClock(g, e, d, t.TimerIdleClock);
                }
            } else if (e.state.IdleClockShown == 1) {
                leaveIdleClock(g, e, d, t.TimerIdleClock);
            }
        }

        if (e.state.IdleClockShown == 0 && !testHeld) {
            ShowDigits(g, DigitsFor(g.DispRemaining, s.DispCSec == 1));
            if (g.DispRemaining <= 0 && t.TimerWarnBlink.Enabled())
                ShowZeroAfterWarning(g, t.TimerWarnBlink, s, s.DispCSec == 1);
        }

        announcementReset(g, e);

        if (!gridLinks(g).liveSourceOn())
            if (auto* ps = GridControls(g).ckPlayStream)
                if (ps->Value())
                    ps->setValue(false);

        if (s.AutoDuckMode == 1)
            duckByTime(g, e, s, themeState);
        tick.foundIdle = quietAfter(g, e, t, v);
    });
}

} // namespace sr::mainwindow
