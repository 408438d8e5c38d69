/*
 * Reads and writes the playlists in playlist.ini, where each section is one playlist named by its
 * id, and marks the grid buttons that are playlists or are held by one. PreparePlaylistFile sets
 * the path and loads the list of locked jingles, and the reading functions treat an empty path as
 * no playlists. That list is a snapshot: WritePlaylist does not touch it, so LoadLockedFiles has
 * to run after a change before IsLocked and the "K" markers follow. The functions share the one
 * ini object in the state and set its file name before using it.
 */
#include "editing/playlists.h"

#include <random>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_captions.h"
#include "core/cimpulse.h"
#include "core/config/data_files.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/startup/console_window.h"
#include "core/text_utils.h"
#include "core/version.h"
#include "mainwindow/grid_state.h"
#include "platform/os/atomic_file.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace sr::editing {
namespace {

// The key for a jingle in LockedFiles; it must keep the exact form the items have in playlist.ini.
std::string item(const std::string& palette, int slot) {
    return palette + ">" + std::to_string(slot);
}

// "palette>button": the button after the last ">", the palette before it.
std::string normalised(const std::string& entry) {
    const auto gt = entry.rfind('>');
    // Text without ">" is no item; the empty result tells LoadLockedFiles to skip it.
    if (gt == std::string::npos)
        return {};
    return entry.substr(0, gt) + ">" + entry.substr(gt + 1);
}

// An existing target is kept, so the copy preserves the file as it was the first time.
void copyIfMissing(const std::string& from, const std::string& to) {
    if (!QFileInfo::exists(QString::fromStdString(to)))
        QFile::copy(QString::fromStdString(from), QString::fromStdString(to));
}

} // namespace

// The switch lives in two places, the playlist state and the audio engine; setting it through here
// keeps them equal.
void SetPlaylistsEnabled(PlaylistState& state, audio::EngineState& engine, bool on) {
    state.PlaylistsEnabled = on;
    engine.PlaylistsEnabled = on;
}

void ReadPlaylistsSwitch(PlaylistState& state, audio::EngineState& engine, cImpulse& srIni) {
    const std::string v = srIni.ReadValue("PlaylistsEnabled", 0, "", "");
    // "-1" is how Visual Basic writes True as a number. Other texts count as off.
    SetPlaylistsEnabled(state, engine, v == "1" || v == "-1");
}

// With playlists switched off it returns before setting the path, so no file is created or copied.
void PreparePlaylistFile(PlaylistState& p, const std::string& folder) {
    if (!p.PlaylistsEnabled)
        return;
    p.PlaylistIniPath = folder + "/playlist.ini";
    if (!FileExists(p.PlaylistIniPath))
        os::WriteFileAtomic(p.PlaylistIniPath, std::string());
    // Taken once per version number, before the file is used: version 1.2.3 gives
    // playlist_pre123.ini.
    copyIfMissing(p.PlaylistIniPath, folder + "/playlist_pre" + std::to_string(kVersionMajor) +
                                         std::to_string(kVersionMinor) + std::to_string(kVersionRevision) +
                                         ".ini");
    config::RotateBackups(folder, "playlist");
    p.ini.SetFileName(p.PlaylistIniPath);
    LoadLockedFiles(p);
    startup::Console("playlist.ini");
}

void LoadLockedFiles(PlaylistState& p) {
    Trap("LoadLockedFiles (editing/playlists.cpp)", [&] {
        // The list starts with one empty entry. It equals no key, because a key from item()
        // contains ">".
        p.LockedFiles.assign(1, std::string());
        if (p.PlaylistIniPath.empty() || QFileInfo(QString::fromStdString(p.PlaylistIniPath)).size() == 0)
            return;
        cImpulse& ini = p.ini;
        ini.SetFileName(p.PlaylistIniPath);
        ini.LoadSectionNames();
        // Section names are numbered from 1, not 0.
        for (std::int32_t i = 1; i <= ini.SectionCount(); ++i) {
            const std::string list = ini.ReadValue("List", 0, ini.SectionName(i), "");
            std::size_t from = 0;
            while (from < list.size()) {
                // Without a further ":" find returns npos, and min turns that into the end of the
                // text. "A>1:B>2" gives 0 to 3, then 4 to 7, and from = 8 ends the loop.
                const std::size_t to = std::min(list.find(':', from), list.size());
                const std::string entry = normalised(list.substr(from, to - from));
                if (!entry.empty())
                    AddToArray(entry, p.LockedFiles, true);
                from = to + 1;
            }
        }
    });
}

// False for every jingle while playlists are switched off, whatever the list still holds.
bool IsLocked(const PlaylistState& p, const std::string& palette, int slot) {
    return p.PlaylistsEnabled && in_array(item(palette, slot), p.LockedFiles);
}

void PLicon(const PlaylistState& state, const mainwindow::GridState& grid, const std::string& palette,
            int slot) {
    Trap("PLicon (editing/playlists.cpp)", [&] {
        // Hidden first and shown again only for a locked jingle, so a marker left from an earlier
        // state disappears.
        auto* pic = mainwindow::GridSlot(grid, slot).picPlaylist;
        if (pic)
            pic->setVisible(false);
        if (IsLocked(state, palette, slot))
            ShowMarker(grid, slot, "K");
    });
}

void ShowMarker(const mainwindow::GridState& grid, int slot, const char* caption) {
    if (auto* l = mainwindow::GridSlot(grid, slot).lblPlaylist)
        l->setCaption(QString::fromLatin1(caption));
    if (auto* pic = mainwindow::GridSlot(grid, slot).picPlaylist)
        pic->setVisible(true);
}

// An empty id means the button is not a playlist, and it gets the "K" marker or none. With
// playlists switched off the button is left untouched.
void PlaylistMarker(PlaylistState& state, const mainwindow::GridState& grid, const std::string& palette,
                    int slot, const std::string& id) {
    Trap("PlaylistMarker (editing/playlists.cpp)", [&] {
        if (!state.PlaylistsEnabled)
            return;
        if (id.empty()) {
            PLicon(state, grid, palette, slot);
            return;
        }
        ShowMarker(grid, slot, "P");
        const std::string name = ReadPlaylist(state, id).name;
        const mainwindow::SlotGroup g = mainwindow::GridSlot(grid, slot);
        if (auto* b = g.b_jingle) {
            b->setCaption(QString::fromStdString(name));
            // The marker and the number box take the button's colours at once.
            for (auto* pic : {g.picPlaylist, g.picbtnumber})
                if (pic)
                    pic->setBackColor(b->BackColor());
            for (auto* l : {g.lblPlaylist, g.lblbtnumber})
                if (l)
                    l->setForeColor(b->ForeColor());
        }
    });
}

std::vector<std::string> PlaylistIds(PlaylistState& p) {
    std::vector<std::string> ids;
    // QFileInfo gives size 0 for a missing file too, so this covers both a missing and an empty
    // one.
    if (p.PlaylistIniPath.empty() || QFileInfo(QString::fromStdString(p.PlaylistIniPath)).size() <= 0)
        return ids;
    cImpulse& ini = p.ini;
    ini.SetFileName(p.PlaylistIniPath);
    ini.LoadSectionNames();
    for (std::int32_t i = 1; i <= ini.SectionCount(); ++i)
        ids.push_back(ini.SectionName(i));
    return ids;
}

// Items are returned as stored, without checking their form; SplitItem does that for a caller that
// needs palette and button.
Playlist ReadPlaylist(PlaylistState& state, const std::string& id) {
    Playlist out;
    if (id.empty() || state.PlaylistIniPath.empty())
        return out;
    cImpulse& ini = state.ini;
    ini.SetFileName(state.PlaylistIniPath);
    out.name = ini.ReadValue("Name", 0, id, "");
    const std::string list = ini.ReadValue("List", 0, id, "");
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t to = std::min(list.find(':', from), list.size());
        // Skips the empty pieces that doubled or leading colons would give.
        if (to > from)
            out.items.push_back(list.substr(from, to - from));
        from = to + 1;
    }
    out.automix = ini.ReadValue("Automix", 0, id, "") == "1";
    return out;
}

void WritePlaylist(PlaylistState& state, const std::string& id, const Playlist& playlist) {
    cImpulse& ini = state.ini;
    ini.SetFileName(state.PlaylistIniPath);
    // A playlist without items is not kept: its whole section goes, name and automix flag
    // included.
    if (playlist.items.empty()) {
        ini.DeleteSection(id);
        return;
    }
    // Joined with ":" between items, the form ReadPlaylist splits again: "A>1" and "B>2" become
    // "A>1:B>2".
    std::string list;
    for (const std::string& item : playlist.items)
        list += (list.empty() ? "" : ":") + item;
    IniWriteBatch batch(ini);
    ini.WriteValue("Name", 0, id, "", playlist.name);
    ini.WriteValue("List", 0, id, "", list);
    ini.WriteValue("Automix", 0, id, "", playlist.automix ? "1" : "");
    batch.Commit();
}

// palette and button are written only on success. The button is 0 to 999 and not checked against
// the slots of the grid.
bool SplitItem(const std::string& item, std::string& palette, int& button) {
    // The last ">" counts, so a palette name may contain one: "A>B>12" gives palette "A>B" and
    // button 12.
    const auto gt = item.rfind('>');
    if (gt == std::string::npos || gt + 1 >= item.size())
        return false;
    const std::string number = item.substr(gt + 1);
    for (char c : number)
        if (c < '0' || c > '9')
            return false;
    // Three digits at most also keeps std::stoi below from overflowing.
    if (number.size() > 3)
        return false;
    palette = item.substr(0, gt);
    button = std::stoi(number);
    return true;
}

// Builds the line for display, such as "Show > Caption (12)", which is not the stored form
// "Show>12". The caption is derived from the path under Path_12 in the palette's section.
std::string ItemLine(const config::Settings& settings, const std::string& paletteIniPath,
                     const std::string& palette, int button) {
    cImpulse palettes(paletteIniPath);
    const std::string path = palettes.ReadValue("Path_" + std::to_string(button), 0, palette, "");
    return palette + " > " + audio::btCaption(settings, path) + " (" + std::to_string(button) + ")";
}

// The window needs its final size before this call. An owner at left 100 and 800 wide puts a
// window 400 wide at 100 + 200 = 300; a window wider than its owner sticks out on both sides.
void CentreOver(QWidget& window, QWidget* owner) {
    if (!owner)
        return;
    const QRect o = owner->frameGeometry();
    window.move(o.left() + (o.width() - window.width()) / 2, o.top() + (o.height() - window.height()) / 2);
}

// Six characters, the first a letter, so an id can never be the editor's "0" for a new playlist.
// The generator is seeded once and shared by later calls without a lock.
std::string NewPlaylistId(const std::vector<std::string>& taken) {
    static std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char kAll[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        // The upper bounds 25 and 35 are the last characters; one more would pick the terminating
        // zero of the array.
        std::string id(1, kLetters[std::uniform_int_distribution<int>(0, 25)(random)]);
        while (id.size() < 6)
            id += kAll[std::uniform_int_distribution<int>(0, 35)(random)];
        bool clash = false;
        // Compared without regard to case, so ids differing only in case count as taken; a clash
        // draws a whole new id.
        for (const std::string& t : taken)
            clash = clash || EqualsNoCase(t, id);
        if (!clash)
            return id;
    }
}

} // namespace sr::editing
