/*
 * Plays a sound at a set minute and second of each hour, and after it, if one was picked, a
 * jingle. The buttons arm this: CkTmAnnTog opens the sound, b_tmAnJinTog offers the slots for
 * picking and clTmAn takes the chosen slot and opens its stream. CheckAnnouncementTime, called
 * with the current time, compares the due moments with the previous tick and starts what has come
 * due, the jingle only once an announcement has set TAJinglePending. Whether something is armed is
 * read from the buttons through ToggleOn, while handles, paths and picker flags live in the shared
 * engine and grid state, so arming and disarming have to update both.
 */
#include "live/time_announce.h"

#include <QFileInfo>
#include <array>
#include <optional>

#include "audio/announce_streams.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/startup/program_values.h"
#include "core/status_icon.h"
#include "core/time_text.h"
#include "live/time_entry.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/slot_button_view.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/clock.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

namespace sr::live {
namespace {

using mainwindow::GridControls;
using mainwindow::LangText;
using mainwindow::ToggleOn;

// A tick this late still starts what was due: the timer is no metronome on a loaded machine.
constexpr qint64 kLateTickMs = 3000;

// This does more than decorate: no armed flag is stored beside it, and ToggleOn is later asked
// with just the theme and the button. Painting a button on or off is therefore what switches its
// function.
void paint(const TimeAnnounceState& state, ui::lvButtons_H* b, bool on) {
    if (!b)
        return;
    const config::Settings& s = state.links.playerSettings();
    const mainwindow::ThemeState& theme = state.context.theme;
    const std::int32_t shaded = s.taColorShaded;
    b->setBackColor(on ? shaded : theme.ThemeBackColor);
    b->setForeColor(on ? mainwindow::GetForeColor(s, theme, shaded, "") : theme.ThemeForeColor);
}
void enable(QWidget* w, bool on) {
    if (w)
        w->setEnabled(on);
}
void show(QWidget* w, bool on) {
    if (w)
        w->setVisible(on);
}

void setCaption(ui::lvButtons_H* b, const std::string& text) {
    if (b)
        b->setCaption(QString::fromStdString(text));
}

// The picked jingle's marks beside the button: effects, loop, sequence.
std::array<ui::PictureBox*, 3> jingleLeds(const mainwindow::GridState& grid) {
    const mainwindow::MainControls& c = GridControls(grid);
    return {c.fx_LEDtmAnJin, c.loop_LEDtmAnJin, c.seq_LEDtmAnJin};
}
// The delay entry, usable only while the announcement is armed.
std::array<QWidget*, 3> delayEntry(const mainwindow::GridState& grid) {
    const mainwindow::MainControls& c = GridControls(grid);
    return {c.DTDelay, c.UpDownDTDelay, c.lblDelay};
}

// Every button in use back in its own colour.
void restoreButtons(const config::Settings& s, const LiveContext& c) {
    for (int i = 0; i < audio::kSlotCount; ++i) {
        if (!mainwindow::InUseSlot(s, i))
            continue;
        const audio::JingleSlot& j = c.engineShared.slotTable.jingles[std::size_t(i)];
        const palette::SlotLook& look = c.looks[i];
        // A slot whose file is missing gets only its face back; its text colour is left as it is.
        // The face comes from the slot's look, where b_tmAnJinTog stored it before marking the
        // slots.
        if (j.FileMissing == 0)
            mainwindow::PaintSlotButton(c.grid, i, look.FaceColor,
                                        mainwindow::GetForeColor(s, c.theme, look.FaceColor, "jingle"));
        else if (auto* b = mainwindow::GridSlot(c.grid, i).b_jingle)
            b->setBackColor(look.FaceColor);
    }
}

// Every playing jingle in use fades out and stops over the auto-mix time, marked as stopping so that
// ducking, which slides the same volume, leaves the fade alone.
void fadePlayingSlots(const config::Settings& s, audio::SlotTable& table) {
    for (int i = 0; i < audio::kSlotCount; ++i) {
        if (!mainwindow::InUseSlot(s, i))
            continue;
        audio::JingleSlot& j = table.jingles[std::size_t(i)];
        const audio::StreamHandle play = j.play();
        if (audio::StreamPlaying(play)) {
            // A negative AutoMixTime is raised to 0 first, because the conversion to unsigned
            // would otherwise turn it into an enormous fade time.
            audio::FadeOutStream(play, std::uint32_t(std::max<int>(s.AutoMixTime, 0)));
            j.setState(audio::kPlayStopping);
        }
    }
}

void freeAnnouncement(audio::EngineState& l) {
    audio::FreeAnnounceStream(l.TAStream);
    // The handle is cleared along with the stream, so that later calls on TAStream do not reach a
    // freed one.
    l.TAStream = 0;
    audio::FreeAfterJingleStream(l);
}

// The announce sound of `fullPath` into TAStream with its duration and length; false when it does not
// open or is not there.
bool openSound(const LiveContext& c, const std::string& fullPath) {
    const audio::StreamHandle stream = audio::OpenAnnounceStream(c.engineShared, fullPath);
    // An opened stream is not enough: with TimeAnnouncerFound at 0 it is given back and the call
    // fails. TAStream is assigned only past this point, so after a failure it keeps the 0 the
    // callers put there.
    if (stream == 0 || c.mainValues.TimeAnnouncerFound == 0) {
        audio::FreeAnnounceStream(stream);
        return false;
    }
    mainwindow::GridState& g = c.grid;
    g.TADuration = seconds2msd(audio::StreamLengthSeconds(stream));
    c.engine.TAStream = stream;
    audio::FillBuffer(stream);
    g.TALength = audio::StreamSeconds(stream);
    return true;
}

// A delay longer than the sound is cut to it (the box's rule sets the delay and the jingle time).
void limitDelayToSound(TimeAnnounceState& state) {
    const std::int32_t length = state.context.grid.TALength;
    auto* box = GridControls(state.context.grid).DTDelay;
    // Without a known length there is nothing to cut to, and the delay stays as entered.
    if (length <= 0 || !box)
        return;
    bool ok = false;
    const int shown = box->Text().trimmed().toInt(&ok);
    // With a 5 second sound, an entry of 30 becomes "05". Text that is not a number is left for
    // DTDelay_Change, which runs whether or not the box was cut.
    if (ok && shown > length)
        box->setText(QString::asprintf("%02d", int(length)));
    DTDelay_Change(state);
}

// The moment `minute`:`second` was due in this hour or the last, when this tick is the first to reach it
// (up to kLateTickMs late); nothing otherwise or when it was started already.
std::optional<qint64> dueNow(const QDateTime& previous, const QDateTime& now, int minute, int second,
                             qint64 startedAt) {
    // The last hour is tried too because a late tick may cross the hour. For minute 59 and second
    // 58, a tick at 14:00:00.500 finds this hour's moment still ahead, but 13:59:58 is 2500 ms
    // past and within kLateTickMs.
    for (int hoursBack = 0; hoursBack <= 1; ++hoursBack) {
        const QDateTime base = now.addSecs(-3600 * hoursBack);
        const QDateTime due(base.date(), QTime(base.time().hour(), minute, second));
        // A minute or second out of range gives no valid moment, and neither does a local time
        // skipped by a clock change; such a candidate is passed over.
        if (!due.isValid())
            continue;
        const qint64 late = due.msecsTo(now);
        if (late < 0 || late >= kLateTickMs)
            continue;
        // If the previous tick was at 13:59:57.400, the moment 13:59:58 is new to a tick at
        // 14:00:00.500; had it been at 13:59:58.100, it was already reached. A previous tick later
        // than now means the clock was set back and proves nothing, so it does not block the
        // start.
        if (previous.isValid() ? previous >= due && previous <= now : late >= 1000)
            continue; // an earlier tick reached it (with none before, only the second itself counts)
        // Whole seconds since the epoch identify one moment of one hour. Comparing them with the
        // last start keeps the same moment from playing twice when the clock is set back a little.
        const qint64 key = due.toSecsSinceEpoch();
        if (key == startedAt)
            continue;
        return key;
    }
    return std::nullopt;
}

void startAnnouncement(const LiveContext& c, const config::Settings& s) {
    const audio::EngineState& l = c.engine;
    const audio::StreamHandle ta = l.TAStream;
    // The same stream serves hour after hour and may have been faded out by startJingleAfter, so
    // position and volume are both reset before it starts.
    audio::SeekStream(ta, 0);
    audio::SetVolume(ta, 1.0f);
    if (ToggleOn(c.theme, GridControls(c.grid).ckMixByTa) && audio::StreamPlaying(l.LiveStream)) {
        audio::FadeOutLevel(l.LiveStream, std::uint32_t(std::max<int>(s.AutoMixTime, 0)));
        // The fade alone does not end the live source; the timer started here for the same time
        // stops it afterwards.
        Installed(c.engineShared.links).StartAutoMixStreamTimer(s.AutoMixTime);
    }
    if (ToggleOn(c.theme, GridControls(c.grid).ckTmAnnAM))
        fadePlayingSlots(s, c.engineShared.slotTable);
    // This releases the jingle for one run: CheckAnnouncementTime ignores the jingle's time until
    // an announcement has started.
    c.grid.TAJinglePending = audio::kTrue;
    audio::StartStream(ta);
    if (audio::StreamStopped(ta))
        Error_("Can't play time announce stream 1");
}

void startJingleAfter(const TimeAnnounceState& st) {
    const audio::EngineState& l = st.context.engine;
    const config::Settings& s = st.links.playerSettings();
    const audio::StreamHandle tj = l.TAJingleStream.load();
    audio::SeekStream(tj, 0);
    audio::SetVolume(tj, 1.0f);
    // With this button on, the jingle takes over: playing slots fade out, and so does the
    // announcement if it is still sounding.
    if (ToggleOn(st.context.theme, GridControls(st.context.grid).b_tmAnJinAM)) {
        fadePlayingSlots(s, st.context.engineShared.slotTable);
        if (audio::StreamPlaying(l.TAStream))
            audio::FadeOutStream(l.TAStream, std::uint32_t(std::max<int>(s.AutoMixTime, 0)));
    }
    // The whole stream loops: the jingle after the announcement has no loop points of its own.
    audio::SetLooping(tj, st.jingleLoop != 0 || st.jingleSeq != 0);
    // This seek decides where playback begins, at the cue found when the slot was picked, so it
    // has to follow the one to 0 above.
    audio::SeekStream(tj, st.jingleCueStart);
    audio::StartStream(tj);
    if (audio::StreamStopped(tj))
        Error_("Can't play time announce stream 2");
    // Cleared so that the jingle waits for the next announcement before it can start again.
    st.context.grid.TAJinglePending = audio::kFalse;
}

} // namespace

void CkTmAnnTog(TimeAnnounceState& state) {
    Trap("frmMain.CkTmAnnTog", [&state] {
        mainwindow::GridEdits& edits = state.context.grid.edits;
        const config::Settings& s = state.links.playerSettings();
        mainwindow::GridState& g = state.context.grid;
        edits.LastCtrlName = "CkTmAnn";
        // Both directions begin by giving up the old streams: arming opens the sound afresh, and
        // disarming needs neither it nor the jingle.
        freeAnnouncement(state.context.engine);
        if (!ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnn)) {
            if (openSound(state.context, GetFullPath(s.TimeAnnouncer))) {
                paint(state, GridControls(state.context.grid).ckTmAnn, true);
                TmAnnFormat(state);
                enable(GridControls(state.context.grid).ckTmAnnAM, true);
                for (QWidget* w : delayEntry(state.context.grid))
                    enable(w, true);
                show(GridControls(state.context.grid).lblTa, true);
                // It follows openSound because that sets the length the delay is cut to.
                limitDelayToSound(state);
            } else {
                Error_(LangText("mLoadTAError"));
                state.links.openSettingsOnAnnounceFile();
            }
            g.ArmedToolCode = "ta";
            return;
        }
        audio::EngineState& l = state.context.engine;
        // From here everything that depends on the announcement is undone with it: the picked
        // jingle, both auto-mix buttons, the delay entry, the marks and the slots coloured for
        // picking. Anything new that hangs on the armed state needs its reset here as well.
        l.TAJinglePath.clear();
        paint(state, GridControls(state.context.grid).ckTmAnn, false);
        g.TAPlaying = audio::kFalse;
        // In the minimal view the captions are left alone, here and wherever else this code sets
        // them.
        if (s.MinimalView != 1)
            setCaption(GridControls(state.context.grid).ckTmAnn, LangText("mckTmAnn"));
        paint(state, GridControls(state.context.grid).ckTmAnnAM, false);
        for (QWidget* w : delayEntry(state.context.grid))
            enable(w, false);
        show(GridControls(state.context.grid).lblTa, false);
        if (s.MinimalView != 1)
            setCaption(GridControls(state.context.grid).b_tmAnJin, LangText("mb_tmAnJin"));
        paint(state, GridControls(state.context.grid).b_tmAnJin, false);
        paint(state, GridControls(state.context.grid).b_tmAnJinAM, false);
        l.TAJinglePickerArmed = false;
        for (ui::PictureBox* led : jingleLeds(state.context.grid))
            show(led, false);
        restoreButtons(s, state.context);
        g.ToolArmed = 0;
        g.ArmedToolCode.clear();
    });
}

void ckTmAnnAM_MouseDown(const TimeAnnounceState& state) {
    Trap("frmMain.ckTmAnnAM_MouseDown", [&state] {
        state.context.grid.edits.LastCtrlName = "ckTmAnnAM";
        // The option can change only while the announcement is armed; otherwise the press just
        // records the control's name.
        if (ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnn))
            paint(state, GridControls(state.context.grid).ckTmAnnAM,
                  !ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnnAM));
    });
}

void b_tmAnJinTog(TimeAnnounceState& state) {
    Trap("frmMain.b_tmAnJinTog", [&state] {
        const config::Settings& s = state.links.playerSettings();
        mainwindow::GridState& g = state.context.grid;
        audio::EngineState& l = state.context.engine;
        g.edits.LastCtrlName = "b_tmAnJin";
        // A jingle needs an announcement to follow, so without an armed one the press does nothing
        // further.
        if (!ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnn))
            return;
        // A second press cancels both stages alike, a pick still awaited and a jingle already
        // chosen: the stream is freed, the path cleared and the slots get their faces back.
        if (ToggleOn(state.context.theme, GridControls(state.context.grid).b_tmAnJin)) {
            paint(state, GridControls(state.context.grid).b_tmAnJin, false);
            g.ToolArmed = 0;
            if (s.MinimalView != 1)
                setCaption(GridControls(state.context.grid).b_tmAnJin, LangText("mb_tmAnJin"));
            paint(state, GridControls(state.context.grid).b_tmAnJinAM, false);
            audio::FreeAfterJingleStream(l);
            for (ui::PictureBox* led : jingleLeds(state.context.grid))
                show(led, false);
            l.TAJinglePath.clear();
            l.TAJinglePickerArmed = false;
            restoreButtons(s, state.context);
            return;
        }
        StatusIconTicks = 0;
        g.ToolArmed = audio::kTrue;
        // The loop and effects tools are switched off, so that the next press on a slot has a
        // single meaning.
        for (auto* tool : {GridControls(state.context.grid).ckLoopI, GridControls(state.context.grid).ckFXI})
            paint(state, tool, false);
        paint(state, GridControls(state.context.grid).b_tmAnJin, true);
        l.TAJinglePickerArmed = true;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!mainwindow::InUseSlot(s, i))
                continue;
            const audio::JingleSlot& j = state.context.engineShared.slotTable.jingles[std::size_t(i)];
            palette::SlotLook& look = state.context.looks[i];
            // The present face is saved before the slot is painted below. In the other order the
            // shaded colour would be stored as the slot's own, and restoreButtons and clTmAn would
            // put that back. Empty slots are saved too, though only slots with a usable file are
            // marked.
            look.FaceColor = mainwindow::SlotButtonBack(state.context.theme, state.context.grid, i);
            if (!j.Path.empty() && j.FileMissing == 0)
                mainwindow::PaintSlotButton(
                    state.context.grid, i, s.taColorShaded,
                    mainwindow::GetForeColor(s, state.context.theme, s.taColorShaded, "jingle"));
        }
    });
}

void b_tmAnJinAM_MouseDown(const TimeAnnounceState& state) {
    Trap("frmMain.b_tmAnJinAM_MouseDown", [&state] {
        state.context.grid.edits.LastCtrlName = "b_tmAnJinAM";
        if (ToggleOn(state.context.theme, GridControls(state.context.grid).b_tmAnJin))
            paint(state, GridControls(state.context.grid).b_tmAnJinAM,
                  !ToggleOn(state.context.theme, GridControls(state.context.grid).b_tmAnJinAM));
    });
}

// Takes `slot` as the jingle to follow the announcement. `arm` also lights b_tmAnJin and sets the
// picker flag, for a pick made without b_tmAnJinTog; even without it the button is lit once the
// stream has opened.
void clTmAn(TimeAnnounceState& state, int slot, bool arm) {
    Trap("clTmAn (live/time_announce.cpp)", [&state, slot, arm] {
        if (slot < 0 || slot >= audio::kSlotCount)
            return;
        const config::Settings& s = state.links.playerSettings();
        mainwindow::GridState& g = state.context.grid;
        audio::EngineState& l = state.context.engine;
        const audio::JingleSlot& j = state.context.engineShared.slotTable.jingles[std::size_t(slot)];
        // An empty slot or one with a missing file is ignored before anything changes, so a pick
        // in progress goes on waiting.
        if (j.Path.empty() || j.FileMissing == audio::kTrue)
            return;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!mainwindow::InUseSlot(s, i))
                continue;
            const audio::JingleSlot& other = state.context.engineShared.slotTable.jingles[std::size_t(i)];
            // The marking ends for all slots in use, not just the chosen one. A slot that started
            // playing meanwhile gets the playing colours, since its stored face would hide that.
            if (!audio::StreamStopped(other.play())) {
                mainwindow::PaintSlotButton(g, i, s.PlayingColor, s.PlayingFColor);
            } else {
                const std::int32_t face = state.context.looks[i].FaceColor;
                mainwindow::PaintSlotButton(g, i, face,
                                            mainwindow::GetForeColor(s, state.context.theme, face, "jingle"));
            }
        }
        l.TAJinglePath = j.Path;
        g.TAJingleDuration = seconds2msd(j.Duration);
        if (s.MinimalView != 1) {
            std::string caption = audio::btCaption(s, l.TAJinglePath);
            if (s.JDispDuration == 1)
                caption += "\r\n (" + g.TAJingleDuration + ")";
            setCaption(GridControls(state.context.grid).b_tmAnJin, caption);
        }
        g.ToolArmed = 0;
        if (arm) {
            paint(state, GridControls(state.context.grid).b_tmAnJin, true);
            l.TAJinglePickerArmed = true;
        }
        const audio::AfterJingle made = audio::OpenAfterJingleStream(state.context.engineShared, j);
        TimeAnnounceState& st = state;
        // Loop and sequence are copied at the pick, as are the cue and the effects, so
        // startJingleAfter works from these values and not from the slot as it is by then.
        st.jingleLoop = j.Loop;
        st.jingleSeq = j.Seq;
        st.jingleCueStart = made.cueStart;
        st.jingleReverbFX = made.reverbFX;
        st.jingleVolFX = made.volFX;
        g.tmJnEndOffset = made.endOffset;
        const mainwindow::SlotGroup group = mainwindow::GridSlot(state.context.grid, slot);
        // The order has to match jingleLeds, effects, loop, sequence, because the two arrays are
        // walked with one index.
        const ui::PictureBox* const marks[] = {group.fx_Jingle, group.lp_Jingle, group.sq_Jingle};
        const auto leds = jingleLeds(state.context.grid);
        for (std::size_t k = 0; k < leds.size(); ++k)
            show(leds[k], marks[k] && !marks[k]->isHidden());
        // The handle is read from the engine state, not from `made`, which carries only the cue,
        // the end offset and the effects used above.
        if (l.TAJingleStream.load() != 0)
            paint(state, GridControls(state.context.grid).b_tmAnJin, true);
        else
            Error_(LangText("mLoadJingError"));
    });
}

void CheckAnnouncementTime(TimeAnnounceState& state, const QDateTime& now) {
    Trap(
        "frmMain.TimerTimeAndTA_Timer",
        [&] {
            const config::Settings& s = state.links.playerSettings();
            TimeAnnounceState& st = state;
            if (ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnn))
                if (const std::optional<qint64> due =
                        dueNow(st.lastTick, now, s.TimeAnnMin, s.TimeAnnSec, st.announcedAt)) {
                    // The moment is noted before the start, so an error while starting does not
                    // bring the same announcement back at the next tick.
                    st.announcedAt = *due;
                    startAnnouncement(st.context, s);
                }
            // The jingle is checked after the announcement, so one whose time has already come can
            // start in the same tick that set TAJinglePending.
            const HourSecond at = JingleTime(st);
            if (ToggleOn(state.context.theme, GridControls(state.context.grid).b_tmAnJin) &&
                st.context.grid.TAJinglePending != 0)
                if (const std::optional<qint64> due =
                        dueNow(st.lastTick, now, at.minute, at.second, st.jingleStartedAt)) {
                    st.jingleStartedAt = *due;
                    startJingleAfter(st);
                }
            // It has to advance only after both checks: dueNow treats a moment as reached once
            // lastTick is at or past it, and an earlier update would hide everything due now.
            st.lastTick = now;
        },
        [&] { state.lastTick = now; });
}

void CheckAnnouncementTime(TimeAnnounceState& state) {
    CheckAnnouncementTime(state, ui::Clock::now());
}

// Replaces the announce sound while the program runs. `stored` becomes the setting at once, even
// if the file then fails to open; the jingle's stream is not touched.
void ReloadAnnounceSound(TimeAnnounceState& state, const std::string& stored) {
    Trap("ReloadAnnounceSound (live/time_announce.cpp)", [&state, &stored] {
        config::Settings& s = state.links.playerSettings();
        s.TimeAnnouncer = stored;
        audio::EngineState& l = state.context.engine;
        audio::FreeAnnounceStream(l.TAStream);
        l.TAStream = 0;
        const std::string full = GetFullPath(s.TimeAnnouncer);
        // The flag is raised before openSound, which refuses any sound while it is 0.
        if (QFileInfo(QString::fromStdString(full)).isFile())
            state.context.mainValues.TimeAnnouncerFound = audio::kTrue;
        // The settings dialog may not exist, so each use of it below is guarded.
        mainwindow::SettingsDialogControls* dialog = mainwindow::SettingsDialogNow(state.context.mainValues);
        if (!openSound(state.context, full)) {
            Error_(LangText("mLoadTAError"));
            if (dialog)
                dialog->setTimeAnnounceButton(GetFileName(s.TimeAnnouncer), 0x0000FF, false);
            state.context.mainValues.TAFileSize = 0;
            return;
        }
        limitDelayToSound(state);
        if (dialog)
            dialog->setTimeAnnounceButton(audio::btCaption(s, s.TimeAnnouncer), 0, false);
        // Only a sound that opened has its path made relative. The file size below uses `full`,
        // worked out before this change.
        s.TimeAnnouncer = GetRelPath(s.TimeAnnouncer);
        state.context.mainValues.TAFileSize = double(QFileInfo(QString::fromStdString(full)).size());
        TmAnnFormat(state);
    });
}

void MarkTimeAnnouncerMissing(const mainwindow::GridState& grid) {
    // Only the text colour changes, and the next paint() of this button replaces it.
    if (auto* b = GridControls(grid).ckTmAnn)
        b->setForeColor(0x0000FF);
}

void AttachTimeAnnounce(TimeAnnounceState& state) {
    // The handlers hold this address, so `state` has to outlive the buttons. They ignore which
    // mouse button was pressed, and a button that is absent is left out.
    TimeAnnounceState* st = &state;
    if (auto* b = GridControls(state.context.grid).ckTmAnn)
        b->MouseDown = [st](int, int, float, float) { CkTmAnnTog(*st); };
    if (auto* b = GridControls(state.context.grid).ckTmAnnAM)
        b->MouseDown = [st](int, int, float, float) { ckTmAnnAM_MouseDown(*st); };
    if (auto* b = GridControls(state.context.grid).b_tmAnJin)
        b->MouseDown = [st](int, int, float, float) { b_tmAnJinTog(*st); };
    if (auto* b = GridControls(state.context.grid).b_tmAnJinAM)
        b->MouseDown = [st](int, int, float, float) { b_tmAnJinAM_MouseDown(*st); };
    // The delay entry starts in step with the toggle; afterwards CkTmAnnTog keeps the two
    // together.
    for (QWidget* w : delayEntry(state.context.grid))
        enable(w, ToggleOn(state.context.theme, GridControls(state.context.grid).ckTmAnn));
    AttachTimeEntry(state);
}

} // namespace sr::live
