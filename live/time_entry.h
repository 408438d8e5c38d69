#pragma once
// The announcement time entry of the "Time announce" tab: the minute, second and jingle-delay boxes with
// their spin controls, the jingle-after time they give, the next announcement time in the toggle's
// caption, and the hidden "+5sec" test button.
//
// The rules are pure functions (any thread); the box handlers run on the user-interface thread.
#include <optional>
#include <string>

namespace sr::mainwindow {
struct GridState;
}

namespace sr::live {

// The minute and second boxes' rule: an empty text counts as 0; below 0 and above 60 give 59, 60 gives 0
// (so stepping wraps round). Not a number, or outside 16 bits: nothing (the box keeps its value).
std::optional<int> MinuteSecondValue(const std::string& text);
// The delay box's rule for an announce sound of `taLength` seconds (> 0): empty counts as 0, below 0 gives
// `taLength`, above it 0. Not a number: nothing.
std::optional<int> DelayValue(const std::string& text, int taLength);

// A minute and second of every hour.
struct HourSecond {
    int minute = 0, second = 0;
    bool operator==(const HourSecond&) const = default;
};
// The jingle-after time: the announcement time plus the delay, carried fully into minutes; minute 60 is
// minute 0 of the next hour.
HourSecond JingleAfterTime(int annMinute, int annSecond, int delaySeconds);
// The test button's time: two seconds after the clock's minute and second.
HourSecond TwoSecondsAhead(int minute, int second);
// The next announcement as the clock shows it at hour:minute:second: this hour's unless it has passed
// (the very second is not passed), in the 12-hour form with " AM"/" PM" when `timeFormat` holds "AM" or
// "PM", else "HH:mm:ss".
std::string NextAnnouncementTime(int hour, int minute, int second, int annMinute, int annSecond,
                                 const std::string& timeFormat);

struct TimeAnnounceState;
// The jingle-after time now in force.
HourSecond JingleTime(const TimeAnnounceState& state);

// The change rules of the three boxes and what they share; each reads and changes the settings of the
// announcement's links.
void DTMinute_Change(TimeAnnounceState& state);
void DTSecond_Change(TimeAnnounceState& state);
void DTDelay_Change(TimeAnnounceState& state);
void DTChange(TimeAnnounceState& state);
// The announce file's caption and the next announcement time on the announcement toggle.
void TmAnnFormat(const TimeAnnounceState& state);
// The hidden test button: the boxes of `grid`'s window two seconds ahead of now.
void btPlus5_Click(const mainwindow::GridState& grid);

// Connects the boxes, their spin controls and the test button on the grid's window to `state` and runs the
// rules once from the settings values; call once the window exists.
void AttachTimeEntry(TimeAnnounceState& state);

} // namespace sr::live
