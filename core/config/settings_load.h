#pragma once
// LoadSRini: reads every key of sr.ini's section "Settings" into the settings values, writing the
// default of each empty key on the way, then the two support-account keys of account.ini.
// UI thread only, during start-up.
#include <string>

namespace sr::config {

class LoadHooks;
struct RunState;
struct Settings;
struct SettingsLoadRecord;

// A value that cannot be converted gives its key the default in memory, leaves the file's line as it
// is, and the load goes on; the values so refused go to the common error handler in one report
// ("LoadSRini (core/config/settings_load.cpp)"), each with its key. Any other error ends the load at the
// failing key, the keys after it keeping their defaults in memory. Returns false when a value was refused or
// the load stopped. `hooks` are what the load reads of other subsystems.
bool LoadSRini(Settings& s, RunState& run, LoadHooks& hooks);

// After a load that ended on an error, the keys after the failing one hold defaults in memory, not what
// the file says: the exit save must leave them as they are. True for a key the last load read (or when
// it read them all); names match without regard to case.
bool SettingsKeyLoaded(const SettingsLoadRecord& loaded, const std::string& key);
bool SettingsLoadComplete(const SettingsLoadRecord& loaded);
// True when the last load refused the file's value of `key` and `value` is still the default it took:
// the save keeps the user's line rather than write a default they never chose.
bool SettingsKeepsUnreadable(const SettingsLoadRecord& loaded, const std::string& key,
                             const std::string& value);

// The keys start-up reads itself before the load: "Monitor" (limited to the monitors there are) and
// "ErrorLog". Each writes "0" when the key is empty. Errors are raised to the caller.
void LoadMonitorKey(Settings& s, RunState& run, int monitorCount);
void LoadErrorLogKey(Settings& s, RunState& run);

} // namespace sr::config
