/*
 * Builds one context menu for the jingle buttons and reshapes it at each open. BuildJingleMenu
 * creates the items once; OpenJingleMenu, OpenMidiOnlyMenu and ckJingleMenu then bind the actions
 * anew, set what is visible, enabled and checked, and pop up the same root item. Since the items
 * persist, whatever one open sets stays until another changes it. The one-button open stores its
 * slot in EditJID, and the actions read it from there at the click. The remaining functions handle
 * the selection boxes and copy the captions of the checked buttons.
 */
#include "editing/jingle_menu.h"

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "editing/assign.h"
#include "editing/clip.h"
#include "editing/colour_picker.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/playlist_editor.h"
#include "editing/playlist_selector.h"
#include "editing/playlists.h"
#include "editing/removal.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/jingle_menu_items.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/theme_state.h"
#include "platform/os/clipboard.h"
#include "platform/os/file_manager.h"
#include "platform/os/shell_open.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture_box.h"

#include <array>

namespace sr::editing {
namespace {

using mainwindow::JingleMenuItems;
using Item = ui::MenuItem* JingleMenuItems::*;

// Ties a menu member to the name and caption its item is created with; the order of the table is
// the order in which the items are added.
struct ItemDesign {
    Item member;
    const char* name;
    const char* caption;
};
constexpr ItemDesign kItems[] = {
    {&JingleMenuItems::mnuMIDI, "mnuMIDI", "MIDI control"},
    {&JingleMenuItems::mnuPlayStop, "mnuPlayStop", "Play Stop"},
    {&JingleMenuItems::mnuAutoRep, "mnuAutoRep", "Auto repeat"},
    {&JingleMenuItems::mnuTouch, "mnuTouch", "Touch Play"},
    {&JingleMenuItems::mnuNoStop, "mnuNoStop", "No Stop"},
    {&JingleMenuItems::mnuLoop, "mnuLoop", "Loop Mode"},
    {&JingleMenuItems::mnuSeq, "mnuSeq", "Sequential Mode"},
    {&JingleMenuItems::mnuFX, "mnuFX", "Effcts, volume, positions"},
    {&JingleMenuItems::mnuCol, "mnuCol", "Colorize"},
    {&JingleMenuItems::mnuTa, "mnuTa", "Delayed on Time Announce"},
    {&JingleMenuItems::mnuspc2, "mnuspc2", "-"},
    {&JingleMenuItems::mnuPlaylist, "mnuPlaylist", "Add to a playlist"},
    {&JingleMenuItems::mnuLockedBy, "mnuLockedBy", "Jingle locked by"},
    {&JingleMenuItems::mnuAss, "mnuAss", "Load a jingle"},
    {&JingleMenuItems::mnuCopy, "mnuCopy", "Copy"},
    {&JingleMenuItems::mnuCut, "mnuCut", "Cut"},
    {&JingleMenuItems::mnuPaste, "mnuPaste", "Paste"},
    {&JingleMenuItems::mnuRename, "mnuRename", "Rename"},
    {&JingleMenuItems::mnuReloc, "mnuReloc", "Relocate lost file"},
    {&JingleMenuItems::mnuJPath, "mnuJPath", "Open Jingle Path"},
    {&JingleMenuItems::mnuASDir, "mnuASDir", "Open Audio_Sample"},
    {&JingleMenuItems::mnuClr, "mnuClr", "Clear Button"},
};

// The play-mode items, in the order of a slot's PlayMod (1 to 4).
std::array<ui::MenuItem*, 4> modeItems(const JingleMenuItems& m) {
    // Index k stands for PlayMod k + 1, so PlayMod 3 is mnuPlayStop.
    return {m.mnuAutoRep, m.mnuTouch, m.mnuPlayStop, m.mnuNoStop};
}

// show, enable and check pass over a null item, so the shapes can list items without testing each
// one.
void show(ui::MenuItem* i, bool visible) {
    if (i)
        i->setVisible(visible);
}
void enable(ui::MenuItem* i, bool enabled) {
    if (i)
        i->setEnabled(enabled);
}
void check(ui::MenuItem* i, bool checked) {
    if (i)
        i->setChecked(checked);
}

bool checkedBox(const mainwindow::GridState& grid, int slot) {
    auto* box = mainwindow::GridSlot(grid, slot).ckJingSel;
    return box && box->Value() == 1;
}

std::vector<int> checkedSlots(const config::Settings& settings, const mainwindow::GridState& grid) {
    std::vector<int> out;
    for (int i = 0; i < audio::kSlotCount; ++i)
        if (mainwindow::InUseSlot(settings, i) && checkedBox(grid, i))
            out.push_back(i);
    return out;
}

// True only while the marker's picture is visible as well; markerText below reads the caption
// alone, so a hidden marker still yields its letter.
bool markerShows(const mainwindow::GridState& grid, int slot, const char* text) {
    auto* marker = mainwindow::GridSlot(grid, slot).lblPlaylist;
    auto* pic = mainwindow::GridSlot(grid, slot).picPlaylist;
    return marker && pic && pic->Visible() && marker->Caption() == QLatin1String(text);
}

std::string markerText(const mainwindow::GridState& grid, int slot) {
    auto* marker = mainwindow::GridSlot(grid, slot).lblPlaylist;
    return marker ? marker->Caption().toStdString() : std::string();
}

// From the keyboard the menu opens over the button, wherever the mouse is.
void popUp(const mainwindow::GridState& grid, ui::MenuItem* m, const QWidget* at = nullptr) {
    if (!at)
        return void(ui::PopupMenu(m, mainwindow::GridForm(grid)));
    const QPoint pos = at->mapToGlobal(at->rect().center());
    ui::PopupMenu(m, mainwindow::GridForm(grid), &pos, true);
}

int editSlot(const EditContext& ed) {
    return ed.grid.edits.EditJID;
}

// The caption is read before clMove runs, so the clipboard gets the text from before the move.
void copyCaptionThenMove(const EditContext& ed, const std::string& mode) {
    const int s = editSlot(ed);
    mainwindow::gridLinks(ed.grid).setClipboardText(CaptionOf(ed, s));
    mainwindow::gridLinks(ed.grid).clMove(s, mode);
}

void forSelection(const EditContext& ed, void (mainwindow::GridLinks::*setter)(int)) {
    // The setters work on the selection the menu was opened for.
    (mainwindow::gridLinks(ed.grid).*setter)(editSlot(ed));
}

// The file manager shows a folder through the desktop's default opener (an argument, never a command line).
void openFolder(const std::string& folder) {
    if (!folder.empty())
        os::ShellOpenTarget(folder);
}

// A path from the root stays as it is, and a relative one such as "jingles/a.mp3" is taken from
// the program folder. An empty path stays empty, so the caller can tell that there is nothing to
// show.
std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    return InProgramFolder(path);
}

// The item must not be null here, unlike in show, enable and check. The site name comes from the
// item's own name, so mnuCopy reports as frmMain.mnuCopy_Click.
void on(ui::MenuItem* i, const std::function<void()>& action) {
    i->Click = [site = "frmMain." + i->Name().toStdString() + "_Click", action] {
        Trap(site, [&] { action(); });
    };
}

// Bound at each open, so that the entries act on the state and settings that open was handed.
void install(const EditContext& ed, const JingleMenuItems& m, config::Settings& settings) {
    using mainwindow::GridLinks;
    using mainwindow::gridLinks;
    // The context is copied into each action; its members are references, so the copy still
    // reaches the same state objects. The settings are held by reference and must outlive the
    // actions.
    on(m.mnuPlayStop, [ed] { forSelection(ed, &GridLinks::clPlayStopSet); });
    on(m.mnuAutoRep, [ed] { forSelection(ed, &GridLinks::clAutoRepSet); });
    on(m.mnuTouch, [ed] { forSelection(ed, &GridLinks::clTouchSet); });
    on(m.mnuNoStop, [ed] { forSelection(ed, &GridLinks::clNoStopSet); });
    on(m.mnuLoop, [ed] { forSelection(ed, &GridLinks::clLoopSet); });
    on(m.mnuSeq, [ed] { forSelection(ed, &GridLinks::clSeqSet); });
    on(m.mnuFX, [ed, &settings] {
        const int s = editSlot(ed);
        auto* b = mainwindow::GridSlot(ed.grid, s).b_jingle;
        // A button without a caption is left alone: no tool is armed and no colour changes.
        if (!b || b->Caption().isEmpty())
            return;
        ed.grid.ToolArmed = audio::kTrue;
        const std::int32_t shade = settings.fxColorShaded;
        b->setBackColor(shade);
        b->setForeColor(mainwindow::GetForeColor(settings, ed.theme, shade, "jingle"));
        gridLinks(ed.grid).clFXSet(s);
    });
    on(m.mnuCol, [ed, &settings] {
        ed.grid.ToolArmed = audio::kTrue;
        ed.grid.ArmedToolCode = "co";
        clColorSet(ed, settings, editSlot(ed));
    });
    on(m.mnuTa, [ed, &settings] {
        mainwindow::ChangeTab(settings, ed.grid, 1);
        auto* ta = mainwindow::GridControls(ed.grid).ckTmAnn;
        // A toggle would switch an announcement tool that is already on back off, so it is called
        // only while the control shows the theme's idle colour.
        if (ta && ta->BackColor() == ed.theme.ThemeBackColor)
            gridLinks(ed.grid).CkTmAnnTog();
        gridLinks(ed.grid).clTmAn(editSlot(ed), true);
    });
    on(m.mnuAss, [ed, &settings] { clAssign(ed, settings, editSlot(ed)); });
    on(m.mnuCopy, [ed] { copyCaptionThenMove(ed, "copy"); });
    on(m.mnuCut, [ed] { copyCaptionThenMove(ed, "cut"); });
    on(m.mnuPaste, [ed] { gridLinks(ed.grid).clMove(editSlot(ed), "paste"); });
    on(m.mnuRename, [ed] { gridLinks(ed.grid).clRename(editSlot(ed)); });
    on(m.mnuReloc, [ed] { gridLinks(ed.grid).clReloc(editSlot(ed)); });
    on(m.mnuJPath, [ed] {
        const std::string path = absolute(J(ed, editSlot(ed)).Path);
        if (!path.empty())
            os::ShowInFileManager(path);
    });
    on(m.mnuASDir, [&settings] { openFolder(settings.SampleDir); });
    on(m.mnuClr, [ed, &settings] { ClearSelection(ed, settings); });
}

// Only the one-button shape shows the playlist entries, so only its open binds them.
void installPlaylistEntries(const EditContext& ed, const JingleMenuItems& m, config::Settings& settings,
                            PlaylistState& playlists) {
    on(m.mnuPlaylist, [ed, &settings, &playlists] { clPlaylist(ed, settings, playlists, editSlot(ed)); });
    on(m.mnuLockedBy, [ed, &settings, &playlists] { clLockedBy(ed, settings, playlists, editSlot(ed)); });
}

} // namespace

// May run again on the same form: the items are made only while mnuSR is null, whereas the MIDI
// action is bound afresh to the links given.
void BuildJingleMenu(const EditContext& ed, ui::Form& form, MenuLinks& links) {
    JingleMenuItems& m = mainwindow::JingleMenuOf(form);
    if (!m.mnuSR) {
        m.mnuSR = form.menus()->add(QStringLiteral("mnuSR"), QStringLiteral("Button"));
        m.mnuSR->setVisible(false);
        for (const ItemDesign& d : kItems)
            m.*d.member = m.mnuSR->add(QString::fromLatin1(d.name), QString::fromLatin1(d.caption));
    }
    // Bound here and not in install, so the opens do not renew this action; it reads the control
    // name and the slot at the click.
    on(m.mnuMIDI, [ed, &links] { links.clMIDI(ed.grid.edits.LastCtrlName, editSlot(ed)); });
    m.mnuTa->setEnabled(false);
    m.mnuspc2->setVisible(false);
}

// Works in layers, where later steps override earlier ones: first the slot's state decides what
// shows, then the playlist type and the lock, then the sample folder and MIDI, and last the
// selection mode, which hides entries the earlier layers may have shown. Moving a layer changes
// the result.
void OpenJingleMenu(const EditContext& ed, MenuLinks& links, config::Settings& settings,
                    PlaylistState& playlists, int i, bool fromKeyboard) {
    Trap("frmMain.b_Jingle_MouseUp", [&] {
        const JingleMenuItems* menu = mainwindow::GridJingleMenu(ed.grid);
        if (!ValidSlot(i) || !menu)
            return;
        const JingleMenuItems& m = *menu;
        install(ed, m, settings);
        installPlaylistEntries(ed, m, settings, playlists);
        mainwindow::GridState& g = ed.grid;
        mainwindow::GridEdits& edits = g.edits;
        const audio::JingleSlot& j = J(ed, i);
        edits.LastCtrlName = "b_Jingle";

        // With Ctrl down, two or more checked boxes take the multi-selection shape; with none or
        // one the menu falls back to the pressed button alone, checked or not.
        if (ed.engine.CtrlDown == audio::kTrue) {
            g.SelectedJings = checkedSlots(settings, ed.grid);
            if (g.SelectedJings.size() >= 2)
                return ckJingleMenu(ed, settings);
        }
        g.SelectedJings = {i};

        auto* fx = mainwindow::GridSlot(ed.grid, i).fx_Jingle;
        check(m.mnuFX, fx && fx->Visible());
        // PlayMod 0 clears all four marks, and a value above 4 leaves them as they were.
        if (j.PlayMod <= 4) {
            const auto modes = modeItems(m);
            for (std::size_t k = 0; k < modes.size(); ++k)
                check(modes[k], j.PlayMod == int(k) + 1);
        }
        check(m.mnuLoop, j.Loop != 0);
        check(m.mnuSeq, j.Seq != 0);
        show(m.mnuASDir, true);

        // The states exclude one another: a slot is empty, lost, idle or playing. A slot whose
        // file is missing is lost even while it plays, and one without a path still counts as not
        // empty while something plays.
        const bool empty = j.Path.empty() && j.playing() == 0;
        const bool lost = !empty && j.FileMissing == audio::kTrue;
        const bool loaded = !empty && !lost;
        const bool idle = loaded && j.playing() == 0;
        const bool playing = loaded && !idle;
        const bool decodeFailed = j.DecodeFailed != 0;
        const bool clip = edits.ClipSource >= 0;

        // Of the lost slots, one that failed to decode offers its path, and the others offer
        // relocation instead.
        show(m.mnuJPath, loaded || (lost && decodeFailed));
        show(m.mnuAss, !playing);
        for (ui::MenuItem* n : {m.mnuLoop, m.mnuSeq, m.mnuCopy, m.mnuCut, m.mnuRename, m.mnuCol, m.mnuspc2})
            show(n, idle);
        for (ui::MenuItem* n : modeItems(m))
            show(n, idle);
        show(m.mnuPaste, clip && !playing);
        show(m.mnuReloc, lost && !decodeFailed);
        show(m.mnuClr, lost || idle);
        show(m.mnuFX, loaded);
        show(m.mnuTa, loaded);
        enable(m.mnuTa, loaded);

        // An idle slot in sequential mode shows its play modes disabled, not hidden.
        for (ui::MenuItem* n : modeItems(m))
            enable(n, j.Seq == 0);

        const bool lockedMarker = markerText(ed.grid, i) == "K";
        // An ordinary slot: the disabled entries that an earlier open may have left for a playlist
        // or locked button are enabled again here.
        if (j.SlotType != 2 && !lockedMarker) {
            show(m.mnuLockedBy, false);
            for (ui::MenuItem* n : {m.mnuLoop, m.mnuSeq, m.mnuAss, m.mnuCut, m.mnuPaste, m.mnuClr})
                enable(n, true);
        } else {
            // For a playlist or locked button these show whatever the state, so mnuCol appears
            // even while it plays, though the idle test above hid it.
            for (ui::MenuItem* n : {m.mnuCol, m.mnuspc2, m.mnuLockedBy})
                show(n, true);
            for (ui::MenuItem* n : {m.mnuLoop, m.mnuSeq, m.mnuAss, m.mnuCut, m.mnuPaste})
                enable(n, false);
            auto* pic = mainwindow::GridSlot(ed.grid, i).picPlaylist;
            // Only a K marker that is really visible keeps the locked-by entry and bars clearing.
            // A playlist slot (type 2) without one, or a K whose picture is hidden, loses that
            // entry and has clearing enabled.
            if (!(lockedMarker && pic && pic->Visible())) {
                show(m.mnuLockedBy, false);
                enable(m.mnuClr, true);
            } else {
                enable(m.mnuClr, false);
            }
        }

        if (auto* pl = m.mnuPlaylist) {
            const std::string captions[] = {
                TextOr(mainwindow::LangText("mPLCreateLoad"), "Create/Load a playlist"),
                TextOr(mainwindow::LangText("mPLAddTo"), "Add to a playlist"),
                TextOr(mainwindow::LangText("mPLEditThe"), "Edit the playlist")};
            // The slot type picks the caption: 0 creates or loads, 1 adds, 2 edits. The bound
            // keeps a larger type from reading past the array.
            if (j.SlotType <= 2)
                pl->setCaption(QString::fromStdString(captions[j.SlotType]));
            if (auto* by = m.mnuLockedBy)
                by->setCaption(
                    QString::fromStdString(TextOr(mainwindow::LangText("mPLLockedBy"), "Jingle locked by")));
            if (j.SlotType == 2)
                show(m.mnuClr, true);
            // The playlist entry: only with the playlist feature on, for a present file outside the
            // loop and sequential modes.
            pl->setVisible(playlists.PlaylistsEnabled && j.FileMissing != audio::kTrue && j.Seq != 1 &&
                           j.Loop != 1);
        }

        const config::Settings& s = settings;
        if (!FolderExists(s.SampleDir))
            show(m.mnuASDir, false);
        const bool midiUp = ed.gridMidi.MIDIInOpen.get() != 0 && !s.MIDIDevice.empty() && s.MIDIEnabled != 0;
        show(m.mnuMIDI, midiUp);
        check(m.mnuMIDI, midiUp && links.hasMidiBinding(i));

        edits.EditJID = std::int16_t(i);

        // SelectedJings holds just slot i here, since the multi-selection has returned above, so
        // the loop tests that one button. If its P marker shows, what can remain is effects,
        // announcement, the jingle path, the sample folder and clear.
        if (ed.modifiers.SelectorsShown == audio::kTrue) {
            for (ui::MenuItem* n : {m.mnuLockedBy, m.mnuPlaylist, m.mnuMIDI})
                show(n, false);
            for (int s2 : g.SelectedJings)
                if (ValidSlot(s2) && markerShows(ed.grid, s2, "P")) {
                    for (ui::MenuItem* n : {m.mnuLoop, m.mnuSeq, m.mnuCol, m.mnuAss, m.mnuCopy, m.mnuCut,
                                            m.mnuPaste, m.mnuRename, m.mnuReloc, m.mnuspc2})
                        show(n, false);
                    for (ui::MenuItem* n : modeItems(m))
                        show(n, false);
                    break;
                }
        }
        popUp(ed.grid, m.mnuSR, fromKeyboard ? mainwindow::GridSlot(ed.grid, i).b_jingle : nullptr);
    });
}

// Leaves EditJID and LastCtrlName untouched: clMIDI gets what they hold at the click, so they must
// name the right control by then.
void OpenMidiOnlyMenu(const EditContext& ed, config::Settings& settings, std::optional<bool> checked) {
    Trap("frmMain.OpenMidiOnlyMenu", [&] {
        const JingleMenuItems* menu = mainwindow::GridJingleMenu(ed.grid);
        if (!menu)
            return;
        const JingleMenuItems& m = *menu;
        install(ed, m, settings);
        show(m.mnuMIDI, true);
        for (ui::MenuItem* n :
             {m.mnuASDir, m.mnuJPath, m.mnuAss,     m.mnuLoop,   m.mnuSeq,      m.mnuCopy,     m.mnuCut,
              m.mnuPaste, m.mnuReloc, m.mnuAutoRep, m.mnuCol,    m.mnuTouch,    m.mnuPlayStop, m.mnuNoStop,
              m.mnuClr,   m.mnuspc2,  m.mnuFX,      m.mnuRename, m.mnuPlaylist, m.mnuLockedBy})
            show(n, false);
        enable(m.mnuTa, false);
        show(m.mnuTa, false);
        if (checked)
            check(m.mnuMIDI, *checked);
        popUp(ed.grid, m.mnuSR);
    });
}

// Takes the selection from the boxes itself, so it works the same from a press on a box and from
// OpenJingleMenu.
void ckJingleMenu(const EditContext& ed, config::Settings& settings) {
    Trap("frmMain.ckJingleMenu", [&] {
        const JingleMenuItems* menu = mainwindow::GridJingleMenu(ed.grid);
        if (!menu)
            return;
        const JingleMenuItems& m = *menu;
        install(ed, m, settings);
        mainwindow::GridState& g = ed.grid;
        g.SelectedJings = checkedSlots(settings, ed.grid);
        // One playlist button (type 2) in the selection is enough to hide loop, sequence and play
        // modes for all of it.
        bool playlist = false;
        for (int s : g.SelectedJings)
            playlist = playlist || J(ed, s).SlotType == 2;
        for (ui::MenuItem* n : {m.mnuCol, m.mnuClr}) {
            show(n, true);
            enable(n, true);
        }
        show(m.mnuspc2, true);
        for (ui::MenuItem* n :
             {m.mnuFX, m.mnuTa, m.mnuMIDI, m.mnuASDir, m.mnuAss, m.mnuCopy, m.mnuCut, m.mnuPaste, m.mnuRename,
              m.mnuReloc, m.mnuJPath, m.mnuPlaylist, m.mnuLockedBy})
            show(n, false);
        // Marks left by a one-button open are cleared, since one mark cannot stand for several
        // buttons.
        for (ui::MenuItem* n : {m.mnuLoop, m.mnuSeq, m.mnuAutoRep, m.mnuTouch, m.mnuPlayStop, m.mnuNoStop}) {
            show(n, !playlist);
            check(n, false);
        }
        // A one-button open on a sequential slot disables these, and that would carry over.
        for (ui::MenuItem* n : modeItems(m))
            enable(n, true);
        popUp(ed.grid, m.mnuSR);
    });
}

// Tracks whether the clip's source is itself checked; clicks on other boxes change nothing.
void ckJingSel_Click(const EditContext& ed, int slot) {
    Trap("frmMain.ckJingSel_Click", [&] {
        mainwindow::GridEdits& edits = ed.grid.edits;
        if (edits.ClipSource == slot)
            ed.modifiers.ClipSelected = std::uint8_t(checkedBox(ed.grid, slot) ? 1 : 0);
    });
}

// The slot is ignored because the shape covers all checked boxes; buttons other than 2 do nothing
// here.
void ckJingSel_MouseDown(const EditContext& ed, config::Settings& settings, int, int button) {
    Trap("frmMain.ckJingSel_MouseDown", [&] {
        if (button == 2)
            ckJingleMenu(ed, settings);
    });
}

// Does nothing while the main window is not ready or the boxes are hidden. Captions a and b
// checked in the palette and c among the hot jingles give a, b, the heading and c, with a line
// break between the lines and none at the end.
void CopyAllJings(const EditContext& ed, const config::Settings& settings) {
    Trap("frmMain.HideSelectors", [&] {
        if (ed.run.MainNotReady == 1 || ed.modifiers.SelectorsShown == 0)
            return;
        std::vector<std::string> lines;
        auto walk = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                if (!mainwindow::InUseSlot(settings, i))
                    continue;
                const std::string c = CaptionOf(ed, i);
                if (!c.empty() && checkedBox(ed.grid, i))
                    lines.push_back(c);
            }
        };
        walk(0, audio::kHotSlotBase - 1);
        // Added even when nothing is checked, so the clipboard then holds this heading alone.
        lines.push_back("=============== HOT JINGLES ===============");
        walk(audio::kHotSlotBase, audio::kSlotCount - 1);
        std::string text;
        for (std::size_t k = 0; k < lines.size(); ++k)
            text += (k ? "\r\n" : "") + lines[k];
        mainwindow::gridLinks(ed.grid).setClipboardText(text);
    });
}

} // namespace sr::editing
