/*
 * Builds and checks the RSA paddings: PKCS #1 v1.5 for encryption and signatures, and PSS for
 * signatures. It handles encoded blocks only, so the caller does the modular exponentiation, after
 * an encode and before a decode. A v1.5 signature is checked by building the expected block and
 * comparing, a PSS one by unmasking it and hashing again, and encryption padding by one scan that
 * both of its readers share. The encoders build their result aside and hand it over at the end, so
 * a failed call leaves the output as it was.
 */
#include "tls/tls_pkcs1.h"

#include "tls/crypto_layer.h"
#include "tls/tls_array_helpers.h"

#include <cstring>

namespace sr::tls {
namespace {

// Mask data[0, size) with MGF1(seed) of the digest chosen by hLen.
void Mgf1Mask(uint8_t* data, size_t size, const uint8_t* seed, int32_t hLen) {
    // The seed followed by a 4-byte counter that starts at zero. Masking is an XOR, so the same
    // call also removes the mask.
    Bytes block(static_cast<size_t>(hLen) + 4);
    std::memcpy(block.data(), seed, static_cast<size_t>(hLen));
    Bytes mask;
    size_t done = 0;
    while (done < size) {
        // Each round yields hLen bytes and the last may be cut: 223 bytes with a 32-byte hash take
        // 7 rounds.
        pvArrayHash(hLen, block, mask);
        for (size_t i = 0; i < mask.size() && done < size; ++i)
            data[done++] ^= mask[i];
        pvArrayIncrement(block, static_cast<int32_t>(block.size()) - 1);
    }
}

// H = Hash(8 zero bytes || mHash || salt).
void PssHash(int32_t hLen, const Bytes& mHash, const uint8_t* salt, int32_t sLen, Bytes& out) {
    Bytes m(8);
    m.insert(m.end(), mHash.begin(), mHash.end());
    m.insert(m.end(), salt, salt + sLen);
    pvArrayHash(hLen, m, out);
}

} // namespace

bool CryptoEmePkcs1Encode(Bytes& baRetVal, const Bytes& message, int32_t keyBits) {
    const int64_t k = (static_cast<int64_t>(keyBits) + 7) / 8;
    const int64_t mLen = static_cast<int64_t>(message.size());
    // A 2048-bit key has k = 256 and takes up to 245 bytes. The signed arithmetic lets k - 11 go
    // negative for tiny keys, which refuses even an empty message.
    if (keyBits <= 0 || mLen > k - 11)
        return false;
    Bytes em(static_cast<size_t>(k), 0);
    em[1] = 0x02;
    // For k = 256 and 48 message bytes this is 205: padding at 2 to 206, the zero at 207, the
    // message from 208.
    const size_t psLen = static_cast<size_t>(k - mLen - 3);
    CryptoRandomBytes(em.data() + 2, psLen);
    // A zero within the padding would be read as the separator and the message would seem to start
    // too early.
    for (size_t i = 2; i < 2 + psLen; ++i) {
        if (em[i] == 0)
            em[i] = 0x2A;
    }
    if (mLen > 0)
        std::memcpy(em.data() + (k - mLen), message.data(), static_cast<size_t>(mLen));
    baRetVal = std::move(em);
    return true;
}

namespace {

// All ones when x is 0, else 0, without a branch.
uint32_t zeroMask(uint64_t x) {
    // x | -x has its top bit set for every x but 0. For 0 the XOR gives 1 and the subtraction all
    // ones; for 5 it gives 0 and the mask is 0.
    return static_cast<uint32_t>(0) - static_cast<uint32_t>(((x | (0 - x)) >> 63) ^ 1u);
}

// separator stays 0 when no zero was found, so it means something only together with bad being 0.
struct EmeScan {
    uint32_t bad;     // 0 when the encoding is well formed
    size_t separator; // the index of the zero that ends the padding
};

// RFC 8017 7.2.2: 0x00 0x02, at least 8 non-zero padding bytes, 0x00, the message (which may be empty).
// The whole encoding is read the same way whatever it holds, so the time taken tells nothing about
// where it went wrong. k is at least 11.
EmeScan scanEme(const Bytes& encoded) {
    const size_t k = encoded.size();
    uint32_t bad = encoded[0] | (encoded[1] ^ 0x02u);
    size_t separator = 0;
    uint32_t searching = 1;
    for (size_t i = 2; i < k; ++i) {
        // found is 1 at the first zero only: its mask then stores i, and searching drops to 0, so
        // later zeros, which may belong to the message, change nothing.
        const uint32_t isZero = zeroMask(encoded[i]) & 1u;
        const uint32_t found = searching & isZero;
        separator |= (static_cast<size_t>(0) - found) & i;
        searching &= (~isZero) & 1u;
    }
    bad |= searching;                                   // no separator
    // The subtraction wraps when separator is below 10. At 9 (7 padding bytes) the top bit is set
    // and bad becomes 1; at 10 the difference is 0 and bad is unchanged.
    bad |= ~zeroMask((separator - (2 + 8)) >> 63) & 1u; // padding shorter than 8 bytes
    return {bad, separator};
}

} // namespace

// Unlike CryptoEmePkcs1CheckLength, this branches on the outcome and shows it to the caller. The
// output is written only on success and may be empty.
bool CryptoEmePkcs1Decode(Bytes& baRetVal, const Bytes& encoded) {
    if (encoded.size() < 11)
        return false;
    const EmeScan scan = scanEme(encoded);
    if (scan.bad != 0)
        return false;
    baRetVal.assign(encoded.begin() + static_cast<long>(scan.separator) + 1, encoded.end());
    return true;
}

// Answers with a mask, all ones or 0, for callers that must select without branching. The early
// return depends on the two lengths alone, and testing k first keeps k - 11 from wrapping.
uint32_t CryptoEmePkcs1CheckLength(const Bytes& encoded, size_t length) {
    const size_t k = encoded.size();
    if (k < 11 || length > k - 11)
        return 0;
    const EmeScan scan = scanEme(encoded);
    // A message of the wanted length puts the separator at k - length - 1, which is 207 for k =
    // 256 and length 48.
    return zeroMask(scan.bad) & zeroMask(scan.separator ^ (k - length - 1));
}

// Puts the DER DigestInfo header before the digest. The hash is recognised by the digest's length
// alone, and other lengths are refused.
bool Asn1EncodePkcs1Signature(const Bytes& digest, Bytes& baRetVal) {
    static const uint8_t kSha1[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                    0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
    // The SHA-2 prefixes differ only in their total length, the hash number and the digest length.
    uint8_t sha2[] = {0x30, 0x00, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                      0x65, 0x03, 0x04, 0x02, 0x00, 0x05, 0x00, 0x04, 0x00};
    const uint8_t* prefix = sha2;
    size_t prefixLen = sizeof sha2;
    switch (digest.size()) {
    case 20:
        prefix = kSha1;
        prefixLen = sizeof kSha1;
        break;
    case 28:
        sha2[14] = 0x04;
        break;
    case 32:
        sha2[14] = 0x01;
        break;
    case 48:
        sha2[14] = 0x02;
        break;
    case 64:
        sha2[14] = 0x03;
        break;
    default:
        return false;
    }
    if (prefix == sha2) {
        // The outer length counts the 17 header bytes after it plus the digest: 0x11 + 32 = 0x31
        // for SHA-256.
        sha2[1] = static_cast<uint8_t>(0x11 + digest.size());
        sha2[18] = static_cast<uint8_t>(digest.size());
    }
    Bytes t(prefix, prefix + prefixLen);
    t.insert(t.end(), digest.begin(), digest.end());
    baRetVal = std::move(t);
    return true;
}

bool CryptoEmsaPkcs1Encode(Bytes& baRetVal, const Bytes& message, int32_t keyBits, int32_t hLen) {
    Bytes digest, t;
    pvArrayHash(hLen, message, digest);
    if (!Asn1EncodePkcs1Signature(digest, t))
        return false;
    const int64_t k = (static_cast<int64_t>(keyBits) + 7) / 8;
    const int64_t tLen = static_cast<int64_t>(t.size());
    // Leaves room for at least 8 bytes of 0xFF. With SHA-256 t has 51 bytes, so k must be 62 or
    // more.
    if (k < tLen + 11)
        return false;
    Bytes em(static_cast<size_t>(k), 0xFF);
    em[0] = 0x00;
    em[1] = 0x01;
    em[static_cast<size_t>(k - tLen - 1)] = 0x00;
    std::memcpy(em.data() + (k - tLen), t.data(), t.size());
    baRetVal = std::move(em);
    return true;
}

// Compares whole blocks instead of parsing, so odd DER or stray bytes cannot pass. The key size is
// taken from the block's length, so its leading zero must be present.
bool CryptoEmsaPkcs1Decode(const Bytes& message, const Bytes& encoded, int32_t hLen) {
    const int64_t bits = static_cast<int64_t>(encoded.size()) * 8;
    Bytes expected;
    if (encoded.empty() || !CryptoEmsaPkcs1Encode(expected, message, static_cast<int32_t>(bits), hLen))
        return false;
    return pvArrayEqual(expected, encoded);
}

bool CryptoEmsaPssEncode(Bytes& baRetVal, const Bytes& message, int32_t keyBits, int32_t hLen, int32_t sLen) {
    Bytes mHash;
    pvArrayHash(hLen, message, mHash);
    if (keyBits < 2 || sLen < 0)
        return false;
    const int64_t k = (static_cast<int64_t>(keyBits) + 7) / 8;
    const int64_t emBits = keyBits - 1;
    // 2048 bits give emBits 2047 and emLen 256, equal to k. 2049 bits give k = 257 but emLen 256,
    // hence one leading zero byte.
    const int64_t emLen = (emBits + 7) / 8;
    if (emLen < static_cast<int64_t>(hLen) + sLen + 2)
        return false;
    Bytes salt(static_cast<size_t>(sLen));
    CryptoRandomBytes(salt.data(), salt.size());
    Bytes h;
    PssHash(hLen, mHash, salt.data(), sLen, h);

    Bytes em(static_cast<size_t>(k), 0);
    // The RFC's emLen-byte encoding sits at the end; a leading byte before it (k > emLen) stays zero.
    uint8_t* e = em.data() + (k - emLen);
    // For 2048 bits, a 32-byte hash and a 32-byte salt dbLen is 223: 0x01 at 190, the salt from
    // 191, the hash from 223, 0xBC at 255.
    const size_t dbLen = static_cast<size_t>(emLen - hLen - 1);
    e[dbLen - static_cast<size_t>(sLen) - 1] = 0x01;
    if (sLen > 0)
        std::memcpy(e + dbLen - static_cast<size_t>(sLen), salt.data(), salt.size());
    std::memcpy(e + dbLen, h.data(), h.size());
    Mgf1Mask(e, dbLen, h.data(), hLen);
    // Clears the bits above emBits so that the number stays below the modulus; for 2048 bits the
    // mask is 0x7F. It has to follow the masking, which fills those bits.
    e[0] &= static_cast<uint8_t>(0xFF >> (8 * emLen - emBits));
    e[emLen - 1] = 0xBC;
    baRetVal = std::move(em);
    return true;
}

// Unmasks encoded in place, so its contents are changed even when the check fails later on.
bool CryptoEmsaPssDecode(const Bytes& message, Bytes& encoded, int32_t keyBits, int32_t hLen, int32_t sLen) {
    Bytes mHash;
    pvArrayHash(hLen, message, mHash);
    if (keyBits < 2 || sLen < 0)
        return false;
    const int64_t k = (static_cast<int64_t>(keyBits) + 7) / 8;
    const int64_t emBits = keyBits - 1;
    const int64_t emLen = (emBits + 7) / 8;
    if (static_cast<int64_t>(encoded.size()) != k || emLen < static_cast<int64_t>(hLen) + sLen + 2)
        return false;
    for (int64_t i = 0; i < k - emLen; ++i) {
        if (encoded[static_cast<size_t>(i)] != 0)
            return false;
    }
    uint8_t* e = encoded.data() + (k - emLen);
    if (e[emLen - 1] != 0xBC)
        return false;
    const uint8_t topMask = static_cast<uint8_t>(0xFF >> (8 * emLen - emBits));
    if ((e[0] & ~topMask) != 0)
        return false;
    const size_t dbLen = static_cast<size_t>(emLen - hLen - 1);
    const Bytes h(e + dbLen, e + dbLen + hLen);
    Mgf1Mask(e, dbLen, h.data(), hLen);
    // Unmasking fills the top bits that the encoder had cleared, so they are cleared again before
    // the padding is tested.
    e[0] &= topMask;
    // sLen has to be the signer's exact salt length: another one moves the place where 0x01 is
    // expected, and the check fails.
    const size_t psLen = dbLen - static_cast<size_t>(sLen) - 1;
    for (size_t i = 0; i < psLen; ++i) {
        if (e[i] != 0)
            return false;
    }
    if (e[psLen] != 0x01)
        return false;
    Bytes h2;
    PssHash(hLen, mHash, e + dbLen - sLen, sLen, h2);
    return pvArrayEqual(h, h2);
}

} // namespace sr::tls
