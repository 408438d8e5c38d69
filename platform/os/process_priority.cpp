#include "platform/os/process_priority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace sr::os {

int NiceLevelForPriorityClass(std::int32_t priorityClass) {
    switch (priorityClass) {
    case 64:
        return 19;
    case 16384:
        return 5;
    case 32768:
    case -32768:
        return -5;
    case 128:
        return -10;
    default:
        return 0;
    }
}

// On Linux a nice value belongs to a thread, so the class is applied to every thread the process has;
// threads started later inherit it from the thread that starts them.
bool SetProcessPriorityClass(std::int32_t priorityClass) {
    const int nice = NiceLevelForPriorityClass(priorityClass);
    bool ok = setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice) == 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(tasks)) {
            const long tid = std::strtol(e->d_name, nullptr, 10);
            if (tid > 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0)
                ok = false;
        }
        ::closedir(tasks);
    }
    return ok;
}

} // namespace sr::os
