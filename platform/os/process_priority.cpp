#include "platform/os/process_priority.h"

#include <sys/resource.h>

namespace sr {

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

bool SetProcessPriorityClass(std::int32_t priorityClass) {
    return setpriority(PRIO_PROCESS, 0, NiceLevelForPriorityClass(priorityClass)) == 0;
}

} // namespace sr
