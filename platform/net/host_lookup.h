#pragma once
// Asynchronous host-name lookup (IPv4) with cancellable requests, and the blocking lookup used where
// the design allows one. Names under ".invalid" never resolve and "localhost" names are the loopback
// address, without asking the name service (RFC 6761).
#include <cstdint>
#include <string>
#include <vector>

namespace sr::net {

class NotifyWindow;

// Starts resolving `name` on a worker thread. When it finishes, (message, request handle, error << 16)
// is posted to the window; the addresses are then fetched with TakeHostAddresses. Returns the request
// handle (never 0), or 0 with the error left for WSAGetLastError.
std::int32_t WSAAsyncGetHostByName(NotifyWindow& window, std::uint32_t message, const std::string& name);
// Cancels a request: no message is posted for it any more and a queued one is removed. 0 or SOCKET_ERROR.
int WSACancelAsyncRequest(std::int32_t handle);
// The addresses (network order) of a finished request, once; the request is forgotten afterwards.
bool TakeHostAddresses(std::int32_t handle, std::vector<std::uint32_t>& addresses);
// Resolves at once on the calling thread. Returns 0 or a Windows socket error number.
int ResolveHostBlocking(const std::string& name, std::vector<std::uint32_t>& addresses);

} // namespace sr::net
