#pragma once
// The connection record of the TLS engine: one per connection, owned by its socket and used by one thread
// (the socket's) at a time. The engine does no I/O of its own: the socket feeds it received bytes and sends
// what it writes into SendBuffer.
#include "tls/tls_buffer.h"
#include "tls/tls_bytes.h"
#include "tls/tls_collection.h"

#include <cstdint>
#include <string>

namespace sr::tls {

// What the engine needs of the socket that owns a record. The socket outlives its record's use of it.
class TlsOwner {
public:
    virtual ~TlsOwner() = default;
    // The peer asked for a client certificate: the owner may put one (and its key) into the record and
    // replace the issuer list; true asks the engine to look again.
    virtual bool FireOnCertificate(TlsCollection& issuers) = 0;
};

enum TlsState : int32_t {
    kStateNew = 0,
    kStateClosed = 1,
    kStateHandshakeStart = 2,
    kStateExpectServerHello = 3,
    kStateExpectExtensions = 4,
    kStateExpectServerFinished = 5,
    kStateExpectClientHello = 6,
    kStateExpectClientKeyExchange = 7,
    kStateExpectClientFinished = 8,
    kStatePostHandshake = 9,
    kStateShutdown = 10,
};

enum TlsFeature : int32_t {
    kFeatureTls10 = 1,
    kFeatureTls11 = 2,
    kFeatureTls12 = 4,
    kFeatureTls13 = 8,
    kFeatureIgnoreServerCertificateErrors = 16,
    kFeatureIgnoreServerCertificateRevocation = 32,
};

inline constexpr int32_t kTls12 = 0x0303;
inline constexpr int32_t kTls13 = 0x0304;

struct TlsContext {
    bool IsServer = false;
    std::string RemoteHostName;
    int32_t LocalFeatures = 0;
    TlsOwner* OwnerWeakRef = nullptr; // not owned
    std::string AlpnProtocols;
    int32_t State = kStateNew;
    int32_t LastErrNumber = 0;
    std::string LastErrDesc;
    std::string LastErrSource;
    int32_t LastAlertCode = 0;
    std::string AlpnNegotiated;
    std::string SniRequested;
    int32_t LastAppRecordType = 0;
    int32_t ProtocolVersion = 0;
    Bytes LocalSessionId;
    Bytes LocalRandom;
    Bytes LocalExchangePrivate;
    Bytes LocalExchangePublic;
    Bytes EncryptedPremaster;
    TlsCollection LocalCertificates;
    TlsCollection LocalPrivateKey;
    Bytes LocalVerifyData;
    int32_t RemoteLegacyVersion = 0;
    Bytes RemoteSessionId;
    Bytes RemoteRandom;
    Bytes RemoteExchangePublic;
    TlsCollection RemoteCertificates;
    TlsCollection RemoteExtensions;
    TlsCollection RemoteTickets;
    TlsCollection RemoteSupportedGroups;
    TlsCollection RemoteCertStatuses;
    Bytes RemoteVerifyData;
    Bytes RemoteRenegotiationInfo;
    int32_t ExchangeGroup = 0;
    int32_t ExchangeAlgo = 0;
    int32_t CipherSuite = 0;
    int32_t SignatureScheme = 0;
    int32_t MacAlgo = 0;
    int32_t MacSize = 0;
    int32_t BulkAlgo = 0;
    int32_t KeySize = 0;
    int32_t IvSize = 0;
    int32_t RecordIvSize = 0;
    int32_t TagSize = 0;
    int32_t HashAlgo = 0;
    int32_t HashSize = 0;
    bool RsaKeyExchange = false;
    TlsBuffer HandshakeMessages;
    Bytes HandshakeSecret;
    Bytes MasterSecret;
    Bytes LocalMacKey;
    Bytes RemoteMacKey;
    Bytes RemoteTrafficSecret;
    Bytes RemoteKey;
    Bytes RemoteIV;
    uint32_t RemoteSequence = 0; // wraps
    bool RemoteEncryptThenMac = false;
    Bytes PendingRemoteMacKey;
    Bytes PendingRemoteKey;
    Bytes PendingRemoteIV;
    Bytes LocalTrafficSecret;
    Bytes LocalKey;
    Bytes LocalIV;
    uint32_t LocalSequence = 0; // wraps
    Bytes RecordNonce; // the nonce of the record being sealed or opened; kept, so a record allocates none
    bool LocalEncryptThenMac = false;
    Bytes PendingLocalMacKey;
    Bytes PendingLocalKey;
    Bytes PendingLocalIV;
    bool HelloRetryRequest = false;
    int32_t HelloRetryCipherSuite = 0;
    int32_t HelloRetryExchangeGroup = 0;
    Bytes HelloRetryCookie;
    Bytes CertRequestContext;
    int32_t CertRequestSignatureScheme = 0;
    TlsCollection CertRequestCaDn;
    TlsBuffer ReceiveBuffer;
    TlsBuffer AppDataBuffer;
    TlsBuffer SendBuffer;
    TlsBuffer FragmentBuffer;
    // Client: one bit (1 << type) per message of the server's flight received since its hello, so that each
    // comes once and in its place.
    uint32_t ServerFlightSeen = 0;
};

// The key under which the peer's offered extension or group number is stored: "#" and the number.
std::string pvTlsNumberKey(int32_t number);

// True when the peer's hello carried the extension.
bool pvTlsHasRemoteExtension(const TlsContext& ctx, int32_t extension);

} // namespace sr::tls
