/*
 * Does key agreement and signatures on X25519, P-256, P-384 and Ed25519 with raw fixed-width
 * buffers, converting to and from OpenSSL's objects on the way. The NIST curve functions take
 * their sizes from CurveSize, and callers must supply buffers of those sizes, since most lengths
 * are not passed in. Point arithmetic works directly on a per-thread group, while ECDSA goes
 * through an EVP key built by MakeKey. Private scalars for these curves pass the range check in
 * PrivateScalar before use.
 */
#include "platform/crypto/crypto_ec.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace sr::platform::crypto {
namespace {

// The freeing function is a template argument, so the deleter holds no state and one template
// serves all the pointer types below.
template <auto Fn> struct Deleter {
    template <typename T> void operator()(T* p) const { Fn(p); }
};
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_clear_free>>;
using BnCtxPtr = std::unique_ptr<BN_CTX, Deleter<BN_CTX_free>>;
using PointPtr = std::unique_ptr<EC_POINT, Deleter<EC_POINT_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using SigPtr = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;

// Built once per thread and freed when the thread ends; GroupOf lends the pointers out, so its
// callers must not free them.
struct Groups {
    EC_GROUP* p256 = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
    EC_GROUP* p384 = EC_GROUP_new_by_curve_name(NID_secp384r1);
    ~Groups() {
        EC_GROUP_free(p256);
        EC_GROUP_free(p384);
    }
};

const EC_GROUP* GroupOf(Curve c) {
    thread_local Groups g;
    return c == Curve::P256 ? g.p256 : g.p384;
}

// Must name the same curves as Groups, because EcdsaSign derives the public point with the group
// and then imports it under this name.
const char* GroupName(Curve c) {
    return c == Curve::P256 ? "prime256v1" : "secp384r1";
}

// Size of an uncompressed point: a leading 0x04 byte and two coordinates, so 65 bytes for P-256
// and 97 for P-384.
size_t PointSize(Curve c) {
    return 2 * CurveSize(c) + 1;
}

// A private scalar as a constant-time BIGNUM, refused unless 1 <= d <= n - 1.
BnPtr PrivateScalar(Curve c, const uint8_t* priv) {
    BnPtr d(BN_secure_new());
    if (!d || BN_bin2bn(priv, static_cast<int>(CurveSize(c)), d.get()) == nullptr)
        return nullptr;
    // Asks the library's big-number code for its constant-time paths, so that timing depends less
    // on the secret value.
    BN_set_flags(d.get(), BN_FLG_CONSTTIME);
    const BIGNUM* order = EC_GROUP_get0_order(GroupOf(c));
    if (BN_is_zero(d.get()) || BN_cmp(d.get(), order) >= 0)
        return nullptr;
    return d;
}

// Builds an EVP key from raw bytes; a null priv gives a public key, enough for verifying. pub is
// needed in both cases and must be an uncompressed point of PointSize bytes.
PkeyPtr MakeKey(Curve c, const uint8_t* priv, const uint8_t* pub) {
    ParamBldPtr bld(OSSL_PARAM_BLD_new());
    if (!bld)
        return nullptr;
    // Declared out here because the builder keeps only a pointer to the number until
    // OSSL_PARAM_BLD_to_param copies it; freeing it at the end of the inner block would leave that
    // pointer dangling.
    BnPtr d;
    if (OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, GroupName(c), 0) != 1)
        return nullptr;
    if (OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub, PointSize(c)) != 1)
        return nullptr;
    if (priv != nullptr) {
        d = PrivateScalar(c, priv);
        if (!d || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()) != 1)
            return nullptr;
    }
    ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1)
        return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return PkeyPtr(key);
}

} // namespace

// Width in bytes of a coordinate, of a scalar and of each signature half. The ECDSA functions also
// use it as the digest length, which fits SHA-256 with P-256 and SHA-384 with P-384.
size_t CurveSize(Curve c) {
    return c == Curve::P256 ? 32 : 48;
}

bool X25519PublicKey(const uint8_t* priv, uint8_t* pub) {
    PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, priv, 32));
    size_t len = 32;
    return key && EVP_PKEY_get_raw_public_key(key.get(), pub, &len) == 1 && len == 32;
}

// Returns false only when a key object or the derivation cannot be set up. A derivation that fails
// gives true with 32 zero bytes, so callers have to look at the output as well as the result.
bool X25519SharedSecret(const uint8_t* priv, const uint8_t* peer, uint8_t* out) {
    PkeyPtr mine(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, priv, 32));
    PkeyPtr theirs(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer, 32));
    if (!mine || !theirs)
        return false;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(mine.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), theirs.get()) != 1)
        return false;
    size_t len = 32;
    if (EVP_PKEY_derive(ctx.get(), out, &len) == 1 && len == 32)
        return true;
    // The library refuses the all-zero result of a small-order peer; hand it on as zeros for the caller to
    // judge.
    OPENSSL_cleanse(out, 32);
    return true;
}

bool EcPublicKey(Curve c, const uint8_t* priv, uint8_t* pub) {
    const EC_GROUP* group = GroupOf(c);
    BnPtr d = PrivateScalar(c, priv);
    BnCtxPtr bnCtx(BN_CTX_new());
    PointPtr point(EC_POINT_new(group));
    if (!d || !bnCtx || !point)
        return false;
    // Computes d times the curve's generator; the null arguments leave out the optional second
    // point and its factor.
    if (EC_POINT_mul(group, point.get(), d.get(), nullptr, nullptr, bnCtx.get()) != 1)
        return false;
    return EC_POINT_point2oct(group, point.get(), POINT_CONVERSION_UNCOMPRESSED, pub, PointSize(c),
                              bnCtx.get()) == PointSize(c);
}

// The shared secret is the x coordinate of d times the peer's point. Unlike the other point
// inputs, the peer's encoding comes with its own length, and the library decides from its first
// byte and length whether it is valid.
bool EcSharedSecret(Curve c, const uint8_t* priv, const uint8_t* peer, size_t peerSize, uint8_t* out) {
    const EC_GROUP* group = GroupOf(c);
    BnPtr d = PrivateScalar(c, priv);
    BnCtxPtr bnCtx(BN_CTX_new());
    PointPtr peerPoint(EC_POINT_new(group));
    PointPtr product(EC_POINT_new(group));
    BnPtr x(BN_new());
    if (!d || !bnCtx || !peerPoint || !product || !x)
        return false;
    // oct2point checks that the point lies on the curve.
    if (EC_POINT_oct2point(group, peerPoint.get(), peer, peerSize, bnCtx.get()) != 1 ||
        EC_POINT_is_at_infinity(group, peerPoint.get()))
        return false;
    // Here the generator's factor is null and the peer's point is multiplied by d. The point at
    // infinity has no x coordinate, so it is refused before the coordinates are read.
    if (EC_POINT_mul(group, product.get(), nullptr, peerPoint.get(), d.get(), bnCtx.get()) != 1 ||
        EC_POINT_is_at_infinity(group, product.get()))
        return false;
    if (EC_POINT_get_affine_coordinates(group, product.get(), x.get(), nullptr, bnCtx.get()) != 1)
        return false;
    // Pads on the left to the full width: an x that fits in 31 bytes on P-256 is still written as
    // 32, with a zero in front.
    return BN_bn2binpad(x.get(), out, static_cast<int>(CurveSize(c))) == static_cast<int>(CurveSize(c));
}

// Reads CurveSize + 1 bytes: the prefix, which gives the parity of y (0x02 even, 0x03 odd), and x.
// The library solves the curve equation for y, so an x that has no point on the curve fails.
bool EcDecompress(Curve c, const uint8_t* compressed, uint8_t* out) {
    if (compressed[0] != 0x02 && compressed[0] != 0x03)
        return false;
    const EC_GROUP* group = GroupOf(c);
    BnCtxPtr bnCtx(BN_CTX_new());
    PointPtr point(EC_POINT_new(group));
    if (!bnCtx || !point)
        return false;
    if (EC_POINT_oct2point(group, point.get(), compressed, CurveSize(c) + 1, bnCtx.get()) != 1)
        return false;
    return EC_POINT_point2oct(group, point.get(), POINT_CONVERSION_UNCOMPRESSED, out, PointSize(c),
                              bnCtx.get()) == PointSize(c);
}

// The digest must be CurveSize bytes and signature must have room for twice that, as r followed by
// s. The public point is computed first because MakeKey needs it along with the scalar.
bool EcdsaSign(Curve c, const uint8_t* priv, const uint8_t* digest, uint8_t* signature) {
    std::vector<uint8_t> pub(PointSize(c));
    if (!EcPublicKey(c, priv, pub.data()))
        return false;
    PkeyPtr key = MakeKey(c, priv, pub.data());
    if (!key)
        return false;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1)
        return false;
    // Enough for both curves. On P-384 each integer takes at most 48 bytes, a sign byte and a
    // 2-byte header, 51 in all; two of them and the outer header make 104.
    uint8_t der[160];
    size_t derLen = sizeof der;
    if (EVP_PKEY_sign(ctx.get(), der, &derLen, digest, CurveSize(c)) != 1)
        return false;
    const unsigned char* p = der;
    SigPtr sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derLen)));
    if (!sig)
        return false;
    const int n = static_cast<int>(CurveSize(c));
    // DER drops leading zeros, so each half is padded back to n bytes; otherwise s would not start
    // at a fixed offset.
    return BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), signature, n) == n &&
           BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), signature + n, n) == n;
}

// The reverse of the end of EcdsaSign: the fixed-width halves are read into r and s and encoded as
// DER, the form EVP_PKEY_verify expects. A public point that cannot be imported gives false, just
// like a signature that does not match.
bool EcdsaVerify(Curve c, const uint8_t* pub, const uint8_t* digest, const uint8_t* signature) {
    PkeyPtr key = MakeKey(c, nullptr, pub);
    if (!key)
        return false;
    const int n = static_cast<int>(CurveSize(c));
    SigPtr sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(signature, n, nullptr);
    BIGNUM* s = BN_bin2bn(signature + n, n, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds. On this path they still
    // belong to this function and are freed here; BN_free accepts null.
    if (!sig || r == nullptr || s == nullptr || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    // A null pointer makes i2d_ECDSA_SIG allocate the buffer itself, which is why it is released
    // with OPENSSL_free below.
    unsigned char* der = nullptr;
    const int derLen = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLen <= 0)
        return false;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    const bool ok = ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
                    EVP_PKEY_verify(ctx.get(), der, static_cast<size_t>(derLen), digest, CurveSize(c)) == 1;
    OPENSSL_free(der);
    return ok;
}

// Takes the message itself rather than a digest, because Ed25519 does its own hashing; that is
// also why the digest argument is null and the message goes in with a single call. The key is 32
// bytes and the signature 64.
bool Ed25519Verify(const uint8_t* pub, const uint8_t* message, size_t size, const uint8_t* signature) {
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub, 32);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestVerify(ctx, signature, 64, message, size) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace sr::platform::crypto
