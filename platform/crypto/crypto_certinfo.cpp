/*
 * Answers questions about DER certificates and private keys with OpenSSL: subject, thumbprint and
 * encoded names, whether an issuer carries given attributes, whether one certificate issued
 * another, and whether a key belongs to a certificate. It also re-encodes private keys as DER.
 * Each public function parses its inputs afresh, keeps no state between calls and returns false
 * when parsing fails. RSA keys are encoded by OpenSSL, EC keys by hand through PutTlv and
 * PutLength.
 */
#include "platform/crypto/crypto_certinfo.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace sr::platform::crypto {
namespace {

// One deleter with an overload per OpenSSL type, so Ptr<T> picks the matching free call. BIGNUM
// gets the clearing one because it holds a private scalar here.
struct Free {
    void operator()(X509* x) const { X509_free(x); }
    void operator()(X509_NAME* n) const { X509_NAME_free(n); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(PKCS8_PRIV_KEY_INFO* p) const { PKCS8_PRIV_KEY_INFO_free(p); }
};
template <class T> using Ptr = std::unique_ptr<T, Free>;

Ptr<X509> ParseCertificate(const ByteVector& der) {
    const unsigned char* p = der.data();
    Ptr<X509> x(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    // d2i_X509 moves p past what it read, so bytes left over after the certificate make the parse
    // fail.
    if (x && p != der.data() + der.size())
        x.reset();
    // A failed parse leaves entries in the thread's OpenSSL error queue, where a later, unrelated
    // call could find them.
    ERR_clear_error();
    return x;
}

Ptr<EVP_PKEY> ParseKey(const ByteVector& der) {
    const unsigned char* p = der.data();
    Ptr<EVP_PKEY> key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
    ERR_clear_error();
    return key;
}

bool NameDer(const X509_NAME* name, ByteVector& out) {
    const int size = i2d_X509_NAME(name, nullptr);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    // i2d advances the pointer it is given, hence the copy; the first call, with null, only
    // measured.
    unsigned char* p = out.data();
    return i2d_X509_NAME(name, &p) == size;
}

// DER length octets.
void PutLength(ByteVector& out, size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
        return;
    }
    // From 128 up, a first octet 0x80 plus the digit count comes before the big-endian digits: 300
    // becomes 82 01 2C.
    ByteVector digits;
    for (size_t l = length; l > 0; l >>= 8)
        digits.insert(digits.begin(), static_cast<uint8_t>(l));
    out.push_back(static_cast<uint8_t>(0x80 | digits.size()));
    out.insert(out.end(), digits.begin(), digits.end());
}

void PutTlv(ByteVector& out, uint8_t tag, const ByteVector& content) {
    out.push_back(tag);
    PutLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
}

// Builds a SEQUENCE of version 1, the private scalar as an OCTET STRING and the curve's OID under
// tag [0]; the public key is left out. For P-256 the body is 3 + 34 + 12 = 49 bytes, so the result
// starts with 30 31.
bool ExportEc(EVP_PKEY* key, ByteVector& out) {
    char group[64] = {};
    size_t groupLength = 0;
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength) !=
        1)
        return false;
    // The group may be given by its short or its long name, so both are tried.
    const int nid = OBJ_sn2nid(group) != NID_undef ? OBJ_sn2nid(group) : OBJ_ln2nid(group);
    // Scalar size in bytes, rounded up from the curve's bits: 521 bits need 66.
    size_t width = 0;
    switch (nid) {
    case NID_X9_62_prime256v1:
        width = 32;
        break;
    case NID_secp384r1:
        width = 48;
        break;
    case NID_secp521r1:
        width = 66;
        break;
    default:
        return false;
    }
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1)
        return false;
    Ptr<BIGNUM> d(raw);
    ByteVector scalar(width);
    // Pads with leading zeros, so a small scalar still fills the curve's full width.
    if (BN_bn2binpad(d.get(), scalar.data(), static_cast<int>(width)) != static_cast<int>(width))
        return false;
    ByteVector oid;
    {
        const ASN1_OBJECT* object = OBJ_nid2obj(nid);
        const int size = i2d_ASN1_OBJECT(object, nullptr);
        if (size <= 0)
            return false;
        oid.resize(static_cast<size_t>(size));
        unsigned char* p = oid.data();
        i2d_ASN1_OBJECT(object, &p);
    }
    ByteVector body = {0x02, 0x01, 0x01};
    PutTlv(body, 0x04, scalar);
    PutTlv(body, 0xA0, oid);
    // PutTlv appends, so earlier content of the caller's buffer has to go first.
    out.clear();
    PutTlv(out, 0x30, body);
    OPENSSL_cleanse(scalar.data(), scalar.size());
    return true;
}

} // namespace

bool DescribeCertificate(const ByteVector& der, CertificateFacts& out) {
    Ptr<X509> x = ParseCertificate(der);
    if (!x)
        return false;
    // Reset only after the parse, so an unreadable certificate leaves the caller's facts as they
    // were.
    out = CertificateFacts{};
    Ptr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), X509_get_subject_name(x.get()), 0, XN_FLAG_RFC2253) < 0)
        return false;
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &text);
    out.Subject.assign(text, static_cast<size_t>(length > 0 ? length : 0));
    unsigned char digest[SHA_DIGEST_LENGTH];
    // Hashes the whole encoding as passed in, giving 40 uppercase hex digits; a byte 0x3F adds
    // "3F".
    SHA1(der.data(), der.size(), digest);
    static const char* kHex = "0123456789ABCDEF";
    for (unsigned char b : digest) {
        out.Thumbprint.push_back(kHex[b >> 4]);
        out.Thumbprint.push_back(kHex[b & 15]);
    }
    return NameDer(X509_get_subject_name(x.get()), out.SubjectName) &&
           NameDer(X509_get_issuer_name(x.get()), out.IssuerName);
}

// True when each attribute of nameDer occurs in the certificate's issuer, in whatever order and
// whatever else the issuer holds. `valid` separates the reasons for false: it stays false when
// nameDer is malformed, has trailing bytes or is empty, and is true when the certificate is
// unreadable or lacks an attribute.
bool IssuerHasAttributes(const ByteVector& certificate, const ByteVector& nameDer, bool& valid) {
    valid = false;
    const unsigned char* p = nameDer.data();
    Ptr<X509_NAME> name(d2i_X509_NAME(nullptr, &p, static_cast<long>(nameDer.size())));
    ERR_clear_error();
    if (!name || p != nameDer.data() + nameDer.size() || X509_NAME_entry_count(name.get()) == 0)
        return false;
    valid = true;
    Ptr<X509> x = ParseCertificate(certificate);
    if (!x)
        return false;
    const X509_NAME* issuer = X509_get_issuer_name(x.get());
    for (int i = 0; i < X509_NAME_entry_count(name.get()); ++i) {
        const X509_NAME_ENTRY* wanted = X509_NAME_get_entry(name.get(), i);
        const ASN1_OBJECT* type = X509_NAME_ENTRY_get_object(wanted);
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(wanted);
        bool found = false;
        for (int j = 0; !found && j < X509_NAME_entry_count(issuer); ++j) {
            const X509_NAME_ENTRY* have = X509_NAME_get_entry(issuer, j);
            // ASN1_STRING_cmp compares the string type as well as the bytes, so the same text as
            // PrintableString and as UTF8String does not match.
            found = OBJ_cmp(type, X509_NAME_ENTRY_get_object(have)) == 0 &&
                    ASN1_STRING_cmp(value, X509_NAME_ENTRY_get_data(have)) == 0;
        }
        if (!found)
            return false;
    }
    return true;
}

bool CertificateIssuedBy(const ByteVector& child, const ByteVector& parent) {
    Ptr<X509> c = ParseCertificate(child);
    Ptr<X509> p = ParseCertificate(parent);
    if (!c || !p)
        return false;
    // The first check compares names and extensions only; the second proves the signature with the
    // parent's key. X509_verify can return a negative value on error, hence the test for exactly
    // 1.
    const bool ok = X509_check_issued(p.get(), c.get()) == X509_V_OK &&
                    X509_verify(c.get(), X509_get0_pubkey(p.get())) == 1;
    ERR_clear_error();
    return ok;
}

bool PrivateKeyMatches(const ByteVector& privateKey, const ByteVector& certificate) {
    Ptr<X509> x = ParseCertificate(certificate);
    Ptr<EVP_PKEY> key = ParseKey(privateKey);
    if (!x || !key)
        return false;
    const bool ok = X509_check_private_key(x.get(), key.get()) == 1;
    ERR_clear_error();
    return ok;
}

// The output format depends on the key type: the bare EC structure from ExportEc for EC, PKCS#8
// for RSA. Other types are refused.
bool ExportPrivateKey(const ByteVector& privateKey, ByteVector& out) {
    Ptr<EVP_PKEY> key = ParseKey(privateKey);
    if (!key)
        return false;
    if (EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_EC)
        return ExportEc(key.get(), out);
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    Ptr<PKCS8_PRIV_KEY_INFO> p8(EVP_PKEY2PKCS8(key.get()));
    const int size = p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8.get(), nullptr) : 0;
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    unsigned char* p = out.data();
    return i2d_PKCS8_PRIV_KEY_INFO(p8.get(), &p) == size;
}

} // namespace sr::platform::crypto
