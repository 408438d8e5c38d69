/*
 * Lookup functions that turn TLS signature scheme and hash codes into names, digest sizes and
 * algorithm ids, and sort schemes into RSA PKCS#1, RSA-PSS and ECDSA. They keep no state.
 * pvTlsSchemeHashSize chains two of them, scheme to hash code to size. Unknown codes raise no
 * error but give a marker value, so callers must check for it.
 */
#include "tls/tls_schemes.h"

#include "tls/tls_error.h"

namespace sr::tls {

std::string pvTlsSignatureSchemeName(int32_t scheme) {
    switch (scheme) {
    case 0x0201:
        return "RSA_PKCS1_SHA1";
    case 0x0203:
        return "ECDSA_SHA1";
    case 0x0301:
        return "RSA_PKCS1_SHA224";
    case 0x0401:
        return "RSA_PKCS1_SHA256";
    case 0x0403:
        return "ECDSA_SECP256R1_SHA256";
    case 0x0501:
        return "RSA_PKCS1_SHA384";
    case 0x0503:
        return "ECDSA_SECP384R1_SHA384";
    case 0x0601:
        return "RSA_PKCS1_SHA512";
    case 0x0603:
        return "ECDSA_SECP521R1_SHA512";
    case 0x0804:
        return "RSA_PSS_RSAE_SHA256";
    case 0x0805:
        return "RSA_PSS_RSAE_SHA384";
    case 0x0806:
        return "RSA_PSS_RSAE_SHA512";
    case 0x0809:
        return "RSA_PSS_PSS_SHA256";
    case 0x080A:
        return "RSA_PSS_PSS_SHA384";
    case 0x080B:
        return "RSA_PSS_PSS_SHA512";
    default:
        return pvTlsFormat("Unknown (%1)", pvTlsHexCode(static_cast<uint32_t>(scheme)));
    }
}

std::string pvTlsHashName(int32_t hashCode) {
    switch (hashCode) {
    case kHashMd5:
        return "MD5";
    case kHashSha1:
        return "SHA1";
    case kHashSha224:
        return "SHA224";
    case kHashSha256:
        return "SHA256";
    case kHashSha384:
        return "SHA384";
    case kHashSha512:
        return "SHA512";
    default:
        return pvTlsFormat("Unknown (%1)", pvTlsHexCode(static_cast<uint32_t>(hashCode)));
    }
}

// Digest length in bytes; 0 stands for an unknown hash and must not be used as a length.
int32_t pvTlsHashSize(int32_t hashCode) {
    switch (hashCode) {
    case kHashMd5:
        return 16;
    case kHashSha1:
        return 20;
    case kHashSha224:
        return 28;
    case kHashSha256:
        return 32;
    case kHashSha384:
        return 48;
    case kHashSha512:
        return 64;
    default:
        return 0;
    }
}

// Gives -1 for a code without an entry, which includes SHA-224 although it has a name and a size
// above.
int32_t pvTlsHashCalgId(int32_t hashCode) {
    switch (hashCode) {
    case kHashMd5:
        return 0x8008;
    case kHashSha1:
        return 0x8004;
    case kHashSha256:
        return 0x800C;
    case kHashSha384:
        return 0x800D;
    case kHashSha512:
        return 0x800E;
    default:
        return -1;
    }
}

int32_t pvTlsSchemeHashAlgo(int32_t scheme) {
    const int32_t low = scheme & 0xFF;
    const int32_t high = (scheme >> 8) & 0xFF;
    // In these two-byte codes the high byte numbers the hash and the low byte the signature type.
    // 0x0503 has high 5 and gives 25, so the kHash constants must keep this numbering. 0x0804 has
    // high 8 and goes to the switch.
    if ((scheme & ~0xFFFF) == 0 && low >= 1 && low <= 3 && high >= 1 && high <= 6)
        return 20 + high;
    switch (scheme) {
    case 0x0804:
    case 0x0809:
        return kHashSha256;
    case 0x0805:
    case 0x080A:
        return kHashSha384;
    case 0x0806:
    case 0x080B:
        return kHashSha512;
    default:
        return 0;
    }
}

int32_t pvTlsSchemeHashSize(int32_t scheme) {
    return pvTlsHashSize(pvTlsSchemeHashAlgo(scheme));
}

bool pvTlsIsRsaPkcs1Scheme(int32_t scheme) {
    return scheme == 0x0201 || scheme == 0x0301 || scheme == 0x0401 || scheme == 0x0501 || scheme == 0x0601;
}

bool pvTlsIsRsaPssScheme(int32_t scheme) {
    // Two ranges, because 0x0807 and 0x0808 between them are the EdDSA schemes.
    return (scheme >= 0x0804 && scheme <= 0x0806) || (scheme >= 0x0809 && scheme <= 0x080B);
}

bool pvTlsIsEcdsaScheme(int32_t scheme) {
    return scheme == 0x0203 || scheme == 0x0403 || scheme == 0x0503 || scheme == 0x0603;
}

} // namespace sr::tls
