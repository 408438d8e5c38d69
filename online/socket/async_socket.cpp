/*
 * Wraps one Winsock IPv4 socket and turns the window messages that WSAAsyncSelect posts into calls
 * on the event object. Create and Attach take a handle, then a slot at the notification owner,
 * then select the events; pvReleaseSocket undoes these steps. Messages enter through
 * frNotifySocketEvent and frNotifyResolveDone, which first hand out the events a blocking wait
 * kept back and then process the new one. Connect starts at once for a numeric address and
 * otherwise continues in pvFinishResolve when the name is resolved. The members share m_lastError,
 * so read it before the next call overwrites it.
 */
#include "online/socket/async_socket.h"

#include "online/socket/notify_owner.h"
#include "platform/net/host_lookup.h"
#include "platform/net/net_errors.h"
#include "platform/net/winsock.h"

#include <chrono>

namespace sr::online {

namespace ws = net::winsock;

cAsyncSocket::cAsyncSocket() : m_owner(NotifyOwner::Join()) {}

// An exception leaving a destructor would end the program, so whatever the clean-up throws is
// swallowed. Both steps run here in the body because m_owner, which pvReleaseSocket needs, is
// still held at this point.
cAsyncSocket::~cAsyncSocket() {
    try {
        pvCancelResolve();
        pvReleaseSocket();
    } catch (...) {
    }
}

// The clock's starting point is arbitrary, so a single value means nothing; subtract two of them.
// A change of the system time does not disturb the difference.
double cAsyncSocket::pvSecondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SocketErrorRecord cAsyncSocket::LastError() const {
    SocketErrorRecord r;
    r.Number = m_lastError;
    r.Description = GetErrorDescription(m_lastError);
    r.Source = QStringLiteral("cAsyncSocket");
    return r;
}

// A return of 0 is either the option's real value or a failure, and LastError tells the two apart.
// Success also resets m_lastError, so an error that is still needed must be saved before the call.
std::int32_t cAsyncSocket::SockOpt(std::int32_t optionName, std::int32_t level) {
    std::int32_t value = 0;
    const int r = ws::getsockopt(m_socket, level, optionName, &value);
    m_lastError = r == 0 ? 0 : ws::WSAGetLastError();
    return r == 0 ? value : 0;
}

void cAsyncSocket::SetSockOpt(std::int32_t optionName, std::int32_t value, std::int32_t level) {
    const int r = ws::setsockopt(m_socket, level, optionName, value);
    m_lastError = r == 0 ? 0 : ws::WSAGetLastError();
}

std::int32_t cAsyncSocket::AvailableBytes() {
    std::int32_t count = 0;
    if (!IOCtl(net::kFionread, count))
        return -1;
    return count;
}

// The type is asked from the system instead of being remembered, because a handle taken over by
// Attach arrives without one.
std::int32_t cAsyncSocket::pvSocketType() {
    return SockOpt(net::kSoType);
}

// The order of the steps matters: the slot has to exist before AsyncSelect, since the message
// number is kMsgSocketBase plus the slot, and the events are selected before Bind. A failure after
// the handle was made goes through pvReleaseSocket, which leaves the object closed and ready for
// another Create.
bool cAsyncSocket::Create(std::int32_t socketPort, std::int32_t socketType, std::int32_t eventMask,
                          const QString& socketAddress, std::int32_t socketProtocol) {
    try {
        if (m_socket != -1) {
            m_lastError = kErrAlready;
            return false;
        }
        if (!m_owner->frNotifyWindow()) {
            m_lastError = kErrNotInitialised;
            return false;
        }
        const net::SOCKET s = ws::socket(net::kAfInet, socketType, socketProtocol);
        if (s == net::INVALID_SOCKET) {
            m_lastError = ws::WSAGetLastError();
            return false;
        }
        m_socket = s;
        if (!m_owner->frAddSocket(this, m_slot)) {
            m_lastError = kErrTableFull;
            pvReleaseSocket();
            return false;
        }
        if (!AsyncSelect(eventMask)) {
            pvReleaseSocket();
            return false;
        }
        // With neither address nor port the socket stays unbound, and the system chooses a local
        // port when it first connects or sends.
        if (!socketAddress.isEmpty() || socketPort != 0) {
            if (!Bind(socketAddress, socketPort)) {
                pvReleaseSocket();
                return false;
            }
        }
        m_lastError = 0;
        return true;
    } catch (...) {
        return false;
    }
}

// Calling this on a closed object does nothing. The error code is saved around the work so that a
// failing Create can set its reason first and still report it afterwards. An event mask of 0 stops
// further notifications before the slot is given up.
void cAsyncSocket::pvReleaseSocket() {
    if (m_socket == -1)
        return;
    const int saved = m_lastError;
    if (m_owner->frNotifyWindow())
        ws::WSAAsyncSelect(m_socket, m_owner->frNotifyWindow(), 0, 0);
    m_owner->frRemoveSocket(this, m_slot);
    const net::SOCKET s = m_socket;
    // Cleared before closesocket, so that the object already counts as closed and messages still
    // queued for the old handle fail the comparison in pvDispatchSocketEvent.
    m_socket = -1;
    ws::closesocket(s);
    m_lastError = saved;
}

// Zeroing the handle also makes frNotifyResolveDone refuse a completion message that was already
// queued when the request was cancelled.
void cAsyncSocket::pvCancelResolve() {
    if (m_resolveHandle != 0) {
        net::WSACancelAsyncRequest(m_resolveHandle);
        m_resolveHandle = 0;
    }
}

bool cAsyncSocket::Attach(std::int32_t socketHandle, std::int32_t eventMask) {
    try {
        if (m_socket != -1) {
            m_lastError = kErrAlready;
            return false;
        }
        m_socket = socketHandle;
        if (!m_owner->frAddSocket(this, m_slot)) {
            // The handle goes back to the caller here, who must still close it. If AsyncSelect
            // fails further down, the object keeps the handle instead; Accept relies on this
            // difference.
            m_socket = -1;
            m_lastError = kErrTableFull;
            return false;
        }
        return AsyncSelect(eventMask);
    } catch (...) {
        return false;
    }
}

// Hands ownership of the handle to the caller without closing it. The result is -1 when the object
// had no socket.
std::int32_t cAsyncSocket::Detach() {
    m_lastError = 0;
    const std::int32_t handle = m_socket;
    m_owner->frRemoveSocket(this, m_slot);
    m_socket = -1;
    return handle;
}

// Each call replaces the event mask chosen before. WSAAsyncSelect also makes the socket
// non-blocking, which is why connecting, sending and receiving can end with kErrWouldBlock.
bool cAsyncSocket::AsyncSelect(std::int32_t eventMask) {
    if (ws::WSAAsyncSelect(m_socket, m_owner->frNotifyWindow(), pvMessage(), eventMask) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    m_lastError = 0;
    return true;
}

void cAsyncSocket::pvReadSockAddr(const net::SockAddrIn& addr, QString& address, std::int32_t& port) {
    address = QString::fromStdString(ws::inet_ntoa(addr.address));
    port = ws::NetToHost16(addr.port);
}

// Fills out from a dotted address, or from a host name when allowLookup is set; that lookup blocks
// the thread. An empty address is accepted and leaves the default in place, as Bind needs when
// just a port is given.
bool cAsyncSocket::pvMakeSockAddr(const QString& address, std::int32_t port, bool allowLookup,
                                  net::SockAddrIn& out) {
    out = net::SockAddrIn{};
    out.family = net::kAfInet;
    if (!address.isEmpty()) {
        const std::string text = address.toStdString();
        std::uint32_t a = ws::inet_addr(text);
        if (a == net::kInaddrNone && allowLookup) {
            std::vector<std::uint32_t> found;
            if (net::ResolveHostBlocking(text, found) == 0 && !found.empty())
                a = found.front();
        }
        if (a == net::kInaddrNone) {
            m_lastError = kErrInvalid;
            return false;
        }
        out.address = a;
    }
    out.port = ws::HostToNet16(static_cast<std::uint16_t>(port));
    return true;
}

// True means that the attempt has begun, not that a connection exists; the outcome comes later as
// OnConnect or OnError. The local reference keeps a shared object alive until the return.
bool cAsyncSocket::Connect(const QString& hostAddress, std::int32_t hostPort) {
    auto keep = weak_from_this().lock();
    try {
        if (m_socket == -1)
            Create();
        if (m_socket == -1)
            return false; // no socket could be made: Create left its error
        net::SockAddrIn addr;
        // Lookup is off, so a host name fails this test and takes the asynchronous path below
        // instead of blocking. The kErrInvalid it leaves behind is overwritten there.
        if (pvMakeSockAddr(hostAddress, hostPort, false, addr)) {
            if (pvSocketType() == net::kSockStream) {
                if (ws::connect(m_socket, addr) == 0) {
                    // Posted rather than raised, so that OnConnect runs after Connect has
                    // returned, just as it does for a connection that takes time.
                    PostEvent(kFdConnect, false);
                    m_lastError = 0;
                    return true;
                }
                m_lastError = ws::WSAGetLastError();
                if (m_lastError == kErrWouldBlock) {
                    m_lastError = 0;
                    return true;
                }
                return false;
            }
            // A datagram socket has no handshake to wait for; the event is posted so that handlers
            // see the same sequence for both types.
            PostEvent(kFdConnect, false);
            m_lastError = 0;
            return true;
        }
        // There is room for one resolution handle, so an earlier request must be cancelled before
        // its handle is overwritten. The port is stored because the resolution yields addresses
        // alone.
        pvCancelResolve();
        m_resolvePort = hostPort;
        m_resolveHandle = net::WSAAsyncGetHostByName(*m_owner->frNotifyWindow(), kMsgResolveDone,
                                                     hostAddress.toStdString());
        if (m_resolveHandle == 0) {
            m_lastError = ws::WSAGetLastError();
            return false;
        }
        m_lastError = 0;
        return true;
    } catch (...) {
        return false;
    }
}

void cAsyncSocket::pvFinishResolve(std::intptr_t wParam, std::intptr_t lParam) {
    const std::int32_t error = static_cast<std::int32_t>((lParam >> 16) & 0xFFFF);
    m_lastError = error;
    std::vector<std::uint32_t> addresses;
    net::TakeHostAddresses(static_cast<std::int32_t>(wParam), addresses);
    // Cleared before any handler runs, so that a handler may call Connect again and its new handle
    // is not wiped out afterwards.
    m_resolveHandle = 0;
    if (error != 0 || addresses.empty()) {
        if (error == 0)
            m_lastError = net::WSANO_DATA;
        raiseError(m_lastError, kFdResolve);
        return;
    }
    net::SockAddrIn addr;
    addr.address = addresses.front();
    addr.port = ws::HostToNet16(static_cast<std::uint16_t>(m_resolvePort));
    m_lastError = 0;
    QString ip = QString::fromStdString(ws::inet_ntoa(addr.address));
    // OnResolve may close the socket, hence the test that follows. The connection uses addr, so
    // changing the text in the handler does not redirect it.
    raiseResolve(ip);
    if (m_socket == -1) {
        m_lastError = kErrInterrupted;
        return;
    }
    if (pvSocketType() == net::kSockStream) {
        if (ws::connect(m_socket, addr) == 0) {
            PostEvent(kFdConnect, false);
            return;
        }
        m_lastError = ws::WSAGetLastError();
        if (m_lastError == kErrWouldBlock)
            return;
        raiseError(m_lastError, kFdConnect);
        return;
    }
    PostEvent(kFdConnect, false);
}

// The low word of lParam is the event and the high word the error: 0x274D0010 is event 0x0010 with
// error 10061, a refused connection. An error raises OnError alone, without BeforeNotify or
// AfterNotify. The switch compares whole values, so a combination of several events matches no
// case.
void cAsyncSocket::pvDispatchSocketEvent(std::intptr_t wParam, std::intptr_t lParam) {
    if (wParam != m_socket)
        return; // a stale message of an earlier socket
    const std::int32_t event = static_cast<std::int32_t>(lParam & 0xFFFF);
    const std::int32_t error = static_cast<std::int32_t>((lParam >> 16) & 0xFFFF);
    m_lastError = error;
    if (error != 0) {
        raiseError(error, event);
        return;
    }
    bool cancel = false;
    raiseBeforeNotify(event, cancel);
    if (cancel)
        return;
    switch (event) {
    case kFdRead: {
        std::int32_t count = 0;
        // Data announced earlier may have been read in the meantime; with a count of 0 OnReceive
        // is left out, while AfterNotify still comes.
        if (!IOCtl(net::kFionread, count)) {
            raiseError(m_lastError, kFdRead);
            if (m_socket == -1)
                return;
        }
        if (count > 0)
            raiseReceive();
        break;
    }
    case kFdWrite:
        raiseSend();
        break;
    case kFdAccept:
        raiseAccept();
        break;
    case kFdConnect:
        raiseConnect();
        break;
    case kFdClose:
        raiseClose();
        break;
    // No count is asked for here, so OnReceive is raised even when nothing can be read.
    case kFdReceiveNoCount:
        raiseReceive();
        break;
    default:
        break;
    }
    raiseAfterNotify(event);
}

// With immediate set the handlers run inside this call; otherwise the event travels through the
// message queue, and it is dropped when the object has no slot or there is no window.
void cAsyncSocket::PostEvent(std::int32_t eventMask, bool immediate) {
    auto keep = weak_from_this().lock();
    if (immediate) {
        pvDispatchSocketEvent(m_socket, eventMask);
        return;
    }
    if (m_slot != -1 && m_owner->frNotifyWindow())
        m_owner->frNotifyWindow()->PostMessage(pvMessage(), m_socket, eventMask);
}

// Returns false for a message that is not this socket's. The test for -1 is needed because
// SyncWaitForEvent posts a message with that value, which would otherwise match a closed object.
// The caller must hold a reference, since a handler may drop the last one.
bool cAsyncSocket::frNotifySocketEvent(std::intptr_t wParam, std::intptr_t lParam) {
    if (wParam != m_socket || m_socket == -1)
        return false;
    // Events kept back by a blocking wait are older than this message, so they are handed out
    // first. A handler may close the socket meanwhile, which pvDispatchSocketEvent notices by
    // comparing the handle again.
    SyncProcessMsgQueue();
    pvDispatchSocketEvent(wParam, lParam);
    return true;
}

bool cAsyncSocket::frNotifyResolveDone(std::intptr_t wParam, std::intptr_t lParam) {
    if (m_resolveHandle == 0 || wParam != m_resolveHandle)
        return false;
    SyncProcessMsgQueue();
    pvFinishResolve(wParam, lParam);
    return true;
}

// Uses the object passed in, or makes one when the pointer is empty. Success depends on the
// adoption alone: if the peer's name cannot be read, the address comes back empty and the port 0.
bool cAsyncSocket::Accept(std::shared_ptr<cAsyncSocket>& connectedSocket, QString& socketAddress,
                          std::int32_t& socketPort) {
    try {
        const net::SOCKET s = ws::accept(m_socket, nullptr);
        if (s == net::INVALID_SOCKET) {
            m_lastError = ws::WSAGetLastError();
            return false;
        }
        if (!connectedSocket)
            connectedSocket = std::make_shared<cAsyncSocket>();
        if (connectedSocket->Attach(s, kFdAllEvents)) {
            m_lastError = 0;
            if (!connectedSocket->GetPeerName(socketAddress, socketPort)) {
                socketAddress.clear();
                socketPort = 0;
            }
            return true;
        }
        m_lastError = connectedSocket->LastError().Number;
        // A full table or an object that already has a socket leaves the new handle without an
        // owner. After a failed AsyncSelect the object still holds it and will close it itself.
        if (connectedSocket->SocketHandle() != s)
            ws::closesocket(s); // not adopted: do not leave the connection open
        return false;
    } catch (...) {
        return false;
    }
}

// Raises no OnClose. The shutdown result is ignored because an unconnected socket refuses it and
// has to be closed all the same. A pending resolution is cancelled even when there is no socket.
void cAsyncSocket::Close_() {
    pvCancelResolve();
    if (m_socket != -1) {
        const int saved = m_lastError;
        ws::shutdown(m_socket, net::kSdSend);
        m_lastError = saved;
        pvReleaseSocket();
    }
}

// Lookup is allowed, so a host name given as the local address blocks the thread until it is
// resolved.
bool cAsyncSocket::Bind(const QString& socketAddress, std::int32_t socketPort) {
    net::SockAddrIn addr;
    if (!pvMakeSockAddr(socketAddress, socketPort, true, addr))
        return false;
    if (ws::bind(m_socket, addr) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    m_lastError = 0;
    return true;
}

bool cAsyncSocket::Listen(std::int32_t connectionBacklog) {
    if (ws::listen(m_socket, connectionBacklog) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    m_lastError = 0;
    return true;
}

// The argument goes in and comes out; on failure it keeps the caller's value.
bool cAsyncSocket::IOCtl(std::uint32_t command, std::int32_t& argument) {
    std::uint32_t arg = static_cast<std::uint32_t>(argument);
    if (ws::ioctlsocket(m_socket, command, &arg) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    argument = static_cast<std::int32_t>(arg);
    m_lastError = 0;
    return true;
}

bool cAsyncSocket::ShutDown(std::int32_t how) {
    if (ws::shutdown(m_socket, how) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    m_lastError = 0;
    return true;
}

bool cAsyncSocket::GetPeerName(QString& peerAddress, std::int32_t& peerPort) {
    net::SockAddrIn addr;
    if (ws::getpeername(m_socket, &addr) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    pvReadSockAddr(addr, peerAddress, peerPort);
    m_lastError = 0;
    return true;
}

bool cAsyncSocket::GetSockName(QString& socketAddress, std::int32_t& socketPort) {
    net::SockAddrIn addr;
    if (ws::getsockname(m_socket, &addr) != 0) {
        m_lastError = ws::WSAGetLastError();
        return false;
    }
    pvReadSockAddr(addr, socketAddress, socketPort);
    m_lastError = 0;
    return true;
}

// Codes without a system text are looked up among the WinHTTP messages; a code known to neither
// gives an empty string. System messages end with a line break, which is cut off.
QString cAsyncSocket::GetErrorDescription(std::int32_t errorCode) const {
    const auto code = static_cast<std::uint32_t>(errorCode);
    std::string text = net::SystemErrorText(code);
    if (text.empty())
        text = net::WinHttpErrorText(code);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return QString::fromStdString(text);
}

} // namespace sr::online
