/*
 * Turns hex text, ASCII text and data files into Bytes for the TLS tests, and swaps the crypto
 * layer's random source for as long as a guard object lives. The conversions keep no state, but
 * the guard changes one process-wide source, so two guards must not overlap: the first to end
 * removes the source for both.
 */
#pragma once
// Helpers shared by the TLS tests: hex literals, fixtures, and a scripted random source.
#include "tls/crypto_layer.h"
#include "tls/tls_bytes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sr::tls::test {

// Digits pair up across skipped characters: "0A f" gives 0 * 16 + 10 = 0x0A, and the unpaired f is
// dropped.
inline Bytes Hex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue; // spaces and line breaks
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const Bytes& b) {
    std::string s;
    char buf[3];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x", x);
        s += buf;
    }
    return s;
}

inline Bytes Ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Fixture(const std::string& name) {
    std::ifstream in(std::string(SR_SOURCE_DIR) + "/tests/tls/data/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While alive, the engine's random bytes come from the given bytes (repeated), then the system source
// returns.
class ScriptedRandom {
public:
    // The callback holds this, so the object must not move or be copied. Bytes {1, 2, 3} asked for
    // five give 1 2 3 1 2, and the next call goes on with 3.
    explicit ScriptedRandom(Bytes bytes) : m_bytes(std::move(bytes)) {
        CryptoSetRandomSource([this](uint8_t* out, size_t n) {
            for (size_t i = 0; i < n; ++i)
                out[i] = m_bytes.empty() ? 0 : m_bytes[(m_pos++) % m_bytes.size()];
        });
    }
    ~ScriptedRandom() { CryptoSetRandomSource({}); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

private:
    Bytes m_bytes;
    size_t m_pos = 0;
};

} // namespace sr::tls::test
