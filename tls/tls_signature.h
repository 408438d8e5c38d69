#pragma once
// Handshake signatures: signing with this side's private key and verifying the peer's with its leaf
// certificate.
#include "tls/tls_bytes.h"
#include "tls/tls_collection.h"

#include <cstdint>
#include <string>

namespace sr::tls {

// The signature in its wire form (RSA: big-endian; ECDSA: DER). Raises a TlsError on failure.
void pvTlsSignatureSign(Bytes& out, const TlsCollection& certificates, const TlsCollection& privateKey,
                        int32_t scheme, const Bytes& content);

// True when the signature is valid; otherwise false with the text and alert for the handshake failure.
bool pvTlsSignatureVerify(const Bytes& certificate, int32_t scheme, const Bytes& content,
                          const Bytes& signature, std::string& errorText, int32_t& alertCode);

} // namespace sr::tls
