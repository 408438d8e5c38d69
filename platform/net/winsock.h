#pragma once
// The socket calls the program was written against (IPv4, non-blocking, readiness notified as window
// messages through WSAAsyncSelect), over POSIX sockets. Failures return SOCKET_ERROR (or INVALID_SOCKET)
// and leave a Windows socket error number for WSAGetLastError. Sends never raise SIGPIPE.
// A socket belongs to the thread that selects its notifications; calls for it come from that thread.
#include <cstdint>
#include <string>

namespace sr::net {

class NotifyWindow;

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// Event bits of a notification (low 16 bits of lParam; the error number is in the high 16 bits).
inline constexpr std::int32_t FD_READ = 1;
inline constexpr std::int32_t FD_WRITE = 2;
inline constexpr std::int32_t FD_OOB = 4;
inline constexpr std::int32_t FD_ACCEPT = 8;
inline constexpr std::int32_t FD_CONNECT = 16;
inline constexpr std::int32_t FD_CLOSE = 32;
inline constexpr std::int32_t FD_ALL_EVENTS = 63;

// Windows values of families, types, levels, options, flags and control codes.
inline constexpr int kAfInet = 2;
inline constexpr int kSockStream = 1;
inline constexpr int kSockDgram = 2;
inline constexpr int kSolSocket = 0xFFFF;
inline constexpr int kIpProtoTcp = 6;
inline constexpr int kSoAcceptConn = 0x0002;
inline constexpr int kSoReuseAddr = 0x0004;
inline constexpr int kSoKeepAlive = 0x0008;
inline constexpr int kSoDontRoute = 0x0010;
inline constexpr int kSoBroadcast = 0x0020;
inline constexpr int kSoOobInline = 0x0100;
inline constexpr int kSoSndBuf = 0x1001;
inline constexpr int kSoRcvBuf = 0x1002;
inline constexpr int kSoSndTimeo = 0x1005;
inline constexpr int kSoRcvTimeo = 0x1006;
inline constexpr int kSoError = 0x1007;
inline constexpr int kSoType = 0x1008;
inline constexpr int kTcpNoDelay = 0x0001;
inline constexpr int kMsgOob = 1;
inline constexpr int kMsgPeek = 2;
inline constexpr int kMsgDontRoute = 4;
inline constexpr int kSdReceive = 0;
inline constexpr int kSdSend = 1;
inline constexpr int kSdBoth = 2;
inline constexpr std::uint32_t kFionread = 0x4004667Fu;   // FIONREAD
inline constexpr std::uint32_t kFionbio = 0x8004667Eu;    // FIONBIO
inline constexpr std::uint32_t kSiocatmark = 0x40047307u; // SIOCATMARK
inline constexpr std::uint32_t kInaddrNone = 0xFFFFFFFFu;

// An IPv4 socket address; port and address in network byte order.
struct SockAddrIn {
    std::uint16_t family = 2;
    std::uint16_t port = 0;
    std::uint32_t address = 0;
};

namespace winsock {

int WSAStartup();
int WSACleanup();
int StartupCount(); // how many starts are not yet cleaned up
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const SockAddrIn& address);
// A stream connect always completes through FD_CONNECT: it returns SOCKET_ERROR with WSAEWOULDBLOCK,
// also when the outcome (success or refusal) is known at once.
int connect(SOCKET s, const SockAddrIn& address);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, SockAddrIn* peer);
int send(SOCKET s, const void* buffer, int length, int flags);
int sendto(SOCKET s, const void* buffer, int length, int flags, const SockAddrIn& to);
int recv(SOCKET s, void* buffer, int length, int flags);
int recvfrom(SOCKET s, void* buffer, int length, int flags, SockAddrIn* from);
int shutdown(SOCKET s, int how);
int getsockopt(SOCKET s, int level, int name, std::int32_t* value);
int setsockopt(SOCKET s, int level, int name, std::int32_t value);
int ioctlsocket(SOCKET s, std::uint32_t command, std::uint32_t* argument);
int getpeername(SOCKET s, SockAddrIn* address);
int getsockname(SOCKET s, SockAddrIn* address);
int gethostname(char* name, int length);
// Dotted (or shortened BSD) IPv4 text to an address in network order; kInaddrNone when not an address.
std::uint32_t inet_addr(const std::string& text);
std::string inet_ntoa(std::uint32_t address);
inline std::uint16_t HostToNet16(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
inline std::uint16_t NetToHost16(std::uint16_t v) {
    return HostToNet16(v);
}

// Notifications of the socket go to the window as message `message` with wParam = the socket and
// lParam = event | error << 16. Mask 0 (or message 0) stops them. Readiness already present is reported.
int WSAAsyncSelect(SOCKET s, NotifyWindow* window, std::uint32_t message, std::int32_t mask);

} // namespace winsock

} // namespace sr::net
