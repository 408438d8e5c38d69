/*
 * Computes RSA's modular exponentiation on raw fixed-width byte strings, either directly or
 * through the two primes. Both paths turn operands into BIGNUMs with Load, take result holders
 * from Fresh, and write the result left-padded with zeros to k bytes. Message padding is neither
 * added nor checked here.
 */
#include "platform/crypto/crypto_rsa.h"

#include <openssl/bn.h>

#include <climits>
#include <memory>

namespace sr::platform::crypto {
namespace {

// Wipes the number before freeing it, whether or not it was loaded as secret.
struct BnFree {
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
struct BnCtxFree {
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Null when the size exceeds the library's int length or an allocation fails. A secret is
// requested from OpenSSL's secure heap and flagged so that routines honouring the flag take their
// constant-time paths.
Bn Load(const uint8_t* bytes, size_t size, bool secret) {
    if (size > static_cast<size_t>(INT_MAX))
        return nullptr;
    Bn bn(secret ? BN_secure_new() : BN_new());
    if (!bn || BN_bin2bn(bytes, static_cast<int>(size), bn.get()) == nullptr)
        return nullptr;
    if (secret)
        BN_set_flags(bn.get(), BN_FLG_CONSTTIME);
    return bn;
}

// Gives intermediate results the same treatment Load gives secret operands.
Bn Fresh(bool secret) {
    Bn bn(secret ? BN_secure_new() : BN_new());
    if (bn && secret)
        BN_set_flags(bn.get(), BN_FLG_CONSTTIME);
    return bn;
}

} // namespace

// The exponent is loaded as public, so the running time may depend on it; a private exponent
// belongs in RsaCrtModExp.
bool RsaModExp(const uint8_t* base, const uint8_t* exponent, const uint8_t* modulus, size_t k, uint8_t* out) {
    std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
    Bn b = Load(base, k, false), e = Load(exponent, k, false), n = Load(modulus, k, false), r = Fresh(false);
    if (!ctx || !b || !e || !n || !r || BN_is_zero(n.get()) || BN_cmp(b.get(), n.get()) >= 0)
        return false;
    if (BN_mod_exp(r.get(), b.get(), e.get(), n.get(), ctx.get()) != 1)
        return false;
    return BN_bn2binpad(r.get(), out, static_cast<int>(k)) == static_cast<int>(k);
}

// Example with p = 5, q = 11, n = 55, d = 27, qInv = 1 and base 52: dP = 3 and dQ = 7, so m1 = 3
// and m2 = 2, then h = 1 and the result is 2 + 1 * 11 = 13.
bool RsaCrtModExp(const uint8_t* base, const uint8_t* d, const uint8_t* n, const uint8_t* p, const uint8_t* q,
                  const uint8_t* qInv, size_t k, size_t h, uint8_t* out) {
    std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
    Bn c = Load(base, k, true), bd = Load(d, k, true), bn = Load(n, k, false), bp = Load(p, h, true),
       bq = Load(q, h, true), bqi = Load(qInv, h, true);
    Bn dp = Fresh(true), dq = Fresh(true), pm1 = Fresh(true), qm1 = Fresh(true), m1 = Fresh(true),
       m2 = Fresh(true), t = Fresh(true);
    if (!ctx || !c || !bd || !bn || !bp || !bq || !bqi || !dp || !dq || !pm1 || !qm1 || !m1 || !m2 || !t)
        return false;
    // p and q must be odd primes above 1 for Montgomery arithmetic; anything else is a damaged key.
    if (BN_is_zero(bn.get()) || BN_cmp(c.get(), bn.get()) >= 0 || !BN_is_odd(bp.get()) ||
        !BN_is_odd(bq.get()) || BN_is_one(bp.get()) || BN_is_one(bq.get()))
        return false;
    // Neither difference is zero, since p and q equal to 1 were refused above; the divisions below
    // need that.
    if (!BN_sub(pm1.get(), bp.get(), BN_value_one()) || !BN_sub(qm1.get(), bq.get(), BN_value_one()))
        return false;
    if (!BN_mod(dp.get(), bd.get(), pm1.get(), ctx.get()) ||
        !BN_mod(dq.get(), bd.get(), qm1.get(), ctx.get()))
        return false;
    // m1 = c^dP mod p, m2 = c^dQ mod q
    if (!BN_mod(t.get(), c.get(), bp.get(), ctx.get()) ||
        !BN_mod_exp_mont_consttime(m1.get(), t.get(), dp.get(), bp.get(), ctx.get(), nullptr))
        return false;
    if (!BN_mod(t.get(), c.get(), bq.get(), ctx.get()) ||
        !BN_mod_exp_mont_consttime(m2.get(), t.get(), dq.get(), bq.get(), ctx.get(), nullptr))
        return false;
    // h = qInv * (m1 - m2) mod p; m = m2 + h * q
    if (!BN_mod_sub(t.get(), m1.get(), m2.get(), bp.get(), ctx.get()) ||
        !BN_mod_mul(t.get(), t.get(), bqi.get(), bp.get(), ctx.get()))
        return false;
    // The modular subtraction gives 0 to p - 1 even when m1 is below m2, so h stays below p.
    if (!BN_mul(t.get(), t.get(), bq.get(), ctx.get()) || !BN_add(t.get(), t.get(), m2.get()))
        return false;
    // With m2 below q and h below p the result is below p * q, so reaching n means that n is not
    // the product of these primes.
    if (BN_cmp(t.get(), bn.get()) >= 0)
        return false;
    return BN_bn2binpad(t.get(), out, static_cast<int>(k)) == static_cast<int>(k);
}

} // namespace sr::platform::crypto
