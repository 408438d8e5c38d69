#pragma once
// The playlist editor: the playlist's name, its jingles (each line "palette > caption (button)"), added
// one at a time through the jingle search window and removed by selection, and its automatic-mixing
// flag; Save and close writes the playlist to playlist.ini (a playlist without jingles is deleted),
// rebuilds the locked jingles and can turn the empty button it was opened for into a playlist button.
// UI thread only.
#include <cstdint>
#include <string>

#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"

namespace sr::ui {
class Timer;
}

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {
struct ThemeState;
}

namespace sr::editing {

struct EditContext;
struct PlaylistState;

class frmPlaylist : public ui::Form {
public:
    frmPlaylist();
    void btOK_Click();
    void btAdd_Click();
    void btRemove_Click();
    void btCancel_Click();
    void TimerBlink_Timer();

    // The item list: emptied, filled from a playlist of playlist.ini, one item appended (selected when
    // asked), and the items in list order.
    void ClearItems();
    void FillItems(const std::string& playlistId);
    void AppendItem(const std::string& palette, int button, bool select = false);
    std::vector<std::string> Items() const;
    // The search window's pick: the palette and its entry "caption (button)".
    void AddPicked(const std::string& palette, const std::string& entry);
    // The name box, the Automix box and the id label; the name box and list take the palette list's
    // colours.
    void SetName(const std::string& name);
    void SetAutomix(bool on);
    void ShowId();
    void ColourLists();
    // The texts of the window in the interface language (design texts where a key has none).
    void ApplyTexts();

    std::uint8_t BlinkCount = 0;
    bool NameBoxFocused = false;
    std::string CurPlaylistID = "0"; // "0": a new playlist without an id yet
    ui::Timer* TimerBlink = nullptr;

    // The controls, made by the constructor.
    ui::lvButtons_H *btCancel = nullptr, *btRemove = nullptr, *btAdd = nullptr, *btOK = nullptr;
    ui::Label *lblPLName = nullptr, *lblPID = nullptr;
    ui::TextBox* txtPL = nullptr;
    ui::CheckBox* ckAutoMix = nullptr;
    ui::ListBox* lstPlaylist = nullptr;

    // The settings the window acts on (its colours, the open palette, the search it opens), kept from
    // the command that opened it.
    config::Settings* settings = nullptr;
    // The playlists it reads and writes, kept from the same command.
    PlaylistState* playlists = nullptr;
    // The theme it is painted in, the open palette's state it marks edited, the search it opens; kept
    // from the same command.
    const EditContext* edit = nullptr;

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
};

frmPlaylist& PlaylistEditor();

// Opens the editor for a button: a playlist button's playlist, or the selector of the playlists that
// lock a "K" button.
void EditPlaylist(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot);
// A double click on a button's marker.
void lblPlaylist_DblClick(const EditContext& ed, config::Settings& settings, PlaylistState& playlists,
                          int slot);
// With true, a new playlist id (unique in playlist.ini).
std::string lstPLRefresh(PlaylistState& playlists, bool genNewId);
// Selects the lines of the locked jingle of `palette` that the selector examines.
void HighlightItems(const std::string& palette);
// A language text, or the design text where the language table has none.
std::string TextOr(const std::string& text, const char* design);
// The window, its buttons, labels and check boxes in the theme's colours.
void ThemeColours(const mainwindow::ThemeState& theme, ui::Form& window);

} // namespace sr::editing
