/*
 * Connects the main window's controls, keys, timers and close request to the functions that handle
 * them, by filling callback members with lambdas that hold references to the state. AttachGrid is
 * the way in: it reconnects the jingle buttons on each call and wires the rest when the grid meets
 * a new form. Palette code reaches the window through two static adapters, which point at the grid
 * attached last. Because the callbacks keep references, the settings, engine, timers and other
 * state handed in must outlive the form. The functions at the end start two timers separately and
 * give the engine its start values.
 */
#include "mainwindow/live_grid_wiring.h"

#include "mainwindow/forms_load.h"
#include "mainwindow/main_values.h"
#include "mainwindow/status_glyph.h"

#include <QCloseEvent>
#include <QPointer>
#include <cmath>

#include "audio/audio_devices.h"
#include "audio/device_lists.h"
#include "audio/engine_links.h"
#include "audio/level_meters.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/blink_timers.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/fill_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/idle_rest.h"
#include "mainwindow/key_table.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/press_road.h"
#include "mainwindow/refresh_tick.h"
#include "mainwindow/stop_tabs.h"
#include "palette/palette_links.h"
#include "platform/os/screen_fonts.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {
namespace {

// Runs the close request before the window's own close handling, and the unload when it goes ahead.
class CloseFilter : public QObject {
public:
    // Keeps references only. The form passed as parent owns the filter and deletes it, so the
    // state behind these references has to live at least as long as the form.
    CloseFilter(QObject* parent, palette::PaletteFileState& files, config::Settings& settings,
                const ThemeState& theme, GridState& grid, config::RunState& run, DisplayState& display,
                GridTimers& timers, MainValues& values, const GridMidi& midi,
                const audio::EngineShared& engine, config::SaveHooks& save)
        : QObject(parent), m_files(files), m_settings(settings), m_theme(theme), m_grid(grid), m_run(run),
          m_display(display), m_timers(timers), m_values(values), m_midi(midi), m_engine(engine),
          m_save(save) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The form is compared with the grid's current one, so a filter left on a form that the
        // grid no longer uses lets the close through without asking.
        if (e->type() != QEvent::Close || o != GridForm(m_grid))
            return false;
        // Once a close has been accepted, further close events go straight to the window, with no
        // second question and no second unload.
        if (m_closing)
            return false;
        int cancel = 0;
        Form_QueryUnload(m_files, m_settings, m_theme, m_grid, m_run, m_display, m_timers, m_values, m_save,
                         cancel);
        if (cancel != 0) {
            // A nonzero `cancel` keeps the window open. ignore() tells Qt that the close is
            // refused, and returning true keeps the event from the form's own handler, which could
            // still accept it.
            e->ignore();
            return true;
        }
        // Set before the unload, so that a close event raised from inside Form_Unload does not
        // start another one.
        m_closing = true;
        Form_Unload(m_settings, m_grid, m_run, m_timers, m_values, m_midi, m_engine);
        return false;
    }

private:
    palette::PaletteFileState& m_files;
    config::Settings& m_settings;
    const ThemeState& m_theme;
    GridState& m_grid;
    config::RunState& m_run;
    DisplayState& m_display;
    GridTimers& m_timers;
    MainValues& m_values;
    const GridMidi& m_midi;
    const audio::EngineShared& m_engine;
    config::SaveHooks& m_save;
    bool m_closing = false;
};

// The palette files' view of the window's list.
class WindowPaletteList : public palette::PaletteListView {
public:
    palette::PaletteFileState* files = nullptr; // those of the last grid attached
    GridState* grid = nullptr;                  // that grid's state
    // Without a grid or a list box the queries answer as an empty list would: no text, index -1,
    // count 0, height 0.
    std::string Text() const override { return list() ? list()->Text().toStdString() : std::string(); }
    void SetText(const std::string& name) override {
        if (grid)
            SelectPalette(*grid, name);
    }
    int ListIndex() const override { return list() ? list()->ListIndex() : -1; }
    int ListCount() const override { return list() ? list()->ListCount() : 0; }
    std::string List(int index) const override {
        // An index outside 0 to ListCount() - 1 gives an empty string, so a caller may pass
        // ListIndex() on even when it is -1.
        return list() && index >= 0 && index < list()->ListCount() ? list()->List(index).toStdString()
                                                                   : std::string();
    }
    std::int32_t Height() const override { return list() ? std::int32_t(list()->Height()) : 0; }
    std::int32_t ItemHeight() const override {
        // The control gives its row height in pixels, while this view works in twips. With 15
        // twips to the pixel, a row of 13 pixels is 195. The product is rounded, because a
        // fractional scale would otherwise lose part of a twip in the cast.
        return list() ? std::int32_t(std::nearbyint(list()->itemHeightPixels() * ui::TwipsPerPixel())) : 0;
    }
    void SetTopIndex(int row) override {
        if (list())
            list()->setTopIndex(row);
    }
    // Unlike the queries there is no neutral answer here: both pointers are needed, so
    // bindPaletteFiles must have run.
    void Refresh() override { lstPalRefresh(Handed(files), Handed(grid)); }

private:
    ui::ListBox* list() const { return grid ? GridControls(*grid).lstPal : nullptr; }
};

// Gives the timers their tick handlers, then sets intervals and starts those that run from the
// beginning. The members of `state` used here are references, and the handlers capture the objects
// behind them, so the struct itself need not outlive this call but those objects must.
void bindTimers(config::Settings& s, const config::RunState& run, audio::EngineShared& engine,
                const MainWindowState& state, GridTimers& t, MainValues& values) {
    DisplayState& d = state.display;
    ModifierState& m = state.modifiers;
    palette::PaletteFileState& files = state.paletteFiles;
    const ThemeState& theme = state.theme;
    GridState& g = state.grid;
    t.TimerDispAndJButtons.Tick = [&s, &run, &theme, &g, &engine, &d, &t, &files] {
        TimerDispAndJButtons_Timer(s, run, theme, g, engine, d, t, files.looks);
        AfterRefreshTick(t);
    };
    // Bound by reference, so the handlers look at the engine's live slot table and not at a copy
    // from the time of wiring.
    const audio::SlotTable& table = engine.slotTable;
    t.TimerWarnBlink.Tick = [&s, &g, &files, &table] { TimerWarnBlink_Timer(s, g, files.looks, table); };
    t.TimerControlFlash.Tick = [&s, &theme, &g, &t, &table] {
        TimerControlFlash_Timer(t.TimerNotif, s, theme, g, table);
    };
    t.TimerFadeOutLED.Tick = [&s, &g, &table] { TimerFadeOutLED_Timer(s, g, table); };
    t.TimerNotif.Tick = [&g] { TimerNotif_Timer(g); };
    t.TimerLoadPal.Tick = [&files, &g, &s, &t] { TimerLoadPal_Timer(files, g, t.TimerLoadPal, s); };
    t.Timerlstpaltop.Tick = [&files, &s, &theme, &g, &values, &t] {
        Timerlstpaltop_Timer(files, t.Timerlstpaltop, s, theme, g, values);
    };
    t.Timerlstpalbot.Tick = [&files, &s, &theme, &g, &values, &t] {
        Timerlstpalbot_Timer(files, t.Timerlstpalbot, s, theme, g, values);
    };
    t.TimerShutDown.Tick = [&t, &values, &g] { TimerShutDown_Timer(t.TimerShutDown, values, g); };
    t.TimerMainPos.Tick = [&g] { TimerMainPos_Timer(g); };
    // The engine's code only sees a flag, TimerVUFDEnabled, and the window's timer is made to
    // follow it. This tick can only start TimerVUFD, and that timer's own tick can only stop it:
    // when the flag drops, the next TimerVUFD tick still does its work and then switches the timer
    // off.
    t.TimerVU.Tick = [&engine, &t] {
        audio::TimerVU_Timer(engine);
        if (engine.state.TimerVUFDEnabled)
            t.TimerVUFD.setEnabled(true);
    };
    t.TimerVUFD.Tick = [&engine, &t] {
        audio::TimerVUFD_Timer(engine);
        if (!engine.state.TimerVUFDEnabled)
            t.TimerVUFD.setEnabled(false);
    };
    t.TimerKeyModifiers.Tick = [&s, &g, &run, &engine, &m, &t] {
        TimerKeyModifiers_Timer(s, g, run, engine, m);
        AfterModifierLook(t);
    };
    t.TimerPgUpDnPalLst.Tick = [&t, &values] { TimerPgUpDnPalLst_Timer(t.TimerPgUpDnPalLst, values); };
    t.SaveTimer.Tick = [&g, &t] { SaveTimer_Timer(g, t.SaveTimer); };
    // With idle rest installed the modifier poll starts switched off; without it the timer has to
    // run from the start, or a held modifier would not be noticed by this poll.
    t.TimerKeyModifiers.setEnabled(!IdleRestInstalled(t.rest)); // the program follows the keys' events
    // The speed settings are read once here. A later change of Dispspeed or BlinkWarn does not
    // reach the timers through this code.
    t.TimerDispAndJButtons.setInterval(TimerIntervalMs(RefreshInterval(s.Dispspeed)));
    t.TimerDispAndJButtons.setEnabled(true);
    // Only the interval is prepared; unlike the timers around it, the blink timer is not started
    // here.
    t.TimerWarnBlink.setInterval(WarnBlinkInterval(s.BlinkWarn));
    t.TimerControlFlash.setEnabled(true);
    t.TimerFadeOutLED.setEnabled(true);
}

// Lets the palette code show its status, the palette's name and its notices without knowing the
// window's controls. Most calls go through Handed, so a grid must have been attached before they
// are used.
class WindowPaletteLinks final : public palette::PaletteLinks {
public:
    palette::PaletteFileState* files = nullptr; // those of the last grid attached
    GridState* grid = nullptr;                  // that grid's state

    std::string StatusGlyph() override {
        auto* icon = GridControls(Handed(grid)).lblErr;
        // A hidden icon counts as no glyph. ShowStatusGlyph hides the icon for an empty text, so a
        // glyph read here can be passed back later to restore the same look.
        return icon && icon->Visible() ? icon->Caption().toStdString() : std::string();
    }
    void ShowStatusGlyph(const std::string& glyph) override {
        if (auto* icon = GridControls(Handed(grid)).lblErr) {
            SetStatusGlyph(*icon, QString::fromStdString(glyph));
            icon->setVisible(!glyph.empty());
        }
    }
    void SetDisplayPaletteName(const std::string& name) override {
        // The name is stored with the palette files before the label is looked for, so it is kept
        // even when the label is not there.
        Handed(files).displayPaletteName = name;
        if (auto* l = GridControls(Handed(grid)).txtDisPal)
            l->setCaption(QString::fromStdString(name));
    }
    void HideSelectors() override { gridLinks(Handed(grid)).HideSelectors(); }
    void DoEvents() override { PumpEvents(); }
    // A save that did not reach its file is said on the screen, not only in Error.log; one notice at a
    // time, so that auto-saves against a file that stays locked do not stack them.
    void ShowNotice(const std::string& text) override {
        ErrLog(text, "ShowNotice (mainwindow/live_grid_wiring.cpp)", true);
        // A second notice can come in while the box is still open, from an event handled in the
        // meantime. It returns here without a box of its own, but the log line above has already
        // recorded it.
        if (m_noticeShown)
            return;
        m_noticeShown = true;
        ui::MsgBox(QString::fromStdString(text), ui::vbExclamation | ui::vbOKOnly,
                   QStringLiteral("Stingrack"), GridForm(Handed(grid)));
        m_noticeShown = false;
    }
    std::string Text(const std::string& key) override { return palette::PaletteText(key); }
    void AddLabelFont(const std::string& name) override {
        palette::InsertLabelFont(Handed(files).labelFonts, name);
    }
    std::vector<std::string> ScreenFonts() override { return os::ScreenFontNames(); }

private:
    bool m_noticeShown = false;
};

// The adapters are static, so the pointers stored in `files` stay valid until the program ends.
// There is one pair for the whole process: attaching another grid redirects both, also for palette
// files that were bound earlier.
void bindPaletteFiles(palette::PaletteFileState& files, GridState& grid) {
    static WindowPaletteList view;
    static WindowPaletteLinks links;
    view.files = &files;
    view.grid = &grid;
    links.files = &files;
    links.grid = &grid;
    files.links = &links;
    files.paletteList = &view;
}

// Wires a button whose handlers need only the mouse button's number; shift state and coordinates
// are dropped. Both functions are copied into the callbacks, so the caller may pass temporaries. A
// button that is not there is skipped.
template <class B>
void onPressRelease(B* b, const std::function<void(int)>& down, const std::function<void(int)>& up) {
    if (!b)
        return;
    b->MouseDown = [down](int button, int, float, float) { down(button); };
    b->MouseUp = [up](int button, int, float, float) { up(button); };
}

} // namespace

// Gives the button of each slot its mouse, key and drop handlers. The slot number is captured by
// value, because the loop variable is gone when an event arrives; the state is captured by
// reference, and pressRoad is called anew for each event. Running this again just replaces the
// handlers, so it may be repeated after the buttons have changed.
void ConnectJingleButtons(config::Settings& settings, const ThemeState& theme, GridState& grid,
                          audio::EngineShared& engine, const GridMidi& midi) {
    ui::Form* f = GridForm(grid);
    if (!f)
        return;
    for (int i = 0; i < audio::kSlotCount; ++i) {
        auto* b = GridSlot(grid, i).b_jingle;
        if (!b)
            continue;
        b->MouseDown = [i, &settings, &theme, &grid, &engine, &midi](int button, int shift, float, float) {
            b_jingle_MouseDown(pressRoad(settings, theme, grid, engine, midi), i, button, shift);
        };
        b->MouseUp = [i, &settings, &theme, &grid, &engine, &midi](int button, int shift, float, float) {
            b_jingle_MouseUp(pressRoad(settings, theme, grid, engine, midi), i, button, shift);
        };
        b->KeyDown = [i, &settings, &theme, &grid, &engine, &midi](int& key, int shift) {
            b_jingle_KeyDown(pressRoad(settings, theme, grid, engine, midi), i, key, shift);
        };
        b->OLEDragDrop = [i, &settings, &theme, &grid, &engine, &midi](const ui::DataObject& data, int&, int,
                                                                       int, float, float) {
            b_jingle_OLEDragDrop(pressRoad(settings, theme, grid, engine, midi), i, data);
        };
        // Only a button whose drop mode is still 0 is switched to 1; a mode chosen elsewhere is
        // kept.
        if (b->OLEDropMode() == 0)
            b->setOLEDropMode(1);
    }
}

// Makes `form` and `controls` the grid's own and wires them. Calling it again for the same form
// renews the control set and the jingle buttons and then stops; a different form gets the full
// wiring.
void AttachGrid(ui::Form& form, const MainControls& controls, config::Settings& settings,
                config::RunState& run, audio::EngineShared& engine, const MainWindowState& state,
                GridTimers& timers, MainValues& values, const GridMidi& midi, config::SaveHooks& save) {
    // This has to be asked before setGridForm records the new form. Asked afterwards the answer
    // would be false each time, and nothing below would ever be wired.
    const bool first = GridForm(state.grid) != &form;
    setGridForm(state.grid, &form, &controls);
    ConnectJingleButtons(settings, state.theme, state.grid, engine, midi);
    // Repeating the rest for the same form would install a second close filter, and each filter
    // has its own m_closing, so one close request would be asked about and unloaded twice.
    if (!first)
        return;
    palette::PaletteFileState& files = state.paletteFiles;

    const ThemeState& theme = state.theme;
    GridState& grid = state.grid;
    if (auto* l = GridControls(grid).lstPal) {
        // The list box orders its entries itself, so a palette's row follows from its name and not
        // from the order in which it was added. Row numbers must not be kept across changes to the
        // list.
        l->setSorted(true);
        l->MouseDown = [&settings, &grid, &midi](int button, int, float, float) {
            lstPal_MouseDown(settings, grid, midi, button);
        };
        l->MouseUp = [&files, &settings, &theme, &grid, &values](int button, int, float, float) {
            lstPal_MouseUp(files, settings, theme, grid, values, button);
        };
        l->KeyDown = [&grid](int& key, int) { lstPal_KeyDown(grid, key); };
    }
    onPressRelease(
        GridControls(grid).btStop,
        [&settings, &theme, &grid, &engine, &midi](int button) {
            btStop_MouseDown(settings, theme, grid, engine, midi, button);
        },
        [&engine, &midi](int button) { btStop_MouseUp(engine, midi, button); });
    // Press, release and the tick set in bindTimers all work on the same TimerShutDown and the
    // same values, so a change to one of the three has to be checked against the other two.
    onPressRelease(
        GridControls(grid).btExit,
        [&settings, &grid, &timers, &values](int button) {
            btExit_MouseDown(settings, grid, timers.TimerShutDown, values, button);
        },
        [&grid, &timers, &values](int button) {
            btExit_MouseUp(grid, timers.TimerShutDown, values, button);
        });
    onPressRelease(
        GridControls(grid).btDn,
        [&files, &settings, &theme, &grid, &values, &engine, &timers, &midi](int button) {
            btDn_MouseDown(files, settings, theme, grid, values, engine, timers, midi, button);
        },
        [&engine, &timers, &midi](int button) { btDn_MouseUp(engine, timers, midi, button); });
    onPressRelease(
        GridControls(grid).btUp,
        [&files, &settings, &theme, &grid, &values, &engine, &timers, &midi](int button) {
            btUp_MouseDown(files, settings, theme, grid, values, engine, timers, midi, button);
        },
        [&engine, &timers, &midi](int button) { btUp_MouseUp(engine, timers, midi, button); });
    // The tab buttons react to whichever mouse button is pressed. n is captured by value, so each
    // handler keeps its own tab number from 0 to 3.
    for (int n = 0; n < 4; ++n)
        if (auto* t = GridControls(grid).ckTab[std::size_t(n)])
            t->MouseDown = [n, &settings, &theme, &grid](int, int, float, float) {
                ckTab_MouseDown(settings, theme, grid, n);
            };
    // Saving, deleting, creating and opening the settings are wired to the release of the button,
    // while the search button below is wired to the press.
    if (auto* b = GridControls(grid).btSave)
        b->MouseUp = [&files, &settings, &theme, &grid, &values](int button, int, float, float) {
            btSave_MouseUp(files, settings, theme, grid, values, button);
        };
    if (auto* b = GridControls(grid).btDelPal)
        b->MouseUp = [&files, &settings, &grid, &engine, &theme, &values](int button, int, float, float) {
            btDelPal_MouseUp(files, settings, grid, engine, theme, values, button);
        };
    if (auto* b = GridControls(grid).btNew)
        b->MouseUp = [&files, &settings, &grid, &engine, &values](int button, int, float, float) {
            btNew_MouseUp(files, settings, grid, engine, values, button);
        };
    if (auto* b = GridControls(grid).btSearch)
        b->MouseDown = [&grid](int button, int, float, float) { btSearch_MouseDown(grid, button); };
    if (auto* b = GridControls(grid).btSettings)
        b->MouseUp = [&grid](int button, int, float, float) { btSettings_MouseUp(grid, button); };
    if (auto* box = GridControls(grid).txtSave)
        box->KeyDown = [&files, &settings, &theme, &grid, &values](int& key, int shift) {
            txtSave_KeyDown(files, settings, theme, grid, values, key, shift);
        };

    // The window previews every key: the shortcuts act, and no control sees a key-down.
    ModifierState& modifiers = state.modifiers;
    form.KeyDown = [&files, &settings, &run, &theme, &grid, &engine, &modifiers, &timers, &values,
                    &midi](int& key, int shift) {
        frmMain_KeyDown(files, settings, run, theme, grid, engine, modifiers, timers, values, midi, key,
                        shift);
    };
    form.KeyUp = [&settings, &theme, &grid, &engine, &midi](int& key, int shift) {
        frmMain_KeyUp(settings, theme, grid, engine, midi, key, shift);
    };
    // Key preview hands a key to the form before the focused control gets it. Without it the
    // shortcuts would depend on which control has the focus.
    form.setKeyPreview(true);
    form.installEventFilter(new CloseFilter(&form, files, settings, theme, state.grid, run, state.display,
                                            timers, values, midi, engine, save));

    // Palette handlers reach the window through files.links and files.paletteList, so both are set
    // before the first timer is started.
    bindPaletteFiles(files, grid);
    bindTimers(settings, run, engine, state, timers, values);
    ConnectDisplay(files, settings, run, engine, theme, grid, values, state.display, timers);
    ConnectClockTimers(settings, grid, engine.state, state.display, timers);
    // bindTimers gives this timer no tick, so it is started last, after ConnectClockTimers has
    // been handed the timers.
    timers.TimerTimeAndTA.setEnabled(true);
}

// bindTimers sets this timer's tick but leaves it off, so the position display begins only when
// the caller asks for it.
void StartMainPositionTimer(ui::Timer& mainPos) {
    mainPos.setEnabled(true);
}

// The interval is set before the timer is enabled, so the first tick already comes at the pace
// chosen in VUspeed. TimerVUFD is not started here, since the TimerVU tick switches it on when the
// engine's flag asks for it.
void StartLevelMeterTimer(ui::Timer& vu, const config::Settings& settings) {
    vu.setInterval(MeterTimerInterval(settings.VUspeed));
    vu.setEnabled(true);
}

// Copies the window's start values into the engine's state once; later changes in `values` or
// `display` are not carried over. It belongs before the first jingle, because it also resets
// LastPlayedJID. Slots count from 0, so -1 cannot be mistaken for one.
void HandStartValuesToEngine(audio::EngineState& l, const DisplayState& display, const MainValues& values,
                             std::int16_t ctrlDown) {
    l.VUMax = values.VUMax;
    l.CtrlDown = ctrlDown;
    l.LastPlayedJID = -1; // nothing played since this start
    l.IdleClockShown = display.IdleClockShown;
}

} // namespace sr::mainwindow
