/*
 * Fills windows with settings and theme colours, chosen by name in FormsLoad. The main window is
 * filled as a row of FillStep blocks in a fixed order: the buttons, then clock, volume, theme and
 * the colours laid over it, and finally timers and toggles. The settings dialog goes through its
 * link, while the update, search and shortcut windows come from theme.windows. The search window
 * copies its list colours from the main window's palette list, so that list has to be painted
 * first for the two to match.
 */
#include "mainwindow/forms_load.h"

#include <QAbstractButton>
#include <QDate>
#include <QTextBrowser>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/date_texts.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "peakbar/glowbar.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/control_text.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {
namespace {

void caption(QWidget* c, const std::string& text) {
    ui::setControlCaption(c, QString::fromStdString(text));
}

std::string twoDigits(int n) {
    return n >= 0 && n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// A text holding a character outside the listed set, such as red, gives the fallback before its
// number is used, and so does a value that is not finite.
std::int32_t colourOf(const config::SettingVariant& v, std::int32_t fallback) {
    const double n = v.toNumber();
    if (!v.isNumber && v.text.find_first_not_of(" 0123456789-+.&Hh") != std::string::npos)
        return fallback;
    return std::isfinite(n) ? std::int32_t(std::llround(n)) : fallback;
}

// A pressed toggle gets its own colour and a text colour GetForeColor picks for that background; a
// released one returns to the theme's colours.
void paintToggle(const config::Settings& s, const ThemeState& theme, ui::lvButtons_H* c, bool on,
                 std::int32_t colour) {
    if (c)
        c->setValue(on);
    if (on) {
        ui::setControlBackColor(c, colour);
        ui::setControlForeColor(c, GetForeColor(s, theme, colour, ""));
    } else {
        ui::setControlBackColor(c, theme.ThemeBackColor);
        ui::setControlForeColor(c, theme.ThemeForeColor);
    }
}

void fillMeters(frmMain& f, const config::Settings& s, int vuMax) {
    for (auto* m : {f.fixed.VuL, f.fixed.VuR}) {
        if (!m)
            continue;
        m->setGradient(s.VUGradient == 1);
        m->setSolid(s.VUSolid == 1);
        m->setShowPeak(s.VUPeak == 1);
        m->setMaxLevel(vuMax);
        // The high mark still in the meter decides the order of the two writes. With a maximum of
        // 300, 60 % gives mid 180 and 80 % gives high 240; if the meter still holds 150, the high
        // mark goes first so that mid does not land above it.
        const MeterMarks marks = MeterZoneMarks(s.VUMid.toNumber(), s.VUHi.toNumber(), vuMax, m->HiLevel());
        if (marks.hiFirst) {
            m->setHiLevel(marks.hi);
            m->setMidLevel(marks.mid);
        } else {
            m->setMidLevel(marks.mid);
            m->setHiLevel(marks.hi);
        }
        m->setLowColor(colourOf(s.VULowCol, 0x00FF00));
        m->setMidColor(colourOf(s.VUMidCol, 0x00FFFF));
        m->setHiColor(colourOf(s.VUHiCol, 0x0000FF));
        m->setBackColor(colourOf(s.VUBackCol, 0));
        // A delay that is not finite becomes 0, and others are held between 0 and 32767 before the
        // cast to int.
        const double delay = s.VUPeakDelay.toNumber();
        m->setPeakDelay(std::isfinite(delay) ? int(std::clamp(delay, 0.0, 32767.0)) : 0);
    }
}

void fillMainWindow(config::Settings& s, const ThemeState& theme, GroupProgress* splash) {
    frmMain& f = MainForm();
    const MainControls& m = f.fixed;
    FillStep([&f] {
        audio::EngineState& l = f.engine().state;
        l.CtrlDown = l.ShiftDown = l.AltDown = 0;
    });
    FillStep([&s, splash] { DrawJButtons(s, 0, splash); });
    FillStep([&] {
        // Taken once for both labels, so the date and the time cannot fall on different sides of
        // midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        // Qt numbers Monday 1 to Sunday 7, so the modulo puts Sunday at index 0; months run from 1
        // and lose one.
        DateParts p{DayNames("")[std::size_t(d.dayOfWeek() % 7)], MonthNames("")[std::size_t(d.month() - 1)],
                    twoDigits(d.day()), std::to_string(d.year())};
        caption(m.lblDate, DateLine(p, s.DateFormat));
        const QTime t = now.time();
        caption(m.lblTime, FormatClockTime(t.hour(), t.minute(), t.second(), s.TimeFormat));
    });
    FillStep([&] {
        const double coef = s.CoefVolLive.toNumber();
        int volume = 0;
        if (auto* slider = m.SlideVolLive) {
            slider->setThumbPicture(ui::thumbPicture(102));
            const double v = s.VolLive.toNumber();
            slider->setValue(std::isfinite(v) ? int(std::lround(v)) : 80);
            // Read back from the slider, so the caption shows the position it really holds;
            // without a slider the volume stays 0. A coefficient of 1.5 at 80 shows 120 %.
            volume = slider->Value();
        }
        caption(m.btCoefVolLive, "x" + s.CoefVolLive.toText());
        caption(m.lblVolLive, std::to_string(std::llround(coef * volume)) + " %");
    });
    FillStep([&] {
        if (auto* c = m.ckAutoDuckLive)
            c->setValue(s.LiveAutoDuck == 1 ? 1 : 0);
        if (auto* c = m.ckNoAutomixLive)
            c->setValue(s.NoAutomixLive == 1 ? 1 : 0);
    });
    // Runs before the palette, display and toggle colours below, so those are laid over whatever
    // the theme switch painted. theme is a reference, so the last step reads its colours as they
    // are then.
    FillStep([&] { SwitchDarkMode(s, s.DarkMode == 1 ? "1" : "0"); });
    FillStep([&] {
        const ListColours c = PaletteListColours(s.DarkLstPal, s.RevLstPalCol, s.PalColor, s.DispBackCol);
        for (QWidget* w : std::initializer_list<QWidget*>{m.lstPal, m.txtSave}) {
            ui::setControlBackColor(w, c.back);
            ui::setControlForeColor(w, c.fore);
        }
        if (SettingsDialogControls* d = SettingsDialogNow(f.values())) {
            d->setTick(d->table().ckRevLstPalCol, s.RevLstPalCol != 0 ? 1 : 0);
            d->setTick(d->table().ckDarkLstPal, s.DarkLstPal == 1 ? 1 : 0);
        }
    });
    FillStep([&] { fillMeters(f, s, f.values().VUMax > 0 ? f.values().VUMax : 300); });
    FillStep([&] {
        const bool hundredths = s.MinimalView != 0 || s.DispCSec != 0;
        if (auto* l = m.lblPosMisC)
            l->setVisible(hundredths);
        const double left = hundredths ? 3270 : 2820;
        for (auto* l : {m.lblTa, m.lblErr})
            if (l)
                l->setLeft(left);
    });
    FillStep([&] {
        const config::Settings& c = s;
        const std::pair<ui::Label*, std::int32_t> colours[] = {
            {m.lblTa, c.DateTimeColor},          {m.lblErr, c.DateTimeColor},
            {m.lblDate, c.DateTimeColor},        {m.lblTime, c.DateTimeColor},
            {m.lblMIDIDevice, c.DateTimeColor},  {m.lblMIDIIcon, c.DateTimeColor},
            {m.lblDispMessage, c.DateTimeColor}, {m.txtDisPal, c.PalColor}};
        ui::setControlBackColor(m.picDispBack, c.DispBackCol);
        for (const auto& [label, colour] : colours)
            ui::setControlForeColor(label, colour);
        for (ui::Label* l : m.lblClock)
            ui::setControlForeColor(l, c.CountDownColor);
        for (ui::Label* l : m.timeDigits())
            ui::setControlForeColor(l, c.CountDownColor);
    });
    FillStep([&] {
        caption(m.DTMinute, twoDigits(s.TimeAnnMin));
        caption(m.DTSecond, twoDigits(s.TimeAnnSec));
        caption(m.DTDelay, twoDigits(s.TimeAnnDel));
    });
    FillStep([&] {
        GridTimers& t = f.timers();
        t.TimerWarnBlink.setInterval(WarnBlinkInterval(s.BlinkWarn));
        t.TimerVU.setInterval(MeterTimerInterval(s.VUspeed));
        t.TimerDispAndJButtons.setInterval(RefreshInterval(s.Dispspeed));
    });
    FillStep([&] {
        // At most one of Touch and Autorepeat stays on. The result is written back to the
        // settings, so they agree with the painted buttons.
        const GlobalToggles g = ResolveGlobalToggles(s.Touch, s.Autorepeat);
        s.Touch = g.touch;
        s.Autorepeat = g.autorepeat;
        paintToggle(s, theme, m.ckTouch, g.touch != 0, s.tcColorShaded);
        paintToggle(s, theme, m.ckAutoRep, g.autorepeat != 0, s.arColorShaded);
        // AutoMix 1 and 2 both count as on and differ only in colour; other values show the button
        // released.
        paintToggle(s, theme, m.ckAutoMix, s.AutoMix == 1 || s.AutoMix == 2,
                    s.AutoMix == 1 ? s.amColorShaded : s.amColorInvShaded);
    });
}

void fillSearchWindow(const SearchWindowControls& w, const ThemeState& t) {
    ui::setControlBackColor(w.window, t.ThemeBackColor);
    const QWidget* list = MainForm().fixed.lstPal;
    // The list's current colours are taken over; where it has none recorded, white and black stand
    // in.
    const std::int32_t back = ui::controlBackColor(list).value_or(0xFFFFFF);
    const std::int32_t fore = ui::controlForeColor(list).value_or(0);
    for (QWidget* c : {w.txtJSearch, w.lstPalRes, w.lstJingRes}) {
        ui::setControlBackColor(c, back);
        ui::setControlForeColor(c, fore);
    }
    for (QWidget* c : {w.btKbRestore, w.btKbUpPal, w.btKbDnPal, w.btKbEsc, w.btKbSp, w.btKbBack, w.btKbUp,
                       w.btKbGo, w.btKbDn}) {
        ui::setControlBackColor(c, t.ThemeBackColor);
        ui::setControlForeColor(c, t.ThemeForeColor);
    }
    for (QWidget* c : w.btKb) {
        ui::setControlBackColor(c, t.ThemeBackColor);
        ui::setControlForeColor(c, t.ThemeForeColor);
    }
}

void fillShortcutList(const ShortcutListControls& w) {
    auto height = [](const QWidget* c) { return c ? ui::geometry::height(c) : 0.0; };
    ui::geometry::setWidth(w.window, 11715);
    // A missing control counts as 0: an OK button of 400 and a container of 5000 give 400 + 5000 +
    // 660 = 6060.
    ui::geometry::setHeight(w.window, height(w.btOK) + height(w.picIntContainer) + 660);
}

// A plain toolkit widget of a window built elsewhere, in the theme's colours.
void paintPlain(QWidget* w, std::int32_t back, std::int32_t fore) {
    if (!w)
        return;
    QPalette p = w->palette();
    // A negative back leaves the background roles and the fill flag alone, so only the text colour
    // changes.
    if (back >= 0) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
            p.setColor(role, ui::toQColor(back));
        w->setAutoFillBackground(true);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, ui::toQColor(fore));
    w->setPalette(p);
}

// The settings dialog's link and the values the fill keeps are the main window's.
void fillSettingsDialog(config::Settings& settings) {
    MainValues& v = MainForm().values();
    SettingsDialogLink* link = &Installed(v.dialog);
    SettingsDialogControls* d = link->controls();
    if (!d)
        return;
    const SettingsFillContext context = link->context();
    // TAFileSize goes in and comes back, so the kept value carries over from one fill to the next.
    const SettingsFillResult r = FillSettingsDialog(*d, settings, context, *link, v.TAFileSize);
    v.TAFileSize = r.TAFileSize;
    v.ButtonGap = r.ButtonGap;
}

} // namespace

// darkLstPal 1 takes the display's own colours, anything else black and white; a nonzero
// revLstPalCol swaps the pair.
ListColours PaletteListColours(int darkLstPal, int revLstPalCol, std::int32_t palColour,
                               std::int32_t dispBack) {
    if (darkLstPal == 1)
        return revLstPalCol != 0 ? ListColours{palColour, dispBack} : ListColours{dispBack, palColour};
    return revLstPalCol != 0 ? ListColours{0x000000, 0xFFFFFF} : ListColours{0xFFFFFF, 0x000000};
}

// Turns percentages into levels on the meter's scale: 75 % of 300 gives 225, and 12.5 % of 100
// gives 12 because a half goes to the even number. A value that is not finite gives 0.
MeterMarks MeterZoneMarks(double midPercent, double hiPercent, int maxLevel, int currentHi) {
    auto mark = [&](double percent) {
        const double v = std::isfinite(percent) ? percent * maxLevel / 100.0 : 0;
        return int(std::nearbyint(std::clamp(v, -32768.0, 32767.0))); // half to even
    };
    MeterMarks m{mark(midPercent), mark(hiPercent), false};
    m.hiFirst = m.mid >= currentHi;
    return m;
}

// Higher speed means a shorter interval: 1 gives 100 ms, 5 gives 60 and 10 gives 10.
int MeterTimerInterval(int vuSpeed) {
    return 110 - 10 * std::clamp(vuSpeed, 1, 10); // a speed past the scale runs at its end
}

// Touch wins: with both on, Touch keeps its value and Autorepeat becomes 0.
GlobalToggles ResolveGlobalToggles(std::uint8_t touch, std::uint8_t autorepeat) {
    if (touch != 0)
        return {touch, 0};
    return {0, autorepeat};
}

void FillUpdateWindow(const UpdateWindowControls& w, std::int32_t back, std::int32_t fore, bool checkUpdate) {
    paintPlain(w.window, back, fore);
    for (QWidget* b : {w.btOK, w.btDownload, w.btCancel})
        paintPlain(b, back, fore);
    // The -1 keeps the label's background and sets only its text colour.
    paintPlain(w.lblDownload, -1, fore);
    paintPlain(w.ckCheckUpdate, back, fore);
    if (w.WebBrowser1)
        w.WebBrowser1->clear(); // the blank page
    const int top = ui::twipsToPixels(3360), width = ui::twipsToPixels(3495), height = ui::twipsToPixels(735);
    // Left edges in twips, 3840 apart; with a width of 3495 that leaves 345 between buttons.
    const std::pair<QWidget*, int> buttons[] = {{w.btOK, 960}, {w.btDownload, 4800}, {w.btCancel, 8640}};
    for (const auto& [b, left] : buttons)
        if (b) {
            b->setVisible(true);
            b->setGeometry(ui::twipsToPixels(left), top, width, height);
        }
    if (w.ckCheckUpdate) {
        w.ckCheckUpdate->setVisible(true);
        w.ckCheckUpdate->setChecked(checkUpdate);
    }
    // Hidden at each fill, even if an earlier use left them visible.
    for (QWidget* c : {w.lblDownload, w.DLmeter})
        if (c)
            c->setVisible(false);
}

// An unknown name fills nothing. The first two names return before theme.windows is looked up; the
// others skip the fill when the window pointer is null.
void FormsLoad(config::Settings& settings, const ThemeState& theme, const std::string& formName,
               GroupProgress* splash) {
    if (formName == "frmMain")
        return fillMainWindow(settings, theme, splash);
    if (formName == "frmSett")
        return fillSettingsDialog(settings);
    ThemedWindows* themed = &Installed(theme.windows);
    if (formName == "frmSearchJing") {
        if (const SearchWindowControls w = themed->searchWindow(); w.window)
            FillStep([&] { fillSearchWindow(w, theme); });
    } else if (formName == "frmShortcuts") {
        if (const ShortcutListControls w = themed->shortcutList(); w.window)
            FillStep([&] { fillShortcutList(w); });
    } else if (formName == "frmUpdateNews") {
        if (const UpdateWindowControls w = themed->updateWindow(); w.window)
            FillStep([&] {
                FillUpdateWindow(w, theme.ThemeBackColor, theme.ThemeForeColor, settings.CheckUpdate == 1);
            });
    }
}

} // namespace sr::mainwindow
