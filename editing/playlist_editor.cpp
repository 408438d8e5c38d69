/*
 * Runs the playlist editor window, from opening it on a button's slot to writing the list back.
 * EditPlaylist records the slot and its type in the selector window's labels, hands the editor its
 * state objects and fills it from the stored playlist. While the window is open the list box is
 * the working copy: picks are appended, removals drop lines, and the playlist is written in
 * btOK_Click. That handler then reads the selector's labels to decide which button to update. The
 * state pointers must be set before a method that uses Handed runs.
 */
#include "editing/playlist_editor.h"

#include <QListWidgetItem>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/widgets/window_utils.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/playlist_selector.h"
#include "editing/playlists.h"
#include "editing/search_window.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/check_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/timer.h"

namespace sr::editing {
namespace {

// Each line keeps its item ("palette>button") beside the text, so a caption holding " > " or "(" never
// changes what is saved.
constexpr int kItemRole = Qt::UserRole + 1;

template <class C> void setText(C* control, const std::string& text) {
    control->setCaption(QString::fromStdString(text));
}

void trap(const char* site, const std::function<void()>& body) {
    Trap(std::string(site) + " (editing/playlist_editor.cpp)", [&] { body(); });
}

} // namespace

// Text boxes and lists are passed over; frmPlaylist colours its own apart, in ColourLists.
void ThemeColours(const mainwindow::ThemeState& theme, ui::Form& w) {
    const std::int32_t back = theme.ThemeBackColor, fore = theme.ThemeForeColor;
    w.setBackColor(back);
    auto paint = [back, fore](auto* c) {
        c->setBackColor(back);
        c->setForeColor(fore);
    };
    for (QWidget* c : w.controls()) {
        if (auto* b = dynamic_cast<ui::lvButtons_H*>(c))
            paint(b);
        else if (auto* l = dynamic_cast<ui::Label*>(c))
            paint(l);
        else if (auto* k = dynamic_cast<ui::CheckBox*>(c))
            paint(k);
    }
}

std::string TextOr(const std::string& text, const char* design) {
    return text.empty() ? std::string(design) : text;
}

frmPlaylist& PlaylistEditor() {
    return ui::form<frmPlaylist>();
}

frmPlaylist::frmPlaylist() : ui::Form(QStringLiteral("frmPlaylist")) {
    setFixedToolWindow();
    setCaption(QStringLiteral("Edit a playlist"));
    // Lets Form_KeyDown see Return while the name box has the focus.
    setKeyPreview(true);
    setDialogKeys(false); // Enter saves from the name box only
    struct Design {
        ui::lvButtons_H** member;
        const char* name;
        const char* caption;
        double left;
    };
    // Each button is 2775 wide and the next starts 105 further on: 120 + 2775 + 105 = 3000. The
    // last ends at 8760 + 2775 = 11535, level with the list's right edge, 120 + 11415.
    const Design row[] = {{&btCancel, "btCancel", "Cancel", 120},
                          {&btRemove, "btRemove", "Remove selected", 3000},
                          {&btAdd, "btAdd", "Add", 5880},
                          {&btOK, "btOK", "Save and close", 8760}};
    for (const Design& d : row) {
        auto* b = *d.member = add<ui::lvButtons_H>(QString::fromLatin1(d.name));
        b->Move(d.left, 120, 2775, 735);
        b->setCaption(QString::fromLatin1(d.caption));
    }
    btCancel->Click = [this] { btCancel_Click(); };
    btRemove->Click = [this] { btRemove_Click(); };
    btAdd->Click = [this] { btAdd_Click(); };
    btOK->Click = [this] { btOK_Click(); };

    lblPLName = add<ui::Label>(QStringLiteral("lblPLName"));
    lblPLName->Move(120, 1005, 1455, 285);
    lblPLName->setCaption(QStringLiteral("Playlist name"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(12);
    txtPL = add<ui::TextBox>(QStringLiteral("txtPL"));
    txtPL->Move(1620, 960, 4095, 345);
    txtPL->setFont(arial);
    txtPL->GotFocus = [this] { NameBoxFocused = true; };
    txtPL->LostFocus = [this] { NameBoxFocused = false; };
    lblPID = add<ui::Label>(QStringLiteral("lblPID"));
    lblPID->Move(5880, 1005, 2775, 285);
    lblPID->setCaption(QStringLiteral("0"));
    ckAutoMix = add<ui::CheckBox>(QStringLiteral("ckAutoMix"));
    ckAutoMix->Move(8760, 960, 2775, 345);
    ckAutoMix->setCaption(QStringLiteral("Mixage automatique"));

    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(11.25);
    lstPlaylist = add<ui::ListBox>(QStringLiteral("lstPlaylist"));
    lstPlaylist->Move(120, 1440, 11415, 1815);
    lstPlaylist->setFont(listFont);
    lstPlaylist->setMultiSelect(1);

    TimerBlink = new ui::Timer(this, 100, false);
    TimerBlink->Tick = [this] { TimerBlink_Timer(); };
}

void frmPlaylist::Form_Load() {
    reachByKeyboard();
    // With the constructor's sizes this gives 11415 + 360 = 11775 wide and 735 + 1815 + 345 + 840
    // - 360 = 3375 high, 120 more than the list's lower edge at 1440 + 1815 = 3255.
    setWidth(lstPlaylist->Width() + 360);
    // The designed height counts the title bar, which the window system adds here.
    setHeight(btOK->Height() + lstPlaylist->Height() + txtPL->Height() + 840 - 360);
}

void frmPlaylist::Form_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn && NameBoxFocused) {
        // The key code comes by reference; zeroing it marks the key as used before the save can
        // hide the window.
        keyCode = 0;
        btOK_Click();
    }
}

void frmPlaylist::ApplyTexts() {
    setText(btCancel, TextOr(mainwindow::LangText("mPLCancel"), "Cancel"));
    setText(btRemove, TextOr(mainwindow::LangText("mPLRemove"), "Remove selected"));
    setText(btAdd, TextOr(mainwindow::LangText("mPLAdd"), "Add"));
    setText(btOK, TextOr(mainwindow::LangText("mPLSave"), "Save and close"));
    setText(lblPLName, TextOr(mainwindow::LangText("mPLName"), "Playlist name"));
    setText(ckAutoMix, TextOr(mainwindow::LangText("mPLAutoMix"), "Mixage automatique"));
    // The window and its controls follow the theme; the name box and the list the palette list.
    ThemeColours(Handed(edit).theme, *this);
}

// Also undoes the blink colours once a name is typed. Without a palette list the colours stay as
// they are.
void frmPlaylist::ColourLists() {
    auto* pal = mainwindow::GridControls(Handed(edit).grid).lstPal;
    if (!pal)
        return;
    txtPL->setBackColor(pal->BackColor());
    txtPL->setForeColor(pal->ForeColor());
    lstPlaylist->setBackColor(pal->BackColor());
    lstPlaylist->setForeColor(pal->ForeColor());
}

void frmPlaylist::ClearItems() {
    lstPlaylist->Clear();
}

void frmPlaylist::AppendItem(const std::string& palette, int button, bool select) {
    auto* list = lstPlaylist;
    list->AddItem(
        QString::fromStdString(ItemLine(Handed(settings), Handed(edit).run.PaletteIniPath, palette, button)));
    // The new line is taken to be the last row, so the list must not be sorted; otherwise the item
    // would be stored on another line.
    const int row = list->ListCount() - 1;
    // Palette Show and button 12 give Show>12, the form that Items() collects and HighlightItems
    // compares.
    list->item(row)->setData(kItemRole, QString::fromStdString(palette + ">" + std::to_string(button)));
    if (select) {
        list->setListIndex(row);
        list->setSelected(row, true);
    }
}

// An item that SplitItem refuses gets no line, and as Items() collects from the lines, the next
// save leaves it out.
void frmPlaylist::FillItems(const std::string& playlistId) {
    for (const std::string& item : ReadPlaylist(Handed(playlists), playlistId).items) {
        std::string palette;
        int button = 0;
        if (SplitItem(item, palette, button))
            AppendItem(palette, button);
    }
}

std::vector<std::string> frmPlaylist::Items() const {
    std::vector<std::string> out;
    const auto* list = lstPlaylist;
    out.reserve(std::size_t(list->ListCount()));
    for (int i = 0; i < list->ListCount(); ++i)
        out.push_back(list->item(i)->data(kItemRole).toString().toStdString());
    return out;
}

// For "Horn (loud) (12)" the last opening bracket is found, "12)" loses its closing bracket, and
// SplitItem is given ">12" to get button 12. An entry without a bracket, or with a number
// SplitItem refuses, is dropped without a message.
void frmPlaylist::AddPicked(const std::string& palette, const std::string& entry) {
    // The entry ends in " (button)".
    const auto open = entry.rfind('(');
    if (open == std::string::npos)
        return;
    std::string number = entry.substr(open + 1);
    if (!number.empty() && number.back() == ')')
        number.pop_back();
    std::string ignored;
    int button = 0;
    if (!SplitItem(">" + number, ignored, button))
        return;
    if (palette.find(':') != std::string::npos) {
        // ":" separates the items of a playlist, so such a palette's jingles cannot be items.
        ui::MsgBox(QString::fromStdString(
                       TextOr(mainwindow::LangText("mPLColonPalette"),
                              "A jingle of a palette whose name holds \":\" cannot be added to a playlist.")),
                   ui::vbExclamation, QStringLiteral("Stingrack"));
        return;
    }
    AppendItem(palette, button);
}

void frmPlaylist::SetName(const std::string& name) {
    txtPL->setText(QString::fromStdString(name));
}

void frmPlaylist::SetAutomix(bool on) {
    ckAutoMix->setValue(on ? ui::vbChecked : ui::vbUnchecked);
}

void frmPlaylist::ShowId() {
    setText(lblPID, CurPlaylistID);
}

void frmPlaylist::btAdd_Click() {
    SearchWindow().state.SearchForPlaylist = 1;
    JingSearch(Handed(edit), Handed(settings));
}

void frmPlaylist::btRemove_Click() {
    auto* list = lstPlaylist;
    if (list->ListIndex() == -1)
        return;
    // From the bottom up, as RemoveItem moves the later rows. With rows 1 and 2 selected, removing
    // 1 first would bring 2 to row 1, and a rising loop would step past it.
    for (int i = list->ListCount() - 1; i >= 0; --i)
        if (list->Selected(i))
            list->RemoveItem(i);
}

void frmPlaylist::btCancel_Click() {
    // Nothing is written, and the next EditPlaylist clears and refills the list.
    Hide();
}

// Keeps a fixed order: check the name, hide both windows, write the playlist, reload the locks,
// then update the button. An empty name stops it before anything is hidden or written. If the
// write fails, the windows are already hidden, but the slot and the palette's mark stay as they
// were.
void frmPlaylist::btOK_Click() {
    ShowId();
    BlinkCount = 0;
    const std::string name = txtPL->Text().toStdString();
    if (name.empty()) {
        const config::Settings& s = Handed(settings);
        txtPL->setBackColor(s.PalColor);
        txtPL->setForeColor(s.DispBackCol);
        TimerBlink->setEnabled(true);
        return;
    }
    Hide();
    frmPlaylistSelector& selector = PlaylistSelector();
    selector.Hide();
    const int target = selector.Context(selector.lblJID);
    Playlist playlist;
    playlist.name = name;
    playlist.items = Items();
    playlist.automix = ckAutoMix->Value() == ui::vbChecked;
    if (!Trap("frmPlaylist::btOK_Click (editing/playlist_editor.cpp)", [&] {
            // An id of "0" is replaced by a new one once there are items to save; without items it
            // stays "0".
            if (!playlist.items.empty() && CurPlaylistID == "0")
                CurPlaylistID = lstPLRefresh(Handed(playlists), true);
            WritePlaylist(Handed(playlists), CurPlaylistID, playlist);
        }))
        return;
    // Comes after the write, so that the locks are loaded with the playlist already saved, and
    // before PLicon, which is handed the same PlaylistState.
    LoadLockedFiles(Handed(playlists));
    const int type = selector.Context(selector.lblJIDplaylist);
    // Opened on a button of type 0: it turns into a playlist button with the id, the name and the
    // P marker. With an empty list the button is not changed.
    if (type == 0 && !playlist.items.empty() && ValidSlot(target)) {
        audio::JingleSlot& j = J(Handed(edit), target);
        j.SlotType = 2;
        j.Playlist = CurPlaylistID;
        if (auto* b = mainwindow::GridSlot(Handed(edit).grid, target).b_jingle)
            b->setCaption(QString::fromStdString(name));
        ShowMarker(Handed(edit).grid, target, "P");
    } else if (type == 1 || type == 2) {
        // With no locked jingle under examination, the button the editor was opened for.
        const int locked = selector.Context(selector.lblJIDLocked);
        const int slot = ValidSlot(locked) ? locked : target;
        // A button that is not a playlist button is left to PLicon. A playlist button takes the
        // new name only if it holds this very playlist.
        if (ValidSlot(slot) && J(Handed(edit), slot).SlotType != 2)
            PLicon(Handed(playlists), Handed(edit).grid, Handed(settings).PaletteIndex, slot);
        else if (ValidSlot(slot) && J(Handed(edit), slot).SlotType == 2)
            if (auto* b = mainwindow::GridSlot(Handed(edit).grid, slot).b_jingle)
                if (J(Handed(edit), slot).Playlist == CurPlaylistID)
                    b->setCaption(QString::fromStdString(name));
    }
    // Reached whichever branch ran, even if no button changed.
    MarkPaletteChanged(Handed(edit).paletteFiles);
}

// btOK_Click painted the box with PalColor, so tick 1 swaps to DispBackCol, tick 2 back and tick 3
// to DispBackCol again; the count is then 3 and the timer stops with the focus put in the box.
// Typing a name ends the blinking at the next tick and restores the list colours.
void frmPlaylist::TimerBlink_Timer() {
    const config::Settings& s = Handed(settings);
    auto* box = txtPL;
    if (box->Text().isEmpty()) {
        if (box->BackColor() == s.PalColor) {
            box->setBackColor(s.DispBackCol);
            box->setForeColor(s.PalColor);
        } else {
            box->setBackColor(s.PalColor);
            box->setForeColor(s.DispBackCol);
        }
        ++BlinkCount;
    }
    if (BlinkCount >= 3 || !box->Text().isEmpty()) {
        TimerBlink->setEnabled(false);
        if (box->Text().isEmpty())
            box->setFocus();
        else
            ColourLists();
    }
}

// Without genNewId the result is an empty string, which is also the fallback given to TrapOr.
std::string lstPLRefresh(PlaylistState& playlists, bool genNewId) {
    return TrapOr("lstPLRefresh (editing/playlist_editor.cpp)", {}, [&]() -> std::string {
        if (genNewId)
            return NewPlaylistId(PlaylistIds(playlists));
        return {};
    });
}

// Takes the button from the selector's lblJIDLocked, which must be set first. Every matching line
// is selected, duplicates too, and the last match ends as the current one; lines selected earlier
// are not cleared here.
void HighlightItems(const std::string& palette) {
    trap("HighlightItems", [&palette] {
        frmPlaylist& w = PlaylistEditor();
        const int locked = frmPlaylistSelector::Context(PlaylistSelector().lblJIDLocked);
        const std::string item = palette + ">" + std::to_string(locked);
        auto* list = w.lstPlaylist;
        for (int i = 0; i < list->ListCount(); ++i)
            if (list->item(i)->data(kItemRole).toString().toStdString() == item) {
                list->setSelected(i, true);
                if (list->ListIndex() != i)
                    list->setListIndex(i);
            }
    });
}

void EditPlaylist(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot) {
    trap("EditPlaylist", [&ed, &settings, &playlists, slot] {
        if (!ValidSlot(slot))
            return;
        frmPlaylistSelector& selector = PlaylistSelector();
        selector.SetContext(selector.lblJIDplaylist, J(ed, slot).SlotType);
        auto* marker = mainwindow::GridSlot(ed.grid, slot).lblPlaylist;
        // A K marker leads to clLockedBy instead, and the editor is not filled here.
        if (marker && marker->Caption() == QLatin1String("K")) {
            clLockedBy(ed, settings, playlists, slot);
            return;
        }
        selector.SetContext(selector.lblJID, slot);
        selector.EnableNew(true);
        frmPlaylist& w = PlaylistEditor();
        // The id and the three pointers come first, because ApplyTexts, FillItems and ColourLists
        // read the pointers through Handed. The window keeps bare addresses, so the objects must
        // live as long as it uses them.
        w.CurPlaylistID = J(ed, slot).Playlist;
        w.edit = &ed;
        w.settings = &settings;
        w.playlists = &playlists;
        w.ApplyTexts();
        w.setCaption(QString::fromStdString(TextOr(mainwindow::LangText("mPLEditThe"), "Edit the playlist")));
        // Cleared first, since FillItems appends and the list may still hold the lines of the
        // playlist edited before.
        w.ClearItems();
        const Playlist playlist = ReadPlaylist(playlists, w.CurPlaylistID);
        w.SetName(playlist.name);
        w.FillItems(w.CurPlaylistID);
        w.SetAutomix(playlist.automix);
        w.ColourLists();
        w.ShowId();
        CentreOver(w, mainwindow::GridForm(ed.grid));
        w.Show(ui::vbModeless, mainwindow::GridForm(ed.grid));
        SetTopMostWindow(&w, settings.AlwaysOnTop);
        // An open console is made topmost after the editor, whatever AlwaysOnTop says; the last
        // step then activates the editor.
        if (startup::ConsoleOpen())
            if (QWidget* console = startup::consoleWindow())
                SetTopMostWindow(console, 1);
        w.activateWindow();
    });
}

void lblPlaylist_DblClick(const EditContext& ed, config::Settings& settings, PlaylistState& playlists,
                          int slot) {
    Trap("frmMain.lblPlaylist_DblClick", [&] { EditPlaylist(ed, settings, playlists, slot); });
}

} // namespace sr::editing
