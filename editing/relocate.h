#pragma once
// Relocating a jingle whose file is missing: the user points to a folder, every file below it whose full
// path holds the lost file's name is listed (subfolders before a folder's own files), and the chosen one
// becomes the slot's file. The walk lets events run and ends when a palette-list action stops it; it
// never follows a link to a folder. UI thread only.
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {
struct GridState;
}
namespace sr::audio {
struct EngineShared;
}

namespace sr::editing {

struct EditContext;

class frmSelFile : public ui::Form {
public:
    frmSelFile();
    // The engine that opens the chosen file, handed by the command that shows the window.
    void handEngine(audio::EngineShared& engine) { m_engine = &engine; }
    void btSelect_Click();
    void btCancel_Click();

    // The controls, made by the constructor.
    ui::ListBox* lstFoundFiles = nullptr;
    ui::lvButtons_H *btCancel = nullptr, *btSelect = nullptr;

    // The slot clReloc is finding a file for, which Select gives the chosen file.
    int RelocIndex = -1;
    // The folder the last search was made in; empty: the program folder.
    std::string LastRelocDir;
    // The grid whose window Select and Cancel go back to, handed by clReloc.
    const mainwindow::GridState* grid = nullptr;

protected:
    void Form_Load() override;
    void Form_Resize() override;
    // A close by the window manager acts as Cancel: the window and its last folder stay for the next search.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    audio::EngineShared* m_engine = nullptr;
};

// `settings` says whether the window stays on top.
void clReloc(const EditContext& ed, const config::Settings& settings, int slot);

// Each start searches from the program folder again.
void ForgetRelocFolder();
// The hits below `folder` for `name`, in walk order (also used by the relocation itself); it ends early
// when the grid's edits say the search no longer runs.
std::vector<std::string> SearchInFolder(mainwindow::GridState& grid, const std::string& folder,
                                        const std::string& name);

} // namespace sr::editing
