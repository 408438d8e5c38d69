/*
 * Creates handshake signatures with the local private key and checks a peer's signature against
 * its certificate. The scheme number selects RSA PKCS#1, RSA-PSS or ECDSA along with the hash
 * size, and the certificate or key supplies the numbers. Signing reports failure by raising an
 * error, while verifying returns false with a text and an alert code. On the wire an ECDSA
 * signature is ASN.1 encoded, but the crypto functions work on a raw pair, so both directions
 * convert.
 */
#include "tls/tls_signature.h"

#include "tls/crypto_layer.h"
#include "tls/tls_array_helpers.h"
#include "tls/tls_asn1.h"
#include "tls/tls_error.h"
#include "tls/tls_pkcs1.h"
#include "tls/tls_schemes.h"
#include "tls/tls_wire_ids.h"

namespace sr::tls {
namespace {

constexpr const char* kSignSource = "pvTlsSignatureSign";

[[noreturn]] void SignFailed(const std::string& description) {
    pvTlsRaiseError(kTlsErrorNumber, kSignSource, description);
}

[[noreturn]] void CallFailed(const char* name) {
    SignFailed(pvTlsFormat("Call failed (%1)", name));
}

// A digest shorter than the curve is padded with leading zeros, which keeps its value as a number.
Bytes PadDigest(Bytes digest, size_t partSize) {
    // A 20-byte SHA-1 digest for a 32-byte curve gets 12 zeros in front. A digest that is already
    // long enough is returned unchanged.
    if (digest.size() < partSize)
        digest.insert(digest.begin(), partSize - digest.size(), 0);
    return digest;
}

// Returns true or raises, so callers need not look at the result. The part size, 32 or 48 bytes,
// is the length of each half of the raw signature.
bool EcdsaSign(const KeyInfo& key, int32_t hashSize, const Bytes& content, bool p384, Bytes& out) {
    const size_t part = p384 ? 48 : 32;
    Bytes digest, raw;
    pvArrayHash(hashSize, content, digest);
    digest = PadDigest(std::move(digest), part);
    const bool ok = p384 ? CryptoEcdsaSecp384r1Sign(raw, key.KeyBlob, digest)
                         : CryptoEcdsaSecp256r1Sign(raw, key.KeyBlob, digest);
    if (!ok)
        CallFailed(p384 ? "CryptoEcdsaSecp384r1Sign" : "CryptoEcdsaSecp256r1Sign");
    if (!Asn1EncodeEcdsaSignature(out, raw, static_cast<int32_t>(part)))
        CallFailed("Asn1EncodeEcdsaSignature");
    return true;
}

} // namespace

void pvTlsSignatureSign(Bytes& out, const TlsCollection& certificates, const TlsCollection& privateKey,
                        int32_t scheme, const Bytes& content) {
    KeyInfo key;
    if (!Asn1DecodePrivateKey(certificates, privateKey, key) || key.AlgorithmOid.empty())
        SignFailed("Unsupported private key");
    // Hash size in bytes. For RSA-PSS it serves as the salt length too, which is what TLS
    // requires.
    const int32_t h = pvTlsSchemeHashSize(scheme);
    Bytes signature;
    if (pvTlsIsRsaPkcs1Scheme(scheme) || pvTlsIsRsaPssScheme(scheme)) {
        Bytes em;
        if (pvTlsIsRsaPkcs1Scheme(scheme)) {
            if (!CryptoEmsaPkcs1Encode(em, content, key.KeyBits, h))
                CallFailed("CryptoEmsaPkcs1Encode");
        } else if (!CryptoEmsaPssEncode(em, content, key.KeyBits, h, h)) {
            CallFailed("CryptoEmsaPssEncode");
        }
        if (!CryptoRsaCrtModExp(em, key.PrivExp, key.Modulus, key.Prime1, key.Prime2, key.Coefficient,
                                signature))
            CallFailed("CryptoRsaCrtModExp");
    } else if (scheme == 0x0203) {
        // This scheme does not name a curve, so the key's algorithm identifier picks it. With
        // another identifier the signature stays empty and the check below raises.
        if (key.AlgorithmOid == kOidSecp256r1)
            EcdsaSign(key, 20, content, false, signature);
        else if (key.AlgorithmOid == kOidSecp384r1)
            EcdsaSign(key, 20, content, true, signature);
    } else if (scheme == 0x0403) {
        // Here the scheme alone fixes curve and hash; the key is expected to match, which the
        // handshake ensured when it chose the scheme.
        EcdsaSign(key, 32, content, false, signature);
    } else if (scheme == 0x0503) {
        EcdsaSign(key, 48, content, true, signature);
    } else {
        SignFailed(pvTlsFormat("Unsupported signature scheme (%1)", pvTlsSignatureSchemeName(scheme)));
    }
    if (signature.empty())
        SignFailed(pvTlsFormat("Certificate signature failed (%1)", pvTlsSignatureSchemeName(scheme)));
    // Assigned last, so a failure leaves the caller's buffer as it was.
    out = std::move(signature);
}

// The text and alert code are written only when the result is false. A TlsError thrown on the way
// is caught and reported as an internal error.
bool pvTlsSignatureVerify(const Bytes& certificate, int32_t scheme, const Bytes& content,
                          const Bytes& signature, std::string& errorText, int32_t& alertCode) {
    try {
        KeyInfo key;
        bool decoded = false;
        // The inner handler makes an undecodable certificate a handshake failure instead of the
        // internal error that the outer one would report.
        try {
            decoded = Asn1DecodeCertificate(certificate, key);
        } catch (const TlsError&) {
            decoded = false;
        }
        if (!decoded) {
            errorText = "Unsupported certificate";
            alertCode = kAlertHandshakeFailure;
            return false;
        }
        const int32_t h = pvTlsSchemeHashSize(scheme);
        bool valid = false;
        if (pvTlsIsRsaPkcs1Scheme(scheme) || pvTlsIsRsaPssScheme(scheme)) {
            // The signature must be exactly as long as the modulus before any arithmetic is done on it.
            Bytes em;
            if (!key.Modulus.empty() && signature.size() == key.Modulus.size() &&
                CryptoRsaModExp(signature, key.PubExp, key.Modulus, em)) {
                valid = pvTlsIsRsaPkcs1Scheme(scheme) ? CryptoEmsaPkcs1Decode(content, em, h)
                                                      : CryptoEmsaPssDecode(content, em, key.KeyBits, h, h);
            }
        } else if (pvTlsIsEcdsaScheme(scheme)) {
            if (key.AlgorithmOid != kOidEcPublicKey) {
                errorText = pvTlsFormat("Unsupported public key OID (%1)", key.AlgorithmOid);
                alertCode = kAlertHandshakeFailure;
                return false;
            }
            Bytes digest, rs;
            pvArrayHash(h, content, digest);
            // The key is one leading byte and two coordinates of equal length, so 65 bytes give 32
            // and 97 bytes give 48.
            const int32_t n = (static_cast<int32_t>(key.KeyBlob.size()) - 1) / 2;
            // A signature that does not decode leaves valid false and ends as an invalid signature
            // below.
            if (Asn1DecodeEcdsaSignature(rs, signature, n)) {
                digest = PadDigest(std::move(digest), static_cast<size_t>(n));
                if (n == 32) {
                    valid = CryptoEcdsaSecp256r1Verify(key.KeyBlob, digest, rs);
                } else if (n == 48) {
                    valid = CryptoEcdsaSecp384r1Verify(key.KeyBlob, digest, rs);
                } else {
                    errorText = pvTlsFormat("Unsupported curve size (%1)", std::to_string(n));
                    alertCode = kAlertHandshakeFailure;
                    return false;
                }
            }
        } else {
            errorText = pvTlsFormat("Unsupported signature scheme (%1)", pvTlsSignatureSchemeName(scheme));
            alertCode = kAlertInternalError;
            return false;
        }
        if (!valid) {
            errorText = "Invalid certificate signature";
            alertCode = kAlertHandshakeFailure;
            return false;
        }
        return true;
    } catch (const TlsError& e) {
        errorText = pvTlsErrorParserText(e);
        alertCode = kAlertInternalError;
        return false;
    }
}

} // namespace sr::tls
