#pragma once
// The engine's byte string: zero-based, empty when unset.
#include <cstdint>
#include <vector>

namespace sr::tls {

using Bytes = std::vector<uint8_t>;

} // namespace sr::tls
