/*
 * Empties buttons and repaints idle ones, keeping three things in step for a slot: the jingle's
 * fields in the engine, its colours in paletteFiles.looks and its controls on the grid. DelJing
 * and ClearSelection ask first and empty nothing on No; after a Yes they free the stream, clear
 * the fields, set the look back to the theme's colours, repaint the button and mark the palette as
 * changed. ResetJingles alters no jingle: it reads the fields and looks as they stand and paints
 * the buttons from them.
 */
#include "editing/removal.h"

#include <filesystem>
#include <system_error>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/program_folder.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture_box.h"

namespace sr::editing {
namespace {

namespace fs = std::filesystem;

std::int32_t labelColour(const config::Settings& settings) {
    return std::int32_t(settings.JLabelFontColor.toNumber());
}

void showDateAndTime(const mainwindow::GridState& grid) {
    for (auto* l : {mainwindow::GridControls(grid).lblDate, mainwindow::GridControls(grid).lblTime})
        if (l)
            l->setVisible(true);
    if (auto* m = mainwindow::GridControls(grid).lblDispMessage)
        m->setVisible(false);
}

// A path without a leading slash counts from the program folder. An empty path stays empty, as it
// would otherwise be joined to that folder and name something real.
std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    return InProgramFolder(path);
}

// Deletes the jingle's file: a regular file with an audio extension, or a symbolic link (never its
// target). Returns the reason when something was there and could not be deleted.
std::string deleteJingleFile(const std::string& path) {
    std::error_code ec;
    const fs::path p(absolute(path));
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // existing and can be deleted.
    const fs::file_status st = fs::symlink_status(p, ec);
    // A file already gone is no failure: the empty reason means that no message is shown.
    if (ec || !fs::exists(st))
        return {};
    const bool link = fs::is_symlink(st);
    if (!link && !fs::is_regular_file(st))
        return "not a regular file";
    // Keeps a slot whose path names some other kind of file from deleting it. A link skips the
    // test, since only the link itself is lost.
    if (!link && !audio::IsAudioExtension(p.string(), audio::AudioExtensions()))
        return "not an audio file";
    if (!fs::remove(p, ec) || ec)
        return ec ? ec.message() : "not deleted";
    return {};
}

void emptyButton(const mainwindow::GridState& grid, int slot) {
    if (auto* b = mainwindow::GridSlot(grid, slot).b_jingle) {
        b->setCaption(QString());
        b->setToolTipText(QString());
        mainwindow::nameEmptyButton(b, slot);
    }
}

// The handle stays in the slot after it is freed, so the caller must clear the slot's fields
// before anything uses them again.
void freePlayed(audio::JingleSlot& j) {
    if (const audio::StreamHandle h = j.play())
        audio::FreeStream(h);
}

} // namespace

void DelJing(const EditContext& ed, const config::Settings& settings, int slot, bool forceDelete) {
    Trap("frmMain.DelJing", [&] {
        if (!ValidSlot(slot) || J(ed, slot).Path.empty())
            return;
        audio::JingleSlot& j = J(ed, slot);
        palette::SlotLook& look = ed.paletteFiles.looks[slot];
        showDateAndTime(ed.grid);
        const audio::EngineState& l = ed.engine;
        // Alt and Ctrl held without Shift ask for the file to go as well; forceDelete does so
        // whatever keys are held. The keys are read once, before the question, so releasing them
        // while it shows changes nothing.
        const bool deleting = forceDelete || (l.AltDown != 0 && l.CtrlDown != 0 && l.ShiftDown == 0);
        const std::string caption = CaptionOf(ed, slot);
        std::string question = mainwindow::LangText("mMsdb") + "\r\n" + caption;
        // No is the default button in both questions, so a stray Enter removes nothing.
        int style = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
        if (deleting) {
            // The full path, so that the user sees which file goes.
            question = mainwindow::LangText("mMsdbf") + "\r\n" + caption + "\r\n" + absolute(j.Path) +
                       "\r\n" + mainwindow::LangText("mMsdba");
            style = ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2;
        }
        if (!AskYes(ed.grid, question, style))
            return;
        // The stream goes first: the file it holds open must be deletable.
        freePlayed(j);
        if (deleting) {
            const std::string why = deleteJingleFile(j.Path);
            // A failed deletion is only reported: the button is emptied below all the same.
            if (!why.empty())
                ui::MsgBox(QString::fromStdString(absolute(j.Path) + "\r\n" + why),
                           ui::vbOKOnly | ui::vbCritical, QStringLiteral("Stingrack"),
                           mainwindow::GridForm(ed.grid));
        }
        emptyButton(ed.grid, slot);
        // Comes after the deletion and its message, which both still need j.Path.
        audio::EmptySlotFields(ed.engineShared, std::int16_t(slot));
        look.FaceColor = ed.theme.ThemeBackColor;
        look.TextColor = labelColour(settings);
        if (auto* n = mainwindow::GridSlot(ed.grid, slot).lblbtnumber)
            n->setForeColor(labelColour(settings));
        HideMarkers(ed.grid, slot);
        if (auto* pm = mainwindow::GridSlot(ed.grid, slot).pm_Jingle)
            pm->setVisible(false);
        if (auto* b = mainwindow::GridSlot(ed.grid, slot).b_jingle) {
            b->setBackColor(look.FaceColor);
            b->setForeColor(look.TextColor);
        }
        MarkPaletteChanged(ed.paletteFiles);
    });
}

void ClearSelection(const EditContext& ed, const config::Settings& settings) {
    Trap("frmMain.mnuClr_Click", [&] {
        // A copy, because events can run while the question shows and both loops must see the same
        // slots: the ones listed are the ones cleared.
        const std::vector<int> selection = ed.grid.SelectedJings;
        std::string list;
        for (int s : selection) {
            if (!ValidSlot(s))
                continue;
            auto* b = mainwindow::GridSlot(ed.grid, s).b_jingle;
            auto* marker = mainwindow::GridSlot(ed.grid, s).lblPlaylist;
            auto* pic = mainwindow::GridSlot(ed.grid, s).picPlaylist;
            // A playlist button is listed by its bare caption, other buttons through CaptionOf.
            // The picture must be visible too, as the marker's caption alone does not tell whether
            // it shows.
            if (marker && pic && pic->Visible() && marker->Caption() == "P")
                list += (b ? b->Caption().toStdString() : std::string()) + "\r\n";
            else if (b && !b->Caption().isEmpty())
                list += CaptionOf(ed, s) + "\r\n";
        }
        if (!AskYes(ed.grid, mainwindow::LangText("mMsdb") + "\r\n" + list,
                    ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2))
            return;
        const std::int32_t text = labelColour(settings);
        for (int s : selection) {
            if (!ValidSlot(s))
                continue;
            audio::JingleSlot& j = J(ed, s);
            palette::SlotLook& look = ed.paletteFiles.looks[s];
            freePlayed(j);
            emptyButton(ed.grid, s);
            j.Path.clear();
            j.PlayMod = 0;
            // ResetJingles takes this name to mean no colour of its own, so the emptied button
            // follows a later change of theme.
            look.BTNCol = "vbButtonFace";
            look.FaceColor = ed.theme.ThemeBackColor;
            look.TextColor = text;
            j.Loop = 0;
            j.FileMissing = audio::kFalse;
            j.SlotType = 0;
            j.Playlist.clear();
            j.DecodeFailed = audio::kFalse;
            j.LoadError = 0;
            // freePlayed has already freed this stream; a zero handle keeps it from being freed or
            // used again.
            j.setPlay(0);
            j.setSource(0);
            j.Volm = 100;
            if (auto* marker = mainwindow::GridSlot(ed.grid, s).lblPlaylist)
                marker->setCaption(QString());
            if (auto* pic = mainwindow::GridSlot(ed.grid, s).picPlaylist)
                pic->setVisible(false);
            HideMarkers(ed.grid, s);
            if (auto* b = mainwindow::GridSlot(ed.grid, s).b_jingle) {
                b->setBackColor(look.FaceColor);
                b->setForeColor(text);
            }
            if (auto* n = mainwindow::GridSlot(ed.grid, s).lblbtnumber)
                n->setForeColor(text);
        }
        MarkPaletteChanged(ed.paletteFiles);
    });
}

void ResetJingles(const EditContext& ed, const config::Settings& settings, int except) {
    Trap("ResetJingles (editing/removal.cpp)", [&] {
        ed.grid.ToolArmed = 0;
        for (int i = 0; i < audio::kSlotCount; ++i) {
            // A playing button keeps the colours it shows now, as do the slot in `except` and
            // slots not in use.
            if (i == except || !mainwindow::InUseSlot(settings, i) || J(ed, i).playing() != 0)
                continue;
            auto* b = mainwindow::GridSlot(ed.grid, i).b_jingle;
            if (!b)
                continue;
            const audio::JingleSlot& j = J(ed, i);
            const palette::SlotLook& look = ed.paletteFiles.looks[i];
            // A missing file goes before the button's own colours. Those stay untouched in looks
            // and are painted again once FileMissing is 0.
            if (j.FileMissing != 0) {
                b->setBackColor(ed.theme.ThemeBackColor);
                b->setForeColor(0x0000FF);
            } else {
                // BTNCol "" or "vbButtonFace" gives ThemeBackColor, another value gives
                // look.FaceColor. The text colour comes from the look in both cases.
                const bool own = !look.BTNCol.empty() && look.BTNCol != "vbButtonFace";
                b->setBackColor(own ? look.FaceColor : ed.theme.ThemeBackColor);
                b->setForeColor(look.TextColor);
            }
        }
    });
}

} // namespace sr::editing
