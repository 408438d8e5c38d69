/*
 * Names the protocol numbers as typed compile-time constants; there is no logic here. The three
 * groups are separate number spaces that share one C++ type, so the compiler will not notice a
 * constant used in the wrong group: 22 is a message type, an extension and an alert. The values
 * are fixed by the protocol, and changing one breaks the exchange with other implementations.
 */
#pragma once
// The handshake message types, extension numbers and alert descriptions on the wire (RFC 8446, RFC 5246
// and their extensions), one list for the client's and the server's sides.
#include <cstdint>

namespace sr::tls {

// The readable names in tls_texts.cpp are a separate list, so a message type added here needs an
// entry there to be shown by name.
inline constexpr int32_t kMsgHelloRequest = 0;
inline constexpr int32_t kMsgClientHello = 1;
inline constexpr int32_t kMsgServerHello = 2;
inline constexpr int32_t kMsgNewSessionTicket = 4;
inline constexpr int32_t kMsgEncryptedExtensions = 8;
inline constexpr int32_t kMsgCertificate = 11;
inline constexpr int32_t kMsgServerKeyExchange = 12;
inline constexpr int32_t kMsgCertificateRequest = 13;
inline constexpr int32_t kMsgServerHelloDone = 14;
inline constexpr int32_t kMsgCertificateVerify = 15;
inline constexpr int32_t kMsgClientKeyExchange = 16;
inline constexpr int32_t kMsgFinished = 20;
inline constexpr int32_t kMsgCertificateStatus = 22;
inline constexpr int32_t kMsgKeyUpdate = 24;

inline constexpr int32_t kExtServerName = 0;
inline constexpr int32_t kExtStatusRequest = 5;
inline constexpr int32_t kExtSupportedGroups = 10;
inline constexpr int32_t kExtEcPointFormats = 11;
inline constexpr int32_t kExtSignatureAlgorithms = 13;
inline constexpr int32_t kExtAlpn = 16;
inline constexpr int32_t kExtEncryptThenMac = 22;
inline constexpr int32_t kExtExtendedMasterSecret = 23;
inline constexpr int32_t kExtSupportedVersions = 43;
inline constexpr int32_t kExtCookie = 44;
inline constexpr int32_t kExtCertificateAuthorities = 47;
inline constexpr int32_t kExtSignatureAlgorithmsCert = 50;
inline constexpr int32_t kExtKeyShare = 51;
// 65281 in decimal, far above the other extension numbers; pvTlsExtensionText handles it before
// its table lookup for that reason.
inline constexpr int32_t kExtRenegotiationInfo = 0xFF01;

inline constexpr int32_t kAlertUnexpectedMessage = 10;
inline constexpr int32_t kAlertBadRecordMac = 20;
inline constexpr int32_t kAlertRecordOverflow = 22;
inline constexpr int32_t kAlertHandshakeFailure = 40;
inline constexpr int32_t kAlertBadCertificate = 42;
inline constexpr int32_t kAlertCertificateUnknown = 46;
inline constexpr int32_t kAlertIllegalParameter = 47;
inline constexpr int32_t kAlertProtocolVersion = 70;
inline constexpr int32_t kAlertInternalError = 80;
inline constexpr int32_t kAlertNoRenegotiation = 100;
inline constexpr int32_t kAlertMissingExtension = 109;
inline constexpr int32_t kAlertNoApplicationProtocol = 120;

} // namespace sr::tls
