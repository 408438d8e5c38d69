#pragma once
// What the engine can negotiate: cipher suites and their record parameters, the key-exchange groups with
// their ephemeral keys and shared secrets, RSA key transport, and which signature schemes a local key can
// produce.
#include "tls/tls_asn1.h"
#include "tls/tls_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace sr::tls {

// Key-exchange algorithm codes.
inline constexpr int32_t kExchX25519 = 1;
inline constexpr int32_t kExchSecp256r1 = 2;
inline constexpr int32_t kExchSecp384r1 = 3;
inline constexpr int32_t kExchSecp521r1 = 4;
inline constexpr int32_t kExchRsa = 5;

// Bulk cipher codes.
inline constexpr int32_t kBulkChacha20Poly1305 = 11;
inline constexpr int32_t kBulkAes128Gcm = 12;
inline constexpr int32_t kBulkAes256Gcm = 13;
inline constexpr int32_t kBulkAes128Cbc = 14;
inline constexpr int32_t kBulkAes256Cbc = 15;

// Support-test codes for the RSA signature families; 0x1000 added to a bulk code asks about preference.
inline constexpr int32_t kSupportRsaPkcs1 = 31;
inline constexpr int32_t kSupportRsaPss = 32;
inline constexpr int32_t kSupportPreferred = 0x1000;

// Named groups.
inline constexpr int32_t kGroupSecp256r1 = 23;
inline constexpr int32_t kGroupSecp384r1 = 24;
inline constexpr int32_t kGroupSecp521r1 = 25;
inline constexpr int32_t kGroupX25519 = 29;
inline constexpr int32_t kGroupX448 = 30;

// The suites to offer (client) or accept (server), in order; keyOid is the local key's algorithm, empty for
// none.
std::vector<int32_t> pvTlsOfferedCipherSuites(int32_t features, std::string_view keyOid);

void pvTlsSetupCipherSuite(TlsContext& ctx, int32_t suite);
void pvTlsSetupExchGroup(TlsContext& ctx, int32_t group);
bool pvTlsCheckRemoteKey(int32_t group, const Bytes& key);
void pvTlsGetSharedSecret(Bytes& out, int32_t exchangeAlgo, const Bytes& localPrivate,
                          const Bytes& remotePublic);
void pvTlsSetupExchRsaCertificate(TlsContext& ctx, const Bytes& certificate);
void pvTlsSetupExchRsaPreMasterSecret(TlsContext& ctx, const Bytes& encrypted);
bool pvTlsSchemeFitsKey(const TlsContext& ctx, int32_t scheme, const KeyInfo& key);

std::string pvTlsGroupName(int32_t group);
std::string pvTlsCipherSuiteName(int32_t suite);

} // namespace sr::tls
