/*
 * Places the display's elements and handles the mouse on them. Pure functions compute positions
 * and glyphs in twips and strings, and DrawDisplay and PlayModeIcons apply them to the widgets,
 * writing most values only when they differ. Mouse handlers attached by ConnectDisplay change a
 * setting or a "held" flag in DisplayState and then redraw, through ClockUpdate for what the
 * digits show or through the FormDraw hook for the layout. DrawDisplay works before the grid is
 * attached, by falling back to the main window; ConnectDisplay needs the grid's controls.
 */
#include "mainwindow/display_layout.h"

#include <QApplication>
#include <algorithm>
#include <array>

#include "audio/engine_links.h"
#include "audio/level_meters.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/stop_tabs.h"
#include "palette/palette_save.h"
#include "palette/palette_state.h"
#include "peakbar/glowbar.h"
#include "platform/ui/list_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {

bool HundredthsFit(double outerWidth) {
    return outerWidth >= kHundredthsFitWidth;
}

// Minimal view shows the digit whatever the option and the width say, because the clock there
// needs all its digits.
bool HundredthsShown(bool dispCSec, bool fits, bool minimalView) {
    return (dispCSec && fits) || minimalView;
}

// Each optional line adds 180 twips, and what lies below moves down with it. With both lines on,
// the date sits at 960, the MIDI device at 1215, the LEDs at 1020 and 1095, the height is 1455 and
// the toggles start at 1680; with neither, the date is at 780 and the height 1095.
DisplayLines ComputeDisplayLines(bool paletteName, bool midiLine, double midiIconLeft, double panelHeight) {
    DisplayLines d;
    const double p = paletteName ? 180 : 0;
    const double m = midiLine ? 180 : 0;
    d.dateTop = p + 780;
    d.timeTop = d.messageTop = d.dateTop;
    d.midiDeviceTop = d.dateTop + 75 + m;
    d.midiIconTop = d.midiDeviceTop;
    d.led0Top = d.midiIconTop - 195;
    d.led0Left = midiIconLeft - 95;
    d.led1Top = d.led0Top + 75;
    d.led1Left = d.led0Left;
    d.height = p + m + 1095;
    d.togglesTop = d.height + 225;
    // The 345 is the 225 above the toggles plus 120 left free below them. A panel too low for that
    // gives 0 instead of a negative height.
    d.togglesHeight = std::max(0.0, panelHeight - d.height - 345);
    return d;
}

// Walks from left to right, each place built on the one before, so changing one step moves
// everything after it. Neighbouring digits are 435 apart; across a separator it is 405 to the
// separator and 105 on to the digit. The results equal the defaults in DisplayRow: 30, 465, 900,
// separator 1305, 1410, 1845, separator 2250, 2355, 2790.
DisplayRow ComputeDisplayRow() {
    DisplayRow r;
    r.clock0 = 60;
    r.clockAmPm = r.clock0 - 75;
    double at = r.clock0 - 30; // lblPosMinC
    r.digits[0] = at;
    r.digits[1] = at += 435;
    r.digits[2] = at += 435;
    r.sepms = at += 405;
    r.digits[3] = at += 105;
    r.digits[4] = at += 435;
    r.sepsd = at += 405;
    r.digits[5] = at += 105;
    r.digits[6] = at += 435;
    r.playMode = r.digits[6] + 480;
    r.taAndStatus = r.playMode - 60;
    r.taAndStatusWithoutHundredths = r.digits[6] + 30;
    return r;
}

// An icon stands in for a toggle that is not shown, so outside minimal view both glyphs stay
// empty. The second icon serves two toggles and is left empty only when both are shown. Touch wins
// over repeat: with both at 1 the glyph is "v".
PlayModeGlyphs PlayModeIconGlyphs(bool minimalView, bool autoMixShown, bool autoRepShown, bool touchShown,
                                  int autoMix, int autorepeat, int touch) {
    PlayModeGlyphs g;
    if (!minimalView)
        return g;
    if (!autoMixShown)
        g.autoMix = autoMix == 1 ? "a" : "n";
    if (autoRepShown && touchShown)
        return g;
    g.repeatTouch = touch == 1 ? "v" : (autorepeat == 1 ? "r" : "w");
    return g;
}

std::string NotificationsPage(const std::string& siteUrl) {
    return siteUrl + "/support/ucp.php?i=ucp_notifications";
}

DisplayLinks& displayLinks(const GridState& grid) {
    return Installed(grid.displayLinks);
}

namespace {

using namespace ui::geometry;

// The seven digits of the remaining time, left to right.
std::array<ui::Label*, 7> digitLabels(const MainControls& c) {
    return {c.lblPosMinC, c.lblPosMinD, c.lblPosMin, c.lblPosSecD, c.lblPosSecU, c.lblPosMisD, c.lblPosMisC};
}

// The window the display belongs to: the grid's, or the main window before the grid is attached.
ui::Form& displayForm(const GridState& grid) {
    // displayControls makes the same test, so the window and the controls come from the same
    // source; the two conditions must stay alike.
    if (ui::Form* f = GridForm(grid))
        return *f;
    return MainForm();
}
const MainControls& displayControls(const GridState& grid) {
    return GridForm(grid) ? GridControls(grid) : MainForm().fixed;
}

// isHidden tells whether the widget itself was hidden. Unlike isVisible, it does not count a
// widget as hidden merely because its window is not on screen yet.
bool shown(const QWidget* w) {
    return w && !w->isHidden();
}

void setLeftIf(QWidget* w, double l) {
    if (w && left(w) != l)
        setLeft(w, l);
}
void setTopIf(QWidget* w, double t) {
    if (w && top(w) != t)
        setTop(w, t);
}
void visibleIf(QWidget* w, bool on) {
    // isHidden equal to `on` means the state is the wrong way round, so setVisible is called only
    // for a real change.
    if (w && w->isHidden() == on)
        w->setVisible(on);
}

// MIDI line: the device is open, or MIDI is on and the line is not hidden while idle, or the open
// controller went away (the line says so until it is back).
bool midiLineShown(const config::Settings& s, const GridMidi& m) {
    const bool open = m.MIDIInOpen.bound() && m.MIDIInOpen.get() != 0;
    const bool lost = m.MIDIInLost.bound() && m.MIDIInLost.get() != 0;
    // A lost controller overrides the hiding while idle, but only with MIDI enabled; an open
    // device shows the line by itself.
    return ((s.MIDIAutoHide == 0 || lost) && s.MIDIEnabled == 1) || open;
}

void relayout() {
    startup::startupHooks().FormDraw("init");
}

} // namespace

void DrawDisplay(config::Settings& s, const GridState& grid, MainValues& values, const config::RunState& run,
                 DisplayState& d, const GridMidi& midi) {
    Trap("frmMain.DrawDisplay", [&] {
        if (run.MainNotReady == 1)
            return;
        ui::Form& f = displayForm(grid);
        const MainControls& c = displayControls(grid);
        auto* display = c.picDispBack;
        auto* panel = c.fraPanel;
        if (s.MinimalView != 1) {
            // The outer width is converted from pixels to twips before the test; at 15 twips a
            // pixel the limit of 13245 is 883 pixels. Minimal view leaves CSecFits as it was,
            // since HundredthsShown does not depend on it there.
            d.CSecFits = HundredthsFit(f.frameGeometry().width() * ui::TwipsPerPixel()) ? 255 : 0;
            visibleIf(c.txtDisPal, s.DisPalName == 1);
            const bool midiLine = midiLineShown(s, midi);
            visibleIf(c.lblMIDIDevice, midiLine);
            visibleIf(c.lblMIDIIcon, midiLine);
            QWidget* icon = c.lblMIDIIcon;
            // Without an icon widget, 75 stands in for its left edge, which puts the LEDs at 75 -
            // 95 = -20.
            const DisplayLines l =
                ComputeDisplayLines(s.DisPalName == 1, midiLine, icon ? left(icon) : 75, panel->Height());
            setTopIf(c.txtDisPal, l.paletteTop);
            setTopIf(c.lblDate, l.dateTop);
            setTopIf(c.lblTime, l.timeTop);
            setTopIf(c.lblDispMessage, l.messageTop);
            setTopIf(c.lblMIDIDevice, l.midiDeviceTop);
            setTopIf(icon, l.midiIconTop);
            for (int i = 0; i < 2; ++i)
                if (auto* led = c.lblMIDILed[std::size_t(i)]) {
                    if (led->FontSize() != 14)
                        led->setFontSize(14);
                    setTopIf(led, i == 0 ? l.led0Top : l.led1Top);
                    setLeftIf(led, i == 0 ? l.led0Left : l.led1Left);
                }
            if (display->Height() != l.height)
                display->setHeight(l.height);
            // A toggle is moved only while it sits in the panel, because these coordinates are the
            // panel's; one placed in another parent is left alone.
            for (QWidget* w : {c.ckAutoRep, c.ckTouch, c.ckAutoMix})
                if (w && w->parentWidget() == panel)
                    move(w, left(w), l.togglesTop, -1, l.togglesHeight);
        }
        // The meters take their height from the display, so this must follow the block that may
        // have changed it. It applies in both views.
        if (s.VUPos == "d") {
            auto* vuL = c.VuL;
            setHeight(vuL, std::max(0.0, display->Height() - 120));
            setHeight(c.VuR, height(vuL));
        }

        // The row is the same in both views; only the hundredths digit decides where the two
        // status icons go.
        const DisplayRow r = ComputeDisplayRow();
        setLeftIf(c.lblClock[0], r.clock0);
        setLeftIf(c.lblClock[1], r.clockAmPm);
        setLeftIf(c.lblClock[2], r.clockAmPm);
        const auto digits = digitLabels(c);
        for (std::size_t i = 0; i < digits.size(); ++i)
            setLeftIf(digits[i], r.digits[i]);
        setLeftIf(c.sepms, r.sepms);
        setLeftIf(c.sepsd, r.sepsd);
        setLeftIf(c.lblPlayMode[0], r.playMode);
        setLeftIf(c.lblPlayMode[1], r.playMode);
        const bool minimal = s.MinimalView == 1;
        const bool hundredths = HundredthsShown(s.DispCSec == 1, d.CSecFits == 255, minimal);
        const double status = hundredths ? r.taAndStatus : r.taAndStatusWithoutHundredths;
        setLeftIf(c.lblTa, status);
        setLeftIf(c.lblErr, status);
        visibleIf(c.lblPosMisC, hundredths);
        auto hidden = [](const QWidget* w) { return !shown(w); };
        // An icon needs minimal view, its toggle hidden and its element switched on. The second
        // icon shows if this holds for either touch or repeat, matching the glyph they share.
        visibleIf(c.lblPlayMode[0], minimal && hidden(c.ckAutoMix) && MVElementOn(s, values, 32));
        visibleIf(c.lblPlayMode[1], minimal && ((hidden(c.ckTouch) && MVElementOn(s, values, 16)) ||
                                                (MVElementOn(s, values, 8) && hidden(c.ckAutoRep))));
    });
}

// Sets the glyphs only; whether the icons are visible is decided in DrawDisplay.
void PlayModeIcons(const config::Settings& s, const GridState& grid) {
    Trap("frmMain.PlayModeIcons", [&] {
        const MainControls& c = displayControls(grid);
        const PlayModeGlyphs g =
            PlayModeIconGlyphs(s.MinimalView == 1, shown(c.ckAutoMix), shown(c.ckAutoRep), shown(c.ckTouch),
                               s.AutoMix, s.Autorepeat, s.Touch);
        for (int i = 0; i < 2; ++i)
            if (auto* icon = c.lblPlayMode[std::size_t(i)]) {
                const QString glyph = QString::fromStdString(i == 0 ? g.autoMix : g.repeatTouch);
                if (icon->Caption() != glyph)
                    icon->setCaption(glyph);
            }
    });
}

// Any value other than 1 becomes 1, so the setting is 0 or 1 after a call, and the indicator's
// caption follows it.
void ChangeVUchan(config::Settings& s, const GridState& grid) {
    Trap("frmMain.ChangeVUchan", [&] {
        s.VUchan = s.VUchan == 1 ? 0 : 1;
        if (auto* src = GridControls(grid).lblVUSrc)
            src->setCaption(s.VUchan == 1 ? "q" : "p");
    });
}

// The caption tells what the icon currently stands for, so it is read before anything below
// changes it. The save path also runs for other glyphs while edits are pending, except "j" and
// "b", which open the notifications page. Whatever was done, the icon ends up hidden and empty.
void ErrClick(palette::PaletteFileState& files, config::Settings& s, const config::RunState& run,
              const ThemeState& theme, GridState& grid, const MainValues& values, DisplayState& d,
              GridTimers& timers) {
    Trap("frmMain.ErrClick", [&] {
        auto* icon = GridControls(grid).lblErr;
        if (!icon)
            return;
        const QString c = icon->Caption();
        // Edits not yet written are saved from whatever glyph shows over the save glyph (a notice's aside).
        if (c == "f" || (ButtonEditsUnsaved() && c != "j" && c != "b")) {
            timers.SaveTimer.setEnabled(false);
            palette::SaveMode = "save";
            grid.SearchBoxOpen = 0;
            gridLinks(grid).hideSearchWindow();
            // The settings are confirmed while their dialog is still open; the loop below would
            // merely hide it.
            if (gridLinks(grid).settingsOpen())
                gridLinks(grid).settingsOK();
            QWidget* main = GridForm(grid);
            // Every other visible top-level window is hidden before saving, apart from menus.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != main && w->isWindow() && w->isVisible() && !w->inherits("QMenu"))
                    w->hide();
            // Under the palette the buttons now hold: after New that is none, and the user names it.
            auto* list = GridControls(grid).lstPal;
            // This local shares its name with the namespace, but lookup before "::" ignores
            // variables, so palette::SaveOpenPalette still resolves.
            const std::string& palette = s.PaletteIndex;
            if (list && !list->Text().isEmpty() && !palette.empty()) {
                // With a palette open the save goes straight to it. Otherwise the first tab is
                // shown and SavePal is called, unless the name box is already on screen, so that a
                // second click does not begin the naming again.
                palette::SaveOpenPalette(files, s, palette);
            } else if (auto* box = GridControls(grid).txtSave; !box || box->isHidden()) {
                ChangeTab(s, grid, 0);
                SavePal(files, s, theme, grid, values, 1);
            }
        } else if (c == "j" || c == "b") {
            timers.TimerNotif.setEnabled(false);
            icon->setCaption(QString());
            d.BrowserUrl = NotificationsPage(run.SiteUrl);
            ShellOpen(d.BrowserUrl, 1);
        }
        icon->setVisible(false);
        icon->setCaption(QString());
        if (s.MinimalView == 1)
            for (int i = 0; i < 2; ++i)
                if (auto* p = GridControls(grid).lblPlayMode[std::size_t(i)])
                    p->setVisible(true);
    });
}

// In minimal view with the date option a press only holds the date until release. In all other
// cases it flips the palette-name line and mirrors that in the settings box; LockDisPalName blocks
// this in the normal view alone.
void switchDisPalName(config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                      DisplayState& d) {
    Trap("frmMain.switchDisPalName", [&] {
        if (s.MinimalView != 1 && s.LockDisPalName == 1)
            return;
        if (s.MinimalView == 1 && s.DateEnabled == 1) {
            d.DateHeld = 1;
            ClockUpdate(s, grid, engine, d);
        } else {
            s.DisPalName = s.DisPalName == 1 ? 0 : 1;
            displayLinks(grid).setDisPalNameBox(s.DisPalName);
        }
        relayout();
    });
}

// Ends only the date hold. A press that flipped the palette-name line needs nothing on release.
void switchDisPalNameRelease(const config::Settings& s, const GridState& grid,
                             const audio::EngineState& engine, DisplayState& d) {
    Trap("frmMain.switchDisPalNameRelease", [&] {
        if (s.MinimalView == 1 && s.DateEnabled == 1) {
            d.DateHeld = 0;
            ClockUpdate(s, grid, engine, d);
        }
    });
}

void lblTa_MouseDown(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                     DisplayState& d) {
    Trap("frmMain.lblTa_MouseDown", [&] {
        if (s.MinimalView != 1)
            return;
        // ClockUpdate tests this for non-zero. A date held at the same time, with the clock and
        // date options on, is drawn in preference.
        d.TaLabelHeld = -1;
        ClockUpdate(s, grid, engine, d);
    });
}

void lblTa_MouseUp(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                   DisplayState& d) {
    Trap("frmMain.lblTa_MouseUp", [&] {
        if (s.MinimalView != 1)
            return;
        // With the flag cleared, the redraw goes on to the idle clock if that is up.
        d.TaLabelHeld = 0;
        ClockUpdate(s, grid, engine, d);
    });
}

// The handlers keep references to the arguments, which must therefore outlive the window's
// controls. `values` is a reference to engine.state, so capturing it by reference refers to that
// object and not to this function's local name.
void ConnectDisplay(palette::PaletteFileState& files, config::Settings& s, const config::RunState& run,
                    audio::EngineShared& engine, const ThemeState& theme, GridState& grid,
                    const MainValues& mainValues, DisplayState& d, GridTimers& timers) {
    const MainControls& c = GridControls(grid);
    const audio::EngineState& values = engine.state;
    auto press = [&s, &grid, &values, &d](int, int, float, float) { switchDisPalName(s, grid, values, d); };
    auto release = [&s, &grid, &values, &d](int, int, float, float) {
        switchDisPalNameRelease(s, grid, values, d);
    };
    // Each control gets its own copy of the two handlers, so they stay valid after this function
    // returns; a missing control is skipped.
    auto both = [&](ui::MouseEvents* m) {
        if (!m)
            return;
        m->MouseDown = press;
        m->MouseUp = release;
    };
    both(c.picDispBack);
    for (ui::Label* l : c.lblClock)
        both(l);
    for (ui::Label* l : c.timeDigits())
        both(l);
    for (ui::Label* l : c.lblPlayMode)
        both(l);
    // The status icon has its own press action but shares the display's release handler.
    if (auto* e = c.lblErr) {
        e->MouseDown = [&files, &s, &run, &theme, &grid, &mainValues, &d, &timers](int, int, float, float) {
            ErrClick(files, s, run, theme, grid, mainValues, d, timers);
        };
        e->MouseUp = release;
    }
    if (auto* ta = c.lblTa) {
        ta->MouseDown = [&s, &grid, &values, &d](int, int, float, float) {
            lblTa_MouseDown(s, grid, values, d);
        };
        ta->MouseUp = [&s, &grid, &values, &d](int, int, float, float) { lblTa_MouseUp(s, grid, values, d); };
    }
    // These lines take the press alone.
    for (ui::Label* l : {c.txtDisPal, c.lblDate, c.lblTime})
        if (l)
            l->MouseDown = press;
    // The VU source indicator and the meters' labels switch the indicator while an auxiliary output plays.
    for (ui::Label* l : {c.lblL, c.lblR, c.lblVUSrc})
        if (l)
            l->Click = [&engine] { audio::MeterLabel_Click(engine); };
}

} // namespace sr::mainwindow
