// Upgrader: started by the player at its exit after a complete download; opens the update program from
// the current folder and ends, silently whatever happens.
#include <string>
#include <unistd.h>

#include "upgrader/upgrader.h"

int main() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer))
        sr::upgrader::RunUpdate(buffer);
    return 0;
}
