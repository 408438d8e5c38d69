/*
 * Computes digests, HMAC and PBKDF2 through OpenSSL's EVP interface. HashStart points the calling
 * thread's context at a digest, HashAdd feeds it and HashFinish writes the result. HashOneShot and
 * Hmac are built from those three calls, so using either between a caller's own start and finish
 * discards the unfinished digest. Pbkdf2Hmac goes straight to the library and leaves the shared
 * context alone.
 */
#include "platform/crypto/crypto_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace sr::platform::crypto {
namespace {

// Null for a value outside the enum, which HashStart and Pbkdf2Hmac turn into false.
const EVP_MD* MdOf(Digest d) {
    switch (d) {
    case Digest::Sha1:
        return EVP_sha1();
    case Digest::Sha224:
        return EVP_sha224();
    case Digest::Sha256:
        return EVP_sha256();
    case Digest::Sha384:
        return EVP_sha384();
    case Digest::Sha512:
        return EVP_sha512();
    }
    return nullptr;
}

// One context per thread, kept for the thread's life: hashing allocates nothing after the first call.
struct ThreadContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Digest current = Digest::Sha256;
    ~ThreadContext() { EVP_MD_CTX_free(ctx); }
};

ThreadContext& Shared() {
    thread_local ThreadContext tc;
    return tc;
}

} // namespace

size_t DigestSize(Digest d) {
    switch (d) {
    case Digest::Sha1:
        return 20;
    case Digest::Sha224:
        return 28;
    case Digest::Sha256:
        return 32;
    case Digest::Sha384:
        return 48;
    case Digest::Sha512:
        return 64;
    }
    return 0;
}

// SHA-384 and SHA-512 work on 128-byte blocks, the others here on 64; Hmac pads its key to this
// width.
size_t DigestBlockSize(Digest d) {
    return (d == Digest::Sha384 || d == Digest::Sha512) ? 128 : 64;
}

bool HashStart(Digest d) {
    ThreadContext& tc = Shared();
    const EVP_MD* md = MdOf(d);
    if (tc.ctx == nullptr || md == nullptr)
        return false;
    tc.current = d;
    return EVP_DigestInit_ex(tc.ctx, md, nullptr) == 1;
}

// Returns early on empty input, so data may be null when size is 0.
bool HashAdd(const uint8_t* data, size_t size) {
    if (size == 0)
        return true;
    return EVP_DigestUpdate(Shared().ctx, data, size) == 1;
}

bool HashFinish(uint8_t* out) {
    unsigned int len = 0;
    return EVP_DigestFinal_ex(Shared().ctx, out, &len) == 1;
}

bool HashOneShot(Digest d, const uint8_t* data, size_t size, uint8_t* out) {
    return HashStart(d) && HashAdd(data, size) && HashFinish(out);
}

bool Hmac(Digest d, const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, uint8_t* out) {
    const size_t block = DigestBlockSize(d);
    const size_t len = DigestSize(d);
    // Zero-filled because HMAC extends a short key with zeros: a 20-byte key under SHA-256 leaves
    // bytes 20 to 63 at zero.
    uint8_t keyBlock[128] = {};
    if (keySize > block) {
        if (!HashOneShot(d, key, keySize, keyBlock))
            return false;
    } else if (keySize > 0) {
        std::memcpy(keyBlock, key, keySize);
    }
    uint8_t pad[128];
    uint8_t inner[64];
    for (size_t i = 0; i < block; ++i)
        pad[i] = static_cast<uint8_t>(keyBlock[i] ^ 0x36);
    // The inner hash is finished before the outer one starts, which is what lets both run on the
    // thread's one context.
    bool ok = HashStart(d) && HashAdd(pad, block) && HashAdd(data, size) && HashFinish(inner);
    for (size_t i = 0; i < block; ++i)
        pad[i] = static_cast<uint8_t>(keyBlock[i] ^ 0x5C);
    ok = ok && HashStart(d) && HashAdd(pad, block) && HashAdd(inner, len) && HashFinish(out);
    // The pads are the key XORed with a constant, so they give it away as surely as the key block
    // and are wiped with it.
    OPENSSL_cleanse(keyBlock, sizeof keyBlock);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(inner, sizeof inner);
    return ok;
}

bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, size_t size) {
    if (size == 0)
        return true;
    return CRYPTO_memcmp(a, b, size) == 0;
}

bool Pbkdf2Hmac(Digest digest, const uint8_t* password, size_t passwordSize, const uint8_t* salt,
                size_t saltSize, int64_t iterations, uint8_t* out, size_t outSize) {
    const EVP_MD* md = MdOf(digest);
    // The library takes int lengths and counts; larger values are refused here instead of being
    // cut by the casts below.
    if (md == nullptr || iterations < 1 || iterations > INT_MAX || passwordSize > INT_MAX ||
        saltSize > INT_MAX || outSize > INT_MAX)
        return false;
    // Gives the library a valid pointer when the password or salt is empty and the caller's
    // pointer may be null.
    static const char empty = 0;
    return PKCS5_PBKDF2_HMAC(passwordSize ? reinterpret_cast<const char*>(password) : &empty,
                             static_cast<int>(passwordSize),
                             saltSize ? salt : reinterpret_cast<const uint8_t*>(&empty),
                             static_cast<int>(saltSize), static_cast<int>(iterations), md,
                             static_cast<int>(outSize), out) == 1;
}

} // namespace sr::platform::crypto
