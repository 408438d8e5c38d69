/*
 * Translates errno and getaddrinfo results into Windows error numbers, and Windows numbers into
 * English texts. The two directions meet in the number: a failed call is mapped once to its
 * Windows value, and SystemErrorText can later turn that value into words. HTTP service numbers
 * have a separate table, because the system table has no entries for them. All of it is stateless
 * switch code, so it can be called from several threads at once, and an unknown number gives a
 * general error or an empty text rather than a failure.
 */
#include "platform/net/net_errors.h"

#include <cerrno>
#include <netdb.h>

namespace sr::net {

// Several errno values share one Windows number, so the mapping cannot be reversed. The caller has
// to pass a saved errno value, since another library call in between may change errno itself.
int WsaErrorFromErrno(int e) {
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    // A descriptor that is not open is reported like one that is not a socket, as Winsock does for
    // a closed socket handle. WSAEBADF is therefore not produced by this mapping.
    case EBADF:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    // The limit of the process and the limit of the whole system are not told apart.
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names have the same value, as on Linux, a second label would be a duplicate case
    // and would not compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK:
        return WSAEWOULDBLOCK;
    // A non-blocking connect that has started gives EINPROGRESS here but WSAEWOULDBLOCK on
    // Windows. WSAEINPROGRESS means something else there, a blocking call still under way, so the
    // similar name must not be used.
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
        return WSAECONNRESET;
    // Winsock has no broken-pipe number, so writing to a connection the peer has closed counts as
    // a reset.
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    // This case, ELOOP and ENAMETOOLONG return literals because the header declares no names for
    // them; systemText knows all three.
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    // A system number rather than a socket one: it is 8, so callers cannot assume that every error
    // lies above 10000.
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    // An unlisted errno still gives a nonzero result, so a failure cannot be taken for success.
    default:
        return WSASYSCALLFAILURE;
    }
}

// errnoValue matters only for EAI_SYSTEM and is ignored otherwise, so callers may pass errno
// without first checking the result. For example, EAI_SYSTEM with ENETDOWN gives 10050, while
// EAI_AGAIN gives 11002 whatever errno holds.
int WsaErrorFromAddrInfo(int gai, int errnoValue) {
    switch (gai) {
    case 0:
        return 0;
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    // Not every platform or feature setting defines this code or the next one, hence the guards.
    // Both say that the name exists without an address of the wanted kind, which keeps them apart
    // from an unknown name.
    case EAI_NODATA:
        return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
#endif
    // The temporary failure keeps its own number, so a caller can tell a lookup worth repeating
    // from a final one.
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    case EAI_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EAI_SYSTEM:
        return WsaErrorFromErrno(errnoValue);
    default:
        return WSANO_RECOVERY;
    }
}

namespace {

// Returns null for an unknown number, which SystemErrorText turns into an empty string. The
// returned texts are literals and stay valid for the whole run. The labels are plain numbers, so a
// new error constant in the header needs its own case here to get a text.
const char* systemText(std::uint32_t code) {
    switch (code) {
    case 0:
        return "The operation completed successfully.";
    case 5:
        return "Access is denied.";
    case 6:
        return "The handle is invalid.";
    case 8:
        return "Not enough memory is available to complete this operation.";
    case 87:
        return "The parameter is incorrect.";
    case 1400:
        return "The window handle is invalid.";
    // 1460 is 0x05B4, the low half of kHresultTimeout, so an expired blocking wait gets this text.
    case 1460:
        return "The operation ended because its time limit ran out.";
    case 10004:
        return "A blocking operation was interrupted.";
    // WsaErrorFromErrno does not return this number; the text serves callers that pass it
    // directly.
    case 10009:
        return "The file handle is not valid.";
    case 10013:
        return "The socket operation was refused by its access permissions.";
    case 10014:
        return "An address passed to a socket call is not valid.";
    case 10022:
        return "An argument passed to a socket call is not valid.";
    case 10024:
        return "Too many sockets are open.";
    case 10035:
        return "The operation on a non-blocking socket could not complete at once.";
    case 10036:
        return "A blocking operation is in progress.";
    case 10037:
        return "An operation is already in progress on this socket.";
    case 10038:
        return "The operation was attempted on something that is not a socket.";
    case 10039:
        return "The socket operation needs a destination address.";
    case 10040:
        return "The message is larger than the socket's buffer or limit.";
    case 10041:
        return "The protocol does not support the socket type.";
    case 10042:
        return "The socket option or level is unknown or not supported.";
    case 10043:
        return "The protocol is not supported or not configured.";
    case 10044:
        return "The socket type is not supported in this address family.";
    case 10045:
        return "The operation is not supported for this type of socket.";
    case 10046:
        return "The protocol family is not supported or not configured.";
    case 10047:
        return "The address family is not supported by the protocol.";
    case 10048:
        return "The socket address (protocol, address and port) is already in use.";
    case 10049:
        return "The requested address is not valid in its context.";
    case 10050:
        return "The network is down.";
    case 10051:
        return "The network cannot be reached.";
    case 10052:
        return "The connection was dropped because of a network reset.";
    case 10053:
        return "The connection was aborted by this computer.";
    case 10054:
        return "The remote host reset the connection.";
    case 10055:
        return "No buffer space is available for the socket operation.";
    case 10056:
        return "The socket is already connected.";
    case 10057:
        return "The socket is not connected.";
    case 10058:
        return "The socket has been shut down in this direction.";
    case 10059:
        return "Too many references to a kernel object.";
    case 10060:
        return "The connection attempt timed out: the remote host did not answer in time.";
    case 10061:
        return "The remote host refused the connection.";
    case 10062:
        return "The name cannot be translated.";
    case 10063:
        return "The name or host name is too long.";
    case 10064:
        return "The remote host is down.";
    case 10065:
        return "There is no route to the remote host.";
    case 10067:
        return "Too many processes are using the socket library.";
    case 10091:
        return "The network subsystem is not ready.";
    case 10092:
        return "The requested socket library version is not supported.";
    case 10093:
        return "The socket library has not been started.";
    case 10101:
        return "The remote host is closing the connection.";
    case 10107:
        return "A system call that should not fail has failed.";
    case 10109:
        return "The class of service is not known.";
    // The four numbers from here on are the resolver errors that WsaErrorFromAddrInfo produces.
    case 11001:
        return "The host name is not known.";
    case 11002:
        return "The host name could not be resolved now; the name server did not answer.";
    case 11003:
        return "The name server failed with an error that cannot be recovered.";
    case 11004:
        return "The name is valid but has no address of the requested type.";
    default:
        return nullptr;
    }
}

// These results lack the 0x8007 prefix, so their low half is no system number and the whole 32-bit
// value is compared.
const char* comText(std::uint32_t code) {
    switch (code) {
    case 0x80004001u:
        return "The requested function is not implemented.";
    case 0x80004003u:
        return "The pointer is not valid.";
    case 0x80004005u:
        return "Unspecified error.";
    default:
        return nullptr;
    }
}

} // namespace

// The upper half picks the table. 11001 fits in 16 bits and is looked up directly; 0x80072AF9 has
// the 0x8007 prefix and its low half is again 11001, so both give the same text. 0x80004005 has
// another prefix and goes to comText.
std::string SystemErrorText(std::uint32_t code) {
    const char* text = nullptr;
    if (code <= 0xFFFFu)
        text = systemText(code);
    else if ((code & 0xFFFF0000u) == 0x80070000u)
        text = systemText(code & 0xFFFFu);
    else
        text = comText(code);
    // The null test is required: a std::string must not be built from a null pointer.
    return text ? text : std::string();
}

// Only the low 16 bits are compared and the upper half is not checked, unlike in SystemErrorText.
// Both 12002 and 0x80072EE2 therefore give the time-out text.
std::string WinHttpErrorText(std::uint32_t code) {
    switch (code & 0xFFFFu) {
    case 12001:
        return "No more handles could be generated.";
    case 12002:
        return "The operation timed out.";
    case 12004:
        return "An internal error occurred.";
    case 12005:
        return "The URL is not valid.";
    case 12006:
        return "The URL does not use a recognised protocol.";
    // A failed name lookup has its own number in this range; the socket numbers such as 11001 are
    // not known here.
    case 12007:
        return "The server name or address could not be resolved.";
    case 12009:
        return "The option is not valid.";
    case 12011:
        return "The option is read-only.";
    case 12012:
        return "The HTTP service is shutting down.";
    case 12015:
        return "The login attempt failed.";
    case 12017:
        return "The operation was cancelled.";
    case 12018:
        return "The handle is of the wrong type for this operation.";
    case 12019:
        return "The handle is in the wrong state for this operation.";
    case 12029:
        return "A connection with the server could not be established.";
    case 12030:
        return "The connection with the server was ended abnormally.";
    case 12031:
        return "The connection with the server was reset.";
    case 12032:
        return "The request must be sent again.";
    // The expiry, name and issuer problems of a certificate have separate numbers, while 12175
    // further down names no particular cause.
    case 12037:
        return "The server's certificate has expired or is not yet valid.";
    case 12038:
        return "The server's certificate name does not match the host name.";
    case 12044:
        return "The server asks for a client certificate.";
    case 12045:
        return "The server's certificate was issued by an authority that is not trusted.";
    case 12150:
        return "The requested header was not found.";
    case 12152:
        return "The server returned a response that is not valid or not recognised.";
    case 12156:
        return "The redirection failed.";
    case 12157:
        return "An error occurred in the secure channel.";
    case 12166:
        return "The proxy script could not be run.";
    case 12167:
        return "The proxy script could not be downloaded.";
    case 12169:
        return "The certificate is not valid.";
    case 12170:
        return "The certificate has been revoked.";
    case 12175:
        return "A security error occurred with the server's certificate.";
    case 12178:
        return "The proxy for the URL could not be found.";
    case 12180:
        return "Proxy detection failed.";
    case 12181:
        return "The server sent a header that is not valid.";
    case 12182:
        return "The server's response headers are too large.";
    case 12183:
        return "A chunk header of the server's response is too large.";
    case 12184:
        return "The response body to discard exceeds the limit.";
    // The result is empty for unknown numbers, so a caller that needs some text has to supply its
    // own.
    default:
        return std::string();
    }
}

} // namespace sr::net
