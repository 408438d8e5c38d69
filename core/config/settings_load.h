#pragma once
// LoadSRini: reads every key of sr.ini's section "Settings" into the settings values, writing the
// default of each empty key on the way, then the two support-account keys of account.ini.
// UI thread only, during start-up.
#include <set>
#include <string>

namespace sr::config {

// Errors end the load at the failing key and go to the common error handler ("modMain.LoadSRini");
// the keys after it keep their defaults in memory. Returns false when the load stopped on an error.
bool LoadSRini();

// After a load that ended on an error, the keys after the failing one hold defaults in memory, not what
// the file says: the exit save must leave them as they are. True for a key the last load read (or when
// it read them all); names match without regard to case.
bool SettingsKeyLoaded(const std::string& key);
bool SettingsLoadComplete();

// What the last load read, kept for the exit save. app/ builds the program's one and installs it; nullptr
// goes back to config's own.
struct SettingsLoadRecord {
    bool complete = true;
    std::set<std::string> read; // folded names
};
void InstallSettingsLoadRecord(SettingsLoadRecord* record);
SettingsLoadRecord* InstalledSettingsLoadRecord();

// The keys start-up reads itself before the load: "Monitor" (limited to the monitors there are) and
// "ErrorLog". Each writes "0" when the key is empty. Errors are raised to the caller.
void LoadMonitorKey(int monitorCount);
void LoadErrorLogKey();

} // namespace sr::config
