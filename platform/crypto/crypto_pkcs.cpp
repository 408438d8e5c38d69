#include "platform/crypto/crypto_pkcs.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

namespace sr::platform::crypto {

namespace {

std::string LibraryError()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return "The file could not be read";
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : "The file could not be read";
}

bool Der(X509* cert, ByteVector& out)
{
    const int size = i2d_X509(cert, nullptr);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    unsigned char* p = out.data();
    return i2d_X509(cert, &p) == size;
}

} // namespace

CbcResult CbcDecryptPadded(CbcCipher cipher, const uint8_t* key, size_t keySize, const uint8_t* iv, size_t ivSize,
                           const ByteVector& data, ByteVector& out)
{
    const EVP_CIPHER* c = nullptr;
    if (cipher == CbcCipher::TripleDes)
        c = keySize == 24 ? EVP_des_ede3_cbc() : nullptr;
    else
        c = keySize == 16 ? EVP_aes_128_cbc() : keySize == 24 ? EVP_aes_192_cbc() : keySize == 32 ? EVP_aes_256_cbc() : nullptr;
    if (c == nullptr || ivSize != static_cast<size_t>(EVP_CIPHER_get_iv_length(c)) || data.size() > INT_MAX / 2)
        return CbcResult::Failed;
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(c));
    if (data.empty() || data.size() % block != 0)
        return CbcResult::BadPadding; // what a truncated or garbled body looks like after decryption
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), c, nullptr, key, iv) != 1)
        return CbcResult::Failed;
    out.assign(data.size() + block, 0);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, data.data(), static_cast<int>(data.size())) != 1)
        return CbcResult::Failed;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
        ERR_clear_error();
        out.clear();
        return CbcResult::BadPadding;
    }
    out.resize(static_cast<size_t>(len + tail));
    return CbcResult::Ok;
}

bool ReadPkcs12(const ByteVector& file, const char* password, Pkcs12Contents& out, std::string& error)
{
    out = Pkcs12Contents{};
    if (file.empty() || file.size() > INT_MAX) {
        error = "The file is empty";
        return false;
    }
    const unsigned char* p = file.data();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(file.size())),
                                                        PKCS12_free);
    if (!p12) {
        error = LibraryError();
        return false;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* ca = nullptr;
    if (PKCS12_parse(p12.get(), password, &key, &cert, &ca) != 1) {
        error = LibraryError();
        return false;
    }
    bool ok = true;
    if (cert) {
        ByteVector der;
        ok = Der(cert, der);
        out.Certificates.push_back(std::move(der));
    }
    for (int i = 0; ok && ca && i < sk_X509_num(ca); ++i) {
        ByteVector der;
        ok = Der(sk_X509_value(ca, i), der);
        out.Certificates.push_back(std::move(der));
    }
    if (ok && key) {
        const int size = i2d_PrivateKey(key, nullptr);
        if (size > 0) {
            out.PrivateKey.resize(static_cast<size_t>(size));
            unsigned char* k = out.PrivateKey.data();
            ok = i2d_PrivateKey(key, &k) == size;
        } else {
            ok = false;
        }
    }
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(ca, X509_free);
    if (!ok) {
        out = Pkcs12Contents{};
        error = LibraryError();
    }
    return ok;
}

} // namespace sr::platform::crypto
