/*
 * Moves bytes and text through a socket and gathers the local host's addresses and routes. The
 * text calls convert and leave the transfer to the array calls; Receive and ReceiveArray both go
 * through pvReceiveRaw, which makes the socket call and sets m_lastError. An empty or null host
 * address selects plain send or recv, a given one sendto or recvfrom. Send, Receive, the array
 * calls and GetLocalHost turn an exception into -1 or false instead of letting it out.
 */
#include "online/socket/async_socket.h"

#include "platform/net/host_lookup.h"
#include "platform/net/ip_config.h"
#include "platform/net/winsock.h"

namespace sr::online {

namespace ws = net::winsock;

// Makes a single send call, which may take fewer bytes than length, so the caller has to compare
// the result with length and send the rest itself. SendArray has that loop built in.
std::int32_t cAsyncSocket::Send(const void* buffer, std::int32_t length, const QString& hostAddress,
                                std::int32_t hostPort, std::int32_t flags) {
    try {
        net::SockAddrIn to;
        const bool toAddress = !hostAddress.isEmpty();
        // The address is built before the socket is used, so a host that can't be turned into one
        // fails with kErrInvalid and nothing is sent.
        if (toAddress && !pvMakeSockAddr(hostAddress, hostPort, true, to)) {
            m_lastError = kErrInvalid;
            return -1;
        }
        // Records the size asked for, not the number of bytes the socket took; that number is only
        // in the result.
        m_lastSendSize = length;
        const int r = toAddress ? ws::sendto(m_socket, buffer, length, flags, to)
                                : ws::send(m_socket, buffer, length, flags);
        m_lastError = r == net::SOCKET_ERROR ? ws::WSAGetLastError() : 0;
        return r;
    } catch (...) {
        return -1;
    }
}

// Repeats the send until the whole buffer is taken. With 10 bytes and a first call that takes 6,
// the second pass offers 4 bytes from offset 6, and sent reaches 10.
bool cAsyncSocket::SendArray(const ByteArray& buffer, const QString& hostAddress, std::int32_t hostPort,
                             std::int32_t flags) {
    try {
        net::SockAddrIn to;
        const bool toAddress = !hostAddress.isEmpty();
        if (toAddress && !pvMakeSockAddr(hostAddress, hostPort, true, to)) {
            m_lastError = kErrInvalid;
            return false;
        }
        std::size_t sent = 0;
        for (;;) {
            const auto rest = static_cast<int>(buffer.size() - sent);
            // An empty buffer still makes one call, with a null pointer and length 0; a result of
            // 0 then meets sent >= size and the method returns true.
            const void* from = buffer.empty() ? nullptr : buffer.data() + sent;
            const int r = toAddress ? ws::sendto(m_socket, from, rest, flags, to)
                                    : ws::send(m_socket, from, rest, flags);
            // Would-block counts as a failure here like any other error: the loop doesn't wait for
            // room in the send buffer.
            if (r < 0) {
                m_lastError = ws::WSAGetLastError();
                return false;
            }
            sent += static_cast<std::size_t>(r);
            if (sent >= buffer.size()) {
                m_lastError = 0;
                return true;
            }
        }
    } catch (...) {
        return false;
    }
}

bool cAsyncSocket::SendText(const QString& text, const QString& hostAddress, std::int32_t hostPort,
                            std::int32_t codePage) {
    return SendArray(ToTextArray(text, codePage), hostAddress, hostPort, 0);
}

// Without hostAddress the sender is not asked for, and hostPort stays untouched even when it is
// given. Exceptions pass through to the callers, which catch them.
std::int32_t cAsyncSocket::pvReceiveRaw(void* buffer, std::int32_t length, QString* hostAddress,
                                        std::int32_t* hostPort, std::int32_t flags) {
    if (!hostAddress) {
        const int r = ws::recv(m_socket, buffer, length, flags);
        m_lastError = r == net::SOCKET_ERROR ? ws::WSAGetLastError() : 0;
        return r;
    }
    // The family starts at 0 so that the test after the call can tell whether a sender address was
    // filled in. If not, as can happen on a connected stream, the caller's address and port keep
    // their values.
    net::SockAddrIn from{0, 0, 0};
    const int r = ws::recvfrom(m_socket, buffer, length, flags, &from);
    if (r == net::SOCKET_ERROR) {
        m_lastError = ws::WSAGetLastError();
        return r;
    }
    m_lastError = 0;
    if (from.family != 0) {
        std::int32_t port = 0;
        pvReadSockAddr(from, *hostAddress, port);
        if (hostPort)
            *hostPort = port;
    }
    return r;
}

std::int32_t cAsyncSocket::Receive(void* buffer, std::int32_t length, QString* hostAddress,
                                   std::int32_t* hostPort, std::int32_t flags) {
    try {
        return pvReceiveRaw(buffer, length, hostAddress, hostPort, flags);
    } catch (...) {
        return -1;
    }
}

// Reads what AvailableBytes reports at the start; data arriving later is left for another call.
// True with an empty buffer means that nothing was waiting.
bool cAsyncSocket::ReceiveArray(ByteArray& buffer, QString* hostAddress, std::int32_t* hostPort,
                                std::int32_t flags) {
    try {
        const std::int32_t count = AvailableBytes();
        if (count <= 0) {
            buffer.clear();
            m_lastError = 0;
            return true;
        }
        const bool stream = pvSocketType() == net::kSockStream;
        buffer.assign(static_cast<std::size_t>(count), 0);
        std::int32_t received = 0;
        QString from;
        std::int32_t fromPort = 0;
        bool gotAddress = false;
        for (;;) {
            // The sender goes into locals first, so the caller's address and port change only when
            // the whole receive succeeds.
            QString* addr = hostAddress ? &from : nullptr;
            const std::int32_t r =
                pvReceiveRaw(buffer.data() + received, count - received, addr, &fromPort, flags);
            // The buffer was sized for count bytes, so it is cut back to those really received
            // before the failure is reported.
            if (r < 0) {
                buffer.resize(static_cast<std::size_t>(received));
                return false;
            }
            if (addr && !from.isEmpty())
                gotAddress = true;
            // A stream may deliver the count in pieces: with 1000 bytes expected and 600 read, the
            // next pass asks for 400 at offset 600. A datagram socket leaves after one read, which
            // keeps message boundaries, and a stream read of 0 ends the loop too.
            if (stream && r > 0) {
                received += r;
                if (received < count)
                    continue;
                break;
            }
            received += r;
            buffer.resize(static_cast<std::size_t>(received));
            break;
        }
        if (hostAddress && gotAddress) {
            *hostAddress = from;
            if (hostPort)
                *hostPort = fromPort;
        }
        m_lastError = 0;
        return true;
    } catch (...) {
        return false;
    }
}

// A failed receive gives a null string, so the reason has to be read from the last error.
QString cAsyncSocket::ReceiveText(QString* hostAddress, std::int32_t* hostPort, std::int32_t codePage) {
    ByteArray bytes;
    if (!ReceiveArray(bytes, hostAddress, hostPort, 0))
        return QString();
    return FromTextArray(bytes, codePage);
}

bool cAsyncSocket::GetLocalHost(QString& hostName, QString& hostAddress,
                                std::vector<AdapterInfoEntry>* adaptersInfo,
                                std::vector<ForwardEntry>* forwardTable) {
    try {
        // One byte more than the length passed on, and zeroed, so the name is terminated even when
        // it fills all 255.
        char name[256] = {};
        if (ws::gethostname(name, 255) != 0) {
            m_lastError = ws::WSAGetLastError();
            return false;
        }
        hostName = QString::fromUtf8(name);
        net::SockAddrIn addr;
        if (pvMakeSockAddr(hostName, 0, true, addr))
            hostAddress = QString::fromStdString(ws::inet_ntoa(addr.address));
        else
            hostAddress = QStringLiteral("255.255.255.255");
        auto dotted = [](std::uint32_t a) { return QString::fromStdString(ws::inet_ntoa(a)); };
        if (adaptersInfo) {
            adaptersInfo->clear();
            std::vector<net::IpAdapterInfo> adapters;
            if (const int e = net::GetAdaptersInfo(adapters); e != 0)
                m_lastError = e;
            for (const auto& a : adapters) {
                std::vector<QString> gateways;
                for (std::uint32_t g : a.gateways)
                    if (dotted(g) != QLatin1String("0.0.0.0"))
                        gateways.push_back(dotted(g));
                for (const auto& am : a.addresses) {
                    if (dotted(am.address) == QLatin1String("0.0.0.0"))
                        continue;
                    AdapterInfoEntry e;
                    e.IpAddress = dotted(am.address);
                    e.IpMask = dotted(am.mask);
                    e.Gateways = gateways;
                    e.AdapterName = QString::fromStdString(a.name);
                    e.Description = QString::fromStdString(a.description);
                    e.Index = a.index;
                    e.Type = a.type;
                    adaptersInfo->push_back(e);
                }
            }
        }
        if (forwardTable) {
            forwardTable->clear();
            std::vector<net::IpForwardRow> rows;
            if (const int e = net::GetIpForwardTable(rows); e != 0)
                m_lastError = e;
            for (const auto& r : rows) {
                ForwardEntry e;
                e.Destination = dotted(r.destination);
                e.Mask = dotted(r.mask);
                e.NextHop = dotted(r.nextHop);
                e.InterfaceIndex = r.interfaceIndex;
                e.Type = r.type;
                e.Metric1 = r.metric1;
                forwardTable->push_back(e);
            }
        }
        m_lastError = 0;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace sr::online
