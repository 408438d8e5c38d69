#pragma once
// cTlsSocket: a stream socket with the members of cAsyncSocket that can run TLS over its connection. It owns
// its transport (a cAsyncSocket it makes itself, or another socket put in with SetSocket) and one TLS session
// record. In plain mode every call goes to the transport and every transport event is passed on; in TLS mode
// received bytes go through the engine, the server's certificate and host name are checked when the handshake
// completes, and the socket raises its own OnConnect (handshake done), OnReceive (decrypted data waiting) and
// OnSend (all queued output handed to the network).
//
// Events go first to the event handler (SetEventHandler), then to the callback object (SetEvents /
// SetCallbackWeakRef): a socket running on top of this one is this one's callback object, so that one TLS
// connection can carry another (a tunnel through a TLS proxy). Neither is owned.
//
// Thread contract: every member runs on the thread that made the object (the user-interface thread). Own the
// object with std::make_shared; an event handler may drop the last reference of anything but this socket.
#include "online/pki/cert_store.h"
#include "online/socket/async_socket.h"
#include "online/socket/socket_transport.h"
#include "platform/crypto/crypto_x509.h"
#include "tls/tls_context.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace sr::online {

// The events of a TLS socket: those of the asynchronous socket and the server's request for a client
// certificate.
class TlsSocketEvents : public AsyncSocketEvents {
public:
    // The server asked for a client certificate that no local key fits: put one into LocalCertificates and
    // LocalPrivateKey (and change issuers if needed) and set confirmed to make the engine look again.
    virtual void OnCertificate([[maybe_unused]] tls::TlsCollection& issuers,
                               [[maybe_unused]] bool& confirmed) {}
};

// LocalFeatures bits of a TLS socket.
inline constexpr std::int32_t kTlsFeatureTls10 = tls::kFeatureTls10;
inline constexpr std::int32_t kTlsFeatureTls11 = tls::kFeatureTls11;
inline constexpr std::int32_t kTlsFeatureTls12 = tls::kFeatureTls12;
inline constexpr std::int32_t kTlsFeatureTls13 = tls::kFeatureTls13;
inline constexpr std::int32_t kTlsFeatureSkipCertificateCheck = tls::kFeatureIgnoreServerCertificateErrors;
inline constexpr std::int32_t kTlsFeatureNoRevocationCheck = tls::kFeatureIgnoreServerCertificateRevocation;

// The socket's own error number for engine and certificate failures.
inline constexpr std::int32_t kTlsSocketError = static_cast<std::int32_t>(0x80040000u);

class cTlsSocket : public SocketTransport,
                   public AsyncSocketEvents,
                   public tls::TlsOwner,
                   public std::enable_shared_from_this<cTlsSocket> {
public:
    cTlsSocket();
    ~cTlsSocket() override;
    cTlsSocket(const cTlsSocket&) = delete;
    cTlsSocket& operator=(const cTlsSocket&) = delete;

    // The handler of this socket's events; not owned, null raises nothing.
    void SetEventHandler(TlsSocketEvents* handler) { m_handler = handler; }
    TlsSocketEvents* EventHandler() const { return m_handler; }
    // The callback object: receives every event after the handler. A socket running over this one sets itself
    // here. SetEvents is the transport interface's name for the same thing.
    void SetEvents(AsyncSocketEvents* events) override { m_callback = events; }
    void SetCallbackWeakRef(AsyncSocketEvents* callback) { m_callback = callback; }
    AsyncSocketEvents* CallbackWeakRef() const { return m_callback; }

    // The transport. Replacing it does not make the new one deliver its events here: the caller sets this
    // socket as the new transport's callback object (SetEvents).
    std::shared_ptr<SocketTransport> Socket() const { return m_socket; }
    void SetSocket(std::shared_ptr<SocketTransport> transport) { m_socket = std::move(transport); }

    // Properties.
    std::int32_t SocketHandle() const override;
    SocketErrorRecord LastError() const override;
    bool IsClosed() const override;
    std::int32_t AvailableBytes() override;
    std::int32_t LastSendBytes() const override;
    bool HasPendingResolve() const override;
    bool HasPendingEvent() const override;
    std::int32_t SockOpt(std::int32_t optionName, std::int32_t level = net::kSolSocket) override;
    void SetSockOpt(std::int32_t optionName, std::int32_t value,
                    std::int32_t level = net::kSolSocket) override;
    bool IsServer() const { return m_isServer; }
    bool UseTls() const { return m_useTls; }
    const QString& RemoteHostName() const { return m_remoteHostName; }
    std::int32_t LocalFeatures() const { return m_localFeatures; }
    const tls::TlsCollection& LocalCertificates() const { return m_ctx.LocalCertificates; }
    void SetLocalCertificates(const tls::TlsCollection& certificates) {
        m_ctx.LocalCertificates = certificates;
    }
    const tls::TlsCollection& LocalPrivateKey() const { return m_ctx.LocalPrivateKey; }
    void SetLocalPrivateKey(const tls::TlsCollection& key) { m_ctx.LocalPrivateKey = key; }
    const tls::TlsCollection& RemoteCertificates() const { return m_ctx.RemoteCertificates; }
    const tls::TlsCollection& RemoteCertStatuses() const { return m_ctx.RemoteCertStatuses; }
    QString AlpnNegotiated() const { return QString::fromLatin1(m_ctx.AlpnNegotiated); }
    QString SniRequested() const { return QString::fromLatin1(m_ctx.SniRequested); }
    // The session record, for inspection (version, suite, state).
    const tls::TlsContext& Session() const { return m_ctx; }

    // Connect with or without TLS: the handshake starts when the transport reports its connection.
    // localFeatures as StartTls takes them; rootCa lends its trusted roots (none: this socket's own, or the
    // system's).
    bool Connect(const QString& hostAddress, std::int32_t hostPort, bool useTls,
                 std::int32_t localFeatures = 0, cTlsSocket* rootCa = nullptr,
                 const QString& alpnProtocols = QString());
    // The transport interface's Connect: keeps the mode the socket is in.
    bool Connect(const QString& hostAddress, std::int32_t hostPort) override;
    // Starts the client handshake on a connected transport. A localFeatures without any version bit allows
    // every version. False when a session is already running or the hello cannot be sent.
    bool StartTls(const QString& remoteHostName = QString(), std::int32_t localFeatures = 0,
                  cTlsSocket* rootCa = nullptr, const QString& alpnProtocols = QString());
    // This side's chain and key from files: PEM files (names separated by "|"; certificates in file order,
    // the leaf first; one private key, plain or password-encrypted PKCS#8, RSA or EC) or one PKCS#12 file.
    // False with LastError telling why ("No certificate is available" when no key was found); the chain and
    // key held before stay then. The password is used for this call only.
    bool ImportPemCertificates(const QString& certFile, const QString& password = QString());
    bool ImportPkcs12Certificates(const QString& certFile, const QString& password = QString());
    // This side's chain and key from the certificate store (online/pki/cert_store.h): by a store path
    // (location\store\subject or thumbprint) or by the authority names a server sent. With a chooser the
    // host picks among the matches that have a key; without one the first is taken.
    bool ImportSystemStoreCertificates(const QString& certSubject,
                                       const CertificateChooser* chooser = nullptr);
    bool ImportSystemStoreCertificates(const tls::TlsCollection& issuers,
                                       const CertificateChooser* chooser = nullptr);
    // Trusted roots from a PEM bundle (replacing this socket's own); an empty file name links to rootCa
    // instead (none: the system's roots). False when the bundle holds no certificate.
    bool ImportPemRootCaCertStore(const QString& caBundleFile, cTlsSocket* rootCa = nullptr);

    // Server side. InitServerTls puts this socket in TLS server mode with a chain and key: the given
    // collections when both hold items, else imported from certFile (PKCS#12, then PEM files separated by
    // "|") or found in the certificate store by certSubject; with neither, the socket goes on without one
    // (a listener then makes a self-signed certificate at its first accept). False when already in TLS
    // mode or nothing could be loaded. localFeatures without a version bit allows every version.
    bool InitServerTls(const QString& certFile = QString(), const QString& password = QString(),
                       const QString& certSubject = QString(), const tls::TlsCollection& certificates = {},
                       const tls::TlsCollection& privateKey = {}, const QString& alpnProtocols = QString(),
                       std::int32_t localFeatures = 0);
    // Accepts a waiting connection into connectedSocket (made when null), which then runs the server
    // handshake and raises OnConnect when it is done; useTls (default: this listener's mode) false gives a
    // plain connection. A TLS listener without a certificate asks OnCertificate for one and, when the handler
    // confirms none, makes a self-signed certificate once and keeps it for later accepts.
    bool Accept(std::shared_ptr<cTlsSocket>& connectedSocket, QString& socketAddress,
                std::int32_t& socketPort, std::optional<bool> useTls = std::nullopt);

    bool Create(std::int32_t socketPort = 0, std::int32_t socketType = net::kSockStream,
                std::int32_t eventMask = kFdAllEvents, const QString& socketAddress = QString(),
                std::int32_t socketProtocol = 0) override;
    bool Attach(std::int32_t socketHandle, std::int32_t eventMask = kFdAllEvents) override;
    std::int32_t Detach() override;
    bool GetPeerName(QString& peerAddress, std::int32_t& peerPort) override;
    bool GetSockName(QString& socketAddress, std::int32_t& socketPort) override;
    bool GetLocalHost(QString& hostName, QString& hostAddress,
                      std::vector<AdapterInfoEntry>* adaptersInfo = nullptr,
                      std::vector<ForwardEntry>* forwardTable = nullptr) override;
    bool Accept(std::shared_ptr<cAsyncSocket>& connectedSocket, QString& socketAddress,
                std::int32_t& socketPort) override;
    bool Bind(const QString& socketAddress, std::int32_t socketPort) override;
    void Close_() override;
    bool Listen(std::int32_t connectionBacklog = 5) override;
    bool ShutDown(std::int32_t how = net::kSdSend) override;
    QString GetErrorDescription(std::int32_t errorCode) const override;
    void PostEvent(std::int32_t eventMask, bool immediate) override;
    void SetLastError(std::int32_t value) override;

    QString ReceiveText(QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                        std::int32_t codePage = kCodePageUtf8) override;
    bool ReceiveArray(ByteArray& buffer, QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                      std::int32_t flags = 0) override;
    std::int32_t Receive(void* buffer, std::int32_t length, QString* hostAddress = nullptr,
                         std::int32_t* hostPort = nullptr, std::int32_t flags = 0) override;
    bool SendText(const QString& text, const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                  std::int32_t codePage = kCodePageUtf8) override;
    bool SendArray(const ByteArray& buffer, const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                   std::int32_t flags = 0) override;
    std::int32_t Send(const void* buffer, std::int32_t length, const QString& hostAddress = QString(),
                      std::int32_t hostPort = 0, std::int32_t flags = 0) override;
    QString FromTextArray(const ByteArray& bytes, std::int32_t codePage = kCodePageUtf8) const override;
    ByteArray ToTextArray(const QString& text, std::int32_t codePage = kCodePageUtf8) const override;

    // Blocking calls: start an operation and wait, pumping this thread's notifications, for the matching
    // event, the end of the session or the time limit (milliseconds). In plain mode each goes to the
    // transport's call of the same name; in TLS mode the socket waits for its own events (a limit of 0 is
    // 5000 ms, except in SyncWaitForEvent). LastError then tells a time-out (kErrTimeout) from a closed
    // session (kErrNotConnected). SyncConnect's useTls chooses the mode; the transport interface's form keeps
    // the mode the socket is in.
    bool SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout, bool useTls,
                     std::int32_t localFeatures = 0, cTlsSocket* rootCa = nullptr,
                     const QString& alpnProtocols = QString());
    bool SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout = 0) override;
    bool SyncStartTls(const QString& remoteHostName = QString(), std::int32_t localFeatures = 0,
                      std::int32_t timeout = 0);
    QString SyncReceiveText(std::int32_t needLen = 1, std::int32_t timeout = 0,
                            QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                            std::int32_t codePage = kCodePageUtf8) override;
    bool SyncReceiveArray(ByteArray& buffer, std::int32_t needLen = 0, std::int32_t timeout = 0,
                          QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                          std::int32_t flags = 0) override;
    bool SyncSendText(const QString& text, std::int32_t timeout = 0, const QString& hostAddress = QString(),
                      std::int32_t hostPort = 0, std::int32_t codePage = kCodePageUtf8) override;
    bool SyncSendArray(const ByteArray& buffer, std::int32_t timeout = 0,
                       const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                       std::int32_t flags = 0) override;
    bool SyncWaitForEvent(std::int32_t timeout, std::int32_t eventMask = kFdAllEvents) override;
    bool SyncProcessMsgQueue() override;

    // Asked by the engine when the server wants a client certificate: raises OnCertificate.
    bool FireOnCertificate(tls::TlsCollection& issuers) override;

    // The transport's events (also delivered here by a socket this one runs on).
    void OnResolve(QString& ipAddress) override;
    void OnAccept() override;
    void OnClose() override;
    void OnConnect() override;
    void OnReceive() override;
    void OnSend() override;
    void OnError(std::int32_t errorCode, std::int32_t eventMask) override;
    void OnMessagePending(bool& handled) override;
    void BeforeNotify(std::int32_t eventMask, bool& cancel) override;
    void AfterNotify(std::int32_t eventMask) override;

private:
    bool pvHandleConnect();
    // Runs an import into fresh collections; they replace the held ones only when it succeeds.
    template <class Import> bool pvImportFrame(const char* method, Import import);
    // A time limit of 0 becomes the TLS mode's default.
    static std::int32_t pvTlsTimeout(std::int32_t timeout);
    // One pass of SyncReceiveArray / SyncReceiveText: what ReceiveArray gives, replacing (needLen 0) or
    // appended.
    bool pvSyncReceivePass(ByteArray& buffer, std::int32_t needLen);
    // False with the code set when the session closed or the time ran out since start.
    bool pvSyncCanGoOn(double start, std::int32_t timeout, std::int32_t& elapsed);
    bool pvHandleReceive(bool flush);
    bool pvReadTransport(std::int32_t& count);
    bool pvHandleSend();
    bool pvHandleShutdown();
    bool pvCheckServerCertificate();
    void pvSetLastError(std::int32_t number, const QString& source, const QString& description);
    void pvClearLastError();
    const platform::crypto::CertStore* pvGetRootCaStore() const;

    void pvRaiseOnResolve(QString& ipAddress);
    void pvRaiseOnAccept();
    void pvRaiseOnClose();
    void pvRaiseOnConnect();
    void pvRaiseOnReceive();
    void pvRaiseOnSend();
    void pvRaiseOnError(std::int32_t errorCode, std::int32_t eventMask);
    void pvRaiseOnMessagePending(bool& handled);
    bool pvRaiseBeforeNotify(std::int32_t eventMask);
    void pvRaiseAfterNotify(std::int32_t eventMask);
    // Raises one of the socket's own events framed by BeforeNotify / AfterNotify.
    template <class Raise> void pvNotified(std::int32_t eventMask, Raise raise);

    std::shared_ptr<SocketTransport> m_socket;
    bool m_useTls = false;
    bool m_isServer = false;
    QString m_remoteHostName;
    std::int32_t m_localFeatures = 0;
    tls::TlsContext m_ctx;
    std::unique_ptr<platform::crypto::CertStore> m_rootStore;
    cTlsSocket* m_rootCa = nullptr; // not owned
    QString m_alpnProtocols;
    std::int32_t m_sendPos = 0;
    std::int32_t m_sendTotal = 0;
    std::int32_t m_lastSendBytes = 0;
    tls::Bytes m_recvBuffer;
    std::int32_t m_recvSize = 0;
    tls::Bytes m_rawChunk; // the transport's bytes before decryption, reused
    tls::Bytes m_sendBuffer;
    std::int32_t m_sendSize = 0;
    AsyncSocketEvents* m_callback = nullptr;
    TlsSocketEvents* m_handler = nullptr;
    std::int32_t m_flags = 0;
    std::int32_t m_lastErrNumber = 0;
    QString m_lastErrSource;
    QString m_lastErrDesc;
    std::shared_ptr<cAsyncSocket> m_asyncSocket;
};

} // namespace sr::online
