/*
 * Wraps the platform crypto calls in functions on Bytes that check sizes and positions before
 * passing pointers on. Many public functions only pick a curve, cipher or digest and its size; a
 * shared helper does the work, often through a table of function pointers that Table() hands out
 * once the platform library has initialised. Hashes, keys, signatures and RSA results are built in
 * a local array and moved out on success, so a failure leaves the caller's output as it was. The
 * AEAD and CBC helpers instead write straight into the caller's buffers. The readiness flag and
 * the random source are shared by the whole process.
 */
#include "tls/crypto_layer.h"

#include "platform/crypto/crypto_cipher.h"
#include "platform/crypto/crypto_ec.h"
#include "platform/crypto/crypto_hash.h"
#include "platform/crypto/crypto_random.h"
#include "platform/crypto/crypto_rsa.h"
#include "tls/tls_error.h"

#include <algorithm>

namespace sr::tls {
namespace pc = sr::platform::crypto;
namespace {

// The primitive table, in its fixed order. CryptoInit checks the library before the wrappers use it.
struct CryptoPrimitives {
    bool (*x25519)(const uint8_t* priv, const uint8_t* peer, uint8_t* out);                   // 1
    bool (*x25519Base)(const uint8_t* priv, uint8_t* pub);                                    // 2
    // In the paired curve entries index 0 is P-256 and index 1 is P-384; the helpers below pass
    // that index as curve.
    bool (*ecMakeKey[2])(const uint8_t* priv, uint8_t* pub);                                  // 3, 8
    bool (*ecdh[2])(const uint8_t* priv, const uint8_t* peer, size_t peerSize, uint8_t* out); // 4, 9
    bool (*ecDecompress[2])(const uint8_t* compressed, uint8_t* out);                         // 5, 10
    bool (*ecdsaSign[2])(const uint8_t* priv, const uint8_t* digest, uint8_t* sig);           // 6, 11
    bool (*ecdsaVerify[2])(const uint8_t* pub, const uint8_t* digest, const uint8_t* sig);    // 7, 12
    bool (*hashStart[3])();                                                                   // 13, 16, 19
    // Neither this nor hashFinish takes a digest or a context, so the running hash is kept behind
    // these calls. They must follow a hashStart, in the order start, add, finish.
    bool (*hashAdd)(const uint8_t* data, size_t size);                                        // 14, 17, 20
    bool (*hashFinish)(uint8_t* out);                                                         // 15, 18, 21
    // Index 0 is ChaCha20-Poly1305 and index 1 is AES-GCM, matching kChaCha and kGcm.
    bool (*aeadSeal[2])(const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
                        size_t aadSize, const pc::AeadPart* parts, size_t count, uint8_t* tag); // 22, 24
    bool (*aeadOpen[2])(const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
                        size_t aadSize, const uint8_t* in, uint8_t* out, size_t size,
                        const uint8_t* tag); // 23, 25
    // Index 0 encrypts and index 1 decrypts, both in place.
    bool (*cbc[2])(const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data,
                   size_t size);                                                                  // 26, 27
    bool (*modExp)(const uint8_t* b, const uint8_t* e, const uint8_t* n, size_t k, uint8_t* out); // 28
    // k is the length of the base, exponent, modulus and result; h is the length of the primes and
    // the coefficient.
    bool (*crtModExp)(const uint8_t* b, const uint8_t* d, const uint8_t* n, const uint8_t* p,
                      const uint8_t* q, const uint8_t* qi, size_t k, size_t h, uint8_t* out); // 29
};

// The curve is a template argument so that each static function has the plain signature the
// table's pointers need, without a curve parameter.
template <pc::Curve C> struct CurveOps {
    static bool MakeKey(const uint8_t* priv, uint8_t* pub) { return pc::EcPublicKey(C, priv, pub); }
    static bool Ecdh(const uint8_t* priv, const uint8_t* peer, size_t n, uint8_t* out) {
        return pc::EcSharedSecret(C, priv, peer, n, out);
    }
    static bool Decompress(const uint8_t* in, uint8_t* out) { return pc::EcDecompress(C, in, out); }
    static bool Sign(const uint8_t* priv, const uint8_t* digest, uint8_t* sig) {
        return pc::EcdsaSign(C, priv, digest, sig);
    }
    static bool Verify(const uint8_t* pub, const uint8_t* digest, const uint8_t* sig) {
        return pc::EcdsaVerify(C, pub, digest, sig);
    }
};

template <pc::Aead A> struct AeadOps {
    static bool Seal(const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
                     size_t aadSize, const pc::AeadPart* parts, size_t count, uint8_t* tag) {
        return pc::AeadSeal(A, key, keySize, nonce, aad, aadSize, parts, count, tag);
    }
    static bool Open(const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
                     size_t aadSize, const uint8_t* in, uint8_t* out, size_t size, const uint8_t* tag) {
        return pc::AeadOpen(A, key, keySize, nonce, aad, aadSize, in, out, size, tag);
    }
};

template <bool Encrypt>
bool CbcOp(const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data, size_t size) {
    return pc::AesCbc(Encrypt, key, keySize, iv, data, size);
}

template <pc::Digest D> bool HashStartOp() {
    return pc::HashStart(D);
}

// The values are matched to the fields by position. Swapping two entries of the same type, such as
// the two CBC ones, would still compile and silently turn encryption into decryption.
constexpr CryptoPrimitives kPrimitives = {
    pc::X25519SharedSecret,
    pc::X25519PublicKey,
    {CurveOps<pc::Curve::P256>::MakeKey, CurveOps<pc::Curve::P384>::MakeKey},
    {CurveOps<pc::Curve::P256>::Ecdh, CurveOps<pc::Curve::P384>::Ecdh},
    {CurveOps<pc::Curve::P256>::Decompress, CurveOps<pc::Curve::P384>::Decompress},
    {CurveOps<pc::Curve::P256>::Sign, CurveOps<pc::Curve::P384>::Sign},
    {CurveOps<pc::Curve::P256>::Verify, CurveOps<pc::Curve::P384>::Verify},
    {HashStartOp<pc::Digest::Sha256>, HashStartOp<pc::Digest::Sha384>, HashStartOp<pc::Digest::Sha512>},
    pc::HashAdd,
    pc::HashFinish,
    {AeadOps<pc::Aead::ChaCha20Poly1305>::Seal, AeadOps<pc::Aead::AesGcm>::Seal},
    {AeadOps<pc::Aead::ChaCha20Poly1305>::Open, AeadOps<pc::Aead::AesGcm>::Open},
    {CbcOp<true>, CbcOp<false>},
    pc::RsaModExp,
    pc::RsaCrtModExp,
};

// Set only after the platform library has initialised. A failed attempt leaves it false, so the
// next call tries again.
bool g_ready = false;
// An empty function means the system's random source is used.
CryptoRandomSource g_randomSource;

// The table, once the library has been checked; nullptr when it cannot be used.
const CryptoPrimitives* Table() {
    // Initialises on first use, so a wrapper also works without an earlier CryptoInit. The failing
    // call and its message are dropped here; the caller sees only nullptr, while CryptoInit raises
    // an error with both.
    if (!g_ready) {
        std::string call, message;
        g_ready = pc::Init(call, message);
    }
    return g_ready ? &kPrimitives : nullptr;
}

// Resolves a slice [pos, pos + size) of the array; a negative size runs to the end. False when it leaves the
// array.
bool Slice(const Bytes& a, int32_t pos, int32_t size, size_t& start, size_t& count) {
    // The sums are done in 64 bits because pos + size can exceed the int32_t range. With 10 bytes,
    // pos 4 and size -1 give start 4 and count 6, while pos 4 and size 7 end at 11 and are
    // refused.
    const int64_t n = static_cast<int64_t>(a.size());
    // A pos equal to the length is allowed and can only give an empty slice.
    if (pos < 0 || pos > n)
        return false;
    const int64_t len = size < 0 ? n - pos : size;
    if (pos + len > n)
        return false;
    start = static_cast<size_t>(pos);
    count = static_cast<size_t>(len);
    return true;
}

// Gives nullptr for an empty array. For an empty slice at the end of a filled array the pointer is
// one past the last byte and must not be read.
const uint8_t* At(const Bytes& a, size_t pos) {
    return a.empty() ? nullptr : a.data() + pos;
}

// The values index hashStart in the table, so they must keep its order.
enum class Sha2 { S256 = 0, S384 = 1, S512 = 2 };

// digestSize must be the real length of the chosen digest, because hashFinish gets a bare pointer
// and no size. The result goes to a separate array first, so digest and input may be the same
// object.
bool Sha2Hash(Sha2 which, size_t digestSize, Bytes& digest, const Bytes& input, int32_t pos, int32_t size) {
    const CryptoPrimitives* t = Table();
    size_t start = 0, count = 0;
    if (t == nullptr || !Slice(input, pos, size, start, count))
        return false;
    Bytes out(digestSize);
    if (!t->hashStart[static_cast<int>(which)]() || !t->hashAdd(At(input, start), count) ||
        !t->hashFinish(out.data()))
        return false;
    digest = std::move(out);
    return true;
}

// Serves the digests that have no entry in the table, with a single call in place of start, add
// and finish.
bool PlatformHash(pc::Digest d, Bytes& digest, const Bytes& input, int32_t pos, int32_t size) {
    size_t start = 0, count = 0;
    if (!Slice(input, pos, size, start, count))
        return false;
    Bytes out(pc::DigestSize(d));
    if (!pc::HashOneShot(d, At(input, start), count, out.data()))
        return false;
    digest = std::move(out);
    return true;
}

bool Hmac(pc::Digest d, Bytes& mac, const Bytes& key, const Bytes& input, int32_t pos, int32_t size) {
    size_t start = 0, count = 0;
    // Table() is called only to make sure the library is initialised; the HMAC itself does not go
    // through the table.
    if (Table() == nullptr || !Slice(input, pos, size, start, count))
        return false;
    Bytes out(pc::DigestSize(d));
    if (!pc::Hmac(d, At(key, 0), key.size(), At(input, start), count, out.data()))
        return false;
    mac = std::move(out);
    return true;
}

// Makes a key pair by drawing n random bytes until the primitive accepts them as a private key. A
// valid one lies between 1 and the curve order minus 1, so a random string can fall outside. The
// public key is an uncompressed point: for P-256, 1 + 32 + 32 = 65 bytes.
bool EcMakeKey(int curve, size_t n, Bytes& baPrivate, Bytes& baPublic) {
    const CryptoPrimitives* t = Table();
    if (t == nullptr)
        return false;
    Bytes priv(n), pub(2 * n + 1);
    // The limit keeps a random source that repeats an unusable value from looping forever; after
    // 16 refusals the result is false.
    for (int draw = 0; draw < 16; ++draw) {
        CryptoRandomBytes(priv.data(), n);
        if (t->ecMakeKey[curve](priv.data(), pub.data())) {
            baPrivate = std::move(priv);
            baPublic = std::move(pub);
            return true;
        }
    }
    return false;
}

bool EcShared(int curve, size_t n, Bytes& out, const Bytes& priv, const Bytes& pub) {
    const CryptoPrimitives* t = Table();
    // n + 1 bytes is the length of a compressed point, so both point forms pass this check. The
    // real size goes to the primitive, which needs it to tell them apart.
    if (t == nullptr || priv.size() != n || pub.size() < n + 1)
        return false;
    Bytes secret(n);
    if (!t->ecdh[curve](priv.data(), pub.data(), pub.size(), secret.data()))
        return false;
    out = std::move(secret);
    return true;
}

// Expands a prefix byte and x into a prefix byte, x and y, for P-384 from 49 to 97 bytes.
bool EcUncompress(int curve, size_t n, Bytes& out, const Bytes& compressed) {
    const CryptoPrimitives* t = Table();
    if (t == nullptr || compressed.size() != n + 1)
        return false;
    Bytes point(2 * n + 1);
    if (!t->ecDecompress[curve](compressed.data(), point.data()))
        return false;
    out = std::move(point);
    return true;
}

bool EcSign(int curve, size_t n, Bytes& out, const Bytes& priv, const Bytes& digest) {
    const CryptoPrimitives* t = Table();
    // The primitive gets no digest length, so a shorter digest would be read past its end: 32
    // bytes with P-384 are refused. A longer one, such as 64 bytes with P-256, is accepted.
    if (t == nullptr || priv.size() != n || digest.size() < n)
        return false;
    Bytes sig(2 * n);
    // The inputs are the same on each try and no random value is drawn here, so a retry can only
    // help if the primitive itself varies. A key it keeps refusing ends in false after 16 tries.
    for (int draw = 0; draw < 16; ++draw) {
        if (t->ecdsaSign[curve](priv.data(), digest.data(), sig.data())) {
            out = std::move(sig);
            return true;
        }
    }
    return false;
}

// Takes the signature as r and s side by side, n bytes each, so a DER signature must be converted
// first. The public key must be uncompressed. False covers both a wrong size and a signature that
// does not match.
bool EcVerify(int curve, size_t n, const Bytes& pub, const Bytes& digest, const Bytes& sig) {
    const CryptoPrimitives* t = Table();
    if (t == nullptr || pub.size() != 2 * n + 1 || digest.size() < n || sig.size() != 2 * n)
        return false;
    return t->ecdsaVerify[curve](pub.data(), digest.data(), sig.data());
}

constexpr int kChaCha = 0;
constexpr int kGcm = 1;

// Encrypts size bytes at pos and writes the tag right behind them, so the buffer must already hold
// size + 16 bytes from pos on. Here size leaves the tag out, while in AeadDecrypt it includes it:
// 20 bytes sealed are opened with size 36.
bool AeadEncrypt(int which, const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                 int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, const uint8_t* source,
                 int32_t sourceSize) {
    const CryptoPrimitives* t = Table();
    size_t aStart = 0, aCount = 0, dStart = 0, dCount = 0;
    // Slice would take a negative size as "to the end", and adding the tag size could turn it
    // positive: -1 would become 15. It is therefore refused before that sum.
    if (t == nullptr || nonce.size() != pc::kAeadNonceSize || size < 0)
        return false;
    // With no additional data aadPos is not looked at, and aCount stays 0.
    if (aadSize != 0 && !Slice(aad, aadPos, aadSize, aStart, aCount))
        return false;
    // The tag room behind the data must be inside the buffer.
    if (!Slice(buffer, pos, size + static_cast<int32_t>(pc::kAeadTagSize), dStart, dCount))
        return false;
    const size_t dataSize = dCount - pc::kAeadTagSize;
    // Without a source the whole message is already in the buffer and sourceSize is ignored.
    const size_t fromSource = source != nullptr ? static_cast<size_t>(std::max(sourceSize, 0)) : 0;
    if (fromSource > dataSize)
        return false;
    uint8_t* data = buffer.data() + dStart;
    // The first part is read from source and written to the buffer, the second is encrypted where
    // it stands. With size 20 and a source of 5 bytes, the first 5 buffer bytes are replaced and
    // the other 15 are encrypted in place, as one message under one tag.
    const pc::AeadPart parts[2] = {{source, data, fromSource},
                                   {data + fromSource, data + fromSource, dataSize - fromSource}};
    return t->aeadSeal[which](key.data(), key.size(), nonce.data(), aCount ? At(aad, aStart) : nullptr,
                              aCount, parts, 2, data + dataSize);
}

// Opens size bytes at pos, the last 16 of which are the tag. The plaintext is 16 bytes shorter and
// replaces the ciphertext, or goes to out when one is given.
bool AeadDecrypt(int which, const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                 int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, Bytes* out, int32_t outPos) {
    const CryptoPrimitives* t = Table();
    size_t aStart = 0, aCount = 0, dStart = 0, dCount = 0, oStart = 0, oCount = 0;
    if (t == nullptr || nonce.size() != pc::kAeadNonceSize || size < static_cast<int32_t>(pc::kAeadTagSize))
        return false;
    if (aadSize != 0 && !Slice(aad, aadPos, aadSize, aStart, aCount))
        return false;
    if (!Slice(buffer, pos, size, dStart, dCount))
        return false;
    const size_t dataSize = dCount - pc::kAeadTagSize;
    uint8_t* target = buffer.data() + dStart;
    if (out != nullptr) {
        // out is not resized: it must already have room for the plaintext at outPos, or the call
        // fails before anything is decrypted.
        if (!Slice(*out, outPos, static_cast<int32_t>(dataSize), oStart, oCount))
            return false;
        target = dataSize > 0 ? out->data() + oStart : nullptr;
    }
    return t->aeadOpen[which](key.data(), key.size(), nonce.data(), aCount ? At(aad, aStart) : nullptr,
                              aCount, buffer.data() + dStart, target, dataSize,
                              buffer.data() + dStart + dataSize);
}

// Runs AES-CBC in place and handles no padding: 48 bytes are accepted, 40 are refused. The iv is
// not updated, so a caller that chains calls must supply the next one itself.
bool Cbc(int which, const Bytes& iv, const Bytes& key, Bytes& buffer, int32_t pos, int32_t size) {
    const CryptoPrimitives* t = Table();
    size_t start = 0, count = 0;
    if (t == nullptr || iv.size() != 16 || size < 0 || size % static_cast<int32_t>(iv.size()) != 0)
        return false;
    if (!Slice(buffer, pos, size, start, count))
        return false;
    // Nothing to do counts as success, and the primitive is not called, so the key is not checked
    // in this case.
    if (count == 0)
        return true;
    return t->cbc[which](key.data(), key.size(), iv.data(), buffer.data() + start, count);
}

} // namespace

// Reports a failure by raising an error, not by returning false, and names the platform call that
// failed. The lines after the check rely on pvTlsRaiseError not returning; otherwise g_ready would
// be set for a library that did not start.
bool CryptoInit() {
    if (g_ready)
        return true;
    std::string call, message;
    if (!pc::Init(call, message))
        pvTlsRaiseError(kTlsErrorNumber, "CryptoInit." + call, message);
    g_ready = true;
    return true;
}

// Replaces the source for later draws in the whole process; an empty function brings the system
// source back. Anything the function refers to must live until then.
void CryptoSetRandomSource(CryptoRandomSource source) {
    g_randomSource = std::move(source);
}

// Fills the destination or raises an error, so key generation needs no check of its own after
// calling it.
void CryptoRandomBytes(uint8_t* destination, size_t count) {
    if (count == 0)
        return;
    // A set source takes over completely, without falling back to the system source.
    if (g_randomSource) {
        g_randomSource(destination, count);
        return;
    }
    if (!pc::RandomBytes(destination, count))
        pvTlsRaiseError(kTlsErrorNumber, "CryptoRandomBytes", "The random source failed");
}

bool CryptoHashSha1(Bytes& d, const Bytes& in, int32_t pos, int32_t size) {
    return PlatformHash(pc::Digest::Sha1, d, in, pos, size);
}
bool CryptoHashSha224(Bytes& d, const Bytes& in, int32_t pos, int32_t size) {
    return PlatformHash(pc::Digest::Sha224, d, in, pos, size);
}
// The digest length here and in the two functions below must match the enumerator beside it, since
// Sha2Hash sizes its output from it.
bool CryptoHashSha256(Bytes& d, const Bytes& in, int32_t pos, int32_t size) {
    return Sha2Hash(Sha2::S256, 32, d, in, pos, size);
}
bool CryptoHashSha384(Bytes& d, const Bytes& in, int32_t pos, int32_t size) {
    return Sha2Hash(Sha2::S384, 48, d, in, pos, size);
}
bool CryptoHashSha512(Bytes& d, const Bytes& in, int32_t pos, int32_t size) {
    return Sha2Hash(Sha2::S512, 64, d, in, pos, size);
}

bool CryptoHmacSha1(Bytes& m, const Bytes& k, const Bytes& in, int32_t pos, int32_t size) {
    return Hmac(pc::Digest::Sha1, m, k, in, pos, size);
}
bool CryptoHmacSha256(Bytes& m, const Bytes& k, const Bytes& in, int32_t pos, int32_t size) {
    return Hmac(pc::Digest::Sha256, m, k, in, pos, size);
}
bool CryptoHmacSha384(Bytes& m, const Bytes& k, const Bytes& in, int32_t pos, int32_t size) {
    return Hmac(pc::Digest::Sha384, m, k, in, pos, size);
}

// X25519 accepts any 32 bytes once they are clamped, so unlike EcMakeKey this redraws only when
// the bytes are all zero. Sixteen such draws do not fail: the loop ends and the last draw is used.
bool CryptoEcdhCurve25519MakeKey(Bytes& baPrivate, Bytes& baPublic) {
    const CryptoPrimitives* t = Table();
    if (t == nullptr)
        return false;
    Bytes priv(32), pub(32);
    for (int draw = 0; draw < 16; ++draw) {
        CryptoRandomBytes(priv.data(), priv.size());
        if (std::any_of(priv.begin(), priv.end(), [](uint8_t b) { return b != 0; }))
            break;
    }
    // Clamping as X25519 defines it: the low three bits are cleared, which makes the scalar a
    // multiple of 8. In the last byte the top bit is cleared and the next one set, so 0xFF becomes
    // 0x7F and 0x00 becomes 0x40. The caller receives the clamped key.
    priv[0] &= 0xF8;
    priv[31] = static_cast<uint8_t>((priv[31] & 0x3F) | 0x40);
    if (!t->x25519Base(priv.data(), pub.data()))
        return false;
    baPrivate = std::move(priv);
    baPublic = std::move(pub);
    return true;
}

// Both keys must be exactly 32 bytes, and the private key is passed on as given, without clamping
// it here.
bool CryptoEcdhCurve25519SharedSecret(Bytes& baRetVal, const Bytes& privateKey, const Bytes& publicKey) {
    const CryptoPrimitives* t = Table();
    if (t == nullptr || privateKey.size() != 32 || publicKey.size() != 32)
        return false;
    Bytes out(32);
    if (!t->x25519(privateKey.data(), publicKey.data(), out.data()))
        return false;
    baRetVal = std::move(out);
    return true;
}

// The index and the size belong together in this group: 0 with 32 bytes for P-256, 1 with 48 for
// P-384.
bool CryptoEcdhSecp256r1MakeKey(Bytes& priv, Bytes& pub) {
    return EcMakeKey(0, 32, priv, pub);
}
bool CryptoEcdhSecp384r1MakeKey(Bytes& priv, Bytes& pub) {
    return EcMakeKey(1, 48, priv, pub);
}
bool CryptoEcdhSecp256r1SharedSecret(Bytes& out, const Bytes& priv, const Bytes& pub) {
    return EcShared(0, 32, out, priv, pub);
}
bool CryptoEcdhSecp384r1SharedSecret(Bytes& out, const Bytes& priv, const Bytes& pub) {
    return EcShared(1, 48, out, priv, pub);
}
bool CryptoEcdhSecp256r1UncompressKey(Bytes& out, const Bytes& c) {
    return EcUncompress(0, 32, out, c);
}
bool CryptoEcdhSecp384r1UncompressKey(Bytes& out, const Bytes& c) {
    return EcUncompress(1, 48, out, c);
}
bool CryptoEcdsaSecp256r1Sign(Bytes& out, const Bytes& priv, const Bytes& d) {
    return EcSign(0, 32, out, priv, d);
}
bool CryptoEcdsaSecp384r1Sign(Bytes& out, const Bytes& priv, const Bytes& d) {
    return EcSign(1, 48, out, priv, d);
}
bool CryptoEcdsaSecp256r1Verify(const Bytes& pub, const Bytes& d, const Bytes& s) {
    return EcVerify(0, 32, pub, d, s);
}
bool CryptoEcdsaSecp384r1Verify(const Bytes& pub, const Bytes& d, const Bytes& s) {
    return EcVerify(1, 48, pub, d, s);
}

bool CryptoBulkChacha20Poly1305Encrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                                       int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size,
                                       const uint8_t* source, int32_t sourceSize) {
    return AeadEncrypt(kChaCha, nonce, key, aad, aadPos, aadSize, buffer, pos, size, source, sourceSize);
}

bool CryptoBulkChacha20Poly1305Decrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                                       int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, Bytes* out,
                                       int32_t outPos) {
    return AeadDecrypt(kChaCha, nonce, key, aad, aadPos, aadSize, buffer, pos, size, out, outPos);
}

bool CryptoBulkAesGcmEncrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                             int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, const uint8_t* source,
                             int32_t sourceSize) {
    return AeadEncrypt(kGcm, nonce, key, aad, aadPos, aadSize, buffer, pos, size, source, sourceSize);
}

bool CryptoBulkAesGcmDecrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                             int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, Bytes* out,
                             int32_t outPos) {
    return AeadDecrypt(kGcm, nonce, key, aad, aadPos, aadSize, buffer, pos, size, out, outPos);
}

// The 0 here and the 1 in the decrypting function are positions in the table's cbc pair.
bool CryptoBulkAesCbcEncrypt(const Bytes& iv, const Bytes& key, Bytes& buffer, int32_t pos, int32_t size) {
    return Cbc(0, iv, key, buffer, pos, size);
}

bool CryptoBulkAesCbcDecrypt(const Bytes& iv, const Bytes& key, Bytes& buffer, int32_t pos, int32_t size) {
    return Cbc(1, iv, key, buffer, pos, size);
}

// The length of base sets the size for all operands. The exponent must be padded to it, so with a
// 2048-bit key even 65537 takes 256 bytes. The result has that length too, with its zero padding
// kept.
bool CryptoRsaModExp(const Bytes& base, const Bytes& exponent, const Bytes& modulus, Bytes& baRetVal) {
    const CryptoPrimitives* t = Table();
    const size_t k = base.size();
    if (t == nullptr || k == 0 || exponent.size() != k || modulus.size() != k)
        return false;
    Bytes out(k);
    if (!t->modExp(base.data(), exponent.data(), modulus.data(), k, out.data()))
        return false;
    baRetVal = std::move(out);
    return true;
}

bool CryptoRsaCrtModExp(const Bytes& base, const Bytes& privExp, const Bytes& modulus, const Bytes& prime1,
                        const Bytes& prime2, const Bytes& coefficient, Bytes& baRetVal) {
    const CryptoPrimitives* t = Table();
    const size_t k = base.size();
    // Rounds up for an odd length: 256 gives 128 and 257 gives 129. Primes and coefficient must be
    // padded to exactly this length.
    const size_t h = (k + 1) / 2;
    if (t == nullptr || k == 0 || privExp.size() != k || modulus.size() != k || prime1.size() != h ||
        prime2.size() != h || coefficient.size() != h)
        return false;
    Bytes out(k);
    if (!t->crtModExp(base.data(), privExp.data(), modulus.data(), prime1.data(), prime2.data(),
                      coefficient.data(), k, h, out.data()))
        return false;
    baRetVal = std::move(out);
    return true;
}

// The time taken does not depend on where the arrays differ, which matters when comparing tags.
// Both must hold size bytes, so compare their lengths first.
bool CryptoConstantTimeEqual(const uint8_t* a, const uint8_t* b, size_t size) {
    return pc::ConstantTimeEqual(a, b, size);
}

} // namespace sr::tls
