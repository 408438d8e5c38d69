#pragma once
// Process priority classes by their classic values, mapped to nice levels.
// Thread contract: any thread.
#include <cstdint>

namespace sr::os {

// 32 normal, 64 idle, 128 high, 16384 below normal, 32768 (or -32768) above normal; other values give
// normal. Returns false when the system refused (raising priority needs privileges).
bool SetProcessPriorityClass(std::int32_t priorityClass);
// The nice level a class maps to.
int NiceLevelForPriorityClass(std::int32_t priorityClass);

} // namespace sr::os
