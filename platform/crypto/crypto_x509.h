#pragma once
// X.509 certificate sets and path validation (RFC 5280) for the TLS socket: a set of trusted roots, the DNS
// names of a certificate, and the check of a server certificate's chain against a root set or the system's
// roots (Debian's CA bundle), with an optional stapled OCSP response for revocation. Nothing here throws.
#include "platform/crypto/crypto_der.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace sr::platform::crypto {

// DER certificates in the order they were added, each once.
class CertStore {
public:
    // False (nothing added) for bytes that are not one whole certificate.
    bool Add(const ByteVector& der);
    bool Contains(const ByteVector& der) const;
    const std::vector<ByteVector>& Certificates() const { return m_certs; }
    bool Empty() const { return m_certs.empty(); }

private:
    std::vector<ByteVector> m_certs;
};

// The DER bodies of every "CERTIFICATE" block of a PEM text, in order.
std::vector<ByteVector> PemCertificates(const std::string& pem);

// The DNS names of the subject alternative name extension, in order; none when it is missing or unreadable.
std::vector<std::string> CertDnsNames(const ByteVector& der);
// The IP addresses of the same extension (4 bytes for IPv4, 16 for IPv6), in order.
std::vector<ByteVector> CertIpAddresses(const ByteVector& der);

// The address a host text writes ("192.0.2.1", "2001:db8::1", "[2001:db8::1]") as 4 or 16 bytes; false
// when the text is a name.
bool HostIpAddress(const std::string& host, ByteVector& address);

// Status bits of a chain check.
inline constexpr uint32_t kChainNotTimeValid = 0x1;
inline constexpr uint32_t kChainRevoked = 0x4;
inline constexpr uint32_t kChainBadSignature = 0x8;
inline constexpr uint32_t kChainNotValidForUsage = 0x10;
inline constexpr uint32_t kChainUntrustedRoot = 0x20;
inline constexpr uint32_t kChainRevocationUnknown = 0x40;
inline constexpr uint32_t kChainOtherError = 0x1000;
inline constexpr uint32_t kChainWeakKey = 0x2000;        // a key under 2048-bit RSA strength
inline constexpr uint32_t kChainTooLong = 0x4000;        // more than kMaxChainCertificates
inline constexpr uint32_t kChainNameConstraint = 0x8000; // a name outside what an issuer may certify
inline constexpr int kMaxChainCertificates = 10;         // the leaf and the anchor included
inline constexpr uint32_t kChainPartial = 0x10000;

struct ChainRequest {
    ByteVector leaf;                       // the certificate to check
    std::vector<ByteVector> intermediates; // untrusted helpers from the peer
    const CertStore* roots = nullptr;      // trusted roots; null: the system's roots
    bool checkRevocation = false;
    ByteVector stapledOcsp; // the peer's OCSP response for the leaf, empty for none
    // The DNS name the leaf is taken for, checked against the chain's name constraints too: the library
    // checks only the names the certificates write, and a wildcard can stand for an excluded name.
    std::string hostName;
    std::time_t now = 0; // 0: the current time
};

// 0 when the chain is good for a TLS server at the time; otherwise the status bits of what is wrong.
// libraryError receives OpenSSL's text of the first failure.
uint32_t CheckCertificateChain(const ChainRequest& request, std::string* libraryError = nullptr);

// Where the system's trusted roots are read from.
const char* SystemCaBundlePath();

} // namespace sr::platform::crypto
