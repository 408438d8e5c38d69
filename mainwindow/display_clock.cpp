/*
 * Turns the current time, a held date or the next announcement time into captions, colours and
 * visibility of the display's labels. The timer handlers change a few flags (idle clock up,
 * separators lit) and then call ClockUpdate, which picks by priority what the digits show. The
 * idle flag is kept in both the engine and the display state, and the handlers here set it before
 * they draw, because ClockUpdate reads the engine's copy. The date and time lines of the normal
 * view take a separate path through DateTimeUpdate and writeDateAndTime.
 */
#include "mainwindow/display_clock.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "mainwindow/date_texts.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/clock.h"
#include "platform/ui/label.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/twips.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cmath>

namespace sr::mainwindow {
namespace {

// The six digits a clock face writes, left to right (the minutes' hundreds stay blank).
std::array<ui::Label*, 6> faceDigits(const MainControls& c) {
    return {c.lblPosMinD, c.lblPosMin, c.lblPosSecD, c.lblPosSecU, c.lblPosMisD, c.lblPosMisC};
}

// Like the three helpers after it, this accepts a null label and writes only a changed value, so
// the drawing code can run on each tick without needless repaints.
void caption(ui::Label* l, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (l && l->Caption() != t)
        l->setCaption(t);
}
void shown(ui::Label* l, bool on) {
    if (l && l->Visible() != on)
        l->setVisible(on);
}
void colour(ui::Label* l, std::int32_t c) {
    if (l && l->ForeColor() != ui::OleColor(c))
        l->setForeColor(ui::OleColor(c));
}
void bold(ui::Label* l, bool on) {
    if (l && l->font().bold() != on) {
        QFont f = l->font();
        f.setBold(on);
        l->setFont(f);
    }
}

} // namespace

void NameDisplayDigits(const GridState& grid, const char* name) {
    if (QWidget* digit = GridControls(grid).lblPosSecD)
        ui::setGroupName(digit, QString::fromLatin1(name));
}

namespace {

// Both copies change together: ClockUpdate tests the engine's, while StartClock reads the
// display's to decide whether the clock comes up.
void setIdleClockShown(audio::EngineState& engine, DisplayState& d, std::uint8_t v) {
    engine.IdleClockShown = v;
    d.IdleClockShown = v;
}

// A date face hides the AM and PM labels itself; for a time face the caller sets them, since their
// state depends on the time.
void drawFace(const MainControls& c, const ClockFace& face) {
    if (face.date) {
        shown(c.lblClock[1], false);
        shown(c.lblClock[2], false);
        bold(c.lblClock[0], false);
        caption(c.lblClock[0], "g");
    } else {
        bold(c.lblClock[0], true);
        caption(c.lblClock[0], "c");
    }
    caption(c.sepms, face.separator);
    caption(c.sepsd, face.separator);
    const auto digits = faceDigits(c);
    for (std::size_t i = 0; i < digits.size(); ++i)
        caption(digits[i], face.digits[i]);
}

// The next announcement time while its indicator is held.
void drawAnnouncementTime(const config::Settings& s, const GridState& grid, const DisplayState& d) {
    const MainControls& c = GridControls(grid);
    const std::string& t = d.TANextTime;
    for (ui::Label* l : c.timeDigits())
        colour(l, s.RemainColor);
    colour(c.lblClock[1], s.RemainColor);
    colour(c.lblClock[2], s.RemainColor);
    for (ui::Label* l : {c.lblPosMinD, c.lblPosMinC, c.lblPosMin})
        shown(l, true);
    caption(c.sepms, ":");
    caption(c.sepsd, ":");
    caption(c.lblPosMinC, "");
    NameDisplayDigits(grid, "Next time announce");
    for (ui::Label* l : c.lblClock)
        shown(l, false);
    if (t.find("AM") != std::string::npos)
        shown(c.lblClock[1], true);
    if (t.find("PM") != std::string::npos)
        shown(c.lblClock[2], true);
    // Characters are picked by position, skipping the colons at 2 and 5: "09:30:00 AM" gives
    // blank, 9, 3, 0, 0, 0. A position past the end gives an empty caption, so a short or empty
    // time blanks digits instead of throwing.
    auto at = [&](std::size_t i) { return i < t.size() ? t.substr(i, 1) : std::string(); };
    caption(c.lblPosMinD, at(0) == "0" ? "" : at(0));
    caption(c.lblPosMin, at(1));
    caption(c.lblPosSecD, at(3));
    caption(c.lblPosSecU, at(4));
    caption(c.lblPosMisD, at(6));
    caption(c.lblPosMisC, at(7));
}

struct Names {
    std::vector<std::string> days, months;
    bool longMonths = false;
    double timeLeft = 0;
};

// The day and month lists of the language (missing names in English) and the time line's place.
Names namesForDisplay(const GridState& grid) {
    // The layout comes from the display's width and decides between long and short month names;
    // without a display the width counts as 0.
    Names n;
    n.days = DayNames(LangText("mDayNames"));
    auto* display = GridControls(grid).picDispBack;
    const DateLayout layout = DateLineLayout(display ? display->Width() : 0);
    n.longMonths = layout.longMonths;
    n.months = layout.longMonths ? MonthNames(LangText("mMonthNames"))
                                 : MonthNamesShort(LangText("mMonthNamesShort"));
    n.timeLeft = layout.timeLeft;
    return n;
}

void writeDateAndTime(const config::Settings& s, const GridState& grid, const DateParts& parts,
                      const std::string& timeText, double timeLeft) {
    bool known = true;
    // DateLine reports an unknown format through `known`. The settings are then moved to a fixed
    // format through the display links, while the line already built is still written below.
    std::string line = DateLine(parts, s.DateFormat, &known);
    if (!known)
        displayLinks(grid).selectDateFormat("yyyy mmmm dd ddd");
    auto* d = GridControls(grid).lblDate;
    auto* t = GridControls(grid).lblTime;
    // A changed caption repaints with the window's next paint (the date once a day, the time once a
    // second) rather than at once, so a tick costs one flush to the display, none when nothing changed.
    if (d) {
        // The caption is set before measuring, because the width is taken from the label's current
        // text.
        caption(d, line);
        // The substitute faces run wider than the design's: the time keeps clear of a long date.
        const double end =
            d->Left() + QFontMetrics(d->font()).horizontalAdvance(d->text()) * ui::TwipsPerPixel();
        // The time starts about 90 twips after the date's end, rounded to a multiple of 15, but
        // never left of the layout's place. A date ending at 3004 gives 3094 / 15 = 206.27,
        // rounded to 206, so 3090.
        timeLeft = std::max(timeLeft, std::round((end + 90) / 15) * 15);
    }
    if (t && t->Left() != timeLeft)
        t->setLeft(timeLeft);
    if (t)
        caption(t, timeText);
}

std::string two(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n % 100);
}

} // namespace

// The checks run in order of priority: a running countdown or blink test keeps the digits
// untouched, then comes the held date, then the held announcement time, and last the idle clock.
// The last two need the minimal view.
void ClockUpdate(const config::Settings& s, const GridState& g, const audio::EngineState& engine,
                 const DisplayState& d) {
    Trap("frmMain.ClockUpdate", [&] {
        if (g.DispRemaining > 0 || g.BlinkTest == 1)
            return;
        const QDateTime now = ui::Clock::now();
        const QDate day = now.date();
        const int dd = day.day(), mm = day.month(), yy = day.year() % 100;
        if (s.DateEnabled == 1 && d.DateHeld == 1 && s.ClockEnabled == 1) {
            drawFace(GridControls(g), ClockDate(dd, mm, yy, s.DateFormat));
            return;
        }
        if (s.MinimalView != 1)
            return;
        if (d.TaLabelHeld != 0) {
            drawAnnouncementTime(s, g, d);
            return;
        }
        // Until the idle timer or StartClock has raised this flag, the digits keep what they show.
        if (engine.IdleClockShown != 1)
            return;
        const MainControls& c = GridControls(g);
        shown(c.lblClock[0], true);
        NameDisplayDigits(g, "Clock");
        for (ui::Label* l : c.timeDigits())
            colour(l, s.CountDownColor);
        shown(c.lblPosMinD, true);
        shown(c.lblPosMin, true);
        const QTime t = now.time();
        const std::string x = FormatClockTime(t.hour(), t.minute(), t.second(), s.TimeFormat);
        const ClockFace face =
            ClockFaceAt(x, s.DateEnabled == 1, d.ClockSepOn == 1, dd, mm, yy, s.DateFormat);
        drawFace(c, face);
        // On a date face drawFace has already hidden the AM and PM labels, so they are touched
        // only for a time.
        if (!face.date) {
            colour(c.lblClock[1], s.CountDownColor);
            colour(c.lblClock[2], s.CountDownColor);
            shown(c.lblClock[1], face.am);
            shown(c.lblClock[2], face.pm);
        }
        caption(c.lblPosMinC, "");
        shown(c.lblPosMisC, true);
    });
}

// Brings the idle clock up once: later ticks return at the flag. The flag is set before
// ClockUpdate, which would otherwise return without drawing, and `clock` then keeps the time
// moving.
void TimerIdleClock_Timer(const config::Settings& s, const GridState& grid, audio::EngineState& engine,
                          DisplayState& d, ui::Timer& clock) {
    Trap("frmMain.TimerIdleClock_Timer", [&] {
        if (engine.IdleClockShown == 1)
            return;
        setIdleClockShown(engine, d, 1);
        ClockUpdate(s, grid, engine, d);
        clock.setEnabled(true);
    });
}

void TimerClock_Timer(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                      DisplayState& d, ui::Timer& releaseSep) {
    Trap("frmMain.TimerClock_Timer", [&] {
        // Lit before drawing, so that ClockFaceAt gets the separators' "on" phase; the release
        // timer started next ends that phase.
        d.ClockSepOn = 1;
        releaseSep.setEnabled(true);
        ClockUpdate(s, grid, engine, d);
    });
}

void TimerReleaseSep_Timer(const GridState& grid, DisplayState& d, ui::Timer& releaseSep) {
    Trap("frmMain.TimerReleaseSep_Timer", [&] {
        d.ClockSepOn = 0;
        // During the blink test the timer stays enabled, so a later tick can finish the release.
        if (grid.BlinkTest == 1)
            return;
        releaseSep.setEnabled(false);
        // Only a ":" is blanked. The "." that ClearIdleClock puts there belongs to the remaining
        // time and must stay.
        if (auto* sep = GridControls(grid).sepsd; sep && sep->Caption() == ":") {
            caption(GridControls(grid).sepms, "");
            caption(sep, "");
        }
    });
}

// DateTimeUpdate returns early in minimal view, but the announcement check still runs on each tick
// in either view.
void TimerTimeAndTA_Timer(const config::Settings& s, const GridState& grid) {
    DateTimeUpdate(s, grid);
    displayLinks(grid).checkAnnouncementTime();
}

void StartClock(const config::Settings& s, const GridState& grid, audio::EngineState& engine, DisplayState& d,
                ui::Timer& clock) {
    Trap("frmMain.StartClock", [&] {
        // A 1 on either side wins: display 1 and engine 0 end as 1 and 1, and display 0 and engine
        // 1 do too. Only when neither is 1 does ClockUpdate leave the idle clock undrawn.
        if (d.IdleClockShown == 1)
            engine.IdleClockShown = 1;
        d.IdleClockShown = engine.IdleClockShown;
        clock.setEnabled(true);
        ClockUpdate(s, grid, engine, d);
    });
}

// Undoes what the idle clock set up. All three of its timers stop, since a TimerIdleClock left
// running would raise the flag again; the date and time tick is not touched.
void ClearIdleClock(const GridState& grid, audio::EngineState& engine, DisplayState& d, GridTimers& t) {
    Trap("frmMain.ClearIdleClock", [&] {
        setIdleClockShown(engine, d, 0);
        t.TimerIdleClock.setEnabled(false);
        t.TimerClock.setEnabled(false);
        t.TimerReleaseSep.setEnabled(false);
        const MainControls& c = GridControls(grid);
        for (ui::Label* l : c.lblClock)
            shown(l, false);
        NameDisplayDigits(grid, "Remaining time");
        caption(c.sepsd, ".");
    });
}

void DateTimeUpdate(const config::Settings& s, const GridState& grid) {
    Trap("frmMain.DateTimeUpdate", [&] {
        if (s.MinimalView == 1)
            return;
        const Names n = namesForDisplay(grid);
        const QDateTime now = ui::Clock::now();
        const QDate d = now.date();
        // Qt counts Monday as 1 to Sunday as 7, so the remainder puts Sunday at index 0 and
        // Saturday at 6. Months run from 1 to 12 and need the minus one.
        const DateParts parts{n.days[std::size_t(d.dayOfWeek() % 7)], n.months[std::size_t(d.month() - 1)],
                              two(d.day()), std::to_string(d.year())};
        const QTime t = now.time();
        writeDateAndTime(s, grid, parts, FormatClockTime(t.hour(), t.minute(), t.second(), s.TimeFormat),
                         n.timeLeft);
    });
}

// Writes through the same path as the real lines, so the sample follows the chosen formats and
// layout. Only the month is the current one: day name 6 is Saturday, and day 32 of 2042 with
// 1:42:19 cannot be taken for the real date.
void DateTimeDemo(const config::Settings& s, const GridState& grid) {
    Trap("frmMain.DateTimeDemo", [&] {
        const Names n = namesForDisplay(grid);
        const QDate d = ui::Clock::now().date();
        const DateParts parts{n.days[6], n.months[std::size_t(d.month() - 1)], "32", "2042"};
        writeDateAndTime(s, grid, parts, FormatClockTime(1, 42, 19, s.TimeFormat), n.timeLeft);
    });
}

// The handlers hold references, so the settings, grid, engine, display state and timers must
// outlive the ticks. This starts no timer; StartClock and the handlers do that.
void ConnectClockTimers(const config::Settings& s, const GridState& grid, audio::EngineState& engine,
                        DisplayState& d, GridTimers& t) {
    t.TimerIdleClock.Tick = [&s, &grid, &engine, &d, &t] {
        TimerIdleClock_Timer(s, grid, engine, d, t.TimerClock);
    };
    t.TimerClock.Tick = [&s, &grid, &engine, &d, &t] {
        TimerClock_Timer(s, grid, engine, d, t.TimerReleaseSep);
    };
    t.TimerReleaseSep.Tick = [&grid, &d, &t] { TimerReleaseSep_Timer(grid, d, t.TimerReleaseSep); };
    t.TimerTimeAndTA.Tick = [&s, &grid] { TimerTimeAndTA_Timer(s, grid); };
}

} // namespace sr::mainwindow
