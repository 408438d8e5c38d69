// The display options: date and time formats, the five display colours, the end-of-jingle warning with
// its blink and test, the refresh rate, the hundredths digit, the palette name, the minimal view's clock
// and the presets of DISPpresets.ini.
#include <QApplication>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "platform/error/vb_error.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/control_text.h"
#include "platform/ui/events.h"
#include "platform/ui/geometry.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/option_rules.h"
#include "settings/presets.h"

namespace sr::settings {
namespace {

// Each entry is matched by name through control() in colourCountdown, so it has to be spelled
// exactly as the control is named in that window.
const char* const kPreviewDigits[] = {"TxtPosMinValC", "TxtPosMinValD", "TxtPosMinValU",
                                      "TxtPosSecValD", "TxtPosSecValU", "TxtPosCsValD",
                                      "TxtPosCsValU",  "lblPosMinVal",  "lblPosSecVal"};

// Paints one colour in three places: the preview digits, the clock labels and the time digits. It
// stores nothing, so the caller sets CountDownColor itself. The window is found by its object name
// among the top-level windows, which keeps its class out of this code.
void colourCountdown(const mainwindow::MainControls& m, std::int32_t colour) {
    // The effects editor's preview digits, when that window exists.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* fx = dynamic_cast<ui::Form*>(top); fx && fx->objectName() == QLatin1String("frmFX"))
            for (const char* name : kPreviewDigits)
                ui::setControlForeColor(fx->control(QString::fromLatin1(name)), colour);
    for (ui::Label* clock : m.lblClock)
        ui::setControlForeColor(clock, colour);
    for (ui::Label* digit : m.timeDigits())
        ui::setControlForeColor(digit, colour);
}

void colourDateTime(const mainwindow::MainControls& m, std::int32_t colour, bool statusIconToo) {
    for (ui::Label* line : {m.lblTa, m.lblDate, m.lblTime, m.lblMIDIDevice, m.lblMIDIIcon})
        ui::setControlForeColor(line, colour);
    // A colour picked with the DTColsel box leaves lblErr as it is; choosing a preset passes true
    // and recolours it as well.
    if (statusIconToo)
        ui::setControlForeColor(m.lblErr, colour);
    ui::setControlForeColor(m.lblDispMessage, colour);
}

void displayBackground(const frmSett& f) {
    // Reads the colour from the settings, not from a parameter, so DispBackCol must be stored
    // before the call.
    ui::setControlBackColor(mainwindow::GridControls(f.gridState()).picDispBack, f.values().DispBackCol);
}

struct DispColourBox {
    const char* name;
    // A pointer to member, so that one handler can read and write whichever option belongs to the
    // box.
    std::int32_t config::Settings::*value;
    std::int32_t rightClick;
};
// One row for each box wired in connectDisplay. The name must equal the box's objectName, because
// DispColour_MouseDown finds its row by it; a box without a row ignores clicks. The last column is
// the colour a right click sets.
const DispColourBox kBoxes[] = {
    {"picDispBackground", &config::Settings::DispBackCol, 0x000000},
    {"DTColsel", &config::Settings::DateTimeColor, 33023},
    {"CDColSel", &config::Settings::CountDownColor, 16777088},
    {"ColSel", &config::Settings::RemainColor, 33023},
    {"ColPal", &config::Settings::PalColor, 16777088},
};

} // namespace

// Runs once from the constructor, after the controls exist. Handlers that test dialogOpen() first
// ignore events raised while the dialog is not open; the others act at any time, so setting their
// controls from code can change options too.
void frmSett::connectDisplay() {
    cmbDate->Click.connect([this] {
        Trap("frmSett.cmbDate_Click", [this] {
            values().DateFormat = cmbDate->Text().toStdString();
            links().DateTimeUpdate();
        });
    });
    cmbTime->Click.connect([this] {
        Trap("frmSett.cmbTime_Click", [this] {
            // Stored before the three calls, which bring the date and time lines, the clock and
            // the announcement format in line with it.
            values().TimeFormat = cmbTime->Text().toStdString();
            links().DateTimeUpdate();
            links().ClockUpdate();
            links().TmAnnFormat();
        });
    });
    for (ui::PictureBox* box : {picDispBackground, DTColsel, CDColSel, ColSel, ColPal})
        box->MouseDown.connect([this, box](int b, int, float, float) { DispColour_MouseDown(box, b); });
    ckWarnAll->Click.connect([this] {
        Trap("frmSett.ckWarnAll_Click", [this] { values().WarnAllJ = isTicked(ckWarnAll) ? 1 : 0; });
    });
    SlideWarningBlink->Scroll.connect([this](int v) { SlideWarningBlink_Scroll(v); });
    SlideWarningBlink->DblClick.connect([this] {
        Trap("frmSett.SlideWarningBlink_DblClick", [this] {
            values().BlinkWarn = 0;
            SlideWarningBlink->setValue(0);
        });
    });
    cmbBlinkTarget->Click.connect([this] {
        if (!dialogOpen())
            return;
        // With nothing selected the list index is negative; it is stored as 0, the value for which
        // the blink test leaves the bars alone.
        Trap("frmSett.cmbBlinkTarget_Click",
             [this] { values().BlinkTarget = std::int16_t(std::max(0, cmbBlinkTarget->ListIndex())); });
    });
    btBlinkTest->MouseDown.connect([this](int b, int, float, float) { btBlinkTest_MouseDown(b); });
    btBlinkTest->MouseUp.connect([this](int, int, float, float) { btBlinkTest_MouseUp(); });
    SlideDispspeed->Scroll.connect([this](int v) { SlideDispspeed_Scroll(v); });
    SlideDispspeed->DblClick.connect([this] {
        Trap("frmSett.SlideDispspeed_DblClick", [this] {
            SlideDispspeed->setValue(70);
            // Called directly, so that the stored speed and the timer interval follow the slider
            // without relying on setValue to raise Scroll.
            SlideDispspeed_Scroll(70);
        });
    });
    ckDispCSec->Click.connect([this] {
        Trap("frmSett.ckDispCSec_Click", [this] {
            values().DispCSec = isTicked(ckDispCSec) ? 1 : 0;
            // The minimal view shows the digit whatever the option says. Only with MinimalView not
            // 1 and the box unticked is it hidden.
            const bool shown = values().MinimalView == 1 || values().DispCSec == 1;
            const mainwindow::MainControls& m = mainwindow::GridControls(gridState());
            if (QWidget* digit = m.lblPosMisC)
                digit->setVisible(shown);
            QWidget* ta = m.lblTa;
            if (ta) {
                // The label makes room for the digit: it stands at 3270 with the digit shown and
                // moves left by 450 to 2820 without it. lblErr then takes the position read back
                // from it, so the two share a left edge.
                ui::geometry::setLeft(ta, shown ? 3270 : 2820);
                if (QWidget* err = m.lblErr)
                    ui::geometry::setLeft(err, ui::geometry::left(ta));
            }
        });
    });
    ckDisPalName->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.ckDisPalName_Click", [this] {
            values().DisPalName = isTicked(ckDisPalName) ? 1 : 0;
            startup().FormDraw("init");
        });
    });
    ckLockDisPalName->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.ckLockDisPalName_Click",
             [this] { values().LockDisPalName = ckLockDisPalName->Value() != 0 ? 1 : 0; });
    });
    // The index is captured by value because the loop variable is gone by the time a click
    // arrives. Index 0 is the clock's box, index 1 the date's.
    for (int i = 0; i < 2; ++i)
        ckClockEnabled[std::size_t(i)]->Click.connect([this, i] { ckClockEnabled_Click(i); });
    // Change goes to the shared preset-list handling; Click, wired next, applies the colours of
    // the chosen preset.
    cmbDISPpreset->Change.connect(
        [this] { Trap("frmSett.cmbDISPpreset_Change", [this] { PresetList_Change(DISPPresetUi(*this)); }); });
    cmbDISPpreset->Click.connect([this] { cmbDISPpreset_Click(); });
    btAddDISPpreset->Click.connect([this] { btAddDISPpreset_Click(); });
    btDelDISPpreset->Click.connect([this] { btDelDISPpreset_Click(); });
}

// Serves all five colour boxes. The right button takes the fixed colour of the row, any other
// button opens the colour dialog at the stored value. A cancelled dialog hands the stored colour
// back, so the steps below run again with no visible change.
void frmSett::DispColour_MouseDown(ui::PictureBox* box, int button) {
    const DispColourBox* b = nullptr;
    for (const DispColourBox& candidate : kBoxes)
        if (box->objectName() == QLatin1String(candidate.name))
            b = &candidate;
    if (!b)
        return;
    // The label is built from the row, for example frmSett.DTColsel_MouseDown, so a trapped error
    // names the box that was clicked.
    Trap(std::string("frmSett.") + b->name + "_MouseDown", [&] {
        box->setBackColor(button == 2 ? b->rightClick : ChooseColour(values().*(b->value)));
        try { // past the dialog an error ends the handler quietly
            // Stored before any recolouring: displayBackground reads the setting, and an error in
            // a later step still leaves the new colour kept.
            values().*(b->value) = box->BackColor();
            const std::int32_t c = box->BackColor();
            if (box == picDispBackground) {
                displayBackground(*this);
                // The palette list is recoloured after a change of DispBackCol or PalColor, the
                // two branches that make this call.
                ApplyPaletteListColours(*this);
            } else if (box == DTColsel) {
                colourDateTime(mainwindow::GridControls(gridState()), c, false);
            } else if (box == CDColSel) {
                colourCountdown(mainwindow::GridControls(gridState()), c);
            } else if (box == ColSel) {
                ui::setControlForeColor(mainwindow::GridControls(gridState()).lblErr, values().DateTimeColor);
            } else {
                ui::setControlForeColor(mainwindow::GridControls(gridState()).txtDisPal, c);
                ApplyPaletteListColours(*this);
            }
        } catch (...) {
        }
    });
}

void frmSett::SlideWarningBlink_Scroll(int value) {
    Trap("frmSett.SlideWarningBlink_Scroll", [this, value] {
        // Clamped before the narrowing cast, so the stored value always fits, and the interval is
        // worked out from the stored value: 120 becomes 100 in both.
        values().BlinkWarn = std::int16_t(std::clamp(value, 0, 100));
        timers().TimerWarnBlink.setInterval(mainwindow::WarnBlinkInterval(values().BlinkWarn));
    });
}

void frmSett::SlideDispspeed_Scroll(int value) {
    Trap("frmSett.SlideDispspeed_Scroll", [this, value] {
        // The lower bound is 10, not 0, so a value of 5 is stored as 10 and the refresh interval
        // is never computed from less.
        values().Dispspeed = std::int16_t(std::clamp(value, 10, 100));
        timers().TimerDispAndJButtons.setInterval(mainwindow::RefreshInterval(values().Dispspeed));
    });
}

namespace {

// The remaining-time bars the warning test touches: every palette slot of the grid and every hot slot.
template <class F> void testBars(const config::Settings& s, const mainwindow::GridState& grid, F each) {
    // Indexes 0 to 95 are palette slots and the hot slots follow, two for each column: with
    // JinglesCols at 8 the last index is 95 + 16 = 111.
    for (int i = 0; i <= 95 + 2 * int(s.JinglesCols); ++i) {
        // Palette slots above MaxJID are passed over; with MaxJID at 39 that is 40 to 95. Hot
        // slots start at 96 and are not subject to this limit.
        if (i < 96 && i > int(s.MaxJID))
            continue;
        const mainwindow::SlotGroup group = mainwindow::GridSlot(grid, i);
        QWidget* bar = group.JRemLev;
        QWidget* button = group.b_jingle;
        // The callback gets only slots that have both widgets, so it may use the pointers
        // unchecked.
        if (bar && button)
            each(i, bar, button);
    }
}

} // namespace

// Held down, the button fills the display with a sample: every digit shows 8 in the remaining-time
// colour, and the bars are shown at full width if they are a blink target. The test flag is raised
// once the sample stands; btBlinkTest_MouseUp ends it.
void frmSett::btBlinkTest_MouseDown(int button) {
    if (button == 2)
        return;
    Trap("frmSett.btBlinkTest_MouseDown", [this] {
        const config::Settings& s = values();
        const mainwindow::MainControls& m = mainwindow::GridControls(gridState());
        for (ui::Label* digit : m.timeDigits())
            ui::setControlForeColor(digit, s.RemainColor);
        // The minute digits may be hidden at this moment, so they are shown before they get their
        // text.
        for (ui::Label* minutes : {m.lblPosMinD, m.lblPosMinC, m.lblPosMin})
            if (minutes)
                minutes->setVisible(true);
        ui::setControlCaption(m.sepms, QStringLiteral(":"));
        for (ui::Label* minutes : {m.lblPosMinD, m.lblPosMinC})
            ui::setControlCaption(minutes, QStringLiteral("8"));
        // In the minimal view the clock labels give way to the sample digits; the ClockUpdate call
        // on release brings the clock up to date again.
        if (s.MinimalView == 1) {
            for (ui::Label* clock : m.lblClock)
                if (clock)
                    clock->setVisible(false);
            ui::setControlCaption(m.sepsd, QStringLiteral(":"));
        }
        for (ui::Label* digit : {m.lblPosMin, m.lblPosSecD, m.lblPosSecU, m.lblPosMisD, m.lblPosMisC})
            ui::setControlCaption(digit, QStringLiteral("8"));
        // Bars take part only when they are a blink target and JRemLevPos gives them a place.
        if (s.BlinkTarget > 0 && s.JRemLevPos != 0)
            testBars(s, gridState(), [&s](int, QWidget* bar, QWidget* b) {
                // The full bar is 60 narrower than its button: a button 1500 wide gets a bar of
                // 1440. The width is set only when it differs, which spares a needless geometry
                // change.
                const double width = ui::geometry::width(b) - 60;
                if (ui::geometry::width(bar) != width)
                    ui::geometry::setWidth(bar, width);
                bar->setVisible(true);
                ui::setControlBackColor(bar, s.JRemLevCol);
            });
        gridState().BlinkTest = 1;
        // Each test starts from the same phase, wherever the last blinking stopped.
        gridState().WarnBlinkPhase = 0;
    });
}

void frmSett::btBlinkTest_MouseUp() {
    Trap("frmSett.btBlinkTest_MouseUp", [this] {
        // Cleared before the bars get their colour back, so nothing that runs during DoEvents
        // below still sees a test in progress.
        gridState().BlinkTest = 0;
        const config::Settings& s = values();
        if (s.BlinkTarget > 0)
            testBars(s, gridState(), [this, &s](int i, QWidget* bar, QWidget*) {
                const audio::JingleSlot& j = engineShared().slotTable.jingles[std::size_t(i)];
                // A bar is left as it is only when its slot's playing() is not -1 and a reload is
                // pending; every other bar returns to the configured colour.
                if (j.playing() == -1 || j.ReloadPending == 0)
                    ui::setControlBackColor(bar, s.JRemLevCol);
            });
        // Events already waiting are handled now, with the flag down, so the clock is drawn after
        // them and has the last word.
        ui::DoEvents();
        links().ClockUpdate();
    });
}

void frmSett::ckClockEnabled_Click(int index) {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckClockEnabled_Click", [this, index] {
        const bool on = isTicked(ckClockEnabled[std::size_t(index)]);
        if (index == 0) {
            values().ClockEnabled = on ? 1 : 0;
            // Set only when the clock is switched on; switching it off leaves the flag unchanged.
            if (on)
                display().IdleClockShown = 1;
            // The date box can be used only while the clock is on. DateEnabled keeps its value
            // meanwhile, so the choice is still there when the clock returns.
            ckClockEnabled[1]->setEnabled(on);
        } else {
            values().DateEnabled = on ? 1 : 0;
        }
        links().ClockUpdate();
    });
}

// Applies a preset in three stages: settings, colour boxes, then the main window. The settings
// come first because displayBackground reads them.
void frmSett::cmbDISPpreset_Click() {
    Trap("frmSett.cmbDISPpreset_Click", [this] {
        // The values arrive by position, so dispPresetKeys must list the keys in the order of the
        // assignments below: DateTimeColor, CountDownColor, DispBackCol, RemainColor, PalColor.
        const std::optional<std::vector<std::int32_t>> v =
            ChosenPreset(DISPPresetUi(*this), dispPresetKeys());
        // Without a complete result nothing is touched, and the present colours stay.
        if (!v)
            return;
        config::Settings& s = values();
        s.DateTimeColor = (*v)[0];
        s.CountDownColor = (*v)[1];
        s.DispBackCol = (*v)[2];
        s.RemainColor = (*v)[3];
        s.PalColor = (*v)[4];
        DTColsel->setBackColor(s.DateTimeColor);
        CDColSel->setBackColor(s.CountDownColor);
        ColSel->setBackColor(s.RemainColor);
        ColPal->setBackColor(s.PalColor);
        picDispBackground->setBackColor(s.DispBackCol);
        displayBackground(*this);
        ApplyPaletteListColours(*this);
        colourDateTime(mainwindow::GridControls(gridState()), s.DateTimeColor, true);
        colourCountdown(mainwindow::GridControls(gridState()), s.CountDownColor);
        ui::setControlForeColor(mainwindow::GridControls(gridState()).txtDisPal, s.PalColor);
        btAddDISPpreset->setEnabled(true);
        btDelDISPpreset->setEnabled(true);
    });
}

void frmSett::btAddDISPpreset_Click() {
    Trap("frmSett.btAddDISPpreset_Click", [this] {
        const config::Settings& s = values();
        // The colours come from the settings, not from the boxes, and are written as decimal text.
        // The key names have to agree with those dispPresetKeys reads, or the preset cannot be
        // applied again.
        AddPreset(DISPPresetUi(*this), {{"DateTimeColor", std::to_string(s.DateTimeColor)},
                                        {"CountDownColor", std::to_string(s.CountDownColor)},
                                        {"DispBackCol", std::to_string(s.DispBackCol)},
                                        {"RemainColor", std::to_string(s.RemainColor)},
                                        {"PalColor", std::to_string(s.PalColor)}});
    });
}

void frmSett::btDelDISPpreset_Click() {
    Trap("frmSett.btDelDISPpreset_Click", [this] { DeletePreset(DISPPresetUi(*this)); });
}

} // namespace sr::settings
