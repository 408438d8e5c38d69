#pragma once
// The hourly time announcement of the "Time announce" tab: arming and disarming, its auto mix, the
// jingle picked to follow it (the picker, its auto mix, the pick), the announcement's part of the 1 s
// tick, and the announce sound opened again after a restore.
//
// The tick starts each of the two once per hour: on the first tick at or up to two seconds past its
// minute and second, never twice for the same hour.
//
// Thread contract: user-interface thread only (the stop-position fade of the jingle runs on the render
// thread and only slides its stream).
#include <QDateTime>
#include <cstdint>
#include <string>

#include "audio/engine_types.h"
#include "live/live_context.h"
#include "live/time_entry.h"

namespace sr::config {
struct Settings;
}

namespace sr::live {

// What the announcement needs of the settings dialog; the program implements it.
class TimeAnnounceLinks {
public:
    virtual ~TimeAnnounceLinks() = default;
    // The announce file does not open: the settings dialog shown on its announce-file choice.
    virtual void openSettingsOnAnnounceFile() = 0;
    // The player's settings the announcement and the time boxes read and change (the minute, second and
    // delay, the announce file, the auto-mix time, the colours): app/'s one object.
    virtual config::Settings& playerSettings() = 0;
};
struct TimeAnnounceState;

// Connects the tab's toggles (and the time entry) on the grid's window to `state`; call once the window
// exists.
void AttachTimeAnnounce(TimeAnnounceState& state);

void CkTmAnnTog(TimeAnnounceState& state);
void ckTmAnnAM_MouseDown(const TimeAnnounceState& state);
void b_tmAnJinTog(TimeAnnounceState& state);
void b_tmAnJinAM_MouseDown(const TimeAnnounceState& state);
// Makes `slot` the jingle after the announcement; `arm` paints the picker on first (the menu's path).
void clTmAn(TimeAnnounceState& state, int slot, bool arm);

// The announcement's and the jingle-after's part of the 1 s tick, at the clock's time `now`.
void CheckAnnouncementTime(TimeAnnounceState& state, const QDateTime& now);
void CheckAnnouncementTime(TimeAnnounceState& state);

// The announce sound opened again from `stored`, sr.ini's key after a restore of the settings with it.
void ReloadAnnounceSound(TimeAnnounceState& state, const std::string& stored);
// Start-up found no announce file: the toggle's text in red.
void MarkTimeAnnouncerMissing(const mainwindow::GridState& grid);

// The announcement's links, the other subsystems' state it reads and changes, the jingle-after time, the
// tick's memory and the picked jingle's copies. The assembly builds the program's one with its links and
// hands it to the tab's handlers and to the callers of the procedures above.
struct TimeAnnounceState {
    TimeAnnounceState(TimeAnnounceLinks& announceLinks, const LiveContext& liveContext)
        : links(announceLinks), context(liveContext) {}
    TimeAnnounceLinks& links;
    LiveContext context;
    HourSecond jingleTime; // the jingle-after time now in force, which DTChange keeps
    std::uint8_t jingleLoop = 0, jingleSeq = 0;
    std::uint64_t jingleCueStart = 0;
    audio::EffectHandle jingleReverbFX = 0, jingleVolFX = 0;
    QDateTime lastTick;                            // the clock at the previous tick
    qint64 announcedAt = -1, jingleStartedAt = -1; // the last due moments started (seconds since the epoch)
};

} // namespace sr::live
