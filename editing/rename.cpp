/*
 * Renames a jingle's file on disk and moves the references to it. clRename opens a modeless window
 * for one slot and stores that slot in edits.RenameIndex, which also blocks a second rename. Each
 * change of the text rebuilds the preview; btOK_Click then checks, renames, updates the data files
 * and the loaded slots, assigns the button anew and saves the palette, in that order. Cancel,
 * Escape and a finished rename leave through closeWindow, which releases RenameIndex and the
 * palette list.
 */
#include "editing/rename.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/startup/console_window.h"
#include "core/status_icon.h"
#include "core/valid_file_name.h"
#include "core/widgets/window_utils.h"
#include "editing/assign.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "palette/file_references.h"
#include "palette/palette_links.h"
#include "palette/palette_save.h"
#include "palette/palette_search_index.h"
#include "palette/palette_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"

namespace sr::editing {
namespace {

// A path without a leading slash is taken from the program folder, so "j/horn.mp3" does not depend
// on the working directory.
std::string onDisk(const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : InProgramFolder(path);
}

// Tells which data files keep the old name of a renamed file (or would have, had it been renamed).
void tellUnwritten(const mainwindow::GridState& grid, const char* key, const char* english,
                   const std::vector<std::string>& files) {
    std::string text = mainwindow::LangText(key);
    if (text.empty())
        text = english;
    for (const std::string& f : files)
        text += "\r\n" + f;
    ui::MsgBox(QString::fromStdString(text), ui::vbOKOnly | ui::vbExclamation, ui::AppTitle(),
               mainwindow::GridForm(grid));
}

void enablePaletteList(const mainwindow::GridState& grid, bool on) {
    if (auto* l = mainwindow::GridControls(grid).lstPal)
        l->setEnabled(on);
}

void mainTopMost(const frmRenameFile& window) {
    if (QWidget* w = mainwindow::GridForm(Handed(window.edit).grid))
        SetTopMostWindow(w, Handed(window.settings).AlwaysOnTop);
}

// Common end of the window. RenameIndex must go back to -1 here, or clRename would refuse the next
// rename, and the palette list would stay disabled. Escape passes false for focusMain, so the main
// window is then not activated from here.
void closeWindow(frmRenameFile& w, bool focusMain) {
    w.Hide();
    const EditContext& ed = Handed(w.edit);
    if (focusMain)
        if (QWidget* m = mainwindow::GridForm(ed.grid))
            m->activateWindow();
    ed.grid.edits.RenameIndex = -1;
    ed.engine.ShiftDown = 0;
    enablePaletteList(ed.grid, true);
}

} // namespace

// The system tests for the new name and renames in one step, so a file made in between is not
// overwritten. On false, errno holds the reason and btOK_Click reads it, so nothing may disturb
// errno on the way out.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes say that the no-replace rename itself is not available. Another error, such
    // as EEXIST, is the real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

frmRenameFile::frmRenameFile() : ui::Form(QStringLiteral("frmRenameFile")) {
    setFixedToolWindow();
    setCaption(QStringLiteral("Rename a file"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(12);
    auto* box = txtFilename = add<ui::TextBox>(QStringLiteral("txtFilename"));
    box->Move(120, 120, 5940, 405);
    box->setFont(arial);
    auto* label = lblFileWillBeRenamedAs = add<ui::Label>(QStringLiteral("lblFileWillBeRenamedAs"));
    label->Move(120, 660, 5940, 255);
    label->setCaption(QStringLiteral("File will be renamed as:"));
    auto* shown = lblNewFilename = add<ui::Label>(QStringLiteral("lblNewFilename"));
    shown->Move(120, 930, 5940, 345);
    shown->setFont(arial);
    auto* ok = btOK = add<ui::lvButtons_H>(QStringLiteral("btOK"));
    ok->Move(3240, 1440, 2295, 495);
    ok->setCaption(QStringLiteral("Rename"));
    auto* cancel = btCancel = add<ui::lvButtons_H>(QStringLiteral("btCancel"));
    cancel->Move(720, 1440, 2295, 495);
    cancel->setCaption(QStringLiteral("Cancel"));
    ok->Click = [this] { btOK_Click(); };
    cancel->Click = [this] { btCancel_Click(); };
    box->Change = [this] { txtFilename_Change(); };
    box->KeyPress = [this](int& ascii) {
        Trap("frmRenameFile::txtFilename_KeyDown (editing/rename.cpp)", [&] {
            StatusIconTicks = 0;
            if (ascii == ui::vbKeyEscape) {
                ascii = 0;
                mainTopMost(*this);
                closeWindow(*this, false);
            } else if (ascii == ui::vbKeyReturn) {
                ascii = 0;
                btOK_Click();
            }
        });
    };
    Move(0, 0, 6270, 2415);
}

void frmRenameFile::Form_Load() {
    Trap("frmRenameFile::Form_Load (editing/rename.cpp)", [&] {
        FillOwnTexts("frmRenameFile");
        reachByKeyboard();
        SetTopMostWindow(this, 1);
    });
}

std::string frmRenameFile::PreviewName() const {
    bool kept = false;
    // Preview and rename both take the name from here, so the file gets the name shown. RenameExt
    // is held without its dot and added after the cleaning: "horn" typed for an mp3 file gives
    // "horn.mp3", and the user cannot change the extension's stored form.
    const std::string name = ValidFileName(txtFilename->Text().toStdString(), "_",
                                           mainwindow::LangText("mRFUntitled"), false, true, kept);
    return name + "." + RenameExt;
}

void frmRenameFile::txtFilename_Change() {
    Trap("frmRenameFile::txtFilename_Change (editing/rename.cpp)", [&] {
        ui::Label* l = lblNewFilename;
        // Takes back the colour that btOK_Click sets when the name is already in use.
        l->setForeColor(0x000000);
        l->setCaption(QString::fromStdString(PreviewName()));
    });
}

void frmRenameFile::btOK_Click() {
    Trap("frmRenameFile::btOK_Click (editing/rename.cpp)", [&] {
        const EditContext& ed = Handed(edit);
        const int s = ed.grid.edits.RenameIndex;
        if (!ValidSlot(s))
            return closeWindow(*this, true);
        const std::string typed = txtFilename->Text().toStdString();
        const std::string target = RenameFolder + PreviewName();
        if (typed != RenameOrigName) {
            audio::JingleSlot& j = J(ed, s);
            const std::string from = onDisk(j.Path), to = onDisk(target);
            // Other palettes and the hot jingles play the file too: each must follow it to its new name.
            if (const auto locked = palette::UnwritableReferrers(ed.run, GetFullPath(j.Path));
                !locked.empty()) {
                tellUnwritten(ed.grid, "mRFRefsLocked",
                              "The file was not renamed: other buttons play it, and these files that name "
                              "them cannot be written now:",
                              locked);
                return;
            }
            // This test catches the usual case; a file that appears after it makes RenameNoReplace
            // fail with EEXIST, which ends in the same message. When the old file is not on disk,
            // the rename is skipped and only the references below change.
            bool exists = FileExists(to);
            if (!exists && FileExists(from) && !RenameNoReplace(from, to)) {
                // Other failures leave by the exception before a path has been changed, and
                // closeWindow is not reached.
                if (errno != EEXIST)
                    throw std::runtime_error(std::strerror(errno));
                exists = true;
            }
            if (exists) {
                lblNewFilename->setForeColor(0x0000FF);
                lblNewFilename->setCaption(QString::fromStdString(mainwindow::LangText("mRFFileExists")));
                return;
            }
            // Taken before j.Path is overwritten, because the data files and the other slots are
            // matched against the old path.
            const std::string oldFull = GetFullPath(j.Path);
            const std::vector<std::string> unwritten =
                palette::RepointFileReferences(ed.run, oldFull, target);
            bool othersFollow = false;
            // RepointFileReferences is not given the slots, so those loaded now are changed here;
            // otherwise they would go on naming the old file.
            for (int k = 0; k < audio::kSlotCount; ++k)
                if (k != s && !J(ed, k).Path.empty() && GetFullPath(J(ed, k).Path) == oldFull) {
                    J(ed, k).Path = target;
                    othersFollow = true;
                }
            // clAssign gets only the slot number, so the new path must be in place before the
            // call.
            ed.grid.edits.FileToAssign = target;
            j.Path = target;
            // Kept aside so that the button has its play mode and loop as before, whatever
            // clAssign sets for the file it takes to be assigned.
            const std::uint8_t playMod = j.PlayMod, loop = j.Loop;
            config::Settings& handed = Handed(settings);
            clAssign(ed, handed, s);
            j.PlayMod = playMod;
            j.Loop = loop;
            if (auto* pm = mainwindow::GridSlot(ed.grid, s).pm_Jingle) {
                const auto [colour, visible] = mainwindow::PlayMod2Color(handed, playMod);
                pm->setBackColor(colour);
                pm->setVisible(visible);
            }
            if (auto* lp = mainwindow::GridSlot(ed.grid, s).lp_Jingle)
                lp->setVisible(loop != 0);
            // The other buttons of the file show its new name too, not only the one renamed.
            if (othersFollow)
                mainwindow::RewriteJingle(handed);
            // Saved at once: the file's old name is gone, so the new path must not wait for a
            // later save.
            palette::CloseFile(ed.paletteFiles, handed, ed.paletteFiles.displayPaletteName,
                               palette::SaveMode);
            palette::ListAllJing(ed.paletteFiles, handed);
            if (!unwritten.empty())
                tellUnwritten(
                    ed.grid, "mRFRefsUnwritten",
                    "The file was renamed, but these files still name it by its old name:", unwritten);
            mainTopMost(*this);
        }
        closeWindow(*this, true);
    });
}

void frmRenameFile::btCancel_Click() {
    Trap("frmRenameFile::btCancel_Click (editing/rename.cpp)", [&] {
        mainTopMost(*this);
        closeWindow(*this, true);
    });
}

void clRename(const EditContext& ed, config::Settings& settings, int s) {
    Trap("clRename (editing/rename.cpp)", [&] {
        mainwindow::GridEdits& edits = ed.grid.edits;
        // RenameIndex of 0 or more means that a rename is already open. Slots count from 0, hence
        // -1 for none.
        if (edits.RenameIndex >= 0 || !ValidSlot(s))
            return;
        const audio::JingleSlot& j = J(ed, s);
        if (j.playing() != 0 || j.Path.empty())
            return;
        for (auto* l : {mainwindow::GridControls(ed.grid).lblDate, mainwindow::GridControls(ed.grid).lblTime})
            if (l)
                l->setVisible(true);
        if (auto* hint = mainwindow::GridControls(ed.grid).lblDispMessage)
            hint->setVisible(false);
        // The window is modeless, so the list could otherwise open another palette, and
        // RenameIndex would then point at a different jingle.
        enablePaletteList(ed.grid, false);
        edits.RenameIndex = std::int16_t(s);
        frmRenameFile& w = ui::form<frmRenameFile>();
        w.RenameFolder = GetPath(j.Path);
        w.RenameExt = GetExtension(j.Path);
        const std::string file = NameFromPath(j.Path);
        // Cuts the extension and its dot: "horn.mp3" has 8 characters, and 8 - (3 + 1) leaves the
        // 4 of "horn". The min keeps the unsigned subtraction from wrapping when the name is
        // shorter than that.
        w.RenameOrigName = file.substr(0, file.size() - std::min(file.size(), w.RenameExt.size() + 1));
        w.settings = &settings;
        // The window keeps plain pointers and this call returns while it is still open, so `ed`
        // and `settings` must outlive it.
        w.edit = &ed;
        w.lblNewFilename->setForeColor(0x000000);
        w.lblNewFilename->setCaption(QString::fromStdString(w.RenameOrigName));
        w.txtFilename->setText(QString::fromStdString(w.RenameOrigName));
        // Called directly, so the preview gets the name with its extension even when setText
        // raises no Change.
        w.txtFilename_Change();
        if (QWidget* main = mainwindow::GridForm(ed.grid)) {
            const QRect m = main->geometry();
            w.move(m.left() + (m.width() - w.width()) / 2, m.top() + (m.height() - w.height()) / 2);
        }
        w.Show(ui::vbModeless, mainwindow::GridForm(ed.grid));
        // Done after Show, because Form_Load makes the window topmost and the user's setting has
        // to win.
        SetTopMostWindow(&w, settings.AlwaysOnTop);
        if (startup::ConsoleOpen())
            if (QWidget* console = startup::consoleWindow())
                SetTopMostWindow(console, 1);
        w.activateWindow();
        w.txtFilename->setFocus();
        w.txtFilename->setSelStart(int(w.txtFilename->Text().size()));
    });
}

} // namespace sr::editing
