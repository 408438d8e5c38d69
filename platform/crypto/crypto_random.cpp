/*
 * Fills buffers from OpenSSL's random generator, turns the library's error queue into text, and
 * checks that the generator and the digests in crypto_hash work.
 */
#include "platform/crypto/crypto_random.h"

#include "platform/crypto/crypto_hash.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace sr::platform::crypto {

bool RandomBytes(uint8_t* out, size_t count) {
    while (count > 0) {
        // RAND_bytes takes an int count, so a request above INT_MAX is filled in several pieces.
        const int chunk = count > INT_MAX ? INT_MAX : static_cast<int>(count);
        if (RAND_bytes(out, chunk) != 1)
            return false;
        out += chunk;
        count -= static_cast<size_t>(chunk);
    }
    return true;
}

std::string LastErrorText() {
    std::string text;
    unsigned long code = 0;
    // ERR_get_error removes the oldest entry each time, so the loop empties this thread's queue
    // and joins the texts oldest first.
    while ((code = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        if (!text.empty())
            text += "; ";
        text += buf;
    }
    return text;
}

bool Init(std::string& failedCall, std::string& message) {
    if (RAND_status() != 1) {
        failedCall = "RAND_status";
        message = LastErrorText();
        if (message.empty())
            message = "The random source is not seeded";
        return false;
    }
    // Every digest the layer offers must be present in the loaded provider.
    for (Digest d : {Digest::Sha1, Digest::Sha224, Digest::Sha256, Digest::Sha384, Digest::Sha512}) {
        uint8_t out[64];
        // An empty message still exercises start and finish, and HashAdd does not touch the null
        // data when the size is 0.
        if (!HashOneShot(d, nullptr, 0, out)) {
            failedCall = "EVP_DigestInit_ex";
            message = LastErrorText();
            return false;
        }
    }
    return true;
}

} // namespace sr::platform::crypto
