#pragma once
// Event bits, error numbers and the error record of the asynchronous socket.
#include "platform/net/net_errors.h"
#include "platform/net/notify_window.h"
#include "platform/net/winsock.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace sr::online {

using ByteArray = std::vector<std::uint8_t>;

inline constexpr std::int32_t kFdRead = net::FD_READ;
inline constexpr std::int32_t kFdWrite = net::FD_WRITE;
inline constexpr std::int32_t kFdOob = net::FD_OOB;
inline constexpr std::int32_t kFdAccept = net::FD_ACCEPT;
inline constexpr std::int32_t kFdConnect = net::FD_CONNECT;
inline constexpr std::int32_t kFdClose = net::FD_CLOSE;
inline constexpr std::int32_t kFdAllEvents = net::FD_ALL_EVENTS;
inline constexpr std::int32_t kFdReceiveNoCount = 0x4000; // raises OnReceive without asking the count
inline constexpr std::int32_t kFdResolve = 0x8000;        // name resolution

inline constexpr std::int32_t kErrInterrupted = net::WSAEINTR;             // 10004
inline constexpr std::int32_t kErrInvalid = net::WSAEINVAL;                // 10022
inline constexpr std::int32_t kErrTableFull = net::WSAEMFILE;              // 10024
inline constexpr std::int32_t kErrWouldBlock = net::WSAEWOULDBLOCK;        // 10035
inline constexpr std::int32_t kErrAlready = net::WSAEALREADY;              // 10037
inline constexpr std::int32_t kErrNotConnected = net::WSAENOTCONN;         // 10057
inline constexpr std::int32_t kErrNotInitialised = net::WSANOTINITIALISED; // 10093
inline constexpr std::int32_t kErrTimeout = net::kHresultTimeout;          // 0x800705B4

inline constexpr std::int32_t kCodePageUtf8 = 65001;
inline constexpr std::int32_t kCodePageUtf16 = -1; // no conversion: the text's UTF-16LE code units

inline constexpr std::uint32_t kMsgResolveDone = net::WM_USER + 1; // 1025
inline constexpr std::uint32_t kMsgSocketBase = net::WM_USER + 2;  // 1026 + slot

// The socket's last error as a record.
struct SocketErrorRecord {
    std::int32_t Number = 0;
    QString Source;
    QString Description;
};

// One entry of the adapter list: IP address, mask, gateways, adapter name, description, index, type.
struct AdapterInfoEntry {
    QString IpAddress;
    QString IpMask;
    std::vector<QString> Gateways;
    QString AdapterName;
    QString Description;
    std::uint32_t Index = 0;
    std::uint32_t Type = 0;
};

// One entry of the route list: destination, mask, next hop, interface index, route type, first metric.
struct ForwardEntry {
    QString Destination;
    QString Mask;
    QString NextHop;
    std::uint32_t InterfaceIndex = 0;
    std::uint32_t Type = 0;
    std::uint32_t Metric1 = 0;
};

} // namespace sr::online
