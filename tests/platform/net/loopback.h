#pragma once
// Plain POSIX peers on 127.0.0.1 for the socket-layer tests, and a helper that waits for the next
// notification of a window without running any event loop.
#include "platform/net/notify_window.h"
#include "platform/net/winsock.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sr::net::test {

// A listening TCP socket on 127.0.0.1 and an ephemeral port.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    explicit Listener(bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        if (listening)
            ::listen(fd, 16);
    }
    ~Listener() { ::close(fd); }
    // Waits up to two seconds for a connection.
    int accept() const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return -1;
        return ::accept(fd, nullptr, nullptr);
    }
};

inline SockAddrIn loopbackAddress(std::uint16_t port) {
    SockAddrIn a;
    a.address = htonl(INADDR_LOOPBACK);
    a.port = htons(port);
    return a;
}

// The next message in [first, last], waiting up to timeoutMs for the sockets to produce one.
inline bool nextMessage(NotifyWindow& w, WindowMessage& out, std::uint32_t first, std::uint32_t last,
                        int timeoutMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (w.PeekMessage(out, first, last, true))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return false;
        w.WaitForActivity(static_cast<int>(left));
    }
}

// True when nothing in [first, last] is queued after looking at the sockets' present readiness.
inline bool nothingQueued(NotifyWindow& w, std::uint32_t first, std::uint32_t last) {
    WindowMessage m;
    for (int i = 0; i < 3; ++i)
        w.WaitForActivity(0);
    return !w.PeekMessage(m, first, last, false);
}

} // namespace sr::net::test
