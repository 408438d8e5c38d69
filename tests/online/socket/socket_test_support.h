#pragma once
// Shared by the socket tests: a Qt event loop driven with time limits, Python peers on 127.0.0.1, and
// an event recorder with hooks.
#include "online/socket/async_socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace sr::online::test {

inline void ensureApp() {
    static int argc = 1;
    static char arg0[] = "socket_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Runs the event loop until done() holds or timeoutMs passed; returns done().
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    ensureApp();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for a while, for checks that something does not happen.
inline void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

// A Python peer (a script of tests/online/socket/servers/, peer.py unless named) on 127.0.0.1; it ends with
// the object.
class PyPeer {
public:
    explicit PyPeer(const QStringList& args, const QString& script = QStringLiteral("peer.py")) {
        ensureApp();
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            QStringList{QStringLiteral(SR_SOURCE_DIR "/tests/online/socket/servers/") + script} + args);
        m_process.start();
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000))
            m_port = QString::fromUtf8(m_process.readLine()).trimmed().toInt();
    }
    ~PyPeer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

// Records every event as text ("Before(16)", "Connect", "Error(10061,16)", ...) and runs hooks.
class Recorder : public AsyncSocketEvents {
public:
    std::vector<std::string> events;
    std::function<void(QString&)> onResolve;
    std::function<void()> onConnect, onReceive, onSend, onClose, onAccept;
    std::function<void(std::int32_t, std::int32_t)> onError;
    std::function<void(bool&)> onMessagePending;
    std::function<void(std::int32_t, bool&)> beforeNotify;

    void OnResolve(QString& ip) override {
        add("Resolve(" + ip.toStdString() + ")");
        if (onResolve)
            onResolve(ip);
    }
    void OnAccept() override {
        add("Accept");
        if (onAccept)
            onAccept();
    }
    void OnClose() override {
        add("Close");
        if (onClose)
            onClose();
    }
    void OnConnect() override {
        add("Connect");
        if (onConnect)
            onConnect();
    }
    void OnReceive() override {
        add("Receive");
        if (onReceive)
            onReceive();
    }
    void OnSend() override {
        add("Send");
        if (onSend)
            onSend();
    }
    void OnError(std::int32_t code, std::int32_t mask) override {
        add("Error(" + std::to_string(code) + "," + std::to_string(mask) + ")");
        if (onError)
            onError(code, mask);
    }
    void OnMessagePending(bool& handled) override {
        ++messagePending;
        if (onMessagePending)
            onMessagePending(handled);
    }
    void BeforeNotify(std::int32_t mask, bool& cancel) override {
        add("Before(" + std::to_string(mask) + ")");
        if (beforeNotify)
            beforeNotify(mask, cancel);
    }
    void AfterNotify(std::int32_t mask) override { add("After(" + std::to_string(mask) + ")"); }

    int messagePending = 0;
    bool has(const std::string& e) const {
        for (const auto& x : events)
            if (x == e)
                return true;
        return false;
    }

private:
    void add(const std::string& e) { events.push_back(e); }
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held while the object lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace sr::online::test
