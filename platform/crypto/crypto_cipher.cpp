/*
 * Runs AEAD and AES-CBC messages through OpenSSL cipher contexts that belong to the calling
 * thread, so no locking is needed. A sealing or opening call picks the cipher from algorithm and
 * key size, then asks the thread's context to start. That either sets only a new nonce or loads
 * the key afresh. Associated data goes in first, then the payload, then the tag is produced or
 * checked. A failure part-way makes the context forget its key, so the next message starts from a
 * full set-up.
 */
#include "platform/crypto/crypto_cipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>

#include <climits>

namespace sr::platform::crypto {
namespace {

// A cipher context that keeps its cipher and key between messages: the next message under the same key
// only sets its nonce, without the key schedule and the cipher lookup again.
struct KeyedContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Null means no key is remembered. The callers pass start() a non-null cipher, so a forgotten
    // context cannot match.
    const EVP_CIPHER* cipher = nullptr;
    std::array<uint8_t, 32> key{};
    size_t keySize = 0;
    ~KeyedContext() {
        OPENSSL_cleanse(key.data(), key.size());
        EVP_CIPHER_CTX_free(ctx);
    }
    // Ready for a message under key with this nonce (and, when opening, the tag to expect, handed over with
    // the nonce rather than by a call of its own); false leaves the context to be set up afresh.
    bool start(const EVP_CIPHER* c, const uint8_t* k, size_t n, const uint8_t* nonce, int encrypt,
               const uint8_t* tag = nullptr) {
        if (ctx == nullptr)
            return false;
        // The second element stays the end marker that terminates the list when the first one
        // carries a tag.
        OSSL_PARAM withTag[2] = {OSSL_PARAM_END, OSSL_PARAM_END};
        if (tag != nullptr)
            withTag[0] = OSSL_PARAM_construct_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG,
                                                           const_cast<uint8_t*>(tag), kAeadTagSize);
        const OSSL_PARAM* params = tag != nullptr ? withTag : nullptr;
        // The size is compared before the bytes, so the comparison reads no further than the
        // stored key. CRYPTO_memcmp takes the same time wherever the keys differ. Passing null for
        // cipher and key keeps the loaded schedule and changes only nonce, direction and tag.
        if (c == cipher && n == keySize && CRYPTO_memcmp(k, key.data(), n) == 0)
            return EVP_CipherInit_ex2(ctx, nullptr, nullptr, nonce, encrypt, params) == 1 || forget();
        // Forgetting comes before the new set-up: if that fails, the old key's record must not
        // match a context that no longer holds it.
        forget();
        if (EVP_CipherInit_ex2(ctx, c, k, nonce, encrypt, params) != 1)
            return false;
        cipher = c;
        keySize = n;
        // n is at most 32, the size of the array, because AeadCipher yields a cipher for 16 or 32
        // byte keys only.
        std::memcpy(key.data(), k, n);
        return true;
    }
    // Returns false so that a failing path can end in "|| forget()" and report the failure in the
    // same expression.
    bool forget() {
        cipher = nullptr;
        keySize = 0;
        OPENSSL_cleanse(key.data(), key.size());
        return false;
    }
};

// Sealing and opening have separate contexts, so a thread that alternates between the two under
// different keys keeps both key schedules.
struct ThreadCipher {
    KeyedContext seal, open;
    EVP_CIPHER_CTX* cbc = EVP_CIPHER_CTX_new();
    ~ThreadCipher() { EVP_CIPHER_CTX_free(cbc); }
};

ThreadCipher& Thread() {
    thread_local ThreadCipher tc;
    return tc;
}

// Fetched once: handing the library its built-in cipher objects makes it look the implementation up on
// every use.
const EVP_CIPHER* Fetched(const char* name) {
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

// Null stands both for an unsupported key size, such as 16 bytes with ChaCha20-Poly1305, and for a
// failed fetch. The static pointers stay the same for the whole run, which lets
// KeyedContext::start recognise a cipher by comparing pointers.
const EVP_CIPHER* AeadCipher(Aead cipher, size_t keySize) {
    static const EVP_CIPHER* const chacha = Fetched("ChaCha20-Poly1305");
    static const EVP_CIPHER* const gcm128 = Fetched("AES-128-GCM");
    static const EVP_CIPHER* const gcm256 = Fetched("AES-256-GCM");
    if (cipher == Aead::ChaCha20Poly1305)
        return keySize == 32 ? chacha : nullptr;
    if (keySize == 16)
        return gcm128;
    if (keySize == 32)
        return gcm256;
    return nullptr;
}

// OpenSSL's update calls take int lengths, so a larger size has to be refused before the cast.
bool Fits(size_t size) {
    return size <= static_cast<size_t>(INT_MAX);
}

// The parts form one continuous message: parts of 5 and 11 bytes give the same ciphertext and tag
// as a single part of 16. With no parts, or only empty ones, the tag covers the associated data
// alone. The caller has already checked aadSize.
bool SealParts(KeyedContext& kc, const EVP_CIPHER* c, const uint8_t* key, size_t keySize,
               const uint8_t* nonce, const uint8_t* aad, size_t aadSize, const AeadPart* parts, size_t count,
               uint8_t* tag) {
    if (!kc.start(c, key, keySize, nonce, 1))
        return false;
    EVP_CIPHER_CTX* ctx = kc.ctx;
    int len = 0;
    // A null output pointer marks the input as associated data, which has to precede the payload.
    if (aadSize > 0 && EVP_EncryptUpdate(ctx, nullptr, &len, aad, static_cast<int>(aadSize)) != 1)
        return false;
    uint8_t* end = nullptr;
    for (size_t i = 0; i < count; ++i) {
        // An empty part's pointers are not used, so they may be null.
        if (parts[i].size == 0)
            continue;
        if (!Fits(parts[i].size) ||
            EVP_EncryptUpdate(ctx, parts[i].out, &len, parts[i].in, static_cast<int>(parts[i].size)) != 1)
            return false;
        end = parts[i].out + len;
    }
    // Gives the final call a valid place to point at when no payload was written.
    uint8_t none[16];
    if (EVP_EncryptFinal_ex(ctx, end != nullptr ? end : none, &len) != 1)
        return false;
    // Asked of the cipher directly: the control call builds the same parameter through a longer dispatch.
    OSSL_PARAM tagOut[2] = {OSSL_PARAM_construct_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, tag, kAeadTagSize),
                            OSSL_PARAM_END};
    return EVP_CIPHER_CTX_get_params(ctx, tagOut) == 1;
}

} // namespace

// After any failure the context may be in the middle of a message, hence the forget(). Parts
// handled before the failure have already been written to their outputs.
bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, const AeadPart* parts, size_t count, uint8_t* tag) {
    const EVP_CIPHER* c = AeadCipher(cipher, keySize);
    if (c == nullptr || !Fits(aadSize))
        return false;
    KeyedContext& kc = Thread().seal;
    return SealParts(kc, c, key, keySize, nonce, aad, aadSize, parts, count, tag) || kc.forget();
}

bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, uint8_t* tag) {
    const AeadPart part{data, data, size};
    return AeadSeal(cipher, key, keySize, nonce, aad, aadSize, &part, 1, tag);
}

// The expected tag is given at the start and compared in the final call, after the plaintext has
// been written to out. With size 0 only the associated data and the tag are checked. A wrong tag
// also drops the remembered key, so the next message pays for a new key schedule.
bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, const uint8_t* in, uint8_t* out, size_t size, const uint8_t* tag) {
    const EVP_CIPHER* c = AeadCipher(cipher, keySize);
    if (c == nullptr || !Fits(size) || !Fits(aadSize))
        return false;
    KeyedContext& kc = Thread().open;
    if (!kc.start(c, key, keySize, nonce, 0, tag))
        return false;
    EVP_CIPHER_CTX* ctx = kc.ctx;
    int len = 0;
    if (aadSize > 0 && EVP_DecryptUpdate(ctx, nullptr, &len, aad, static_cast<int>(aadSize)) != 1)
        return kc.forget();
    int written = 0;
    if (size > 0) {
        if (EVP_DecryptUpdate(ctx, out, &len, in, static_cast<int>(size)) != 1)
            return kc.forget();
        written = len;
    }
    uint8_t none[16];
    return EVP_DecryptFinal_ex(ctx, size > 0 ? out + written : none, &len) == 1 || kc.forget();
}

bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, const uint8_t* tag) {
    return AeadOpen(cipher, key, keySize, nonce, aad, aadSize, data, data, size, tag);
}

// Unlike the AEAD contexts, this one is given its key on every call. A size of 20 is refused
// because it is no whole number of blocks; a size of 0 succeeds without an update.
bool AesCbc(bool encrypt, const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data, size_t size) {
    EVP_CIPHER_CTX* ctx = Thread().cbc;
    const EVP_CIPHER* c = keySize == 16 ? EVP_aes_128_cbc() : keySize == 32 ? EVP_aes_256_cbc() : nullptr;
    if (ctx == nullptr || c == nullptr || size % 16 != 0 || !Fits(size))
        return false;
    if (EVP_CipherInit_ex(ctx, c, nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    // With padding on, encrypting 16 bytes would produce 32 and run past the end of data, and
    // decrypting would try to strip padding that is not there.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    if (size > 0 && EVP_CipherUpdate(ctx, data, &len, data, static_cast<int>(size)) != 1)
        return false;
    int tail = 0;
    return EVP_CipherFinal_ex(ctx, data + len, &tail) == 1;
}

} // namespace sr::platform::crypto
