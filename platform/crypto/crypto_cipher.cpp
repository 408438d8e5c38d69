#include "platform/crypto/crypto_cipher.h"

#include <openssl/evp.h>

#include <climits>

namespace sr::platform::crypto {
namespace {

struct ThreadCipher {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~ThreadCipher() { EVP_CIPHER_CTX_free(ctx); }
};

EVP_CIPHER_CTX* Ctx() {
    thread_local ThreadCipher tc;
    return tc.ctx;
}

const EVP_CIPHER* AeadCipher(Aead cipher, size_t keySize) {
    if (cipher == Aead::ChaCha20Poly1305)
        return keySize == 32 ? EVP_chacha20_poly1305() : nullptr;
    if (keySize == 16)
        return EVP_aes_128_gcm();
    if (keySize == 32)
        return EVP_aes_256_gcm();
    return nullptr;
}

bool Fits(size_t size) {
    return size <= static_cast<size_t>(INT_MAX);
}

} // namespace

bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, uint8_t* tag) {
    EVP_CIPHER_CTX* ctx = Ctx();
    const EVP_CIPHER* c = AeadCipher(cipher, keySize);
    if (ctx == nullptr || c == nullptr || !Fits(size) || !Fits(aadSize))
        return false;
    int len = 0;
    if (EVP_EncryptInit_ex(ctx, c, nullptr, key, nonce) != 1)
        return false;
    if (aadSize > 0 && EVP_EncryptUpdate(ctx, nullptr, &len, aad, static_cast<int>(aadSize)) != 1)
        return false;
    int written = 0;
    if (size > 0) {
        if (EVP_EncryptUpdate(ctx, data, &len, data, static_cast<int>(size)) != 1)
            return false;
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx, data + written, &len) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kAeadTagSize), tag) == 1;
}

bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, const uint8_t* tag) {
    EVP_CIPHER_CTX* ctx = Ctx();
    const EVP_CIPHER* c = AeadCipher(cipher, keySize);
    if (ctx == nullptr || c == nullptr || !Fits(size) || !Fits(aadSize))
        return false;
    int len = 0;
    if (EVP_DecryptInit_ex(ctx, c, nullptr, key, nonce) != 1)
        return false;
    if (aadSize > 0 && EVP_DecryptUpdate(ctx, nullptr, &len, aad, static_cast<int>(aadSize)) != 1)
        return false;
    int written = 0;
    if (size > 0) {
        if (EVP_DecryptUpdate(ctx, data, &len, data, static_cast<int>(size)) != 1)
            return false;
        written = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kAeadTagSize),
                            const_cast<uint8_t*>(tag)) != 1)
        return false;
    return EVP_DecryptFinal_ex(ctx, data + written, &len) == 1;
}

bool AesCbc(bool encrypt, const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data, size_t size) {
    EVP_CIPHER_CTX* ctx = Ctx();
    const EVP_CIPHER* c = keySize == 16 ? EVP_aes_128_cbc() : keySize == 32 ? EVP_aes_256_cbc() : nullptr;
    if (ctx == nullptr || c == nullptr || size % 16 != 0 || !Fits(size))
        return false;
    if (EVP_CipherInit_ex(ctx, c, nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    if (size > 0 && EVP_CipherUpdate(ctx, data, &len, data, static_cast<int>(size)) != 1)
        return false;
    int tail = 0;
    return EVP_CipherFinal_ex(ctx, data + len, &tail) == 1;
}

} // namespace sr::platform::crypto
