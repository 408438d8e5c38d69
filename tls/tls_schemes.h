#pragma once
// Signature-scheme and hash tables: display names, hash codes and sizes.
#include <cstdint>
#include <string>

namespace sr::tls {

// Hash codes.
inline constexpr int32_t kHashMd5 = 21;
inline constexpr int32_t kHashSha1 = 22;
inline constexpr int32_t kHashSha224 = 23;
inline constexpr int32_t kHashSha256 = 24;
inline constexpr int32_t kHashSha384 = 25;
inline constexpr int32_t kHashSha512 = 26;

std::string pvTlsSignatureSchemeName(int32_t scheme);
std::string pvTlsHashName(int32_t hashCode);
int32_t pvTlsHashSize(int32_t hashCode);
// The legacy store's algorithm identifier of a hash, -1 when it has none.
int32_t pvTlsHashCalgId(int32_t hashCode);
int32_t pvTlsSchemeHashAlgo(int32_t scheme);
int32_t pvTlsSchemeHashSize(int32_t scheme);

bool pvTlsIsRsaPkcs1Scheme(int32_t scheme);
bool pvTlsIsRsaPssScheme(int32_t scheme);
bool pvTlsIsEcdsaScheme(int32_t scheme);

} // namespace sr::tls
