/*
 * Keeps one record per socket descriptor in a process-wide map and turns poll readiness into
 * window messages. A Qt notifier fires, onActivated polls the descriptor and hands the result to
 * CheckReadiness, which posts the events that are still armed and disarms them; UpdateWatch then
 * switches the notifiers to match what is left. The socket calls arm the flags again, so an event
 * is not repeated until the program has reacted to it. The mutex covers the map but not the
 * records, which are used after it is released and so rely on the one-thread-per-socket rule.
 */
#include "platform/net/socket_table.h"

#include "platform/net/net_errors.h"
#include "platform/net/notify_window.h"
#include "platform/net/winsock.h"
#include "platform/sync/lock.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unordered_map>

namespace sr::net {

namespace {

struct Table {
    sync::Mutex mutex;
    std::unordered_map<int, std::unique_ptr<SocketInfo>> sockets SR_GUARDED_BY(mutex);
};

// The map holds the records through unique_ptr, so a rehash does not move them. A pointer from
// FindSocket stays good until RemoveSocket, or until AddSocket stores a new record under the same
// number.
Table& table() {
    static Table* t = new Table(); // never destroyed: sockets may be closed during static destruction
    return *t;
}

// Gets the descriptor number and not a record pointer, so a socket removed in the meantime is
// simply not found.
void onActivated(int fd) {
    SocketInfo* info = FindSocket(fd);
    if (!info)
        return;
    // Asks for both directions whichever notifier fired, with a zero timeout so the event loop
    // never waits here.
    pollfd p{fd, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0)
        CheckReadiness(*info, p.revents);
    else
        UpdateWatch(*info);
}

} // namespace

// An ended stream stays readable for good, so without the closeReported test its notifier would
// keep firing.
bool SocketInfo::wantRead() const {
    switch (state) {
    case SocketState::Connected:
    case SocketState::Datagram:
        return readArmed && !closeReported;
    case SocketState::Listening:
        return acceptArmed;
    default:
        return false;
    }
}

// A pending connect shows its outcome as writability, hence the unconditional true. A connected
// socket is writable most of the time, so it is watched only until FD_WRITE has been posted.
bool SocketInfo::wantWrite() const {
    switch (state) {
    case SocketState::Connecting:
        return true;
    case SocketState::Connected:
    case SocketState::Datagram:
        return writeArmed;
    default:
        return false;
    }
}

SocketInfo* FindSocket(int fd) {
    Table& t = table();
    sync::LockGuard lock(t.mutex);
    auto it = t.sockets.find(fd);
    return it == t.sockets.end() ? nullptr : it->second.get();
}

SocketInfo& AddSocket(int fd, bool stream, SocketState state) {
    auto info = std::make_unique<SocketInfo>();
    info->fd = fd;
    info->stream = stream;
    info->state = state;
    SocketInfo& ref = *info;
    Table& t = table();
    sync::LockGuard lock(t.mutex);
    t.sockets[fd] = std::move(info);
    return ref;
}

void RemoveSocket(int fd) {
    // The record leaves the map under the lock but is destroyed after it is released, so no Qt
    // code runs with the mutex held.
    std::unique_ptr<SocketInfo> gone;
    {
        Table& t = table();
        sync::LockGuard lock(t.mutex);
        auto it = t.sockets.find(fd);
        if (it == t.sockets.end())
            return;
        gone = std::move(it->second);
        t.sockets.erase(it);
    }
    // The notifiers must go before the descriptor is closed.
    gone->readNotifier.reset();
    gone->writeNotifier.reset();
}

SocketInfo* AdoptSocket(int fd) {
    if (SocketInfo* known = FindSocket(fd))
        return known;
    int type = 0;
    socklen_t len = sizeof type;
    // Doubles as the test that the handle is a socket at all; a failure leaves the table
    // untouched.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0)
        return nullptr;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const bool stream = type == SOCK_STREAM;
    SocketState state = SocketState::Datagram;
    if (stream) {
        int listening = 0;
        len = sizeof listening;
        sockaddr_storage peer{};
        socklen_t plen = sizeof peer;
        // A listening socket has no peer, so it is tested for first; a stream that neither listens
        // nor has a peer counts as Idle.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening)
            state = SocketState::Listening;
        else if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0)
            state = SocketState::Connected;
        else
            state = SocketState::Idle;
    }
    SocketInfo& info = AddSocket(fd, stream, state);
    // What was reported before is unknown, so everything is armed; the state decides which of the
    // flags wantRead and wantWrite look at.
    info.readArmed = info.writeArmed = info.acceptArmed = true;
    return &info;
}

std::vector<int> SocketsOfWindow(const NotifyWindow* window) {
    std::vector<int> fds;
    Table& t = table();
    sync::LockGuard lock(t.mutex);
    // Matching lastWindow as well finds sockets whose selection was cleared but whose record still
    // points to the window.
    for (auto& [fd, info] : t.sockets)
        if (info->window == window || info->lastWindow == window)
            fds.push_back(fd);
    return fds;
}

void DetachWindow(NotifyWindow* window) {
    // Walks a copy of the descriptors, because FindSocket takes the table's mutex itself.
    for (int fd : SocketsOfWindow(window)) {
        if (SocketInfo* info = FindSocket(fd)) {
            info->window = nullptr;
            if (info->lastWindow == window)
                info->lastWindow = nullptr;
            UpdateWatch(*info);
        }
    }
}

// An event outside the mask is dropped here, yet CheckReadiness has already cleared its flag, so
// it counts as reported.
void PostSocketEvent(SocketInfo& info, std::int32_t event, int error) {
    if (!info.selected() || !(info.mask & event))
        return;
    // Error 10061 (0x274D) with FD_CONNECT (16) gives 0x274D0010.
    const std::intptr_t lParam = (static_cast<std::intptr_t>(error & 0xFFFF) << 16) | (event & 0xFFFF);
    info.window->PostMessage(info.message, info.fd, lParam);
}

void CheckReadiness(SocketInfo& info, short revents) {
    if (!info.selected()) {
        UpdateWatch(info);
        return;
    }
    switch (info.state) {
    case SocketState::Connecting: {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP)))
            break;
        // SO_ERROR holds the result of the finished connect, and reading it clears it in the
        // kernel.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(info.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err != 0) {
            info.state = SocketState::Failed;
            PostSocketEvent(info, FD_CONNECT, WsaErrorFromErrno(err));
            break;
        }
        if (!(revents & POLLOUT))
            break;
        info.state = SocketState::Connected;
        // Arming both flags before falling through lets the same revents yield FD_WRITE, and
        // FD_READ if data is already there.
        info.readArmed = true;
        info.writeArmed = true;
        PostSocketEvent(info, FD_CONNECT, 0);
        [[fallthrough]];
    }
    case SocketState::Connected:
    case SocketState::Datagram: {
        // Room to send first: after a connect the write notice follows the connect notice at once.
        if (info.writeArmed && (revents & (POLLOUT | POLLERR | POLLHUP))) {
            info.writeArmed = false;
            PostSocketEvent(info, FD_WRITE, 0);
        }
        if (info.readArmed && !info.closeReported && (revents & (POLLIN | POLLHUP | POLLERR))) {
            char byte;
            // Peeks one byte to tell data, end of stream and error apart without consuming
            // anything. A result of 0 on a datagram socket is an empty datagram, so it counts as
            // data. With EAGAIN or EINTR the flag stays armed and the next activation tries again.
            ssize_t r = ::recv(info.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (r > 0 || (r == 0 && !info.stream)) {
                info.readArmed = false;
                PostSocketEvent(info, FD_READ, 0);
            } else if (r == 0) {
                // End of data: reported only once everything before it has been read.
                info.readArmed = false;
                info.closeReported = true;
                PostSocketEvent(info, FD_CLOSE, 0);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                info.readArmed = false;
                if (info.stream) {
                    info.closeReported = true;
                    PostSocketEvent(info, FD_CLOSE, WsaErrorFromErrno(errno));
                } else {
                    PostSocketEvent(info, FD_READ, 0); // the receive reports the datagram error
                }
            }
        }
        break;
    }
    case SocketState::Listening:
        if (info.acceptArmed && (revents & (POLLIN | POLLERR))) {
            // One notice per arming: further waiting connections are announced after accept arms
            // the flag again.
            info.acceptArmed = false;
            PostSocketEvent(info, FD_ACCEPT, 0);
        }
        break;
    default:
        break;
    }
    UpdateWatch(info);
}

// Has to follow each change to the state, the armed flags or the selection, or the notifiers keep
// watching for the old wishes.
void UpdateWatch(SocketInfo& info) {
    const bool read = info.selected() && info.wantRead();
    const bool write = info.selected() && info.wantWrite();
    // A notifier needs the current thread's event dispatcher; without one none is created, and a
    // later call can still do it.
    const bool canNotify = QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr;
    const int fd = info.fd;
    if (read && !info.readNotifier && canNotify) {
        info.readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(info.readNotifier.get(), &QSocketNotifier::activated, [fd] { onActivated(fd); });
    }
    if (write && !info.writeNotifier && canNotify) {
        info.writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(info.writeNotifier.get(), &QSocketNotifier::activated, [fd] { onActivated(fd); });
    }
    if (info.readNotifier && info.readNotifier->isEnabled() != read)
        info.readNotifier->setEnabled(read);
    if (info.writeNotifier && info.writeNotifier->isEnabled() != write)
        info.writeNotifier->setEnabled(write);
}

} // namespace sr::net
