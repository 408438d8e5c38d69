// The real player (offscreen, on its silent device) sent SIGTERM or SIGHUP at 50 moments spread over the
// first 3 s of its run (counted from its first instruction, once the loader has mapped its libraries):
// whether the signal comes before the application object, during the start-up or once the main window is
// up, the player ends every time through its normal exit, the settings saved and the exit logged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include "tests/support/e2e/e2e_harness.h"

namespace {

// Whether the process catches `signal` yet (its handler is the program's first act).
bool catches(qint64 pid, int signal) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SessionEnd, ASignalAtAnyMomentOfTheFirstThreeSecondsEndsThePlayerThroughItsNormalExit) {
    constexpr int kMoments = 50, kAtOnce = 5, kSpreadMs = 3000;
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    for (int k = 0; k < kAtOnce; ++k) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(sr::e2e::Player::prepare(dirs.back()->path()));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("JACK_NO_START_SERVER", "1");
    env.remove("STINGRACK_AUDIO_CAPTURE");

    for (int first = 0; first < kMoments; first += kAtOnce) {
        struct Run {
            QString folder;
            int delayMs = 0;
            int signal = SIGTERM;
            std::unique_ptr<QProcess> process;
            QElapsedTimer running; // from the program's first instruction
            bool sent = false;
        };
        std::vector<Run> runs;
        for (int k = 0; k < kAtOnce && first + k < kMoments; ++k) {
            Run r;
            r.folder = dirs[std::size_t(k)]->path();
            r.delayMs = (first + k) * kSpreadMs / kMoments;
            r.signal = (first + k) % 7 == 3 ? SIGHUP : SIGTERM;
            QFile::remove(r.folder + "/Error.log");
            ASSERT_TRUE(sr::e2e::writeFiles(
                r.folder, {{"sr.ini", "[Settings]\r\nConfirmExit=1\r\nCheckUpdate=0\r\nErrorLog=1\r\n"}}));
            r.process = std::make_unique<QProcess>();
            r.process->setProcessEnvironment(env);
            r.process->setWorkingDirectory(r.folder);
            r.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            runs.push_back(std::move(r));
        }
        QElapsedTimer clock;
        clock.start();
        for (Run& r : runs) {
            r.process->start(r.folder + "/Stingrack", {});
            ASSERT_TRUE(r.process->waitForStarted(10000));
        }
        // Each signal at its moment after its own program began.
        while (std::any_of(runs.begin(), runs.end(), [](const Run& r) { return !r.sent; })) {
            ASSERT_LT(clock.elapsed(), 60000) << "a player never began";
            for (Run& r : runs) {
                if (!r.running.isValid() && catches(r.process->processId(), r.signal))
                    r.running.start();
                if (!r.sent && r.running.isValid() && r.running.elapsed() >= r.delayMs) {
                    ::kill(pid_t(r.process->processId()), r.signal);
                    r.sent = true;
                }
            }
            QThread::msleep(1);
        }
        for (Run& r : runs) {
            SCOPED_TRACE("signal " + std::to_string(r.signal) + " after " + std::to_string(r.delayMs) +
                         " ms");
            const bool ended = r.process->waitForFinished(60000);
            if (!ended) {
                r.process->kill();
                r.process->waitForFinished(5000);
            }
            ASSERT_TRUE(ended) << "the player kept running";
            EXPECT_EQ(r.process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(r.process->exitCode(), 0);
            const QByteArray log = slurp(r.folder + "/Error.log");
            EXPECT_TRUE(log.contains(r.signal == SIGHUP ? "SIGHUP received" : "SIGTERM received"))
                << log.data();
            EXPECT_TRUE(log.contains("Program normal exit")) << log.data();
            const QByteArray sr = slurp(r.folder + "/sr.ini");
            EXPECT_TRUE(sr.contains("ActiveTab=")) << "the settings were not saved:\n" << sr.data();
            EXPECT_TRUE(sr.contains("ConfirmExit=1\r\n"));
        }
    }
}

} // namespace
