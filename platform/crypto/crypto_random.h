#pragma once
// The process's cryptographic random source and its readiness check. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sr::platform::crypto {

// Fills count bytes from the system's cryptographic generator; false only when the generator failed.
bool RandomBytes(uint8_t* out, size_t count);

// Checks once that the library's algorithms and its random generator are usable. On failure failedCall names
// the step that failed and message holds the library's text.
bool Init(std::string& failedCall, std::string& message);

// The library's last error text (and clears its error queue); empty when it has none.
std::string LastErrorText();

} // namespace sr::platform::crypto
