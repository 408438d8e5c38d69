/*
 * Turns what the user types, steps or spins in the minute, second and delay boxes into stored
 * settings, and derives the jingle-after time and the toggle's caption from them. A box's Change
 * runs its rule, which rewrites the text in normal form, stores the value and calls DTChange. That
 * recomputes the jingle-after time from the settings and, with the toggle on, has TmAnnFormat
 * refresh the caption, so a rule has to store its value before it calls DTChange. The arrow keys
 * and the test button only write box text and leave wrapping and storing to the rules.
 */
#include "live/time_entry.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "live/time_announce.h"
#include "mainwindow/captions.h"
#include "mainwindow/date_texts.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/clock.h"
#include "platform/ui/keys.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

namespace sr::live {
namespace {

using mainwindow::GridControls;

// The number a box holds: blanks around it, one sign, digits, within 16 bits.
std::optional<int> boxNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    const std::size_t end = text.find_last_not_of(' ') + 1;
    std::size_t d = i;
    if (text[d] == '-' || text[d] == '+')
        ++d;
    // A sign alone has no digits and is refused. The limit of nine digits keeps strtol within even
    // a 32-bit long, so the 16-bit test below sees the true value; leading zeros count towards the
    // limit.
    if (d == end || end - d > 9)
        return std::nullopt;
    for (std::size_t k = d; k < end; ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            return std::nullopt;
    const long v = std::strtol(text.substr(i, end - i).c_str(), nullptr, 10);
    if (v < -32768 || v > 32767)
        return std::nullopt;
    return int(v);
}

// Pads the digits behind the sign: 5 gives "05", -3 gives "-03" and 123 stays "123".
std::string twoDigits(int v) {
    const std::string t = std::to_string(v < 0 ? -v : v);
    return (v < 0 ? "-" : "") + (t.size() < 2 ? "0" + t : t);
}

// Writes a box's text as the rule shows it, the caret at its end.
void showValue(ui::TextBox* box, int v) {
    const QString text = QString::fromStdString(twoDigits(v));
    // Text already in normal form is not set again, so a Change raised by the rewrite finds
    // nothing more to write.
    if (box->Text() != text)
        box->setText(text);
    // With the caret at the end digits accumulate: after "05" a typed 3 makes "053", which reads
    // as 53.
    box->setSelStart(int(text.size()));
}

// The minute or second box's rule; `stored` is the settings value the box holds.
void minuteSecondRule(TimeAnnounceState& state, ui::TextBox* box, std::int16_t& stored) {
    if (!box)
        return;
    const std::optional<int> v = MinuteSecondValue(box->Text().toStdString());
    if (!v) { // a pasted text that is no number: the box shows the value in force again
        showValue(box, stored);
        return;
    }
    showValue(box, *v);
    stored = std::int16_t(*v);
    DTChange(state);
}

// The key handlers zero Backspace and Delete, so selecting the whole text is what lets a typed
// digit replace the old number.
void selectAll(ui::TextBox* box) {
    box->setSelStart(0);
    box->setSelLength(int(box->Text().size()));
}

// Serves key codes and characters alike, because the top-row digit keys have the same codes as '0'
// to '9'.
bool digitKey(int code) {
    return code >= '0' && code <= '9';
}

// Arrows step the box's number (up and down by 1, right and left by 10), and only digits reach the box.
void attachKeys(mainwindow::GridState& grid, ui::TextBox* box, const char* lastCtrl, bool nameOnClick,
                bool nameOnFocus) {
    box->KeyDown = [box](int& code, int) {
        int step = 0;
        switch (code) {
        case ui::vbKeyUp:
            step = 1;
            break;
        case ui::vbKeyDown:
            step = -1;
            break;
        case ui::vbKeyRight:
            step = 10;
            break;
        case ui::vbKeyLeft:
            step = -10;
            break;
        default:
            break;
        }
        // The sum is written unwrapped for the box's rule to settle: in the minute box Up on 59
        // writes 60, which becomes 0, while Right on 55 writes 65, which becomes 59. Unreadable
        // text is left as it is.
        if (step != 0)
            if (const std::optional<int> v = boxNumber(box->Text().toStdString()))
                box->setText(QString::number(*v + step));
        // The arrows are zeroed too, after their step is taken, so the box does not also act on
        // them.
        if (!digitKey(code))
            code = 0;
    };
    box->KeyPress = [](int& ascii) {
        if (!digitKey(ascii))
            ascii = 0;
    };
    box->KeyUp = [](int& code, int) {
        if (!digitKey(code))
            code = 0;
    };
    const std::string tag = lastCtrl;
    box->Click = [&grid, box, tag, nameOnClick] {
        if (nameOnClick)
            grid.edits.LastCtrlName = tag;
        selectAll(box);
    };
    box->GotFocus = [&grid, box, tag, nameOnFocus] {
        if (nameOnFocus)
            grid.edits.LastCtrlName = tag;
        selectAll(box);
    };
}

// A step of the spin control moves the box's number by one past the ends, where the box's rule wraps it.
void attachSpin(mainwindow::GridState& grid, ui::UpDown* spin, ui::TextBox* box, const char* lastCtrl,
                int max) {
    if (!spin)
        return;
    spin->setBuddyControl(box);
    spin->setIncrement(1);
    spin->setMin(-1);
    spin->setMax(max);
    // Wrapping stays with the rules: MinuteSecondValue turns -1 into 59 and 60 into 0, and the
    // delay turns over at the announce sound's length, which is not known here.
    spin->setWrap(false);
    const std::string tag = lastCtrl;
    spin->Change = [&grid, tag] { grid.edits.LastCtrlName = tag; };
}

} // namespace

std::optional<int> MinuteSecondValue(const std::string& text) {
    const std::optional<int> n = text.empty() ? std::optional<int>(0) : boxNumber(text);
    if (!n)
        return std::nullopt;
    // Exactly 60 is let through as the single step up from 59; larger numbers are clamped to 59
    // rather than reduced, so 61 gives 59 and not 1.
    if (*n < 0 || *n > 60)
        return 59;
    return *n == 60 ? 0 : *n;
}

std::optional<int> DelayValue(const std::string& text, int taLength) {
    const std::optional<int> n = text.empty() ? std::optional<int>(0) : boxNumber(text);
    if (!n)
        return std::nullopt;
    // For a sound of 8 seconds, a step down from 0 gives 8 and a step up from 8 gives 0.
    if (*n < 0)
        return taLength;
    return *n > taLength ? 0 : *n;
}

HourSecond JingleAfterTime(int annMinute, int annSecond, int delaySeconds) {
    const int total = annMinute * 60 + annSecond + delaySeconds;
    // The remainder of a negative total is negative in C++, so 3600 is added and the remainder
    // taken again. 59:50 plus 15 seconds is 3605, which gives 0:05.
    const int inHour = ((total % 3600) + 3600) % 3600;
    return {inHour / 60, inHour % 60};
}

HourSecond TwoSecondsAhead(int minute, int second) {
    return JingleAfterTime(minute, second, 2);
}

std::string NextAnnouncementTime(int hour, int minute, int second, int annMinute, int annSecond,
                                 const std::string& timeFormat) {
    // The seconds decide only within the announcement's own minute; in a later minute it has
    // passed whatever the second.
    const bool passed = minute > annMinute || (second > annSecond && minute >= annMinute);
    const bool twelve =
        timeFormat.find("AM") != std::string::npos || timeFormat.find("PM") != std::string::npos;
    const std::string shown =
        mainwindow::FormatClockTime(hour, minute, second, twelve ? "hh:mm:ss AM/PM" : "HH:mm:ss");
    // The hour is read back from the formatted text so that it is already in 12-hour form when
    // needed. This relies on the text starting with a two-digit hour and, in that form, ending in
    // AM or PM.
    const int h = std::atoi(shown.substr(0, 2).c_str());
    const std::string x = shown.size() >= 2 ? shown.substr(shown.size() - 2) : std::string();
    const std::string rest = ":" + twoDigits(annMinute) + ":" + twoDigits(annSecond);
    if (!twelve) {
        if (!passed)
            return twoDigits(h) + rest;
        return (h == 23 ? std::string("00") : twoDigits(h + 1)) + rest;
    }
    if (!passed)
        return twoDigits(h) + rest + " " + x;
    // The half of the day changes between 11 and 12, not between 12 and 1: with the announcement
    // at 05:00, 11:30:00 AM gives "12:05:00 PM", and 12:30:00 PM gives "01:05:00 PM".
    if (h == 11)
        return "12" + rest + (x == "AM" ? " PM" : " AM");
    if (h == 12)
        return "01" + rest + " " + x;
    return twoDigits(h + 1) + rest + " " + x;
}

HourSecond JingleTime(const TimeAnnounceState& state) {
    return state.jingleTime;
}

void DTMinute_Change(TimeAnnounceState& state) {
    Trap("frmMain.DTMinute_Change", [&state] {
        minuteSecondRule(state, GridControls(state.context.grid).DTMinute,
                         state.links.playerSettings().TimeAnnMin);
    });
}

void DTSecond_Change(TimeAnnounceState& state) {
    Trap("frmMain.DTSecond_Change", [&state] {
        minuteSecondRule(state, GridControls(state.context.grid).DTSecond,
                         state.links.playerSettings().TimeAnnSec);
    });
}

void DTDelay_Change(TimeAnnounceState& state) {
    Trap("frmMain.DTDelay_Change", [&state] {
        // The delay box records its name here because AttachTimeEntry has it recorded neither on
        // click nor on focus.
        state.context.grid.edits.LastCtrlName = "DTDelay";
        config::Settings& s = state.links.playerSettings();
        const mainwindow::GridState& g = state.context.grid;
        // Without a sound length there is no upper end to wrap at, so the box is not read and the
        // stored delay stays in force; DTChange below still runs.
        if (g.TALength > 0)
            if (auto* box = GridControls(state.context.grid).DTDelay) {
                const std::optional<int> v = DelayValue(box->Text().toStdString(), g.TALength);
                if (!v) {
                    showValue(box, s.TimeAnnDel);
                    return;
                }
                showValue(box, *v);
                if (auto* jingle = GridControls(state.context.grid).b_tmAnJin;
                    jingle && mainwindow::ToggleOn(state.context.theme,
                                                   mainwindow::GridControls(state.context.grid).b_tmAnJin)) {
                    std::string caption = audio::btCaption(s, state.context.engine.TAJinglePath);
                    if (s.JDispDuration == 1)
                        caption += "\r\n (" + g.TAJingleDuration + ")";
                    jingle->setCaption(QString::fromStdString(caption));
                }
                s.TimeAnnDel = std::int16_t(*v);
            }
        DTChange(state);
    });
}

// The jingle-after time is kept current even with the toggle off, so it is right when the
// announcement is armed later.
void DTChange(TimeAnnounceState& state) {
    Trap("frmMain.DTChange", [&state] {
        const config::Settings& s = state.links.playerSettings();
        state.jingleTime = JingleAfterTime(s.TimeAnnMin, s.TimeAnnSec, s.TimeAnnDel);
        if (mainwindow::ToggleOn(state.context.theme, mainwindow::GridControls(state.context.grid).ckTmAnn))
            TmAnnFormat(state);
    });
}

void TmAnnFormat(const TimeAnnounceState& state) {
    Trap("frmMain.TmAnnFormat", [&state] {
        const config::Settings& s = state.links.playerSettings();
        const mainwindow::GridState& g = state.context.grid;
        if (state.context.run.MainNotReady != 0 ||
            !mainwindow::ToggleOn(state.context.theme, mainwindow::GridControls(state.context.grid).ckTmAnn))
            return;
        std::string caption = audio::btCaption(s, s.TimeAnnouncer);
        if (s.JDispDuration == 1)
            caption += " (" + g.TADuration + ")";
        // While the announcement plays, both the caption and the stored next time are left alone.
        if (g.TAPlaying != 0)
            return;
        const QTime now = ui::Clock::now().time();
        std::string& next = state.context.display.TANextTime;
        next = NextAnnouncementTime(now.hour(), now.minute(), now.second(), s.TimeAnnMin, s.TimeAnnSec,
                                    s.TimeFormat);
        // The minimal view holds back only the caption; TANextTime above is updated in either
        // view.
        if (s.MinimalView != 1)
            if (auto* ck = GridControls(state.context.grid).ckTmAnn)
                ck->setCaption(QString::fromStdString(caption + "\r\n/ " + next));
    });
}

// Both boxes are filled from one clock reading, so the pair stays consistent across a minute
// change: at 14:59:59 they get 00 and 01. The minute is written first, so its rule can run once
// with the old second.
void btPlus5_Click(const mainwindow::GridState& grid) {
    Trap("frmMain.btPlus5_Click", [&grid] {
        const QTime now = ui::Clock::now().time();
        const HourSecond t = TwoSecondsAhead(now.minute(), now.second());
        if (auto* m = GridControls(grid).DTMinute)
            m->setText(QString::fromStdString(twoDigits(t.minute)));
        if (auto* sec = GridControls(grid).DTSecond)
            sec->setText(QString::fromStdString(twoDigits(t.second)));
    });
}

void AttachTimeEntry(TimeAnnounceState& state) {
    const mainwindow::MainControls& c = GridControls(state.context.grid);
    // One row for each box: its controls, the name it records, its rule, when the name is
    // recorded, and the spin control's upper end.
    struct Box {
        ui::TextBox* box;
        ui::UpDown* spin;
        const char* name;
        void (*rule)(TimeAnnounceState&);
        bool nameOnClick, nameOnFocus;
        int max;
    } const boxes[] = {{c.DTMinute, c.UpDownDTMinute, "DTMinute", DTMinute_Change, false, true, 60},
                       {c.DTSecond, c.UpDownDTSecond, "DTSecond", DTSecond_Change, true, true, 60},
                       {c.DTDelay, c.UpDownDTDelay, "DTDelay", DTDelay_Change, false, false, 32766}};
    for (const Box& b : boxes) {
        if (!b.box)
            continue;
        // The handler keeps a reference to the state, which therefore has to outlive the window's
        // controls.
        b.box->Change = [&state, rule = b.rule] { rule(state); };
        attachKeys(state.context.grid, b.box, b.name, b.nameOnClick, b.nameOnFocus);
        attachSpin(state.context.grid, b.spin, b.box, b.name, b.max);
    }
    if (auto* plus = GridControls(state.context.grid).btPlus5)
        plus->Click = [&grid = state.context.grid] { btPlus5_Click(grid); };
    // The boxes were filled from the settings before their rules were connected.
    DTMinute_Change(state);
    DTSecond_Change(state);
    // This run also leaves "DTDelay" as the last control name.
    DTDelay_Change(state);
}

} // namespace sr::live
