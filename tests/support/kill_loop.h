#pragma once
// Kill tests: a child process repeats a save until SIGKILL ends it at a chosen moment, so that a test can
// check afterwards that every file the save writes is whole.
#include <functional>

namespace sr::test {

// Forks a child that calls save(0), save(1), … and reports each finished call. Once `saves` calls have
// finished and `delayUs` microseconds more have passed, the child is killed with SIGKILL and reaped.
// True when it ended by that signal; false when it could not be started or ended otherwise.
bool KillDuringSaves(const std::function<void(int)>& save, int saves, unsigned delayUs = 0);

} // namespace sr::test
