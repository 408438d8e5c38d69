/*
 * Finds a lost jingle file again. clReloc asks for a folder, walks it for paths that contain the
 * lost name and shows the hits in a modal list, where btSelect_Click writes the chosen path into
 * the slot and reopens its streams. The walk lets events run, and whatever sets
 * edits.SearchRunning to 0 meanwhile ends it, so clReloc must raise that flag first. It must also
 * hand the window its grid, engine and RelocIndex before showing it, because the click handlers
 * work from those.
 */
#include "editing/relocate.h"

#include <QDir>
#include <QFileInfo>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/status_icon.h"
#include "core/widgets/folder_dialog.h"
#include "core/widgets/window_utils.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/playlists.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/events.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"

namespace sr::editing {
namespace {

bool stopped(const mainwindow::GridState& grid) {
    return grid.edits.SearchRunning == 0;
}

// Depth first: each subfolder (not a link to one) before the folder's own files; events run between.
void walk(mainwindow::GridState& grid, const QString& folder, const std::string& name,
          std::vector<std::string>& hits) {
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return;
    for (const QFileInfo& sub :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort)) {
        // The flag is read again for each entry, here and in the file loop below. Once it is 0 it
        // ends this loop and, as the recursion unwinds, those of the parent folders too.
        if (stopped(grid))
            return;
        ui::DoEvents();
        // A link may lead back to a parent folder, and following it could go round without end.
        if (!sub.isSymLink())
            walk(grid, sub.filePath(), name, hits);
    }
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (stopped(grid))
            return;
        ui::DoEvents();
        grid.StatusIconPhase = 0;
        StatusIconTicks = 0;
        const std::string path = f.filePath().toStdString();
        // A plain substring test on the full path, case included: "horn.mp3" takes /j/foghorn.mp3
        // and /j/horn.mp3.bak, but not /j/Horn.mp3.
        if (path.find(name) != std::string::npos)
            hits.push_back(path);
    }
}

ui::ListBox* found() {
    return ui::form<frmSelFile>().lstFoundFiles;
}

void focusMain(const frmSelFile& window) {
    if (QWidget* w = mainwindow::GridForm(Handed(window.grid)))
        w->activateWindow();
}

} // namespace

std::vector<std::string> SearchInFolder(mainwindow::GridState& grid, const std::string& folder,
                                        const std::string& name) {
    // Declared outside the try, so hits found before an exception are still returned.
    std::vector<std::string> hits;
    try {
        walk(grid, QString::fromStdString(folder), name, hits);
    } catch (...) {
        // An unreadable part ends the walk of that folder without a report.
    }
    return hits;
}

frmSelFile::frmSelFile() : ui::Form(QStringLiteral("frmSelFile")) {
    setFixedToolWindow();
    setCaption(QStringLiteral("Select a file to assign"));
    auto* list = lstFoundFiles = add<ui::ListBox>(QStringLiteral("lstFoundFiles"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(12);
    list->setFont(f);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->DblClick = [this] { btSelect_Click(); };
    auto* cancel = btCancel = add<ui::lvButtons_H>(QStringLiteral("btCancel"));
    cancel->setCaption(QStringLiteral("Cancel"));
    cancel->Move(0, 0, 1695, 495);
    cancel->Click = [this] { btCancel_Click(); };
    auto* select = btSelect = add<ui::lvButtons_H>(QStringLiteral("btSelect"));
    select->setCaption(QStringLiteral("Select"));
    select->Move(0, 0, 1695, 495);
    select->Click = [this] { btSelect_Click(); };
    // Sized last: Form_Resize uses all three controls, so they must exist before the window's size
    // can change.
    Move(0, 0, 8685, 3735);
}

void frmSelFile::Form_Load() {
    Trap("frmSelFile::Form_Load (editing/relocate.cpp)", [&] {
        FillOwnTexts("frmSelFile");
        reachByKeyboard();
        SetTopMostWindow(this, 1);
    });
}

void frmSelFile::Form_Resize() {
    Trap("frmSelFile::Form_Resize (editing/relocate.cpp)", [&] {
        auto* list = lstFoundFiles;
        auto* cancel = btCancel;
        auto* select = btSelect;
        const double w = Width(), h = Height();
        // The strip of 1440 below the list is for the buttons. With w = 8685 and h = 3735 the list
        // becomes 8550 by 2295, and the two buttons of 1695 with a gap of 120 start at (8685 -
        // 3390 - 120) / 2 = 2587.5.
        list->Move(0, 0, std::max(0.0, w - 135), std::max(0.0, h - 1440));
        const double left = (w - cancel->Width() - select->Width() - 120) / 2;
        const double top = list->Height() + 120;
        cancel->Move(left, top);
        select->Move(left + cancel->Width() + 120, top);
    });
}

void ForgetRelocFolder() {
    // A window that was never loaded has an empty LastRelocDir already, so it is left alone.
    if (ui::formLoaded<frmSelFile>())
        ui::form<frmSelFile>().LastRelocDir.clear();
}

void frmSelFile::btSelect_Click() {
    Trap("frmSelFile::btSelect_Click (editing/relocate.cpp)", [&] {
        ui::ListBox* list = found();
        // Nothing chosen: nothing to assign (an empty path would empty the button).
        if (list->ListIndex() < 0 || RelocIndex < 0)
            return;
        audio::JingleSlot& j = Handed(m_engine).slotTable.jingles[std::size_t(RelocIndex)];
        j.Path = list->Text().toStdString();
        // Whatever the slot held is let go, so the chosen file is opened afresh.
        FreeStreams(j);
        j.SlotType = 0;
        // openStreams gets only the slot number, so the new Path and the reset slot must be in
        // place before this call.
        audio::openStreams(Handed(m_engine), std::int16_t(RelocIndex));
        Hide();
        focusMain(*this);
    });
}

void frmSelFile::Form_QueryUnload(int& cancel, int unloadMode) {
    // Setting cancel to 1 keeps the window loaded. Any other unload mode leaves cancel as it came,
    // so this handler does not hold up an unload by the program itself.
    if (unloadMode == ui::vbFormControlMenu) {
        cancel = 1;
        btCancel_Click();
    }
}

void frmSelFile::btCancel_Click() {
    Trap("frmSelFile::btCancel_Click (editing/relocate.cpp)", [&] {
        Hide();
        focusMain(*this);
    });
}

void clReloc(const EditContext& ed, const config::Settings& settings, int s) {
    Trap("clReloc (editing/relocate.cpp)", [&] {
        if (!ValidSlot(s) || J(ed, s).DecodeFailed == audio::kTrue)
            return;
        frmSelFile& window = ui::form<frmSelFile>();
        window.grid = &ed.grid;
        found()->Clear();
        const std::string name = NameFromPath(J(ed, s).Path);
        const std::string start = window.LastRelocDir.empty() ? ed.run.programFolder : window.LastRelocDir;
        const std::string folder =
            BrowseForFolder(mainwindow::GridForm(ed.grid), mainwindow::LangText("mSrchTitle"),
                            mainwindow::LangText("mSrchStr") + "\n" + name, start);
        // A cancelled dialog leaves LastRelocDir and the running flag as they were.
        if (folder.empty())
            return;
        window.LastRelocDir = folder;
        // Must come before the walk, which otherwise ends at its first entry.
        ed.grid.edits.SearchRunning = 1;
        ErrDisp("wait", false, mainwindow::LangText("errSearchFile") + " \"" + name + "\" ...");
        window.RelocIndex = s;
        window.handEngine(ed.engineShared);
        const std::vector<std::string> hits = SearchInFolder(ed.grid, folder, name);
        ErrDisp("hide");
        if (stopped(ed.grid))
            return; // a palette-list action ended the search: nothing is shown
        if (hits.empty()) {
            ui::MsgBox(QString::fromStdString(mainwindow::LangText("sfFileNotFound")), ui::vbOKOnly,
                       ui::AppTitle(), mainwindow::GridForm(ed.grid));
            return;
        }
        for (const std::string& h : hits)
            found()->AddItem(QString::fromStdString(h));
        // A single hit is chosen beforehand, so Select works at once. With several, btSelect_Click
        // does nothing until a line is chosen.
        if (hits.size() == 1)
            found()->setListIndex(0);
        SetTopMostWindow(&window, settings.AlwaysOnTop);
        CentreOver(window, mainwindow::GridForm(ed.grid));
        window.Show(ui::vbModal, mainwindow::GridForm(ed.grid));
    });
}

} // namespace sr::editing
