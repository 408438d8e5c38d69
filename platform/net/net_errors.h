#pragma once
// Windows socket and system error numbers as the network code reports them, the mapping from the
// platform's errno and getaddrinfo codes, and the texts the system shows for them.
#include <cstdint>
#include <string>

namespace sr::net {

// Windows socket error numbers used by the socket layer.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSASYSCALLFAILURE = 10107;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
// The system's time-out code in HRESULT form, left by an expired blocking wait.
inline constexpr std::int32_t kHresultTimeout = static_cast<std::int32_t>(0x800705B4u);

// The Windows socket number for a platform errno value.
int WsaErrorFromErrno(int errnoValue);
// The Windows socket number for a getaddrinfo result (EAI_*); errnoValue is used for EAI_SYSTEM.
int WsaErrorFromAddrInfo(int gaiResult, int errnoValue);

// The system's text for an error number: Windows socket numbers, system numbers, their HRESULT forms
// (0x8007xxxx) and a few COM results. Empty when no table knows the number.
std::string SystemErrorText(std::uint32_t code);
// The HTTP service's text for its numbers (12001 and up); code holds the number in its low 16 bits.
std::string WinHttpErrorText(std::uint32_t code);

} // namespace sr::net
