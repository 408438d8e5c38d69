#pragma once
// The mouse events of the editing controls on the main window: the three play-mode toggles, the seven
// tool buttons and every jingle button's selection box. Connecting again (after the grid was rebuilt)
// reaches the new boxes and replaces the old handlers. UI thread only.
namespace sr::config {
struct Settings;
}

namespace sr::editing {

class ToggleLinks;
struct EditContext;
struct PlaylistState;

// The handlers act on `ed`, `settings`, the program's one settings object, and `playlists` (the markers'
// double click), and report the toggles through `toggles`; all outlive them.
void ConnectEditingControls(const EditContext& ed, config::Settings& settings, ToggleLinks& toggles,
                            PlaylistState& playlists);

} // namespace sr::editing
