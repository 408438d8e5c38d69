// The server side of cTlsSocket: a listener holding a chain and key, and the accepted sockets that answer
// the client's handshake.
#include "online/pki/cert_store.h"
#include "online/pki/pki_import.h"
#include "online/socket/tls_socket.h"
#include "tls/tls_engine.h"

namespace sr::online {

namespace {

// Serves both as the mask that detects a version choice and as the default when there is none.
constexpr std::int32_t kServerVersionBits =
    kTlsFeatureTls10 | kTlsFeatureTls11 | kTlsFeatureTls12 | kTlsFeatureTls13;

} // namespace

// Credentials are looked for in order: the pair passed in, then certFile, then certSubject. With
// none of these given, the engine is started with an empty chain and key. A socket that already
// uses TLS is refused before anything changes.
bool cTlsSocket::InitServerTls(const QString& certFile, const QString& password, const QString& certSubject,
                               const tls::TlsCollection& certificates, const tls::TlsCollection& privateKey,
                               const QString& alpnProtocols, std::int32_t localFeatures) {
    if (m_useTls)
        return false;
    pvClearLastError();
    tls::TlsCollection chain = certificates;
    tls::TlsCollection key = privateKey;
    // Half a pair counts as none: a chain without a key is dropped, so a key loaded below never
    // joins a foreign chain.
    if (chain.Empty() || key.Empty()) {
        chain.Clear();
        key.Clear();
        PkiError error;
        bool loaded = true;
        if (!certFile.isEmpty()) {
            // The file is tried as PKCS#12 first and as PEM second. The clearing in between
            // removes whatever the first attempt may have left, and only the PEM attempt treats a
            // bar as a separator between paths.
            loaded = pvPkiPkcs12ImportCertificates(certFile, password, chain, key, error);
            if (!loaded) {
                chain.Clear();
                key.Clear();
                loaded =
                    pvPkiPemImportCertificates(certFile.split(QLatin1Char('|')), password, chain, key, error);
            }
        } else if (!certSubject.isEmpty()) {
            loaded = pvPkiSystemStoreImportCertificate(CertStoreQuery::FromPath(certSubject), nullptr, chain,
                                                       key, error);
        }
        if (!loaded) {
            pvSetLastError(kTlsSocketError,
                           QStringLiteral("cTlsSocket::InitServerTls (online/socket/tls_socket_server.cpp)"),
                           QStringLiteral("No certificate is available"));
            return false;
        }
    }
    m_useTls = true;
    m_isServer = true;
    QString peerAddress;
    std::int32_t peerPort = 0;
    // The peer's address stands in for a host name; if it can't be read, the name is emptied so
    // that none from earlier use remains.
    if (m_socket->GetPeerName(peerAddress, peerPort))
        m_remoteHostName = peerAddress;
    else
        m_remoteHostName.clear();
    m_alpnProtocols = alpnProtocols;
    // Without a version bit, TLS 1.0 to 1.3 are all enabled. If the caller set just
    // kTlsFeatureTls12, the mask is not zero and that choice stays as it is.
    if ((localFeatures & kServerVersionBits) == 0)
        localFeatures |= kServerVersionBits;
    m_localFeatures = localFeatures;
    // Receive and send state starts from zero, so nothing from earlier use of this object mixes
    // with the new session.
    m_recvBuffer.clear();
    m_recvSize = 0;
    m_sendTotal = 0;
    return tls::TlsServerInit(m_ctx, m_remoteHostName.toStdString(), chain, key,
                              m_alpnProtocols.toStdString(), m_localFeatures);
}

bool cTlsSocket::Accept(std::shared_ptr<cTlsSocket>& connectedSocket, QString& socketAddress,
                        std::int32_t& socketPort, std::optional<bool> useTls) {
    try {
        pvClearLastError();
        if (!connectedSocket)
            connectedSocket = std::make_shared<cTlsSocket>();
        std::shared_ptr<cAsyncSocket> transport = connectedSocket->m_asyncSocket;
        if (!transport || connectedSocket->m_socket != transport)
            return false; // a socket running over another cannot take a connection of its own
        if (!m_socket->Accept(transport, socketAddress, socketPort))
            return false;
        // An explicit useTls overrides the listener's own setting; a plain connection is finished
        // here and needs no certificate.
        if (!useTls.value_or(m_useTls))
            return true;
        // Whatever is stored here stays in the listener's m_ctx, so a self-signed pair is
        // generated for the first TLS connection and reused by later ones. It is generated only
        // when FireOnCertificate returns false.
        if (m_ctx.LocalCertificates.Empty()) {
            tls::TlsCollection issuers;
            if (!FireOnCertificate(issuers)) {
                tls::TlsCollection chain, key;
                PkiError error;
                if (!pvPkiGenerSelfSignedCertificate(chain, key, QString(), error)) {
                    pvSetLastError(kTlsSocketError, error.Source, error.Description);
                    return false;
                }
                m_ctx.LocalCertificates = std::move(chain);
                m_ctx.LocalPrivateKey = std::move(key);
            }
        }
        // Runs on the accepted socket, with the listener's credentials, protocols and features. It
        // returns false if that socket already has m_useTls set, so a caller supplying its own
        // object must pass one not yet in TLS use.
        return connectedSocket->InitServerTls(QString(), QString(), QString(), m_ctx.LocalCertificates,
                                              m_ctx.LocalPrivateKey, m_alpnProtocols, m_localFeatures);
    } catch (...) {
        return false;
    }
}

} // namespace sr::online
