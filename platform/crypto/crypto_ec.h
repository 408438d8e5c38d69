#pragma once
// Key agreement and ECDSA on X25519, P-256 and P-384, and Ed25519 signature checks. Scalars, coordinates and
// signature halves are fixed-width big-endian; X25519 values are the 32-byte strings of RFC 7748. Any thread.
#include <cstddef>
#include <cstdint>

namespace sr::platform::crypto {

enum class Curve { P256, P384 };

// 32 for P-256, 48 for P-384: scalar, coordinate and digest width.
size_t CurveSize(Curve c);

// The public u-coordinate of a 32-byte private scalar (the scalar is clamped by the operation itself).
bool X25519PublicKey(const uint8_t* priv, uint8_t* pub);

// X25519(priv, peer). A peer of small order gives an all-zero result, which is written out and reported as
// success: the caller decides how to refuse it.
bool X25519SharedSecret(const uint8_t* priv, const uint8_t* peer, uint8_t* out);

// The uncompressed public point (0x04 || X || Y) of a candidate private scalar; false unless 1 <= d <= n - 1.
bool EcPublicKey(Curve c, const uint8_t* priv, uint8_t* pub);

// The X coordinate of priv times the peer's point; false when the peer's encoding is not a point on the
// curve.
bool EcSharedSecret(Curve c, const uint8_t* priv, const uint8_t* peer, size_t peerSize, uint8_t* out);

// Expands a compressed point (0x02 or 0x03, then X); false when X is not on the curve.
bool EcDecompress(Curve c, const uint8_t* compressed, uint8_t* out);

// r || s over a digest of CurveSize bytes; the per-signature nonce comes from the library's generator.
bool EcdsaSign(Curve c, const uint8_t* priv, const uint8_t* digest, uint8_t* signature);

// True when r || s is a valid signature of the digest under the uncompressed public point.
bool EcdsaVerify(Curve c, const uint8_t* pub, const uint8_t* digest, const uint8_t* signature);

// True when the 64-byte Ed25519 signature of `message` verifies under the 32-byte public key.
bool Ed25519Verify(const uint8_t* pub, const uint8_t* message, size_t size, const uint8_t* signature);

} // namespace sr::platform::crypto
