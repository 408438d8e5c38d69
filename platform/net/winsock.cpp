/*
 * Offers Windows-style socket calls on top of POSIX ones: arguments are translated, the system
 * call runs, and a failure is stored as a Windows error number for the calling thread. The calls
 * also maintain the socket's record in the table. Receiving, accepting and a send that would block
 * arm the matching flag and call UpdateWatch, which is what lets the next notification be posted.
 * Most data calls also work on a descriptor without a record, while connect and WSAAsyncSelect
 * need one and adopt the descriptor if it has none.
 */
#include "platform/net/winsock.h"

#include "platform/net/net_errors.h"
#include "platform/net/notify_window.h"
#include "platform/net/socket_table.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sr::net::winsock {

namespace {

// Kept per thread, so a failure on one thread does not overwrite the number another is about to
// read.
thread_local int t_lastError = 0;
std::atomic<int> g_startups{0};

// The returned -1 is also INVALID_SOCKET, so socket and accept can return it directly.
int fail(int wsaError) {
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

// Reads errno, so nothing that may change it can come between the failed call and this one.
int failErrno() {
    return fail(WsaErrorFromErrno(errno));
}

// Port and address are copied unswapped because both sides hold network byte order. The family
// field of the argument is not looked at.
sockaddr_in toNative(const SockAddrIn& a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = a.port;
    sa.sin_addr.s_addr = a.address;
    return sa;
}

void fromNative(const sockaddr_in& sa, SockAddrIn* out) {
    if (!out)
        return;
    out->family = kAfInet;
    out->port = sa.sin_port;
    out->address = sa.sin_addr.s_addr;
}

SocketInfo* info(SOCKET s) {
    return FindSocket(s);
}

// Keeps a flag only if the caller set it and the operation allows it; the rest are dropped without
// an error. For recv with flags 6 (peek and don't-route) and allowed 3 (out-of-band and peek), 6 &
// 3 = 2 leaves just MSG_PEEK.
int nativeFlags(int flags, int allowed) {
    int f = 0;
    if (flags & allowed & kMsgOob)
        f |= MSG_OOB;
    if (flags & allowed & kMsgPeek)
        f |= MSG_PEEK;
    if (flags & allowed & kMsgDontRoute)
        f |= MSG_DONTROUTE;
    return f;
}

// On false the outputs may be partly set and must not be used. Timeouts and kSoError are not
// mapped, since getsockopt deals with them first; setting kSoError therefore ends in
// WSAENOPROTOOPT.
bool mapOption(int level, int name, int& nlevel, int& nname) {
    if (level == kSolSocket) {
        nlevel = SOL_SOCKET;
        switch (name) {
        case kSoAcceptConn:
            nname = SO_ACCEPTCONN;
            return true;
        case kSoReuseAddr:
            nname = SO_REUSEADDR;
            return true;
        case kSoKeepAlive:
            nname = SO_KEEPALIVE;
            return true;
        case kSoDontRoute:
            nname = SO_DONTROUTE;
            return true;
        case kSoBroadcast:
            nname = SO_BROADCAST;
            return true;
        case kSoOobInline:
            nname = SO_OOBINLINE;
            return true;
        case kSoSndBuf:
            nname = SO_SNDBUF;
            return true;
        case kSoRcvBuf:
            nname = SO_RCVBUF;
            return true;
        case kSoType:
            nname = SO_TYPE;
            return true;
        default:
            return false;
        }
    }
    if (level == kIpProtoTcp && name == kTcpNoDelay) {
        nlevel = IPPROTO_TCP;
        nname = TCP_NODELAY;
        return true;
    }
    return false;
}

// Receiving re-enables the read notification, as the Windows layer does for every receive call.
void rearmRead(SOCKET s) {
    // After the close notice the flag stays clear, so further receives at the end of the stream do
    // not bring a second FD_CLOSE.
    if (SocketInfo* i = info(s); i && !i->closeReported) {
        i->readArmed = true;
        UpdateWatch(*i);
    }
}

// Called when a send would have blocked, so that FD_WRITE comes once the socket has room again.
void rearmWrite(SOCKET s) {
    if (SocketInfo* i = info(s)) {
        i->writeArmed = true;
        UpdateWatch(*i);
    }
}

} // namespace

// Just counts; the socket calls here do not check that a start has been made.
int WSAStartup() {
    ++g_startups;
    return 0;
}

int WSACleanup() {
    if (g_startups.load() <= 0)
        return fail(WSANOTINITIALISED);
    --g_startups;
    return 0;
}

int StartupCount() {
    return g_startups.load();
}

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

SOCKET socket(int af, int type, int protocol) {
    if (af != kAfInet)
        return fail(WSAEAFNOSUPPORT);
    int ntype = 0;
    if (type == kSockStream)
        ntype = SOCK_STREAM;
    else if (type == kSockDgram)
        ntype = SOCK_DGRAM;
    else
        return fail(WSAESOCKTNOSUPPORT);
    // Both flags are set in the creating call, so the descriptor never exists in blocking or
    // inheritable form.
    int fd = ::socket(AF_INET, ntype | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return failErrno();
    const bool stream = type == kSockStream;
    SocketInfo& i = AddSocket(fd, stream, stream ? SocketState::Idle : SocketState::Datagram);
    i.readArmed = true;
    // A datagram socket can send at once. A stream has to connect first, and CheckReadiness arms
    // it then.
    i.writeArmed = !stream;
    t_lastError = 0;
    return fd;
}

int closesocket(SOCKET s) {
    if (SocketInfo* i = info(s)) {
        // Uses lastWindow and not window, so messages queued before the selection was cancelled go
        // too. Messages and record must be gone before the close, because the system may give the
        // same number to the next socket, which would then receive them.
        if (i->lastWindow)
            i->lastWindow->RemoveMessages(i->lastMessage, s);
        RemoveSocket(s);
    }
    if (::close(s) != 0)
        return failErrno();
    t_lastError = 0;
    return 0;
}

int bind(SOCKET s, const SockAddrIn& address) {
    sockaddr_in sa = toNative(address);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return failErrno();
    t_lastError = 0;
    return 0;
}

int connect(SOCKET s, const SockAddrIn& address) {
    SocketInfo* i = info(s);
    if (!i)
        i = AdoptSocket(s);
    if (!i)
        return fail(WSAENOTSOCK);
    sockaddr_in sa = toNative(address);
    // Connecting a datagram socket only sets its peer and finishes at once: FD_CONNECT is posted
    // here, the call returns 0 and the state stays Datagram.
    if (!i->stream) {
        if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return failErrno();
        PostSocketEvent(*i, FD_CONNECT, 0);
        t_lastError = 0;
        return 0;
    }
    // A Failed socket is not turned away here, so a new attempt reaches the system call.
    if (i->state == SocketState::Connecting)
        return fail(WSAEALREADY);
    if (i->state == SocketState::Connected)
        return fail(WSAEISCONN);
    int r = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    const int e = r == 0 ? 0 : errno;
    // An immediate success is treated as pending: the socket is writable, so the next readiness
    // check finds no error and posts FD_CONNECT, then FD_WRITE. After EINTR the connect carries on
    // in the background, so it belongs here too.
    if (r == 0 || e == EINPROGRESS || e == EINTR) {
        i->state = SocketState::Connecting;
        UpdateWatch(*i);
        return fail(WSAEWOULDBLOCK);
    }
    switch (e) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNRESET:
        // The outcome is known already; it is reported the way a pending connect's would be.
        i->state = SocketState::Failed;
        PostSocketEvent(*i, FD_CONNECT, WsaErrorFromErrno(e));
        UpdateWatch(*i);
        return fail(WSAEWOULDBLOCK);
    // Other errors are returned directly, with the state unchanged and no message posted.
    default:
        return fail(WsaErrorFromErrno(e));
    }
}

int listen(SOCKET s, int backlog) {
    if (::listen(s, backlog) != 0)
        return failErrno();
    if (SocketInfo* i = info(s)) {
        // The state has to be set before UpdateWatch, since acceptArmed counts only for a
        // listening socket.
        i->state = SocketState::Listening;
        i->acceptArmed = true;
        UpdateWatch(*i);
    }
    t_lastError = 0;
    return 0;
}

SOCKET accept(SOCKET s, SockAddrIn* peer) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int fd = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Saved at once, because UpdateWatch may change errno.
    const int e = errno;
    if (SocketInfo* i = info(s)) {
        // Armed again even when accept fails. With two clients waiting, the first FD_ACCEPT leads
        // to one accept, which arms the flag, and the second client then brings its own notice.
        i->acceptArmed = true;
        UpdateWatch(*i);
    }
    if (fd < 0)
        return fail(WsaErrorFromErrno(e));
    // The new record has no window yet, so its armed flags post nothing until WSAAsyncSelect is
    // called for it.
    SocketInfo& n = AddSocket(fd, true, SocketState::Connected);
    n.readArmed = true;
    n.writeArmed = true;
    fromNative(sa, peer);
    t_lastError = 0;
    return fd;
}

int send(SOCKET s, const void* buffer, int length, int flags) {
    if (length < 0)
        return fail(WSAEINVAL);
    // MSG_NOSIGNAL turns a send on a broken connection into EPIPE instead of a signal that would
    // by default end the process.
    ssize_t r = ::send(s, buffer, static_cast<std::size_t>(length),
                       nativeFlags(flags, kMsgOob | kMsgDontRoute) | MSG_NOSIGNAL);
    if (r < 0) {
        const int e = errno;
        // Only a refused send arms FD_WRITE, not a partial one. If 10000 bytes are offered and
        // 8000 taken, the caller has to send the remaining 2000 and meet WSAEWOULDBLOCK before a
        // write notice follows.
        if (e == EAGAIN || e == EWOULDBLOCK)
            rearmWrite(s);
        SocketInfo* i = info(s);
        // Separates sending after the program's own shutdown from a connection broken by the other
        // side; both arrive as EPIPE.
        if (e == EPIPE && i && i->sendShutdown)
            return fail(WSAESHUTDOWN);
        return fail(WsaErrorFromErrno(e));
    }
    t_lastError = 0;
    return static_cast<int>(r);
}

int sendto(SOCKET s, const void* buffer, int length, int flags, const SockAddrIn& to) {
    if (length < 0)
        return fail(WSAEINVAL);
    sockaddr_in sa = toNative(to);
    ssize_t r = ::sendto(s, buffer, static_cast<std::size_t>(length),
                         nativeFlags(flags, kMsgOob | kMsgDontRoute) | MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r < 0) {
        const int e = errno;
        // Same rule as in send: the write notice is armed only when nothing could be queued.
        if (e == EAGAIN || e == EWOULDBLOCK)
            rearmWrite(s);
        return fail(WsaErrorFromErrno(e));
    }
    t_lastError = 0;
    return static_cast<int>(r);
}

int recv(SOCKET s, void* buffer, int length, int flags) {
    if (length < 0)
        return fail(WSAEINVAL);
    ssize_t r = ::recv(s, buffer, static_cast<std::size_t>(length), nativeFlags(flags, kMsgOob | kMsgPeek));
    // Must be saved before rearmRead, which may change errno; the value matters only when r is
    // negative.
    const int e = errno;
    // Runs whatever the result, also for a peek. If 10 bytes wait and 4 are read, the armed flag
    // brings another FD_READ for the other 6. A program that stops receiving gets no more read
    // notices.
    rearmRead(s);
    if (r < 0)
        return fail(WsaErrorFromErrno(e));
    t_lastError = 0;
    return static_cast<int>(r);
}

int recvfrom(SOCKET s, void* buffer, int length, int flags, SockAddrIn* from) {
    if (length < 0)
        return fail(WSAEINVAL);
    sockaddr_in sa{};
    // The system overwrites len with the size of the address it supplied, which is how a missing
    // sender is recognised below.
    socklen_t len = sizeof sa;
    ssize_t r = ::recvfrom(s, buffer, static_cast<std::size_t>(length),
                           nativeFlags(flags, kMsgOob | kMsgPeek), reinterpret_cast<sockaddr*>(&sa), &len);
    const int e = errno;
    rearmRead(s);
    if (r < 0)
        return fail(WsaErrorFromErrno(e));
    if (from) {
        if (len >= sizeof(sockaddr_in) && sa.sin_family == AF_INET)
            fromNative(sa, from);
        else
            *from = SockAddrIn{0, 0, 0}; // a connected stream gives no sender address
    }
    t_lastError = 0;
    return static_cast<int>(r);
}

int shutdown(SOCKET s, int how) {
    // An unknown value becomes -1 and is refused before the system call.
    int nhow = how == kSdReceive ? SHUT_RD : how == kSdSend ? SHUT_WR : how == kSdBoth ? SHUT_RDWR : -1;
    if (nhow < 0)
        return fail(WSAEINVAL);
    if (::shutdown(s, nhow) != 0)
        return failErrno();
    // Remembered so that send can report WSAESHUTDOWN; closing just the receiving side does not
    // affect it.
    if (SocketInfo* i = info(s); i && how != kSdReceive)
        i->sendShutdown = true;
    t_lastError = 0;
    return 0;
}

int getsockopt(SOCKET s, int level, int name, std::int32_t* value) {
    if (!value)
        return fail(WSAEFAULT);
    SocketInfo* i = info(s);
    // The timeouts, in milliseconds, live in the record and are not passed to the kernel, where
    // they would have no effect on a non-blocking descriptor.
    if (level == kSolSocket && (name == kSoRcvTimeo || name == kSoSndTimeo)) {
        if (!i)
            return fail(WSAENOTSOCK);
        *value = name == kSoRcvTimeo ? i->recvTimeoutMs : i->sendTimeoutMs;
        t_lastError = 0;
        return 0;
    }
    // Reading the pending error also clears it in the kernel, so a second query returns no error
    // unless a new one has occurred.
    if (level == kSolSocket && name == kSoError) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return failErrno();
        *value = WsaErrorFromErrno(err);
        t_lastError = 0;
        return 0;
    }
    int nlevel = 0, nname = 0;
    if (!mapOption(level, name, nlevel, nname))
        return fail(WSAENOPROTOOPT);
    int v = 0;
    socklen_t len = sizeof v;
    if (::getsockopt(s, nlevel, nname, &v, &len) != 0)
        return failErrno();
    *value = v;
    t_lastError = 0;
    return 0;
}

int setsockopt(SOCKET s, int level, int name, std::int32_t value) {
    SocketInfo* i = info(s);
    if (level == kSolSocket && (name == kSoRcvTimeo || name == kSoSndTimeo)) {
        if (!i)
            return fail(WSAENOTSOCK);
        (name == kSoRcvTimeo ? i->recvTimeoutMs : i->sendTimeoutMs) = value;
        t_lastError = 0;
        return 0;
    }
    int nlevel = 0, nname = 0;
    // mapOption accepts the type and the listening state for getsockopt, but both are read-only
    // and are refused here.
    if (!mapOption(level, name, nlevel, nname) || name == kSoType || name == kSoAcceptConn)
        return fail(WSAENOPROTOOPT);
    int v = value;
    if (::setsockopt(s, nlevel, nname, &v, sizeof v) != 0)
        return failErrno();
    t_lastError = 0;
    return 0;
}

int ioctlsocket(SOCKET s, std::uint32_t command, std::uint32_t* argument) {
    if (!argument)
        return fail(WSAEFAULT);
    switch (command) {
    case kFionread: {
        int n = 0;
        if (::ioctl(s, FIONREAD, &n) != 0)
            return failErrno();
        *argument = static_cast<std::uint32_t>(n);
        break;
    }
    case kFionbio: {
        SocketInfo* i = info(s);
        if (!i)
            return fail(WSAENOTSOCK);
        // A socket whose notifications are selected stays non-blocking.
        if (*argument == 0 && i->selected())
            return fail(WSAEINVAL);
        // Reads the flags first so that only O_NONBLOCK changes and the others are kept.
        int flags = ::fcntl(s, F_GETFL);
        if (flags < 0)
            return failErrno();
        flags = *argument == 0 ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
        if (::fcntl(s, F_SETFL, flags) != 0)
            return failErrno();
        // An argument of 0 asks for blocking mode, so the record holds the opposite of the
        // argument.
        i->blocking = *argument == 0;
        break;
    }
    case kSiocatmark: {
        int atMark = 0;
        if (::ioctl(s, SIOCATMARK, &atMark) != 0)
            return failErrno();
        *argument = atMark ? 1u : 0u;
        break;
    }
    default:
        return fail(WSAEINVAL);
    }
    t_lastError = 0;
    return 0;
}

int getpeername(SOCKET s, SockAddrIn* address) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return failErrno();
    fromNative(sa, address);
    t_lastError = 0;
    return 0;
}

int getsockname(SOCKET s, SockAddrIn* address) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return failErrno();
    fromNative(sa, address);
    t_lastError = 0;
    return 0;
}

int gethostname(char* name, int length) {
    // A negative length has to be refused before the cast to size_t, which would turn it into a
    // huge size.
    if (!name || length <= 0)
        return fail(WSAEFAULT);
    if (::gethostname(name, static_cast<std::size_t>(length)) != 0)
        return failErrno();
    t_lastError = 0;
    return 0;
}

std::uint32_t inet_addr(const std::string& text) {
    return ::inet_addr(text.c_str());
}

std::string inet_ntoa(std::uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

int WSAAsyncSelect(SOCKET s, NotifyWindow* window, std::uint32_t message, std::int32_t mask) {
    SocketInfo* i = info(s);
    if (!i)
        i = AdoptSocket(s);
    if (!i)
        return fail(WSAENOTSOCK);
    // Replaces the earlier selection and does not add to it: choosing FD_READ and then FD_WRITE
    // leaves only FD_WRITE.
    i->window = window;
    i->message = message;
    i->mask = mask;
    if (i->selected()) {
        // Set only for a real selection, so cancelling keeps the old target for closesocket to
        // clean up.
        i->lastWindow = window;
        i->lastMessage = message;
        int flags = ::fcntl(s, F_GETFL);
        // Readiness handling relies on calls that return at once, so a socket that was switched to
        // blocking is switched back.
        if (flags >= 0 && !(flags & O_NONBLOCK))
            ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
        i->blocking = false;
        // A new selection reports what is already true: data to read, room to send, a close, a
        // connection waiting.
        i->readArmed = true;
        i->closeReported = false;
        // A stream still connecting is left unarmed; CheckReadiness arms it when the connect
        // succeeds.
        i->writeArmed = i->state == SocketState::Connected || i->state == SocketState::Datagram;
        i->acceptArmed = true;
    }
    // Nothing is posted from here. The notifiers enabled now report existing readiness when the
    // event loop next runs; with an empty selection this call turns them off.
    UpdateWatch(*i);
    t_lastError = 0;
    return 0;
}

} // namespace sr::net::winsock
