/*
 * Carries a palette through naming, saving, renaming, clearing and deletion. A first call of
 * SavePal opens the name box and records in palette::SaveMode whether a save or a rename is under
 * way; a second call, or Enter in the box, goes through SaveUnderTypedName, which checks the name,
 * writes the palette and leaves naming mode. No flag holds that mode: the save button's back
 * colour is the state, so painting the button switches it. settings.PaletteIndex names the open
 * palette and is empty for a new one, which must be named before it can be saved.
 */
#include "mainwindow/palette_commands.h"

#include <QString>
#include <QTimer>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/main_values.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/status_glyph.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/window_actions.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "palette/palette_save.h"
#include "palette/palette_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {
namespace {

// The three lookups below can give null where the window lacks the control, so callers test the
// pointer before use.
ui::ListBox* list(const GridState& g) {
    return GridControls(g).lstPal;
}
ui::lvButtons_H* saveButton(const GridState& g) {
    return GridControls(g).btSave;
}
ui::TextBox* nameBox(const GridState& g) {
    return GridControls(g).txtSave;
}

// A language text, or the English one where the language file lacks the key.
QString text(const char* key, const char* english) {
    const std::string t = LangText(key);
    return QString::fromStdString(t.empty() ? std::string(english) : t);
}

// No is the default button, so a stray Enter neither replaces, clears nor deletes a palette.
int ask(const GridState& g, const QString& prompt) {
    return ui::MsgBox(prompt, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, "Stingrack",
                      GridForm(g));
}

// The face colour given here is also what NamingMode reads back, so a call with the shaded colour
// turns naming mode on and one with the theme's back colour turns it off.
void paintSaveButton(const config::Settings& settings, const ThemeState& theme, const GridState& g,
                     std::int32_t face) {
    if (auto* b = saveButton(g)) {
        b->setBackColor(face);
        b->setForeColor(GetForeColor(settings, theme, face, ""));
    }
}

} // namespace

// Restores only the controls and the key preview. The armed tool code, palette::SaveMode and a
// waiting exit are left to the caller, which clears what applies to its own way out.
void LeaveNamingMode(const config::Settings& settings, const ThemeState& theme, const GridState& g) {
    const MainControls& c = GridControls(g);
    // The casts give the braced list one element type, since the controls have different classes.
    for (QWidget* b : {static_cast<QWidget*>(c.btDelPal), static_cast<QWidget*>(c.btNew)})
        if (b)
            b->setVisible(true);
    // This is the step that ends naming mode as far as NamingMode can tell.
    paintSaveButton(settings, theme, g, theme.ThemeBackColor);
    for (QWidget* w : {static_cast<QWidget*>(c.PalNameCar), static_cast<QWidget*>(c.txtSave)})
        if (w)
            w->setVisible(false);
    if (ui::Form* f = GridForm(g))
        f->setKeyPreview(true);
}

namespace {

void focusList(const GridState& g) {
    if (auto* l = list(g))
        l->setFocus();
}

// Compares as QString rather than byte by byte, so letter case is also ignored outside ASCII.
bool sameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// An existing palette other than `own` whose name equals `name` in any letter case; "" when none.
std::string otherPaletteNamed(const GridState& g, const std::string& name, const std::string& own) {
    // Without a list no clash can be found and the save goes ahead unasked.
    ui::ListBox* l = list(g);
    if (!l)
        return {};
    // The entry comes back in its stored spelling, which the caller needs to delete that section.
    // A change of case alone is no clash: with own "Jazz" and name "JAZZ", the entry "Jazz"
    // matches both and is skipped.
    for (int i = 0; i < l->ListCount(); ++i) {
        std::string entry = l->List(i).toStdString();
        if (sameName(entry, name) && !sameName(entry, own))
            return entry;
    }
    return {};
}

// Writes the palette under the typed name. False when the name was refused or the user said No to
// replacing another palette: naming mode then stays open for another name.
bool saveUnderName(palette::PaletteFileState& files, config::Settings& settings, const GridState& g,
                   const MainValues& values, const std::string& typed) {
    // Trimmed before the checks, because the test for a leading ";" looks at the first character
    // only and " ;x" would slip past it.
    const std::string name = QString::fromStdString(typed).trimmed().toStdString();
    // A blank name writes nothing but counts as done, so naming mode closes quietly. While an exit
    // waits it counts as refused instead, and the box stays open.
    if (name.empty())
        return !values.exitAfterNaming; // the exit waits for a name
    // Tested before the settings or the file are touched, so a refused name leaves both as they
    // were.
    if (const std::string problem = PaletteNameProblem(name); !problem.empty()) {
        ui::MsgBox(QString::fromStdString(problem), ui::vbOKOnly | ui::vbExclamation, "Stingrack",
                   GridForm(g));
        return false;
    }
    const std::string mode = palette::SaveMode; // set by the press that opened naming mode
    const bool rename = mode == "rename";
    // The palette that may keep its own name: for a rename the selected list entry, for a save the
    // open palette. It must be read before PaletteIndex takes the new name below.
    const std::string own =
        rename ? (list(g) ? list(g)->Text().toStdString() : std::string()) : settings.PaletteIndex;
    const std::string other = otherPaletteNamed(g, name, own);
    if (!other.empty()) {
        const QString prompt = text("mMsPalExists", "A palette with this name exists already. Replace it?") +
                               "\r\n" + QString::fromStdString(other);
        // Refusing returns before the deletion and before PaletteIndex changes, so nothing has to
        // be undone.
        if (ask(g, prompt) != ui::vbYes)
            return false;
        // The renamed palette takes the other's place whole, not merged into its keys.
        if (rename)
            palette::paletteIni(files).DeleteSection(other);
    }
    // From here the typed name is the open palette's name; CloseFile also gets the mode, which
    // tells a rename from a save.
    settings.PaletteIndex = name;
    palette::CloseFile(files, settings, name, mode);
    return true;
}

// Empties a slot by loading it under an empty palette name. `slot` indexes the slot table
// directly, so callers keep it from 0 to below audio::kHotSlotBase.
void clearSlot(const GridState& g, const config::RunState& run, audio::EngineShared& engine, int slot,
               bool newPalette) {
    // Slots without a button are skipped, except slot 0, which is emptied whatever its flag says.
    if (engine.slotTable.arrays.JButtonExists[std::size_t(slot)] == 0 && slot != 0)
        return;
    audio::openNames(run, engine, std::int16_t(slot), "", 0);
    audio::openStreams(engine, std::int16_t(slot));
    // Only a new palette also loses the playlist caption and picture; a deletion passes false and
    // leaves them.
    if (newPalette) {
        if (auto* p = GridSlot(g, slot).lblPlaylist)
            p->setCaption(QString());
        if (auto* p = GridSlot(g, slot).picPlaylist)
            p->setVisible(false);
    }
}

} // namespace

std::string PaletteNameProblem(const std::string& name) {
    bool control = false;
    // The bytes are read as unsigned because the name is UTF-8: the two bytes of "é", 195 and 169,
    // would be negative in a signed char, fall below 0x20 and get the name refused as a control
    // character.
    for (unsigned char c : name)
        control = control || c < 0x20 || c == 0x7F;
    // A ";" counts only at the front: "A;B" passes, ";A" does not. The empty test guards front(),
    // which is undefined on an empty string; an empty name gives no problem here and is dealt with
    // in saveUnderName.
    if (name.find_first_of("[]") != std::string::npos || control || (!name.empty() && name.front() == ';'))
        return text("mMsPalNameBad", "A palette name cannot hold \"[\", \"]\" or control characters, "
                                     "nor begin with \";\".")
            .toStdString();
    return {};
}

bool SaveUnderTypedName(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                        const GridState& g, const MainValues& values) {
    // Without a name box the name counts as blank and follows the same path as an empty box.
    const std::string typed = nameBox(g) ? nameBox(g)->Text().toStdString() : std::string();
    if (!saveUnderName(files, settings, g, values, typed))
        return false;
    LeaveNamingMode(settings, theme, g);
    focusList(g);
    // The window closes only if the edits really were saved, so a failed write keeps it open. The
    // zero timer puts the close off until the running key or mouse handler has returned; the
    // lambda holds `g` by reference, so the grid must outlive that turn of the event loop.
    if (values.exitAfterNaming && !ButtonEditsUnsaved())
        QTimer::singleShot(0, [&g] { CloseMainWindow(g); }); // the exit's Yes waited for this name
    return true;
}

bool SettleUnsavedBeforeSwitch(palette::PaletteFileState& files, config::Settings& settings,
                               const ThemeState& theme, GridState& grid, const MainValues& values) {
    // With nothing unsaved the switch may go on without a question.
    if (!ButtonEditsUnsaved())
        return true;
    const int answer = ui::MsgBox(
        text("mMsSaveAtSwitch",
             "The buttons have changes that are not saved. Save them before opening another palette?"),
        ui::vbYesNoCancel | ui::vbExclamation, "Stingrack", GridForm(grid));
    if (answer == ui::vbCancel)
        return false;
    if (answer == ui::vbYes) {
        const std::string open = settings.PaletteIndex;
        // The name box needs the user, so the switch is given up here and nothing resumes it:
        // after naming, the other palette has to be chosen again.
        if (open.empty()) {
            SavePal(files, settings, theme, grid, values,
                    1); // a palette without a name is named first, and stays open meanwhile
            return false;
        }
        palette::SaveOpenPalette(files, settings, open);
        // Edits still marked unsaved mean the write failed, and switching now would lose them.
        return !ButtonEditsUnsaved();
    }
    // The pastes go with the palette, and so must the removals of their cut sources.
    clearPendingRemovals(files);
    // Nothing was written; the mark is dropped because the edits are being abandoned, and leaving
    // it set would bring the same question back at the next switch.
    MarkButtonEditsSaved();
    ErrDisp("hide");
    return true;
}

bool NamingMode(const config::Settings& settings, const ThemeState& theme, const GridState& g) {
    auto* b = saveButton(g);
    // The second test covers a theme whose back colour equals the shaded colour: a button at rest
    // would otherwise pass for naming mode.
    return b && b->BackColor() == settings.spColorShaded && b->BackColor() != theme.ThemeBackColor;
}

// Takes one of three ways: minimal view saves the open palette at once, a press in naming mode
// writes under the typed name, and any other press opens naming mode.
void SavePal(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
             GridState& g, const MainValues& values, int mode) {
    Trap("frmMain.SavePal", [&] {
        GridEdits& edits = g.edits;
        // Minimal view saves without naming, so it needs a selected entry as well as unsaved
        // edits; otherwise the press does nothing.
        if (settings.MinimalView == 1) {
            auto* icon = GridControls(g).lblErr;
            if (icon && ButtonEditsUnsaved() && list(g) && list(g)->ListIndex() >= 0) {
                palette::SaveOpenPalette(files, settings, settings.PaletteIndex);
                icon->setVisible(false);
                SetStatusGlyph(*icon, QString());
            }
            return;
        }
        edits.LastCtrlName = "btSave";
        // The second press. The tool code is cleared only on success: after a refused name the box
        // is still open and "sp" stays armed.
        if (NamingMode(settings, theme, g)) {
            if (SaveUnderTypedName(files, settings, theme, g, values))
                g.ArmedToolCode.clear();
            return;
        }
        gridLinks(g).ResetJingles(-1);
        // Naming mode is on from this line, because NamingMode goes by this colour.
        paintSaveButton(settings, theme, g, settings.spColorShaded);
        g.ArmedToolCode = "sp";
        auto* hint = GridControls(g).PalNameCar;
        // SaveMode has to be set now, as saveUnderName reads it only when the name is confirmed,
        // in a later event.
        if (mode == 2) {
            palette::SaveMode = "rename";
            if (hint)
                hint->setCaption(text("mlblPalNameCarRen", "New palette name: Enter renames, Esc cancels"));
        } else {
            palette::SaveMode = "save";
            if (hint)
                hint->setCaption(text("mlblPalNameCar", "Palette name: Enter saves, Esc cancels"));
        }
        if (hint) {
            hint->setVisible(true);
            hint->raise();
        }
        // Hidden while a name is typed, so the palette cannot be cleared or deleted under the open
        // box; LeaveNamingMode brings them back.
        for (QWidget* b :
             {static_cast<QWidget*>(GridControls(g).btDelPal), static_cast<QWidget*>(GridControls(g).btNew)})
            if (b)
                b->setVisible(false);
        // With the preview on, the form would get each typed key before the name box does.
        if (ui::Form* f = GridForm(g))
            f->setKeyPreview(false);
        if (ui::TextBox* box = nameBox(g)) {
            auto* shown = GridControls(g).txtDisPal;
            // The box starts with the displayed name, so saving again under the same name takes
            // just Enter.
            box->setText(shown ? shown->Caption() : QString());
            box->setVisible(true);
            box->raise();
            box->setFocus();
            // The caret goes behind the text, ready to extend the name.
            box->setSelStart(box->Text().size());
        }
    });
}

void NotSavePal(const config::Settings& settings, const ThemeState& theme, GridState& grid) {
    Trap("frmMain.NotSavePal", [&] {
        // Outside naming mode nothing is touched, so callers such as the previous/next step can
        // call this without checking first.
        if (!NamingMode(settings, theme, grid))
            return;
        LeaveNamingMode(settings, theme, grid);
        grid.ArmedToolCode.clear();
    });
}

// `keyCode` is passed by reference: setting it to 0 swallows Escape and Enter, while other keys go
// on to the box.
void txtSave_KeyDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                     GridState& grid, MainValues& values, int& keyCode, int) {
    Trap("frmMain.txtSave_KeyPress", [&] {
        grid.edits.LastCtrlName = "txtSave";
        StatusIconTicks = 0;
        if (keyCode == ui::vbKeyEscape) {
            keyCode = 0;
            values.exitAfterNaming = false; // the exit it waited for is given up
            LeaveNamingMode(settings, theme, grid);
            focusList(grid);
        } else if (keyCode == ui::vbKeyReturn) {
            keyCode = 0;
            // The result is not needed: after a refusal the box simply stays open with the typed
            // text.
            SaveUnderTypedName(files, settings, theme, grid, values);
        }
    });
}

void SaveTimer_Timer(const GridState& grid, ui::Timer& timer) {
    Trap("frmMain.SaveTimer_Timer", [&] {
        if (grid.edits.FXEditorOpen != 0)
            return; // not in the middle of an effects edit: try again at the next tick
        // Stopped before the action runs, so one start of the timer leads to one report.
        timer.setEnabled(false);
        WindowAction(grid, &WindowActions::ErrClick);
    });
}

void btNewTog(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
              audio::EngineShared& engine, MainValues& values) {
    Trap("frmMain.btNewTog", [&] {
        grid.edits.LastCtrlName = "btNew";
        ui::ListBox* l = list(grid);
        values.PalListIndexAtNew = l ? l->ListIndex() : -1;
        if (ask(grid, text("mMsclearpal", "Clear all the buttons for a new palette?")) != ui::vbYes)
            return;
        // The name is wiped from the display, the file state, the name box and the settings
        // together; one left behind would tie the cleared buttons to the old palette.
        if (auto* d = GridControls(grid).txtDisPal)
            d->setCaption(QString());
        files.displayPaletteName.clear();
        if (ui::TextBox* box = nameBox(grid))
            box->setText(QString());
        settings.PaletteIndex.clear();
        // Goes through the whole range below kHotSlotBase, not just up to MaxJID as the deletion
        // does; clearSlot passes over slots that have no button.
        for (int slot = 0; slot < audio::kHotSlotBase; ++slot)
            clearSlot(grid, Handed(files.run), engine, slot, true);
        if (l)
            l->setListIndex(-1);
    });
}

void btNew_MouseUp(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
                   audio::EngineShared& engine, MainValues& values, int) {
    btNewTog(files, settings, grid, engine, values);
}

void btSave_MouseUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, int button) {
    // The mouse button serves as the mode: the right button is 2 and renames, the left is 1 and
    // saves.
    SavePal(files, settings, theme, grid, values, button);
}

void btDelPal_MouseUp(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
                      audio::EngineShared& engine, const ThemeState& theme, const MainValues& values, int) {
    Trap("frmMain.btDelPal_MouseUp", [&] {
        GridEdits& edits = grid.edits;
        edits.LastCtrlName = "btDelpal";
        ui::ListBox* l = list(grid);
        if (!l || l->ListCount() == 0)
            return;
        // Assign mode is switched off before the question, so it stays off even when the answer is
        // No.
        if (ToggleOn(theme, GridControls(grid).ckAssign))
            gridLinks(grid).CkAssignTog();
        // Index and name are taken now because lstPalRefresh empties the list before the next
        // entry is chosen.
        const int selected = l->ListIndex();
        const std::string name = l->Text().toStdString();
        if (ask(grid, text("mMsdp", "Delete this palette?") + "\r\n" + QString::fromStdString(name)) !=
            ui::vbYes) {
            edits.LastCtrlName.clear();
            return; // unsaved edits of the open palette stay as they are
        }
        // The name is empty when no entry is selected, as after btNewTog; then there is no section
        // to delete and only the buttons are cleared.
        if (!name.empty())
            palette::paletteIni(files).DeleteSection(name);
        for (int slot = 0; slot <= int(settings.MaxJID) && slot < audio::kHotSlotBase; ++slot)
            clearSlot(grid, Handed(files.run), engine, slot, false);
        lstPalRefresh(files, grid);
        // Picks the entry above the deleted one: index 3 of 5 leaves n = 4 and selects min(2, 3) =
        // 2. Deleting the first selects the new first. With none selected, the entry kept before
        // the new palette returns if it is still below n, otherwise nothing is selected.
        const int n = l->ListCount();
        if (n == 0)
            l->setListIndex(-1);
        else if (selected == 0)
            l->setListIndex(0);
        else if (selected < 0)
            l->setListIndex(values.PalListIndexAtNew < n ? values.PalListIndexAtNew : -1);
        else
            l->setListIndex(std::min(selected - 1, n - 1));
        l->setFocus();
        // Read back from the list, so it is empty when nothing ended up selected; then no palette
        // is opened and only the display is cleared.
        settings.PaletteIndex = l->Text().toStdString();
        if (!settings.PaletteIndex.empty())
            startup::startupHooks().OpenFile(settings.PaletteIndex);
        else if (auto* d = GridControls(grid).txtDisPal)
            d->setCaption(QString());
    });
}

void btSearch_MouseDown(const GridState& grid, int) {
    Trap("frmMain.btSearch_MouseDown", [&] {
        // One button both opens and closes the search box, going by SearchBoxOpen.
        WindowAction(grid,
                     grid.SearchBoxOpen != 0 ? &WindowActions::CloseSearchBox : &WindowActions::JingSearch);
    });
}

void btSettings_MouseUp(const GridState& grid, int) {
    Trap("frmMain.btSettings_MouseUp", [&] {
        // With the settings already open, a second press confirms them instead of opening them
        // again.
        if (gridLinks(grid).settingsOpen()) {
            gridLinks(grid).settingsOK();
        } else {
            WindowAction(grid, &WindowActions::OpenSettings);
        }
    });
}

} // namespace sr::mainwindow
