/*
 * Arms and disarms the tool that gives a button an audio file, and carries out the assignment
 * itself. Whether the tool is on is read from the back colour of its button: the theme colour
 * means off. An assignment first disarms the tool, then takes its file from FileToAssign or the
 * open dialog, gives the slot fresh settings and reopens its streams. The path must be in the slot
 * before that last step, because openStreams is told the slot number and not the file. Slots that
 * are playing are neither repainted nor assigned.
 */
#include "editing/assign.h"

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/status_icon.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"

namespace sr::editing {
namespace {

// A null button is skipped, so callers pass the grid's pointers unchecked.
void paintTool(ui::lvButtons_H* b, std::int32_t face, std::int32_t text) {
    if (!b)
        return;
    b->setBackColor(face);
    b->setForeColor(text);
}

// ToolArmed and ArmedToolCode are cleared together, as in the off branch of CkAssignTog, so that
// no tool code outlasts its flag.
void disarm(const EditContext& ed) {
    paintTool(mainwindow::GridControls(ed.grid).ckAssign, ed.theme.ThemeBackColor, ed.theme.ThemeForeColor);
    mainwindow::gridLinks(ed.grid).ResetOption();
    ed.grid.ToolArmed = 0;
    ed.grid.ArmedToolCode.clear();
}

} // namespace

void CkAssignTog(const EditContext& ed, const config::Settings& settings) {
    Trap("frmMain.CkAssignTog", [&] {
        mainwindow::GridEdits& edits = ed.grid.edits;
        edits.LastCtrlName = "ckAssign";
        auto* tool = mainwindow::GridControls(ed.grid).ckAssign;
        const std::int32_t theme = ed.theme.ThemeBackColor;
        // Without a tool button there is no colour to read, and the call then counts as switching
        // the tool on.
        const bool off = !tool || tool->BackColor() == theme;
        if (off) {
            const std::int32_t shade = settings.assColorShaded;
            paintTool(tool, shade, mainwindow::GetForeColor(settings, ed.theme, shade, ""));
            StatusIconTicks = 0;
            // The loop and effects tools are painted off as this one comes on, so that of the
            // three only this one looks armed.
            paintTool(mainwindow::GridControls(ed.grid).ckLoopI, theme, ed.theme.ThemeForeColor);
            paintTool(mainwindow::GridControls(ed.grid).ckFXI, theme, ed.theme.ThemeForeColor);
            edits.LoopToolMode = 0;
            if (auto* loop = mainwindow::GridControls(ed.grid).ckLoopI)
                loop->setCaption(QString::fromStdString(mainwindow::LangText("mckLoopI")));
            ed.grid.ToolArmed = audio::kTrue;
            ed.grid.ArmedToolCode = "ass";
            for (int i = 0; i < audio::kSlotCount; ++i)
                if (mainwindow::InUseSlot(settings, i) && J(ed, i).playing() == 0)
                    paintTool(mainwindow::GridSlot(ed.grid, i).b_jingle, shade,
                              mainwindow::GetForeColor(settings, ed.theme, shade, "jingle"));
            return;
        }
        paintTool(tool, theme, ed.theme.ThemeForeColor);
        ed.grid.ToolArmed = 0;
        ed.grid.ArmedToolCode.clear();
        for (int i = 0; i < audio::kSlotCount; ++i) {
            if (!mainwindow::InUseSlot(settings, i) || J(ed, i).playing() != 0)
                continue;
            // Arming painted the button but left its look alone, so FaceColor still holds the
            // colour to put back.
            const std::int32_t face = ed.paletteFiles.looks[i].FaceColor;
            auto* b = mainwindow::GridSlot(ed.grid, i).b_jingle;
            // A missing file shows as red text on the theme colour; colours are blue-green-red
            // here, so 0x0000FF is pure red.
            if (J(ed, i).FileMissing == audio::kTrue)
                paintTool(b, theme, 0x0000FF);
            else
                paintTool(b, face, mainwindow::GetForeColor(settings, ed.theme, face, "jingle"));
        }
    });
}

void clAssign(const EditContext& ed, config::Settings& st, int s) {
    // The check and the disarming come before any dialog, so the tool is off even when the user
    // then cancels.
    const bool assignable = TrapOr("clAssign (editing/assign.cpp)", false, [&] {
        if (!ValidSlot(s) || J(ed, s).playing() != 0)
            return false;
        disarm(ed);
        return true;
    });
    if (!assignable)
        return;
    // From here a failure or Cancel leaves the slot as it was, without a report.
    try {
        mainwindow::GridEdits& edits = ed.grid.edits;
        ui::CommonDialog d(mainwindow::GridForm(ed.grid));
        d.Flags = ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly;
        d.Filter = QString::fromStdString(mainwindow::LangText("mDlgType") + "|" + audio::AudioFileFilter());
        d.DialogTitle = QString::fromStdString(mainwindow::LangText("mDlgAsBu"));
        d.FileName.clear();
        d.InitDir = QString::fromStdString(st.LastcmDlgDir);
        if (!st.SampleDir.empty() && !FolderExists(st.SampleDir))
            MkDirs(st.SampleDir);

        // A file already chosen by a drop, a cut or copy, or a rename skips the dialog and leaves
        // LastcmDlgDir unchanged.
        std::string file = edits.FileToAssign;
        if (file.empty()) {
            if (!d.ShowOpen())
                return;
            file = d.FileName.toStdString();
            st.LastcmDlgDir = RPP(GetPath(file));
        }
        // Needed for both sources: a name from FileToAssign has not passed through the dialog's
        // filter.
        if (!audio::IsAudioExtension(file, audio::AudioExtensions()))
            return;

        audio::JingleSlot& j = J(ed, s);
        j.Path = file;
        const QString hint = mainwindow::GridControls(ed.grid).lblDispMessage
                                 ? mainwindow::GridControls(ed.grid).lblDispMessage->Caption()
                                 : QString();
        // A cut or copied jingle waiting for this target keeps the target's effects.
        if (hint.isEmpty() || hint != QString::fromStdString(mainwindow::LangText("mlblSelBtarget")))
            j.FXV.clear();
        j.Volm = 100;
        j.AutoDuck = 0;
        j.PlayMod = 0;
        j.SlotType = 0;
        j.Loop = j.Seq = 0;
        j.LoopIn = j.LoopOut = j.LoopLength = 0;
        j.FadeOut.store(0);
        j.LogFadeOut = st.LogFadeOut;
        // Derived from LogFadeOut, so the two have to change together: 1 gives the logarithmic
        // attribute, any other value the linear one.
        j.FadeAttrib.store(j.LogFadeOut == 1 ? audio::kFadeAttribLog : audio::kFadeAttribLinear);
        j.LoopFadeOut = 0;
        j.CueStart = 0;
        j.StopPos = 0;
        j.EndOffset = 0;
        // The same marker the colour picker stores for its delete cell: the button has no colour
        // of its own.
        ed.paletteFiles.looks[s].BTNCol = "vbButtonFace";

        HideMarkers(ed.grid, s);
        if (auto* b = mainwindow::GridSlot(ed.grid, s).b_jingle) {
            b->setBackColor(ed.theme.ThemeBackColor);
            b->setForeColor(std::int32_t(st.JLabelFontColor.toNumber()));
        }
        // Releases and zeroes the former file's handles before the new file is opened; once
        // replaced, they could no longer be freed through the slot.
        FreeStreams(j);
        audio::openStreams(ed.engineShared, std::int16_t(s));
        // Cleared so that the next assignment asks in the dialog instead of taking this file
        // again.
        edits.FileToAssign.clear();
        MarkPaletteChanged(ed.paletteFiles);
    } catch (...) {
    }
}

} // namespace sr::editing
