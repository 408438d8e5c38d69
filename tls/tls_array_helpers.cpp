/*
 * Helpers over byte arrays: hashing chosen by digest size, filling, counting up, reversing and
 * comparing, plus two small checks on host names and algorithm codes. Hashing and comparison rest
 * on the crypto layer, and pvArrayHash turns that layer's false into a raised error. Nothing here
 * keeps state between calls.
 */
#include "tls/tls_array_helpers.h"

#include "tls/crypto_layer.h"
#include "tls/tls_error.h"

#include <algorithm>

namespace sr::tls {

void pvArrayHash(int32_t size, const Bytes& data, Bytes& out) {
    bool ok = false;
    // Holds the wrapper's name for the error text, since the wrappers themselves only report
    // false.
    const char* name = "";
    switch (size) {
    case 20:
        ok = CryptoHashSha1(out, data);
        name = "CryptoHashSha1";
        break;
    case 28:
        ok = CryptoHashSha224(out, data);
        name = "CryptoHashSha224";
        break;
    case 32:
        ok = CryptoHashSha256(out, data);
        name = "CryptoHashSha256";
        break;
    case 48:
        ok = CryptoHashSha384(out, data);
        name = "CryptoHashSha384";
        break;
    case 64:
        ok = CryptoHashSha512(out, data);
        name = "CryptoHashSha512";
        break;
    default:
        pvTlsRaiseError(kTlsErrorNumber, "pvArrayHash",
                        pvTlsFormat("Invalid hash size (%1)", std::to_string(size)));
    }
    if (!ok)
        pvTlsRaiseError(kTlsErrorNumber, "pvArrayHash", pvTlsFormat("Call failed (%1)", name));
}

void pvArrayByte(Bytes& out, std::initializer_list<int> numbers) {
    // An empty list leaves out as it was instead of clearing it.
    if (numbers.size() == 0)
        return;
    out.clear();
    for (int n : numbers)
        out.push_back(static_cast<uint8_t>(n & 0xFF));
}

// Adds one to the big-endian number that ends at index, carrying towards the front: 01 FF becomes
// 02 00, and all FF wraps to zeros. An index past the end means the last byte; a negative one
// changes nothing.
void pvArrayIncrement(Bytes& array, int32_t index) {
    if (array.empty())
        return;
    for (int64_t i = std::min<int64_t>(index, static_cast<int64_t>(array.size()) - 1); i >= 0; --i) {
        if (++array[static_cast<size_t>(i)] != 0)
            return;
    }
}

void pvArrayReverse(Bytes& array, int32_t size) {
    if (size == 0) {
        array.clear();
        return;
    }
    if (array.empty())
        return;
    // The resize comes before the reversal, so added zeros end up in front: 1, 2, 3 with size 4
    // gives 0, 3, 2, 1, and with size 2 gives 2, 1. A negative size keeps the length.
    if (size > 0)
        array.resize(static_cast<size_t>(size));
    std::reverse(array.begin(), array.end());
}

// Gives 0 exactly when the bytes from first up to, not including, end are all zero or the range is
// empty. There is no early exit, so the number of steps does not depend on the contents.
int pvArrayOrBytes(const Bytes& array, int32_t first, int32_t end) {
    const int64_t n = static_cast<int64_t>(array.size());
    const int64_t stop = end < 0 ? n : std::min<int64_t>(end, n);
    int acc = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i < stop; ++i)
        acc |= array[static_cast<size_t>(i)];
    return acc;
}

bool pvArrayEqual(const Bytes& a, const Bytes& b) {
    // The sizes must match first, because the comparison reads a.size() bytes from both arrays.
    return a.size() == b.size() && CryptoConstantTimeEqual(a.data(), b.data(), a.size());
}

bool pvTlsValidHostName(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
}

bool pvCryptoIsSupported(int32_t code) {
    // Bit 0x1000 is masked out first, so both 4 and 0x1004 are refused and other codes pass.
    return (code & ~0x1000) != 4;
}

} // namespace sr::tls
