#pragma once
// A program a test starts ends with the test. ctest ends a test at its time limit with a kill its children
// never hear of: an X server, a JACK server or a player left behind keeps its display, its place in JACK's
// server registry (which holds only a few) and its folder, and the runs after it skip or fail for want of
// them.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace sr::test {

// Before `process.start()`, on the thread that stays for the whole test (the kernel sends the signal when
// the starting thread ends).
inline void EndWithTest(QProcess& process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test) // the test ended before the child asked
            _exit(127);
    });
}

} // namespace sr::test
