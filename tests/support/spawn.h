#pragma once
// Child processes of the tests and benchmarks (servers, the player), started with their output
// discarded.
#include <sys/types.h>

#include <string>
#include <vector>

namespace sr::test {

// Starts args[0] (a full path) with args; env as "NAME=value" entries (null: this process's own), in
// `folder` when given. The child's pid, or -1 when it could not be started.
pid_t SpawnQuiet(const std::vector<std::string>& args, const std::vector<std::string>* env = nullptr,
                 const std::string& folder = {});
// Waits for the child to end; its exit status, or -1 when it did not exit normally.
int WaitExit(pid_t pid);

} // namespace sr::test
