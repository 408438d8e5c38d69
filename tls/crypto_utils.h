#pragma once
// Small utilities shared by the TLS engine and the online layers.
#include "tls/tls_bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr::tls {

// Standard base64 (RFC 4648). CR and LF are skipped, any other character outside the alphabet counts as 0, an
// incomplete last group is dropped, and one or two trailing "=" shorten the result by one or two bytes.
Bytes FromBase64Array(std::string_view text);

// Reads a numbered list "key|text|key|text..." into an array indexed by key (holes empty). No value when the
// first field is not a number. Keys outside 0 to 65535 are skipped.
std::optional<std::vector<std::optional<std::string>>> SplitOrReindex(std::string_view list,
                                                                      std::string_view delimiter);

int32_t pvLimitRange(int32_t value, int32_t low, int32_t high);

// The running kernel's version as major * 100 + minor (601 for 6.1); 0 when it cannot be read. Cached.
int32_t pvOsVersion();

} // namespace sr::tls
