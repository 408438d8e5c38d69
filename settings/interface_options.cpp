// The general options of the Interface panel: language, full screen, exit, jingle search, palette list
// and the minimal views.
#include <QApplication>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/window_modes.h"
#include "platform/ui/geometry.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/number_fields.h"
#include "settings/option_rules.h"

namespace sr::settings {
namespace {

// Links the general options of the settings dialog to the stored settings and the main window.
// connectGeneral attaches the handlers; a typical one writes the control's state into values() and
// then has the main window redraw, relabel or recolour itself from there. The check box handlers
// do nothing while dialogOpen() is false. The main window may be absent, so code that touches its
// controls tests for it.
std::uint8_t ticked(const ui::CheckBox* c) {
    return c->Value() == ui::vbChecked ? 1 : 0;
}

// A check box that only stores its state.
void storeOnly(const frmSett& f, ui::CheckBox* box, std::uint8_t config::Settings::*value, const char* site) {
    // The pointer to member lets one function serve six boxes. The connection keeps the form by
    // reference and the site name as a bare pointer, so the form must outlive the connection and
    // the name must be a literal.
    box->Click.connect([&f, box, value, site] {
        if (!f.dialogOpen())
            return;
        Trap(site, [&f, box, value] { f.values().*value = ticked(box); });
    });
}

// Null when there is no main window or it is of another class; callers test the result.
mainwindow::frmMain* mainForm(const frmSett& f) {
    return dynamic_cast<mainwindow::frmMain*>(f.startup().mainWindow());
}

} // namespace

void frmSett::connectGeneral() {
    using S = config::Settings;
    storeOnly(*this, ckOnTop, &S::AlwaysOnTop, "frmSett.ckOnTop_Click");
    storeOnly(*this, ckConfirmExit, &S::ConfirmExit, "frmSett.ckConfirmExit_Click");
    storeOnly(*this, ckHoldExitToShutDown, &S::HoldExitToShutDown, "frmSett.ckHoldExitToShutDown_Click");
    storeOnly(*this, ckResultsInSearch, &S::ResultsInSearch, "frmSett.ckResultsInSearch_Click");
    storeOnly(*this, ckLoopLstPal, &S::LoopLstPal, "frmSett.ckLoopLstPal_Click");
    storeOnly(*this, ckBringPalTab, &S::BringLstPal, "frmSett.ckBringPalTab_Click");
    ckFullScreen->Click.connect([this] { ckFullScreen_Click(); });
    ckShutdownOnQuit->Click.connect([this] { ckShutdownOnQuit_Click(); });
    ckDisplayJingleSearch->Click.connect([this] { ckDisplayJingleSearch_Click(); });
    ckCenterLstPal->Click.connect([this] { ckCenterLstPal_Click(); });
    ckDarkLstPal->Click.connect([this] { PaletteListColours_Click(ckDarkLstPal); });
    ckRevLstPalCol->Click.connect([this] { PaletteListColours_Click(ckRevLstPalCol); });
    btMinimalView->Click.connect([this] { btMinimalView_Click(); });
    btMVButtons->Click.connect([this] { btMVButtons_Click(); });
    cmbLang->Click.connect([this] { cmbLang_Click(); });
    btLangEditor->Click.connect([this] { btLangEditor_Click(); });
    // The search numbers store a whole number from 0 to 255; any other text leaves the value alone.
    TxtAutoClJSearch->Change.connect([this] {
        // The test asks whether a number was read, not whether it is non-zero, so a typed 0 is
        // stored.
        if (auto v = SearchNumber(TxtAutoClJSearch->Text().toStdString()))
            values().AutoClJSearchSec = *v;
    });
    TxtBlinksJSearch->Change.connect([this] {
        if (auto v = SearchNumber(TxtBlinksJSearch->Text().toStdString()))
            values().BlinksJSearch = *v;
    });
}

void frmSett::ckFullScreen_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckFullScreen_Click", [this] {
        config::Settings& s = values();
        mainwindow::frmMain* m = mainForm(*this);
        if (ckFullScreen->Value() == ui::vbChecked) {
            // Saved before MainFS runs, or the full-screen state itself could be remembered. State
            // 2, for example, is kept here and put back when the box is cleared; without a main
            // window 0 is kept.
            PreFullScreenState = std::uint8_t(m ? m->WindowState() : 0);
            s.FullScreen = 1;
        } else {
            if (m)
                m->setWindowStateValue(PreFullScreenState);
            s.FullScreen = 0;
        }
        mainwindow::MainFS(s);
    });
}

void frmSett::ckShutdownOnQuit_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckShutdownOnQuit_Click", [this] {
        config::Settings& s = values();
        s.ShutdownOnQuit = ticked(ckShutdownOnQuit);
        // The main window's texts are set again after the value is stored; in the minimal view
        // this step is left out.
        if (s.MinimalView != 1)
            startup().LnStrings("frmMain");
    });
}

void frmSett::ckDisplayJingleSearch_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckDisplayJingleSearch_Click", [this] {
        config::Settings& s = values();
        mainwindow::frmMain* m = mainForm(*this);
        if (!m)
            return;
        {
            // The inner block ends the lock before FormDraw below redraws the window.
            mainwindow::UpdateLock lock(*m);
            const mainwindow::MainControls& c = m->fixed;
            QWidget *search = c.btSearch, *up = c.btUp, *dn = c.btDn, *stop = c.btStop;
            s.DisplayJingleSearch = ticked(ckDisplayJingleSearch);
            if (search)
                search->setVisible(s.DisplayJingleSearch == 1);
            // With the search button shown, the up and down buttons are 735 high and the down
            // button sits at 1800. Without it both take the stop button's height, and the down
            // button takes its top. The minimal view leaves their places alone.
            if (up && dn && stop && s.MinimalView != 1) {
                if (s.DisplayJingleSearch == 1) {
                    ui::geometry::setHeight(up, 735);
                    ui::geometry::setHeight(dn, 735);
                    ui::geometry::setTop(dn, 1800);
                } else {
                    ui::geometry::setHeight(up, ui::geometry::height(stop));
                    ui::geometry::setHeight(dn, ui::geometry::height(stop));
                    ui::geometry::setTop(dn, ui::geometry::top(stop));
                }
            }
        }
        startup().FormDraw("init");
    });
}

void frmSett::ckCenterLstPal_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.ckCenterLstPal_Click", [this] {
        values().CenterLstPal = ticked(ckCenterLstPal);
        // Ticking centres the list at once. Clearing the box moves nothing; it only stops later
        // centring, such as that in MinimalViewTog.
        if (values().CenterLstPal == 1)
            mainwindow::CentreList(gridState());
    });
}

// Works the two colours out from the stored settings, not from the boxes, so a caller must store
// first. Without a main window the list and the save field are skipped, but the search window is
// still coloured.
void ApplyPaletteListColours(const frmSett& f) {
    const config::Settings& s = f.values();
    const PaletteListColours c =
        PaletteListColoursFor(s.DarkLstPal, s.RevLstPalCol, s.DispBackCol, s.PalColor);
    if (mainwindow::frmMain* m = mainForm(f)) {
        if (ui::ListBox* list = m->fixed.lstPal) {
            list->setBackColor(c.back);
            list->setForeColor(c.fore);
        }
        if (ui::TextBox* save = m->fixed.txtSave) {
            save->setBackColor(c.back);
            save->setForeColor(c.fore);
        }
    }
    f.links().colourSearchWindow(c.back, c.fore);
}

void frmSett::PaletteListColours_Click(ui::CheckBox* box) {
    if (!dialogOpen())
        return;
    // Serves two boxes: whatever is not ckDarkLstPal is taken as ckRevLstPalCol, so a third box
    // would need its own case.
    const char* site = box == ckDarkLstPal ? "frmSett.ckDarkLstPal_Click" : "frmSett.ckRevLstPalCol_Click";
    Trap(site, [this, box] {
        config::Settings& s = values();
        (box == ckDarkLstPal ? s.DarkLstPal : s.RevLstPalCol) = ticked(box);
        ApplyPaletteListColours(*this);
        s.ActiveTab = 0;
        mainwindow::ChangeTab(s, gridState(), 0);
    });
}

void frmSett::btMinimalView_Click() {
    Trap("frmSett.btMinimalView_Click", [this] {
        config::Settings& s = values();
        // The next view depends on both values, so they are passed and stored as a pair before
        // MinimalViewTog applies the result.
        const ViewState next = NextView({s.MinimalView, s.MinimalTop});
        s.MinimalView = next.minimalView;
        s.MinimalTop = next.minimalTop;
        MinimalViewTog();
    });
}

// Switches nothing itself: it applies the MinimalView already stored. In the minimal view the idle
// clock is marked as shown if the clock is enabled, and the second clock box can be used only
// then. Otherwise the flag and the idle clock are cleared, the separator becomes a dot and both
// boxes are locked.
void frmSett::MinimalViewTog() {
    Trap("frmSett.MinimalViewTog", [this] {
        config::Settings& s = values();
        audio::EngineState& links = engine();
        mainwindow::frmMain* m = mainForm(*this);
        auto* clockBox0 = ckClockEnabled[0];
        auto* clockBox1 = ckClockEnabled[1];
        if (s.MinimalView == 1) {
            if (s.ClockEnabled == 1)
                links.IdleClockShown = 1;
            startup().startClock();
            if (clockBox0)
                clockBox0->setEnabled(true);
            if (clockBox1)
                clockBox1->setEnabled(s.ClockEnabled == 1);
        } else {
            links.IdleClockShown = 0;
            if (m)
                if (auto* sep = m->label("sepsd"))
                    sep->setCaption(QStringLiteral("."));
            Installed(engineShared().links).ClearIdleClock();
            for (ui::CheckBox* b : {clockBox0, clockBox1})
                if (b)
                    b->setEnabled(false);
        }
        startup().FormDraw("init");
        // Centring follows the redraw, so it works on the new layout.
        if (s.CenterLstPal == 1)
            mainwindow::CentreList(gridState());
    });
}

void frmSett::btMVButtons_Click() {
    // A failure is swallowed here and does not go through Trap. The editing flag is set only after
    // the editor call has returned, so a throw leaves it as it was.
    try {
        // The editor opens 600 below the button's top: a button at 3000 in a window at 1200 gives
        // 3000 + 1200 + 600 = 4800.
        const double left = Left(), top = btMVButtons->Top() + Top() + 600;
        links().showMinimalViewEditor(this, values(), windowValues(), left, top);
        mainwindow::MVElmtsEditing = true;
    } catch (...) {
        // The editor simply does not open.
    }
}

void frmSett::cmbLang_Click() {
    // Qt reports a control as not visible while a parent is hidden, so a selection made by code
    // before the panel shows does not change the language.
    if (!cmbLang->isVisible())
        return;
    Trap("frmSett.cmbLang_Click", [this] {
        values().Language = cmbLang->Text().toStdString();
        startup().LnStrings("");
        SettingsLinks& l = links();
        l.TmAnnFormat();
        l.DTDelay_Change();
        Installed(engineShared().links).ListPlayStreams();
    });
}

void frmSett::btLangEditor_Click() {
    Trap("frmSett.btLangEditor_Click", [this] {
        const std::string& folder = run().programFolder;
        ShellOpen(folder, 1); // the file manager on the folder of language.ini
        ShellOpen(config::inProgramFolder(run(), "Language Editor.html"), 1);
    });
}

} // namespace sr::settings
