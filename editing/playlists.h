#pragma once
// Playlists: playlist.ini (one section per playlist id, with its Name, its List of "palette>button"
// items joined by ":" and its Automix flag), the table of locked items that every playlist holds, and
// the markers "P" (a playlist button) and "K" (a button whose jingle is such an item). The whole feature
// stays off unless sr.ini sets PlaylistsEnabled: then no file is made and no marker shows.
// UI thread only.
#include <string>
#include <vector>

#include "core/cimpulse.h"

class QWidget;

namespace sr::audio {
struct EngineState;
}
namespace sr::config {
struct Settings;
}
namespace sr::mainwindow {
struct GridState;
}

namespace sr::editing {

struct PlaylistState {
    bool PlaylistsEnabled = false;
    std::string PlaylistIniPath;
    cImpulse ini; // playlist.ini, bound at the start-up step
    // Every item of every playlist once, in the order met; a fresh table holds one empty element.
    std::vector<std::string> LockedFiles{std::string()};
};

// Each call below acts on the playlist state it is handed (the assembly owns one).
// Turns the feature on or off; the palette loader sees the switch too (in `engine`).
void SetPlaylistsEnabled(PlaylistState& state, audio::EngineState& engine, bool on);
// The switch from sr.ini's "PlaylistsEnabled" (absent or 0: off, as the program ships).
void ReadPlaylistsSwitch(PlaylistState& state, audio::EngineState& engine, cImpulse& srIni);

// The start-up step: creates playlist.ini when missing, one copy per program version, five backup
// generations; binds the file and loads the locked items. Nothing while the feature is off.
void PreparePlaylistFile(PlaylistState& state, const std::string& programFolder);
// Rebuilds LockedFiles from playlist.ini.
void LoadLockedFiles(PlaylistState& state);
// The lock marker of button `slot` of `palette`, the open one.
void PLicon(const PlaylistState& state, const mainwindow::GridState& grid, const std::string& palette,
            int slot);
// Whether button `slot` of `palette` holds an item of a playlist.
bool IsLocked(const PlaylistState& state, const std::string& palette, int slot);
// The palette loader's marker of a button of `palette`: "P" for a playlist button (the caption becomes
// the playlist's name), "K" for a locked jingle, hidden otherwise.
void PlaylistMarker(PlaylistState& state, const mainwindow::GridState& grid, const std::string& palette,
                    int slot, const std::string& playlistId);
// Shows the marker of `slot` on `grid`'s window with caption "P" or "K".
void ShowMarker(const mainwindow::GridState& grid, int slot, const char* caption);

// playlist.ini: the playlist ids in file order (none when the file is empty or missing), and one
// playlist's keys.
std::vector<std::string> PlaylistIds(PlaylistState& state);
struct Playlist {
    std::string name;
    std::vector<std::string> items; // "palette>button", in order
    bool automix = false;
};
Playlist ReadPlaylist(PlaylistState& state, const std::string& id);
// Writes Name, List and Automix of `id` in one rewrite of the file; no items deletes the section.
void WritePlaylist(PlaylistState& state, const std::string& id, const Playlist& playlist);

// An item's palette (before the last ">") and button (after it); false for an item without ">" or with a
// button that is not a number.
bool SplitItem(const std::string& item, std::string& palette, int& button);
// The editor's line for an item: palette, " > ", the button's caption in that palette (read from
// palette.ini at `paletteIniPath`), " (", button, ")".
std::string ItemLine(const config::Settings& settings, const std::string& paletteIniPath,
                     const std::string& palette, int button);

// Places a window of the feature over the middle of `owner` (where it stays when null).
void CentreOver(QWidget& window, QWidget* owner);

// A new playlist id: six characters of A-Z and 0-9, a letter first, none of `taken`.
std::string NewPlaylistId(const std::vector<std::string>& taken);

} // namespace sr::editing
