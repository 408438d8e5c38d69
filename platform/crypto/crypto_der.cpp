/*
 * Turns DER certificates and private keys into plain byte vectors and dotted OIDs, using OpenSSL's
 * parsers. The decoders share one course: reset the output, bound the size, parse, check that the
 * parser stopped exactly at the end of the input, then copy the wanted fields out before the
 * OpenSSL object is freed. They also clear the thread's OpenSSL error queue, so a rejected input
 * leaves no entries for later calls on that thread.
 */
#include "platform/crypto/crypto_der.h"

#include "platform/crypto/crypto_random.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

namespace sr::platform::crypto {
namespace {

struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct P8Free {
    void operator()(PKCS8_PRIV_KEY_INFO* p) const { PKCS8_PRIV_KEY_INFO_free(p); }
};
// Wipes the number before releasing it, since private exponents, primes and scalars pass through
// this type.
struct BnFree {
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};

// The last argument of 1 asks for the numeric form, so rsaEncryption gives "1.2.840.113549.1.1.1".
// OBJ_obj2txt returns the full length even when it had to cut the text, so a length of 128 or more
// means truncation and yields an empty string.
std::string OidText(const ASN1_OBJECT* obj) {
    char buf[128];
    const int len = OBJ_obj2txt(buf, sizeof buf, obj, 1);
    if (len <= 0 || len >= static_cast<int>(sizeof buf))
        return {};
    return std::string(buf, static_cast<size_t>(len));
}

// The library allocates the number and the caller owns it. The result is the shortest big-endian
// form: 65537 becomes the three bytes 01 00 01, and zero becomes an empty vector. When the key
// lacks the parameter, out is left alone.
bool BnParam(const EVP_PKEY* key, const char* name, ByteVector& out) {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1)
        return false;
    std::unique_ptr<BIGNUM, BnFree> bn(raw);
    out.assign(static_cast<size_t>(BN_num_bytes(bn.get())), 0);
    if (!out.empty())
        BN_bn2bin(bn.get(), out.data());
    return true;
}

// The d2i functions take their length as a long, so the size must be checked before the cast.
bool FitsLong(size_t size) {
    return size > 0 && size <= static_cast<size_t>(LONG_MAX);
}

// A key of the given type in its type-specific DER form, the whole input consumed.
std::unique_ptr<EVP_PKEY, PkeyFree> TypedKey(int type, const uint8_t* der, size_t size) {
    if (!FitsLong(size))
        return nullptr;
    const unsigned char* p = der;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(d2i_PrivateKey(type, nullptr, &p, static_cast<long>(size)));
    // d2i_PrivateKey moves p past what it consumed, so any other end position means leftover
    // bytes. The type is read back from the key rather than assumed from the request.
    if (!key || p != der + size || EVP_PKEY_get_base_id(key.get()) != type)
        return nullptr;
    return key;
}

} // namespace

bool DecodeCertificateKey(const uint8_t* der, size_t size, CertificateKey& out, std::string& error) {
    out = CertificateKey{};
    // Starts with an empty queue so that entries left by earlier calls are not taken for errors of
    // this parse.
    ERR_clear_error();
    if (!FitsLong(size)) {
        error = "Empty certificate";
        return false;
    }
    const unsigned char* p = der;
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, static_cast<long>(size)));
    if (!cert || p != der + size) {
        error = LastErrorText();
        // Trailing bytes are no error to the library, which parsed the certificate itself
        // successfully, so the text has to be supplied here.
        if (error.empty())
            error = "Trailing bytes after the certificate";
        return false;
    }
    // alg and pk will point into the certificate and are not owned here; the values are copied out
    // while cert is alive.
    X509_PUBKEY* spki = X509_get_X509_PUBKEY(cert.get());
    ASN1_OBJECT* alg = nullptr;
    const unsigned char* pk = nullptr;
    int pkLen = 0;
    if (spki == nullptr || X509_PUBKEY_get0_param(&alg, &pk, &pkLen, nullptr, spki) != 1) {
        error = LastErrorText();
        return false;
    }
    out.algorithmOid = OidText(alg);
    out.publicKey.assign(pk, pk + pkLen);
    if (OBJ_obj2nid(alg) == NID_rsaEncryption) {
        // An RSA key whose numbers do not decode is reported through hasRsa, not as a parse failure.
        EVP_PKEY* key = X509_get0_pubkey(cert.get());
        // The modulus is stored before the exponent is read, so it can be filled while hasRsa is
        // still false. Callers have to go by hasRsa, not by a non-empty modulus.
        if (key != nullptr && BnParam(key, OSSL_PKEY_PARAM_RSA_N, out.modulus) &&
            BnParam(key, OSSL_PKEY_PARAM_RSA_E, out.exponent) && !out.modulus.empty()) {
            out.hasRsa = true;
            out.modulusBits = EVP_PKEY_get_bits(key);
        }
    }
    ERR_clear_error();
    return true;
}

// Only the wrapper is decoded; the key inside is copied out uninterpreted. For RSA that content is
// a PKCS#1 key, the form DecodeRsaPrivateKey takes.
bool DecodePkcs8(const uint8_t* der, size_t size, Pkcs8Key& out) {
    out = Pkcs8Key{};
    if (!FitsLong(size))
        return false;
    const unsigned char* p = der;
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, P8Free> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(size)));
    ERR_clear_error();
    if (!info || p != der + size)
        return false;
    const ASN1_OBJECT* alg = nullptr;
    const unsigned char* pk = nullptr;
    int pkLen = 0;
    if (PKCS8_pkey_get0(&alg, &pk, &pkLen, nullptr, info.get()) != 1 || pkLen < 0)
        return false;
    out.algorithmOid = OidText(alg);
    out.privateKey.assign(pk, pk + pkLen);
    return true;
}

bool DecodeRsaPrivateKey(const uint8_t* der, size_t size, RsaPrivateKey& out) {
    out = RsaPrivateKey{};
    auto key = TypedKey(EVP_PKEY_RSA, der, size);
    ERR_clear_error();
    if (!key)
        return false;
    // The chain stops at the first number the key does not have, so on false the later vectors are
    // empty while earlier ones may already be filled.
    const bool ok = BnParam(key.get(), OSSL_PKEY_PARAM_RSA_N, out.n) &&
                    BnParam(key.get(), OSSL_PKEY_PARAM_RSA_E, out.e) &&
                    BnParam(key.get(), OSSL_PKEY_PARAM_RSA_D, out.d) &&
                    BnParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, out.p) &&
                    BnParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, out.q) &&
                    BnParam(key.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, out.qInv);
    out.bits = EVP_PKEY_get_bits(key.get());
    ERR_clear_error();
    return ok && !out.n.empty() && out.bits > 0;
}

// The curve goes from group name to NID to OID: "prime256v1" ends as "1.2.840.10045.3.1.7". A name
// without a NID fails the decode.
bool DecodeEcPrivateKey(const uint8_t* der, size_t size, EcPrivateKey& out) {
    out = EcPrivateKey{};
    auto key = TypedKey(EVP_PKEY_EC, der, size);
    ERR_clear_error();
    if (!key)
        return false;
    char group[80] = {};
    size_t groupLen = 0;
    if (EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                       &groupLen) != 1)
        return false;
    const int nid = OBJ_txt2nid(group);
    if (nid == NID_undef)
        return false;
    out.curveOid = OidText(OBJ_nid2obj(nid));
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1)
        return false;
    std::unique_ptr<BIGNUM, BnFree> priv(raw);
    // For EC keys the bit count is that of the curve's order, rounded up to bytes: 256 bits give
    // 32, 521 bits give 66. Padding to this width keeps leading zeros, so a scalar that needs only
    // 31 bytes on a 256-bit curve gets one zero byte in front.
    const int width = (EVP_PKEY_get_bits(key.get()) + 7) / 8;
    if (width <= 0 || BN_num_bytes(priv.get()) > width)
        return false;
    out.privateKey.assign(static_cast<size_t>(width), 0);
    BN_bn2binpad(priv.get(), out.privateKey.data(), width);
    ERR_clear_error();
    return !out.curveOid.empty();
}

} // namespace sr::platform::crypto
