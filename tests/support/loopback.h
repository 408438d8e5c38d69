#pragma once
// Ports on 127.0.0.1 for peers that the tests and benchmarks start themselves.

namespace sr::test {

// A TCP port on 127.0.0.1 that was free a moment ago (bound and released).
int FreeLoopbackPort();
// Whether something accepts TCP connections on 127.0.0.1:port.
bool LoopbackAccepts(int port);

} // namespace sr::test
