#pragma once
// The playlist selector: the playlists by name (every playlist, or those that hold a locked jingle) for
// the button context menu's playlist entries; a pick opens the editor on that playlist, prepared for the
// action (the jingle appended, or the locked jingle's lines selected), New opens it empty. The context of
// the action (target slot, locked slot, the target's slot type) is kept in the window's labels.
// UI thread only.
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"

namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;
struct PlaylistState;

class frmPlaylistSelector : public ui::Form {
public:
    frmPlaylistSelector();
    void lstPL_Click();
    void btNew_Click();
    void btCancel_Click();

    // The context labels lblJID, lblJIDLocked, lblJIDplaylist as numbers (999 when not a number).
    static int Context(const ui::Label* label);
    static void SetContext(ui::Label* label, int value);
    void EnableNew(bool on);
    void ApplyTexts();
    void ColourList();

    // The controls, made by the constructor.
    ui::ListBox *lstPL = nullptr, *lstPLRef = nullptr;
    ui::lvButtons_H *btCancel = nullptr, *btNew = nullptr;
    ui::Label *lblJIDCaption = nullptr, *lblJID = nullptr, *lblJIDLockedCaption = nullptr,
              *lblJIDLocked = nullptr, *lblJIDplaylist = nullptr, *lblLegend = nullptr;

    // The settings the window acts on (the open palette; the editor it opens gets them), kept from the
    // command that opened it.
    config::Settings* settings = nullptr;
    // The playlists it lists, kept from the same command.
    PlaylistState* playlists = nullptr;
    // The theme it is painted in and what the editor it opens gets; kept from the same command.
    const EditContext* edit = nullptr;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

frmPlaylistSelector& PlaylistSelector();

// The context menu's playlist entry and its "Jingle locked by" entry for a slot.
void clPlaylist(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot);
void clLockedBy(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot);
// Lists every playlist, or those holding the slot in lblJIDLocked of `palette`, the open one.
void SelectorListAll(PlaylistState& playlists);
void lstPLGetLockedBy(PlaylistState& playlists, const std::string& palette);

} // namespace sr::editing
