#pragma once
// Playlists: playlist.ini (one section per playlist id, with its Name, its List of "palette>button"
// items joined by ":" and its Automix flag), the table of locked items that every playlist holds, and
// the lock marker "K" of a button whose jingle is such an item. The whole feature stays off unless
// PlaylistsEnabled is set, which the program never does: then no file is made and no marker shows.
// UI thread only.
#include <string>
#include <vector>

namespace sr::editing {

struct PlaylistState {
    bool PlaylistsEnabled = false;
    std::string PlaylistIniPath;
    // Every item of every playlist once, in the order met; a fresh table holds one empty element.
    std::vector<std::string> LockedFiles{std::string()};
};
PlaylistState& playlists();

// The start-up step: creates playlist.ini when missing, one copy per program version, five backup
// generations; binds the file and loads the locked items. Nothing while the feature is off.
void PreparePlaylistFile(const std::string& programFolder);
// Rebuilds LockedFiles from playlist.ini.
void LoadLockedFiles();
// The lock marker of one button of the open palette.
void PLicon(int slot);
// Whether the open palette's button `slot` holds an item of a playlist.
bool IsLocked(int slot);
// A new playlist id: six characters of A-Z and 0-9, a letter first, none of `taken`.
std::string NewPlaylistId(const std::vector<std::string>& taken);

} // namespace sr::editing
