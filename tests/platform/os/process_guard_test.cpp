// One copy per folder, and SIGTERM/SIGHUP delivered on the event loop instead of ending the process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/instance_lock.h"
#include "platform/os/session_signals.h"

namespace {

// The lock is held by one process at a time and comes free when its holder dies, even by SIGKILL.
TEST(InstanceLock, OneHolderPerFolderAndFreedByADeadHolder) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The child reports through this pipe after its attempt to take the lock. The parent's read
    // blocks until then, so no sleep is needed to get the order right.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child keeps the lock object in scope and sleeps until it is killed. SIGKILL runs no
    // destructor, so the lock can come free only through the system's own cleanup.
    if (holder == 0) {
        sr::os::InstanceLock lock;
        const bool ok = lock.Acquire(folder, "Stingrack.lock") == sr::os::InstanceLock::Result::Acquired;
        [[maybe_unused]] ssize_t n = ::write(ready[1], ok ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    sr::os::InstanceLock second;
    EXPECT_EQ(second.Acquire(folder, "Stingrack.lock"), sr::os::InstanceLock::Result::HeldByAnother);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The wait above makes sure the holder is really gone. The same object that was refused may
    // try again.
    EXPECT_EQ(second.Acquire(folder, "Stingrack.lock"), sr::os::InstanceLock::Result::Acquired);
    std::string error;
    sr::os::InstanceLock nowhere;
    // A folder that does not exist is a failure with a text, distinct from a lock held by another
    // copy.
    EXPECT_EQ(nowhere.Acquire(folder + "/missing", "Stingrack.lock", &error),
              sr::os::InstanceLock::Result::Failed);
    EXPECT_FALSE(error.empty());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SessionSignals, TermAndHangUpArriveOnTheEventLoopAndTheProcessLives) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<int> received;
    // The watch must be in place before the signals are raised, because the default action of both
    // is to end the process.
    sr::os::WatchSessionEndSignals([&](int signal) { received.push_back(signal); });
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    QElapsedTimer t;
    t.start();
    // The handler runs from the event loop, so events are processed until both signals have
    // arrived, for at most five seconds. They must come in the order raised.
    while (received.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP}));
}

} // namespace
