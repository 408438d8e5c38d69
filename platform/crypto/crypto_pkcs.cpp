/*
 * Decrypts padded CBC data, unpacks PKCS#12 files and makes self-signed RSA certificates with
 * OpenSSL. The three public functions are independent and keep no state between calls. The two
 * that produce certificates encode them with Der and turn library failures into text with
 * LibraryError, which also empties the thread's error queue.
 */
#include "platform/crypto/crypto_pkcs.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

namespace sr::platform::crypto {

namespace {

// Reads the newest queued error, then empties the queue so that a later failure cannot report this
// one again. The fixed text covers an empty queue and a code without a reason string.
std::string LibraryError() {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return "The file could not be read";
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : "The file could not be read";
}

// Encodes in two passes: a null target yields the length, then the second call writes the bytes.
// That call advances the pointer it is given, hence the separate p.
bool Der(X509* cert, ByteVector& out) {
    const int size = i2d_X509(cert, nullptr);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    unsigned char* p = out.data();
    return i2d_X509(cert, &p) == size;
}

} // namespace

CbcResult CbcDecryptPadded(CbcCipher cipher, const uint8_t* key, size_t keySize, const uint8_t* iv,
                           size_t ivSize, const ByteVector& data, ByteVector& out) {
    const EVP_CIPHER* c = nullptr;
    // The key length picks the cipher: 24 bytes for triple DES, and 16, 24 or 32 for AES. Any
    // other length leaves c null and ends as Failed.
    if (cipher == CbcCipher::TripleDes)
        c = keySize == 24 ? EVP_des_ede3_cbc() : nullptr;
    else
        c = keySize == 16   ? EVP_aes_128_cbc()
            : keySize == 24 ? EVP_aes_192_cbc()
            : keySize == 32 ? EVP_aes_256_cbc()
                            : nullptr;
    // The size limit keeps the int cast below in range, with room for the extra output block.
    if (c == nullptr || ivSize != static_cast<size_t>(EVP_CIPHER_get_iv_length(c)) ||
        data.size() > INT_MAX / 2)
        return CbcResult::Failed;
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(c));
    // Padded CBC data is at least one block and a whole number of them: 17 bytes under AES leave a
    // remainder of 1 and stop here.
    if (data.empty() || data.size() % block != 0)
        return CbcResult::BadPadding; // what a truncated or garbled body looks like after decryption
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), c, nullptr, key, iv) != 1)
        return CbcResult::Failed;
    // EVP_DecryptUpdate may need up to one block more than its input, so the buffer is oversized
    // first and trimmed at the end.
    out.assign(data.size() + block, 0);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, data.data(), static_cast<int>(data.size())) != 1)
        return CbcResult::Failed;
    int tail = 0;
    // The last block is held back until this call, which checks its padding. For 32 bytes of AES
    // input ending in five padding bytes, len is 16 and tail 11, so out shrinks to 27. On bad
    // padding the bytes already decrypted are dropped.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
        ERR_clear_error();
        out.clear();
        return CbcResult::BadPadding;
    }
    out.resize(static_cast<size_t>(len) + static_cast<size_t>(tail));
    return CbcResult::Ok;
}

bool ReadPkcs12(const ByteVector& file, const char* password, Pkcs12Contents& out, std::string& error) {
    out = Pkcs12Contents{};
    if (file.empty() || file.size() > INT_MAX) {
        error = "The file is empty";
        return false;
    }
    const unsigned char* p = file.data();
    // d2i_PKCS12 moves p forward as it reads, so it gets a copy of the data pointer.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        d2i_PKCS12(nullptr, &p, static_cast<long>(file.size())), PKCS12_free);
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
    // The key, certificate and stack now belong to this function, so failures below are recorded
    // in ok instead of returning early; every path then reaches the frees.
    bool ok = true;
    // Goes in before the others so that the key's own certificate is at index 0. It may be null,
    // and then the list holds only the additional ones.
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
        // RSA as PKCS#8, EC as SEC1: the two forms the engine's key reader takes for them.
        PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? EVP_PKEY2PKCS8(key) : nullptr;
        const int size = p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8, nullptr) : i2d_PrivateKey(key, nullptr);
        if (size > 0) {
            out.PrivateKey.resize(static_cast<size_t>(size));
            unsigned char* k = out.PrivateKey.data();
            ok = (p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8, &k) : i2d_PrivateKey(key, &k)) == size;
        } else {
            ok = false;
        }
        PKCS8_PRIV_KEY_INFO_free(p8);
    }
    // These free functions ignore null, so a part the file did not contain needs no check.
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(ca, X509_free);
    // A failure part-way empties the result, so the caller never receives some of the certificates
    // without the rest.
    if (!ok) {
        out = Pkcs12Contents{};
        error = LibraryError();
    }
    return ok;
}

bool MakeSelfSignedCertificate(const std::vector<NameAttribute>& name, ByteVector& certificate,
                               ByteVector& pkcs8Key, std::string& error) {
    certificate.clear();
    pkcs8Key.clear();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) {
        error = LibraryError();
        return false;
    }
    // Points into cert, which keeps ownership: entries are added in place and nothing is freed
    // here.
    X509_NAME* subject = X509_get_subject_name(cert.get());
    for (const NameAttribute& a : name) {
        // The -1 appends and the 0 opens a new relative name, so the attributes keep the caller's
        // order.
        if (X509_NAME_add_entry_by_txt(subject, a.Type.c_str(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(a.Value.c_str()),
                                       static_cast<int>(a.Value.size()), -1, 0) != 1) {
            error = "Invalid name attribute (" + a.Type + ")";
            ERR_clear_error();
            return false;
        }
    }
    unsigned char serial[16];
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(nullptr, BN_free);
    if (RAND_bytes(serial, sizeof serial) == 1) {
        // With the top bit clear the DER integer needs no leading zero byte and fits in 16 bytes.
        serial[0] &= 0x7F; // positive
        bn.reset(BN_bin2bn(serial, sizeof serial, nullptr));
    }
    // Version 2 is the encoded value for X.509 v3. Signing comes after every field is set because
    // the signature covers them all. The start lies an hour back so that a reader with a slightly
    // slow clock does not find the certificate not yet valid; the end is 3650 days ahead, leap
    // days not counted.
    const bool ok = bn && X509_set_version(cert.get(), 2) == 1 &&
                    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get())) != nullptr &&
                    X509_set_issuer_name(cert.get(), subject) == 1 &&
                    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
                    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600) != nullptr &&
                    X509_set_pubkey(cert.get(), key.get()) == 1 &&
                    X509_sign(cert.get(), key.get(), EVP_sha256()) > 0 && Der(cert.get(), certificate);
    // Stays null when the certificate failed, so size becomes 0 and one branch handles both a bad
    // certificate and a bad key encoding.
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> p8(
        ok ? EVP_PKEY2PKCS8(key.get()) : nullptr, PKCS8_PRIV_KEY_INFO_free);
    const int size = p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8.get(), nullptr) : 0;
    if (size <= 0) {
        certificate.clear();
        error = LibraryError();
        return false;
    }
    pkcs8Key.resize(static_cast<size_t>(size));
    unsigned char* out = pkcs8Key.data();
    i2d_PKCS8_PRIV_KEY_INFO(p8.get(), &out);
    return true;
}

} // namespace sr::platform::crypto
