/*
 * Shows the playlists in two parallel lists, names in one and ids in the other, and turns a
 * clicked row into an editor window set up for that playlist. clPlaylist and clLockedBy are the
 * entries: they store the settings, playlist state and edit context in the window, write the slot
 * numbers into its labels, fill the lists and show it modally. lstPL_Click and btNew_Click then
 * hand those pointers on to the editor. In the labels 999 stands for no slot, and a locked slot
 * other than 999 is what tells a "locked by" action from an ordinary one.
 */
#include "editing/playlist_selector.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "editing/playlist_editor.h"
#include "editing/playlists.h"
#include "mainwindow/grid_state.h"

namespace sr::editing {
namespace {

// Twips taken off the designed height in Form_Load. With the heights set in the constructor the
// sum there is 735 + 1815 + 795 - 360 = 2985.
constexpr double kTitleBarTwips = 360;

void trap(const std::string& site, const std::function<void()>& body) {
    Trap(site, [&] { body(); });
}

// Name and id go in together so that a row number means the same playlist in both lists. Adding
// to, sorting or removing from one list alone would make lstPL_Click open another playlist than
// the one picked.
void addLine(frmPlaylistSelector& w, const std::string& name, const std::string& id) {
    w.lstPL->AddItem(QString::fromStdString(name));
    w.lstPLRef->AddItem(QString::fromStdString(id));
}

void clearLists(frmPlaylistSelector& w) {
    w.lstPL->Clear();
    w.lstPLRef->Clear();
}

// Needs w.edit set, since the texts, the colours and the owner window are all reached through it.
// The lists have to be filled before this call, because the window is shown modally.
void showModal(frmPlaylistSelector& w) {
    w.ApplyTexts();
    CentreOver(w, mainwindow::GridForm(Handed(w.edit).grid));
    w.Show(ui::vbModal, mainwindow::GridForm(Handed(w.edit).grid));
}

} // namespace

// Callers count on getting the same window each time: clPlaylist sets the context on it, and
// SelectorListAll fetches it again to fill its lists.
frmPlaylistSelector& PlaylistSelector() {
    return ui::form<frmPlaylistSelector>();
}

frmPlaylistSelector::frmPlaylistSelector() : ui::Form(QStringLiteral("frmPlaylistSelector")) {
    setFixedToolWindow();
    setWindowFlag(Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Select a playlist"));
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(11.25);
    auto* list = lstPL = add<ui::ListBox>(QStringLiteral("lstPL"));
    list->Move(120, 120, 5655, 1815);
    list->setFont(listFont);
    list->Click = [this] { lstPL_Click(); };
    // Taking the focus when the window opens would make the first line current, which is a pick.
    list->setFocusPolicy(Qt::ClickFocus);
    // Holds the ids for the rows of lstPL. It is disabled because picks are made in the name list;
    // lstPL_Click just reads the id from it by row.
    auto* ref = lstPLRef = add<ui::ListBox>(QStringLiteral("lstPLRef"));
    ref->Move(5895, 120, 900, 1815);
    ref->setFont(listFont);
    ref->setEnabled(false);
    ref->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* cancel = btCancel = add<ui::lvButtons_H>(QStringLiteral("btCancel"));
    cancel->Move(120, 2055, 2775, 735);
    cancel->setCaption(QStringLiteral("Cancel"));
    cancel->Click = [this] { btCancel_Click(); };
    auto* fresh = btNew = add<ui::lvButtons_H>(QStringLiteral("btNew"));
    fresh->Move(3000, 2055, 2775, 735);
    fresh->setCaption(QStringLiteral("New"));
    fresh->Click = [this] { btNew_Click(); };

    struct Design {
        ui::Label** member;
        const char* name;
        const char* caption;
        double left, top, width;
    };
    // Each entry gives the address of a member pointer, so the loop below creates the label and
    // stores it in its member in one go. The "999" captions are working values, not sample text:
    // they make both slots start as "none" until a command sets one.
    const Design labels[] = {
        {&lblJIDCaption, "lblJIDCaption", "JID", 6915, 120, 1200},
        {&lblJID, "lblJID", "999", 8235, 120, 1200},
        {&lblJIDLockedCaption, "lblJIDLockedCaption", "JIDLocked", 6915, 480, 1200},
        {&lblJIDLocked, "lblJIDLocked", "999", 8235, 480, 1200},
        {&lblJIDplaylist, "lblJIDplaylist", "0", 8235, 840, 1200},
        {&lblLegend, "lblLegend", "0 = Empty, 1 = Jingle, 2 = Playlist", 6915, 1200, 3615}};
    for (const Design& d : labels) {
        auto* l = *d.member = add<ui::Label>(QString::fromLatin1(d.name));
        l->Move(d.left, d.top, d.width, 285);
        l->setCaption(QString::fromLatin1(d.caption));
    }
}

void frmPlaylistSelector::Form_Load() {
    trap("frmPlaylistSelector::Form_Load (editing/playlist_selector.cpp)", [this] {
        reachByKeyboard();
        SetContext(lblJIDplaylist, 0);
        // With the constructor's sizes this is 120 + 1815 + 120 = 2055, the same top the buttons
        // were given there; it follows the list if its real height differs.
        const double top = lstPL->Top() + lstPL->Height() + 120;
        btNew->setTop(top);
        btCancel->setTop(top);
        setWidth(10650);
        // The designed height counts the title bar, which the window system adds here.
        setHeight(btNew->Height() + lstPL->Height() + 795 - kTitleBarTwips);
    });
}

void frmPlaylistSelector::Form_QueryUnload(int& cancel, int unloadMode) {
    // The close box acts as Cancel: the window and its context stay for the next action.
    if (unloadMode == ui::vbFormControlMenu) {
        cancel = 1;
        btCancel_Click();
    }
}

// 999 is both the fallback for text that is not a number and the value btCancel_Click writes for
// "no slot", so callers need just one test.
int frmPlaylistSelector::Context(const ui::Label* label) {
    bool ok = false;
    const int v = label->Caption().toInt(&ok);
    return ok ? v : 999;
}

void frmPlaylistSelector::SetContext(ui::Label* label, int value) {
    label->setCaption(QString::number(value));
}

void frmPlaylistSelector::EnableNew(bool on) {
    btNew->setEnabled(on);
}

// edit must be set before this is called, as the theme comes from it.
void frmPlaylistSelector::ApplyTexts() {
    setCaption(QString::fromStdString(TextOr(mainwindow::LangText("mPLSelectTitle"), "Select a playlist")));
    btCancel->setCaption(QString::fromStdString(TextOr(mainwindow::LangText("mPLCancel"), "Cancel")));
    btNew->setCaption(QString::fromStdString(TextOr(mainwindow::LangText("mPLNew"), "New")));
    lblLegend->setCaption(QString::fromStdString(
        TextOr(mainwindow::LangText("mPLLegend"), "0 = Empty, 1 = Jingle, 2 = Playlist")));
    ThemeColours(Handed(edit).theme, *this);
}

// Both lists copy the colours of the palette list. When the grid has no such list, they keep the
// colours they have.
void frmPlaylistSelector::ColourList() {
    if (auto* pal = mainwindow::GridControls(Handed(edit).grid).lstPal)
        for (ui::ListBox* l : {lstPL, lstPLRef}) {
            l->setBackColor(pal->BackColor());
            l->setForeColor(pal->ForeColor());
        }
}

void SelectorListAll(PlaylistState& playlists) {
    trap("SelectorListAll (editing/playlist_selector.cpp)", [&playlists] {
        frmPlaylistSelector& w = PlaylistSelector();
        clearLists(w);
        // PlaylistIds returns its own vector, so reading each playlist through the same ini object
        // inside the loop does not disturb the iteration.
        for (const std::string& id : PlaylistIds(playlists))
            addLine(w, ReadPlaylist(playlists, id).name, id);
    });
}

// Reads the slot from lblJIDLocked, so that label has to be set before the call; the palette comes
// as an argument.
void lstPLGetLockedBy(PlaylistState& playlists, const std::string& palette) {
    trap("lstPLGetLockedBy (editing/playlist_selector.cpp)", [&playlists, &palette] {
        frmPlaylistSelector& w = PlaylistSelector();
        clearLists(w);
        // Built in the form in which playlist.ini stores an item: palette "Show" and slot 12 give
        // "Show>12". The comparison below is exact, including upper and lower case.
        const std::string item = palette + ">" + std::to_string(w.Context(w.lblJIDLocked));
        for (const std::string& id : PlaylistIds(playlists)) {
            const Playlist p = ReadPlaylist(playlists, id);
            for (const std::string& i : p.items)
                if (i == item) {
                    addLine(w, p.name, id);
                    // A playlist may hold the same jingle several times; stopping at the first
                    // match lists it once.
                    break;
                }
        }
    });
}

// The editor window is reused, so what an earlier opening left in it is replaced here field by
// field: id, context, caption, items, name, automix and colours. A field added to the editor needs
// setting here and in btNew_Click.
void frmPlaylistSelector::lstPL_Click() {
    trap("frmPlaylistSelector::lstPL_Click (editing/playlist_selector.cpp)", [this] {
        const int row = lstPL->ListIndex();
        // Also covers row -1, which is what the list holds after the selection is cleared further
        // down.
        if (row < 0 || row >= lstPLRef->ListCount())
            return;
        config::Settings& s = Handed(settings);
        frmPlaylist& editor = PlaylistEditor();
        editor.CurPlaylistID = lstPLRef->List(row).toStdString();
        editor.edit = &Handed(edit);
        editor.settings = &s;
        editor.playlists = &Handed(playlists);
        editor.ApplyTexts();
        editor.setCaption(
            QString::fromStdString(TextOr(mainwindow::LangText("mPLEditTitle"), "Edit a playlist")));
        editor.ClearItems();
        // The items must be in the list before the next step, which either selects some of them or
        // appends one after them.
        editor.FillItems(editor.CurPlaylistID);
        editor.SetName(lstPL->List(row).toStdString());
        const int target = Context(lblJID);
        // The locked slot is tested first and wins. Otherwise slot 12 of type 1, a jingle, is
        // appended to the picked playlist and selected, while an empty slot, type 0, adds no line.
        if (Context(lblJIDLocked) != 999) {
            HighlightItems(s.PaletteIndex);
        } else if (Context(lblJIDplaylist) == 1 && ValidSlot(target)) {
            editor.AppendItem(s.PaletteIndex, target, true);
        }
        editor.SetAutomix(ReadPlaylist(Handed(playlists), editor.CurPlaylistID).automix);
        editor.ColourLists();
        editor.ShowId();
        // A later pick of the same line must raise the click again.
        lstPL->setListIndex(-1);
        CentreOver(editor, this);
        editor.Show(ui::vbModal, this);
    });
}

// Opens the editor with id "0", its mark for a playlist that has no id yet. The selector is hidden
// first, so the editor is centred over and owned by the grid window instead. Hiding leaves the
// context labels as they are, unlike btCancel_Click.
void frmPlaylistSelector::btNew_Click() {
    trap("frmPlaylistSelector::btNew_Click (editing/playlist_selector.cpp)", [this] {
        Hide();
        frmPlaylist& editor = PlaylistEditor();
        editor.CurPlaylistID = "0";
        editor.edit = &Handed(edit);
        editor.settings = &Handed(settings);
        editor.playlists = &Handed(playlists);
        editor.ApplyTexts();
        editor.setCaption(
            QString::fromStdString(TextOr(mainwindow::LangText("mPLEditTitle"), "Edit a playlist")));
        editor.ShowId();
        editor.SetName("");
        editor.ClearItems();
        editor.SetAutomix(false);
        editor.ColourLists();
        CentreOver(editor, mainwindow::GridForm(Handed(edit).grid));
        editor.Show(ui::vbModal, mainwindow::GridForm(Handed(edit).grid));
    });
}

// Resetting both slots matters because the window is reused: a locked slot left behind would make
// the next pick highlight lines instead of appending the jingle.
void frmPlaylistSelector::btCancel_Click() {
    trap("frmPlaylistSelector::btCancel_Click (editing/playlist_selector.cpp)", [this] {
        Hide();
        SetContext(lblJID, 999);
        SetContext(lblJIDLocked, 999);
    });
}

void clPlaylist(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot) {
    trap("clPlaylist (editing/playlist_selector.cpp)", [&ed, &settings, &playlists, slot] {
        if (!ValidSlot(slot))
            return;
        const int type = J(ed, slot).SlotType;
        // A button that already is a playlist needs no choice, so its playlist is opened directly.
        if (type == 2) {
            EditPlaylist(ed, settings, playlists, slot);
            return;
        }
        frmPlaylistSelector& w = PlaylistSelector();
        w.edit = &ed;
        w.settings = &settings;
        w.playlists = &playlists;
        w.SetContext(w.lblJIDplaylist, type);
        w.SetContext(w.lblJID, slot);
        w.ColourList();
        SelectorListAll(playlists);
        if (type == 0)
            w.EnableNew(true);
        showModal(w);
    });
}

// Sets the locked slot and leaves lblJID alone. New is disabled, since this list is for finding
// the playlists that already hold the jingle.
void clLockedBy(const EditContext& ed, config::Settings& settings, PlaylistState& playlists, int slot) {
    trap("clLockedBy (editing/playlist_selector.cpp)", [&ed, &settings, &playlists, slot] {
        if (!ValidSlot(slot))
            return;
        frmPlaylistSelector& w = PlaylistSelector();
        w.edit = &ed;
        w.settings = &settings;
        w.playlists = &playlists;
        w.EnableNew(false);
        w.ColourList();
        w.SetContext(w.lblJIDplaylist, J(ed, slot).SlotType);
        // Must come before lstPLGetLockedBy, which takes the slot from this label.
        w.SetContext(w.lblJIDLocked, slot);
        lstPLGetLockedBy(playlists, settings.PaletteIndex);
        showModal(w);
    });
}

} // namespace sr::editing
