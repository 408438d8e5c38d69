#pragma once
// The key schedule: the handshake transcript, hash and HMAC by hash code, HKDF and the TLS 1.3 secrets, the
// TLS 1.2 PRF, master secret and key block, and random bytes. Failures raise a TlsError.
#include "tls/tls_context.h"

#include <string_view>

namespace sr::tls {

void pvTlsAppendHandshake(TlsContext& ctx, const Bytes& buffer, int32_t pos, int32_t count);
void pvTlsHandshakeHash(TlsContext& ctx, Bytes& digest);
void pvTlsResetHandshake(TlsContext& ctx);

// Hash codes 24, 25, 26; HMAC codes 22, 24, 25. A negative count runs to the end of the array.
void pvTlsGetHash(Bytes& out, int32_t hashCode, const Bytes& data, int32_t pos = 0, int32_t count = -1);
void pvTlsGetHmac(Bytes& out, int32_t hashCode, const Bytes& key, const Bytes& data, int32_t pos = 0,
                  int32_t count = -1);

void pvTlsHkdfExtract(Bytes& out, int32_t hashCode, const Bytes& salt, const Bytes& keyMaterial);
void pvTlsHkdfExpandLabel(Bytes& out, int32_t hashCode, const Bytes& secret, std::string_view label,
                          const Bytes& context, int32_t length);
void pvTlsPrf(Bytes& out, int32_t hashCode, const Bytes& secret, std::string_view label, const Bytes& seed,
              int32_t length);

// TLS 1.3: install handshake keys after the ServerHello, application keys after the server's Finished.
void pvTlsDeriveHandshakeSecrets(TlsContext& ctx);
void pvTlsDeriveApplicationSecrets(TlsContext& ctx, const Bytes& transcriptHash);
void pvTlsDeriveKeyUpdate(TlsContext& ctx, bool local);
// TLS 1.2: master secret and the pending keys that change_cipher_spec activates.
void pvTlsDeriveLegacySecrets(TlsContext& ctx);

void pvTlsGetRandom(Bytes& out, int32_t count);
void pvTlsHelloRetryRandom(Bytes& out);

} // namespace sr::tls
