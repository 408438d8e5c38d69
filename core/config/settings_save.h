#pragma once
// SaveSRini: at exit, writes each setting whose value differs from the text sr.ini holds for it, the
// support account into account.ini, and rewrites sr.ini sorted (SortSRini) when the file was modified
// during the run. UI thread only, inside the main window's close handling.
#include <optional>
#include <string>
#include <vector>

namespace sr::config {

struct RunState;
struct Settings;

// What the save reads of the main window; the program implements it.
class SaveHooks {
public:
    virtual ~SaveHooks() = default;
    // The index in the monitor table of the monitor that holds the main window; nothing when no entry
    // matches (the key is then not touched).
    virtual std::optional<int> mainWindowMonitor() = 0;
    // The main window's state as the layout last took it (0 normal, 2 maximised).
    virtual int curWinState() = 0;
};

// Errors end the save at the failing key ("SaveSRini (core/config/settings_save.cpp)"); the file is then not
// sorted. `hooks` gives the main window's monitor and state.
void SaveSRini(Settings& s, RunState& run, SaveHooks& hooks);

// Rewrites sr.ini as one "[Settings]" header followed by the settings lines (those before any header
// and those of every [Settings] section) sorted accent- and case-blind, then every other section whole,
// in file order. Any failure leaves the file as it was and reports nothing.
void SortSRini(const std::string& srIniPath);

// The sort order of two lines (exposed for tests).
bool settingsLineLess(const std::string& a, const std::string& b);

} // namespace sr::config
