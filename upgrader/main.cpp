// Upgrader: started by the player at its exit after a complete download; opens the update program from
// the current folder and ends. An update it refuses (altered, unsigned, not startable) is told in the
// folder's Error.log and by its exit status; a folder without an update ends silently.
#include <string>
#include <unistd.h>

#include "upgrader/upgrader.h"

int main() {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return 1;
    const std::string folder = buffer;
    if (!sr::upgrader::UpdatePresent(folder))
        return 0;
    std::string why;
    if (sr::upgrader::RunUpdate(folder, &why))
        return 0;
    sr::upgrader::LogRefusal(folder, why);
    return 1;
}
