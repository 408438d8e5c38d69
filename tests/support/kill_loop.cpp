/*
 * A pipe paces the kill: the child writes one byte after each finished save, and the parent counts
 * those bytes before it sends SIGKILL.
 */
#include "tests/support/kill_loop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sr::test {

bool KillDuringSaves(const std::function<void(int)>& save, int saves, unsigned delayUs) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        for (int i = 0;; ++i) {
            save(i);
            if (::write(fds[1], "s", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(fds[1]);
    // Turns false at end of file, which read reports once the child is gone because the parent has
    // closed its own write end.
    bool reported = true;
    char c;
    for (int i = 0; i < saves && reported; ++i)
        reported = ::read(fds[0], &c, 1) == 1;
    if (reported && delayUs > 0)
        ::usleep(delayUs);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    return reported && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace sr::test
