/*
 * Runs a TLS session over a replaceable transport, and hands calls straight to that transport
 * while TLS is off. The transport's connect event starts the handshake; its read events bring
 * bytes into m_rawChunk, which the engine turns into handshake steps or into plaintext in
 * m_recvBuffer. Everything the engine wants to send collects in m_sendBuffer and leaves through
 * pvHandleSend, which resumes at m_sendPos when the network stalls. All of this shares the session
 * record m_ctx, and a client announces its connection only once the certificate check has passed
 * or been switched off.
 */
#include "online/socket/tls_socket.h"

#include "online/pki/cert_validation.h"
#include "tls/tls_engine.h"
#include "tls/tls_wire_ids.h"

#include <QFile>

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sr::online {

namespace {

// StartTls tests against this mask to see whether the caller named any version at all.
constexpr std::int32_t kVersionBits =
    kTlsFeatureTls10 | kTlsFeatureTls11 | kTlsFeatureTls12 | kTlsFeatureTls13;
constexpr std::int32_t kSoSndBuf = 0x1001;

// The platform's version as major * 100 + minor (the kernel's on this system), 0 when unknown.
std::int32_t OsVersion() {
    // Worked out once, on the first call. A release of "6.1.0" gives 601; a release with a major
    // number alone is accepted and counts as minor 0, so "6" gives 600.
    static const std::int32_t version = [] {
        utsname u{};
        if (uname(&u) != 0)
            return 0;
        int major = 0, minor = 0;
        if (std::sscanf(u.release, "%d.%d", &major, &minor) < 1)
            return 0;
        return major * 100 + minor;
    }();
    return version;
}

QString FromEngine(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

cTlsSocket::cTlsSocket() : m_asyncSocket(std::make_shared<cAsyncSocket>()) {
    // The same transport is held twice: m_socket is the one in use and can be swapped by
    // SetSocket, while m_asyncSocket still reaches the one made here so that the destructor can
    // detach from it.
    m_socket = m_asyncSocket;
    m_asyncSocket->SetEvents(this);
}

cTlsSocket::~cTlsSocket() {
    // The transport may have other owners and live on, so its raw pointer back to this object has
    // to be cleared. This covers the transport made here; one put in with SetSocket keeps the
    // callback its caller gave it.
    if (m_asyncSocket)
        m_asyncSocket->SetEvents(nullptr);
}

// ---- properties and forwards

std::int32_t cTlsSocket::SocketHandle() const {
    return m_socket->SocketHandle();
}

// Looks in three places, and the first that has something wins: the error this socket recorded
// itself, then the engine's error in the session record, then the transport's. A recorded error
// therefore hides later ones until it is cleared or replaced.
SocketErrorRecord cTlsSocket::LastError() const {
    SocketErrorRecord r;
    if (m_lastErrNumber != 0) {
        r.Number = m_lastErrNumber;
        r.Source = m_lastErrSource;
        r.Description = m_lastErrDesc;
        return r;
    }
    std::int32_t number = 0;
    std::string source;
    const std::string text = tls::TlsLastErrorText(m_ctx, number, source);
    if (!text.empty() && number != 0) {
        // A positive engine number is turned into a failure code by setting the upper bits, so 5
        // becomes 0x80070005; a negative one already has that form and passes unchanged.
        r.Number =
            number < 0 ? number : static_cast<std::int32_t>(static_cast<std::uint32_t>(number) | 0x80070000u);
        r.Source = FromEngine(source);
        r.Description = FromEngine(text);
        return r;
    }
    // A transport that is still waiting for an event has not failed, so the number is 0 here and
    // the transport's own error is not consulted.
    if (m_socket->HasPendingEvent()) {
        r.Number = 0;
        r.Description = FromEngine(text);
        return r;
    }
    return m_socket->LastError();
}

bool cTlsSocket::IsClosed() const {
    // In TLS mode the session decides, not the connection: after a shutdown this is true even
    // while the transport is still open, which is the case Create looks for.
    if (m_useTls)
        return tls::TlsStateClosed(m_ctx) || tls::TlsStateShutdown(m_ctx);
    return m_socket->IsClosed();
}

std::int32_t cTlsSocket::AvailableBytes() {
    // TLS mode counts decrypted bytes only. Encrypted bytes still waiting in the transport do not
    // show here.
    return m_useTls ? m_recvSize : m_socket->AvailableBytes();
}
std::int32_t cTlsSocket::LastSendBytes() const {
    return m_useTls ? m_lastSendBytes : m_socket->LastSendBytes();
}
bool cTlsSocket::HasPendingResolve() const {
    return m_socket->HasPendingResolve();
}
bool cTlsSocket::HasPendingEvent() const {
    return m_socket->HasPendingEvent();
}
std::int32_t cTlsSocket::SockOpt(std::int32_t optionName, std::int32_t level) {
    return m_socket->SockOpt(optionName, level);
}
void cTlsSocket::SetSockOpt(std::int32_t optionName, std::int32_t value, std::int32_t level) {
    m_socket->SetSockOpt(optionName, value, level);
}

bool cTlsSocket::Create(std::int32_t socketPort, std::int32_t socketType, std::int32_t eventMask,
                        const QString& socketAddress, std::int32_t socketProtocol) {
    // A finished TLS session leaves its transport open: a new connection starts on a fresh one.
    if (m_useTls && IsClosed() && !m_socket->IsClosed())
        m_socket->Close_();
    return m_socket->Create(socketPort, socketType, eventMask, socketAddress, socketProtocol);
}

bool cTlsSocket::Attach(std::int32_t socketHandle, std::int32_t eventMask) {
    return m_socket->Attach(socketHandle, eventMask);
}
std::int32_t cTlsSocket::Detach() {
    return m_socket->Detach();
}
bool cTlsSocket::GetPeerName(QString& peerAddress, std::int32_t& peerPort) {
    return m_socket->GetPeerName(peerAddress, peerPort);
}
bool cTlsSocket::GetSockName(QString& socketAddress, std::int32_t& socketPort) {
    return m_socket->GetSockName(socketAddress, socketPort);
}
bool cTlsSocket::GetLocalHost(QString& hostName, QString& hostAddress,
                              std::vector<AdapterInfoEntry>* adaptersInfo,
                              std::vector<ForwardEntry>* forwardTable) {
    return m_socket->GetLocalHost(hostName, hostAddress, adaptersInfo, forwardTable);
}
bool cTlsSocket::Accept(std::shared_ptr<cAsyncSocket>& connectedSocket, QString& socketAddress,
                        std::int32_t& socketPort) {
    return m_socket->Accept(connectedSocket, socketAddress, socketPort);
}
bool cTlsSocket::Bind(const QString& socketAddress, std::int32_t socketPort) {
    return m_socket->Bind(socketAddress, socketPort);
}
bool cTlsSocket::Listen(std::int32_t connectionBacklog) {
    return m_socket->Listen(connectionBacklog);
}

QString cTlsSocket::GetErrorDescription(std::int32_t errorCode) const {
    // The engine's text is looked up in the session record, so the answer for this one number
    // depends on the latest engine error. Other numbers are described by the transport.
    if (errorCode == kTlsSocketError)
        return FromEngine(tls::TlsLastErrorText(m_ctx));
    return m_socket->GetErrorDescription(errorCode);
}

void cTlsSocket::SetLastError(std::int32_t value) {
    m_socket->SetLastError(value);
}
QString cTlsSocket::FromTextArray(const ByteArray& bytes, std::int32_t codePage) const {
    return m_socket->FromTextArray(bytes, codePage);
}
ByteArray cTlsSocket::ToTextArray(const QString& text, std::int32_t codePage) const {
    return m_socket->ToTextArray(text, codePage);
}

bool cTlsSocket::SyncProcessMsgQueue() {
    return m_socket->SyncProcessMsgQueue();
}

// ---- connecting and the handshake

bool cTlsSocket::Connect(const QString& hostAddress, std::int32_t hostPort, bool useTls,
                         std::int32_t localFeatures, cTlsSocket* rootCa, const QString& alpnProtocols) {
    // All settings are stored before the transport connects, because its connect event leads to
    // pvHandleConnect, which reads them back from these members.
    m_useTls = useTls;
    m_remoteHostName = hostAddress;
    m_localFeatures = localFeatures;
    m_rootCa = rootCa;
    m_alpnProtocols = alpnProtocols;
    return m_socket->Connect(hostAddress, hostPort);
}

bool cTlsSocket::Connect(const QString& hostAddress, std::int32_t hostPort) {
    // In TLS mode the stored name stays as it was set before, since the handshake and the
    // certificate check both use it.
    if (!m_useTls)
        m_remoteHostName = hostAddress;
    return m_socket->Connect(hostAddress, hostPort);
}

bool cTlsSocket::StartTls(const QString& remoteHostName, std::int32_t localFeatures, cTlsSocket* rootCa,
                          const QString& alpnProtocols) {
    try {
        // A session that has already started is refused before any member is touched, so the
        // running one keeps its settings.
        if (tls::TlsStateStarted(m_ctx))
            return false;
        m_useTls = true;
        m_isServer = false;
        if (!remoteHostName.isEmpty())
            m_remoteHostName = remoteHostName;
        // A caller that names at least one version gets exactly its own bits. Otherwise all four
        // versions are added and the other bits are kept: kTlsFeatureSkipCertificateCheck alone
        // becomes that bit plus the four version bits.
        if (localFeatures & kVersionBits) {
            m_localFeatures = localFeatures;
        } else {
            m_localFeatures = localFeatures | kVersionBits;
            if (OsVersion() < 601)
                m_localFeatures |= kTlsFeatureNoRevocationCheck;
        }
        // Null means keep whatever an earlier Connect or import set up. A given socket replaces
        // this one's own store, so the two sources are not mixed.
        if (rootCa) {
            m_rootCa = rootCa;
            m_rootStore.reset();
        }
        if (!alpnProtocols.isEmpty())
            m_alpnProtocols = alpnProtocols;
        // The local chain and key are part of the record that TlsClientInit prepares, so they are
        // copied out first and put back afterwards; a client certificate set before connecting is
        // then still there when the server asks.
        tls::TlsCollection certificates = m_ctx.LocalCertificates;
        tls::TlsCollection privateKey = m_ctx.LocalPrivateKey;
        if (!tls::TlsClientInit(m_ctx, m_remoteHostName.toStdString(), m_localFeatures, this,
                                m_alpnProtocols.toStdString()))
            return false;
        m_ctx.LocalCertificates = std::move(certificates);
        m_ctx.LocalPrivateKey = std::move(privateKey);
        // Plaintext and byte counts of an earlier session must not be taken for the new one's.
        m_recvBuffer.clear();
        m_recvSize = 0;
        m_sendTotal = 0;
        // Called without input, the engine writes the first handshake message into m_sendBuffer.
        // The output is flushed before the result is examined, so whatever the engine left there
        // still goes out on failure.
        const bool result = tls::TlsHandshake(m_ctx, tls::Bytes{}, 0, m_sendBuffer, m_sendSize);
        if (!pvHandleSend())
            return false;
        if (!result) {
            pvRaiseOnError(LastError().Number, kFdConnect);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool cTlsSocket::pvHandleConnect() {
    try {
        // The null root and the empty protocol list tell StartTls to keep what Connect stored. The
        // result is not passed on; the outcome of the handshake reaches the user through events.
        StartTls(m_remoteHostName, m_localFeatures, nullptr, QString());
        return true;
    } catch (...) {
        return false;
    }
}

bool cTlsSocket::ImportPemRootCaCertStore(const QString& caBundleFile, cTlsSocket* rootCa) {
    // The recorded error is cleared first, since LastError would otherwise go on telling the old
    // one. If the bundle cannot be loaded, the previous store and link both stay in force.
    m_lastErrNumber = 0;
    m_lastErrSource.clear();
    m_lastErrDesc.clear();
    if (!caBundleFile.isEmpty()) {
        std::unique_ptr<platform::crypto::CertStore> store = pvPkiPemImportRootCaCertStore(caBundleFile);
        if (!store)
            return false;
        m_rootStore = std::move(store);
        m_rootCa = nullptr;
        return true;
    }
    m_rootCa = rootCa;
    m_rootStore.reset();
    return true;
}

const platform::crypto::CertStore* cTlsSocket::pvGetRootCaStore() const {
    // A chain of linked sockets ends at the first one without a link; null means the system's roots.
    const cTlsSocket* s = this;
    // A loop that leads back to this socket ends at the comparison with this; one further along
    // the chain, such as A to B to C to B, ends after 16 steps. The links are plain pointers, so
    // each linked socket must still exist when a certificate is checked.
    for (int depth = 0; s->m_rootCa != nullptr && s->m_rootCa != this && depth < 16; ++depth)
        s = s->m_rootCa;
    return s->m_rootStore.get();
}

// Only records the reason for a refusal. Sending the alert and raising OnError are left to
// pvHandleReceive, which has to do them in that order.
bool cTlsSocket::pvCheckServerCertificate() {
    if (m_ctx.RemoteCertificates.Empty()) {
        pvSetLastError(kTlsSocketError,
                       QStringLiteral("cTlsSocket::pvHandleReceive (online/socket/tls_socket.cpp)"),
                       QStringLiteral("No certificate is available"));
        return false;
    }
    QString errorText;
    if (!pvPkiCertValidate(m_remoteHostName, m_ctx.RemoteCertificates, m_ctx.RemoteCertStatuses,
                           pvGetRootCaStore(), (m_localFeatures & kTlsFeatureNoRevocationCheck) == 0,
                           errorText)) {
        pvSetLastError(kTlsSocketError,
                       QStringLiteral("cTlsSocket::pvPkiCertValidate (online/socket/tls_socket.cpp)"),
                       errorText);
        return false;
    }
    return true;
}

// The bytes waiting on the transport into m_rawChunk (kept between calls, so that a receive neither
// allocates nor clears a buffer): false on a transport failure, else count holds how many came.
bool cTlsSocket::pvReadTransport(std::int32_t& count) {
    // At most this much per read: the rest waits in the kernel, so that a fast sender cannot make the
    // record and plaintext buffers grow by megabytes (the socket is read again while bytes wait).
    constexpr std::int32_t kMaxRead = 256 * 1024;
    count = 0;
    // With 1,000,000 bytes waiting, this pass takes 262,144 and leaves the others for later
    // passes.
    const std::int32_t available = std::min(m_socket->AvailableBytes(), kMaxRead);
    if (available <= 0) { // nothing counted yet: a transport that runs TLS itself reads on its own
        ByteArray bytes;
        if (!m_socket->ReceiveArray(bytes))
            return false;
        // The buffer grows but never shrinks, so bytes of an earlier read can lie beyond count.
        // Users must go by count and not by the size of m_rawChunk.
        if (m_rawChunk.size() < bytes.size())
            m_rawChunk.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_rawChunk.begin());
        count = static_cast<std::int32_t>(bytes.size());
        return true;
    }
    if (m_rawChunk.size() < static_cast<std::size_t>(available))
        m_rawChunk.resize(static_cast<std::size_t>(available));
    // One Receive may give less than was asked for, hence the loop. A zero ends it early and still
    // counts as success with a smaller count.
    while (count < available) {
        const std::int32_t r = m_socket->Receive(m_rawChunk.data() + count, available - count);
        if (r < 0)
            return false;
        if (r == 0)
            break;
        count += r;
    }
    return true;
}

// Moves transport bytes through the engine and raises the events that follow. With flush set it
// reads on until nothing more comes, as OnClose needs; without it, it stops after one pass of
// decryption. False means that the session failed or closed, or that the handshake is not finished
// yet.
bool cTlsSocket::pvHandleReceive(bool flush) {
    try {
        // Remembered so that a single OnReceive is raised at the end, however many passes added
        // plaintext, and none when nothing was added.
        const std::int32_t start = m_recvSize;
        bool result = true;
        std::int32_t chunk = 0;
        bool haveChunk = false;
        for (;;) {
            if (!haveChunk) {
                // Leaving here keeps result true: a failed transport read is not an engine error,
                // and plaintext decrypted in earlier passes is still announced below.
                if (tls::TlsStateClosed(m_ctx) || !pvReadTransport(chunk))
                    break;
            }
            haveChunk = false;
            if (!tls::TlsStateReady(m_ctx) && chunk > 0) {
                result = tls::TlsHandshake(m_ctx, m_rawChunk, chunk, m_sendBuffer, m_sendSize);
                // The engine's failure is reported even when its alert can no longer reach the server.
                const bool sent = pvHandleSend();
                if (!result)
                    pvRaiseOnError(LastError().Number, kFdRead);
                if (!sent)
                    return false;
                if (tls::TlsStateClosed(m_ctx)) {
                    pvNotified(kFdClose, [this] { pvRaiseOnClose(); });
                    return false;
                }
                // The handshake needs more from the other side; the next read event comes back
                // here with it.
                if (!tls::TlsStateReady(m_ctx) || !result)
                    return false;
                // The check applies to a client that has not switched it off, and it comes before
                // OnConnect, so a handler never hears of a connection whose certificate was
                // refused.
                if (!m_isServer && (m_localFeatures & kTlsFeatureSkipCertificateCheck) == 0 &&
                    !pvCheckServerCertificate()) {
                    // The server learns why before the connection goes; the check's error stays the one told.
                    const SocketErrorRecord refusal = LastError();
                    if (tls::TlsFatalAlert(m_ctx, tls::kAlertBadCertificate, m_sendBuffer, m_sendSize))
                        pvHandleSend();
                    pvSetLastError(refusal.Number, refusal.Source, refusal.Description);
                    pvRaiseOnError(kTlsSocketError, kFdRead);
                    return false;
                }
                pvNotified(kFdConnect, [this] { pvRaiseOnConnect(); });
                // A client is told that it can write straight away, so code that sends from OnSend
                // gets going without waiting for a network event.
                if (!m_isServer)
                    pvNotified(kFdWrite, [this] { pvRaiseOnSend(); });
                // Reading again reuses m_rawChunk, whose handshake bytes are used up. haveChunk
                // then stops the top of the loop from reading once more and overwriting these new
                // bytes before they are decrypted.
                if (pvReadTransport(chunk)) {
                    haveChunk = true; // the bytes that came behind the handshake
                    continue;
                }
                // A failed read leaves nothing to decrypt. The zero also ends the loop below.
                chunk = 0;
            }
            result =
                tls::TlsReceive(m_ctx, m_rawChunk, chunk, m_recvBuffer, m_recvSize, m_sendBuffer, m_sendSize);
            // Receiving can leave output of the engine's own to send. The result is ignored here
            // so that a failed write does not hold back data that has already been decrypted.
            pvHandleSend();
            if (!result || chunk == 0 || !flush)
                break;
        }
        // Data comes before the error: what arrived ahead of a failure can still be read by the
        // handler.
        if (m_recvSize > start)
            pvNotified(kFdRead, [this] { pvRaiseOnReceive(); });
        if (!result) {
            pvRaiseOnError(LastError().Number, kFdRead);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Sends from m_sendPos up to m_sendSize. True covers both all sent and the rest waiting for the
// next write event; only a real transport failure gives false. With 150,000 bytes and a limit of
// 65,536 the chunks are 65,536, 65,536 and 18,928.
bool cTlsSocket::pvHandleSend() {
    try {
        std::int32_t chunkLimit = m_socket->SockOpt(kSoSndBuf);
        if (chunkLimit <= 0)
            chunkLimit = 65536;
        while (m_sendPos < m_sendSize) {
            const std::int32_t size = std::min(m_sendSize - m_sendPos, chunkLimit);
            const std::int32_t sent = m_socket->Send(m_sendBuffer.data() + m_sendPos, size);
            if (sent < 0) {
                if (m_socket->HasPendingEvent())
                    break; // the rest goes with the next write notification
                return false;
            }
            // A transport that took the chunk counts it, whatever it says about pending events.
            m_sendPos += sent;
            m_flags |= kFdWrite;
            if (m_socket->HasPendingEvent())
                break;
        }
        // Reset only when everything is out. Until then m_sendPos is an offset into this same
        // buffer and the bytes in front of it must stay where they are.
        if (m_sendPos > 0 && m_sendPos >= m_sendSize) {
            m_sendPos = 0;
            m_sendSize = 0;
            m_sendBuffer.clear();
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Ends the session and not the connection: the closing message is queued and flushed, and the
// transport stays open.
bool cTlsSocket::pvHandleShutdown() {
    try {
        if (!tls::TlsCloseNotify(m_ctx, m_sendBuffer, m_sendSize)) {
            pvRaiseOnError(LastError().Number, kFdWrite);
            return false;
        }
        return pvHandleSend();
    } catch (...) {
        return false;
    }
}

// ---- transfer

bool cTlsSocket::SendArray(const ByteArray& buffer, const QString& hostAddress, std::int32_t hostPort,
                           std::int32_t flags) {
    if (!m_useTls)
        return m_socket->SendArray(buffer, hostAddress, hostPort, flags);
    try {
        if (tls::TlsStateClosed(m_ctx))
            return false;
        // Counts the caller's bytes, not the larger encrypted records. OnSend publishes the sum as
        // LastSendBytes once the output has drained.
        m_sendTotal += static_cast<std::int32_t>(buffer.size());
        if (!tls::TlsSend(m_ctx, buffer, -1, m_sendBuffer, m_sendSize)) {
            pvRaiseOnError(LastError().Number, kFdWrite);
            return false;
        }
        // Before the handshake is done nothing is flushed from here, so true means that the engine
        // accepted the data, not that it has left.
        if (tls::TlsStateReady(m_ctx) && !pvHandleSend())
            return false;
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t cTlsSocket::Send(const void* buffer, std::int32_t length, const QString& hostAddress,
                              std::int32_t hostPort, std::int32_t flags) {
    // Zero length is answered before the buffer is looked at, in both modes. In TLS mode a send is
    // all or nothing: the full length or -1, never a partial count.
    if (length == 0)
        return 0;
    if (!m_useTls)
        return m_socket->Send(buffer, length, hostAddress, hostPort, flags);
    if (length < 0 || buffer == nullptr)
        return -1;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    return SendArray(ByteArray(p, p + length), hostAddress, hostPort, flags) ? length : -1;
}

bool cTlsSocket::SendText(const QString& text, const QString& hostAddress, std::int32_t hostPort,
                          std::int32_t codePage) {
    if (!m_useTls)
        return m_socket->SendText(text, hostAddress, hostPort, codePage);
    return SendArray(m_socket->ToTextArray(text, codePage), hostAddress, hostPort);
}

bool cTlsSocket::ReceiveArray(ByteArray& buffer, QString* hostAddress, std::int32_t* hostPort,
                              std::int32_t flags) {
    if (!m_useTls)
        return m_socket->ReceiveArray(buffer, hostAddress, hostPort, flags);
    try {
        // The closed state matters only when no plaintext is left, so data decrypted before the
        // end can still be fetched. pvHandleReceive may raise OnReceive, and a handler that reads
        // there takes the data first; this call then returns true with an empty buffer.
        if (m_recvSize == 0 && (tls::TlsStateClosed(m_ctx) || !pvHandleReceive(false))) {
            buffer.clear();
            return false;
        }
        // m_recvSize, not the vector's size, says how much plaintext is valid.
        if (m_recvSize > 0)
            buffer.assign(m_recvBuffer.begin(), m_recvBuffer.begin() + m_recvSize);
        else
            buffer.clear();
        m_recvBuffer.clear();
        m_recvSize = 0;
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t cTlsSocket::Receive(void* buffer, std::int32_t length, QString* hostAddress,
                                 std::int32_t* hostPort, std::int32_t flags) {
    if (!m_useTls)
        return m_socket->Receive(buffer, length, hostAddress, hostPort, flags);
    try {
        length = std::max(length, 0);
        // In TLS mode 0 stands for a closed session, a failed pass and no data alike; IsClosed and
        // LastError tell them apart.
        if (m_recvSize == 0 && (tls::TlsStateClosed(m_ctx) || !pvHandleReceive(false)))
            return 0;
        if (m_recvSize <= 0 || buffer == nullptr)
            return 0;
        // Takes part of the data and moves the remainder to the front: with 10 bytes waiting and a
        // length of 4, it returns 4 and leaves 6 for the next call.
        const std::int32_t n = std::min(m_recvSize, length);
        std::memcpy(buffer, m_recvBuffer.data(), static_cast<size_t>(n));
        m_recvBuffer.erase(m_recvBuffer.begin(), m_recvBuffer.begin() + n);
        m_recvSize -= n;
        return n;
    } catch (...) {
        return 0;
    }
}

QString cTlsSocket::ReceiveText(QString* hostAddress, std::int32_t* hostPort, std::int32_t codePage) {
    if (!m_useTls)
        return m_socket->ReceiveText(hostAddress, hostPort, codePage);
    ByteArray bytes;
    if (!ReceiveArray(bytes, hostAddress, hostPort))
        return QString();
    return m_socket->FromTextArray(bytes, codePage);
}

bool cTlsSocket::ShutDown(std::int32_t how) {
    if (!m_useTls)
        return m_socket->ShutDown(how);
    // Without a finished handshake, or after an earlier shutdown, there is nothing to announce and
    // the call succeeds. The direction in how plays no part in TLS mode.
    if (!tls::TlsStateReady(m_ctx) || tls::TlsStateShutdown(m_ctx))
        return true;
    return pvHandleShutdown();
}

void cTlsSocket::Close_() {
    if (!m_useTls) {
        m_socket->Close_();
        return;
    }
    // The transport is left open here; Create closes it when the socket is used for a new
    // connection.
    if (tls::TlsStateReady(m_ctx) && !tls::TlsStateShutdown(m_ctx))
        pvHandleShutdown();
}

void cTlsSocket::PostEvent(std::int32_t eventMask, bool immediate) {
    // A queued event goes through the transport and comes back as one of its notifications. An
    // immediate one is raised right here without BeforeNotify, so a handler cannot cancel it.
    if (!immediate) {
        m_socket->PostEvent(eventMask, false);
        return;
    }
    switch (eventMask) {
    case kFdRead:
        pvRaiseOnReceive();
        break;
    case kFdWrite:
        pvRaiseOnSend();
        break;
    case kFdAccept:
        pvRaiseOnAccept();
        break;
    case kFdConnect:
        pvRaiseOnConnect();
        break;
    case kFdClose:
        pvRaiseOnClose();
        // Closed after the event, so that the handler can still look at the session.
        tls::TlsSessionClose(m_ctx);
        break;
    default:
        break;
    }
    pvRaiseAfterNotify(eventMask);
    // When the handler has taken everything, an empty read prompts the transport for more. If that
    // transport is itself a cTlsSocket with no plaintext left, the call makes it read and decrypt
    // its next bytes.
    if (AvailableBytes() == 0 && eventMask == kFdRead)
        m_socket->Receive(nullptr, 0);
}

// ---- the transport's events

void cTlsSocket::OnResolve(QString& ipAddress) {
    pvRaiseOnResolve(ipAddress);
}

void cTlsSocket::OnAccept() {
    // BeforeNotify and AfterNotify drop the transport's own framing in TLS mode, so the event gets
    // a frame here.
    if (m_useTls)
        pvNotified(kFdAccept, [this] { pvRaiseOnAccept(); });
    else
        pvRaiseOnAccept();
}

void cTlsSocket::OnClose() {
    // The close handler may drop the last owner of this socket; it still has its session to close.
    auto keep = weak_from_this().lock();
    if (!m_useTls) {
        pvRaiseOnClose();
        return;
    }
    // The last data may have arrived together with the close, so everything is drained and
    // announced before OnClose is raised.
    pvHandleReceive(true);
    if (tls::TlsStateStarted(m_ctx) && !tls::TlsStateReady(m_ctx)) {
        // The server went away in the middle of the handshake: that is a failure, not a quiet end.
        pvSetLastError(kTlsSocketError, QStringLiteral("cTlsSocket::OnClose (online/socket/tls_socket.cpp)"),
                       QStringLiteral("Connection closed by the server during the TLS handshake"));
        pvRaiseOnError(kTlsSocketError, kFdClose);
    }
    // A handler that cancels the notification also leaves the session unclosed.
    if (pvRaiseBeforeNotify(kFdClose)) {
        pvRaiseOnClose();
        tls::TlsSessionClose(m_ctx);
        pvRaiseAfterNotify(kFdClose);
    }
}

void cTlsSocket::OnConnect() {
    // A bare connection is not announced in TLS mode. The user's OnConnect comes from
    // pvHandleReceive when the handshake is done.
    if (m_useTls)
        pvHandleConnect();
    else
        pvRaiseOnConnect();
}

void cTlsSocket::OnReceive() {
    if (!m_useTls) {
        pvRaiseOnReceive();
        return;
    }
    // While decrypted data waits unread, nothing more is taken from the transport, which keeps
    // m_recvBuffer from growing under a slow reader. During a shutdown reading goes on regardless.
    if (tls::TlsStateShutdown(m_ctx) || m_recvSize == 0)
        pvHandleReceive(false);
}

void cTlsSocket::OnSend() {
    if (!m_useTls) {
        pvRaiseOnSend();
        return;
    }
    if (!tls::TlsStateReady(m_ctx)) {
        pvHandleSend(); // the rest of a handshake flight the network did not take at once
        return;
    }
    // Success alone may mean that the rest is still waiting; a size of 0 shows that all of it
    // went. Two sends of 100 and 50 bytes then give one OnSend with LastSendBytes at 150.
    if (pvHandleSend() && m_sendSize == 0) {
        m_lastSendBytes = m_sendTotal;
        m_sendTotal = 0;
        pvNotified(kFdWrite, [this] { pvRaiseOnSend(); });
    }
}

void cTlsSocket::OnError(std::int32_t errorCode, std::int32_t eventMask) {
    // The transport's error is copied into the session record so that LastError, which asks the
    // engine before the transport, reports this failure and not an older engine error.
    const SocketErrorRecord e = m_socket->LastError();
    m_ctx.LastErrNumber = e.Number;
    m_ctx.LastErrSource = e.Source.toStdString();
    m_ctx.LastErrDesc = e.Description.toStdString();
    m_ctx.LastAlertCode = 0; // the transport's failure carries no alert of an earlier engine error
    pvRaiseOnError(errorCode, eventMask);
}

void cTlsSocket::OnMessagePending(bool& handled) {
    pvRaiseOnMessagePending(handled);
}

void cTlsSocket::BeforeNotify(std::int32_t eventMask, bool& cancel) {
    // In TLS mode the transport's notifications are not the user's events. cancel stays untouched
    // and the transport carries on, while pvNotified asks the user about the socket's own events.
    if (!m_useTls)
        cancel = !pvRaiseBeforeNotify(eventMask);
}

void cTlsSocket::AfterNotify(std::int32_t eventMask) {
    if (!m_useTls) {
        pvRaiseAfterNotify(eventMask);
        return;
    }
    try {
        // The same prompt for more data as in PostEvent, here after a read notification of the
        // transport.
        if (AvailableBytes() == 0 && eventMask == kFdRead)
            m_socket->Receive(nullptr, 0);
    } catch (...) {
    }
}

bool cTlsSocket::FireOnCertificate(tls::TlsCollection& issuers) {
    bool confirmed = false;
    if (m_handler)
        m_handler->OnCertificate(issuers, confirmed);
    // A callback object that handles only the plain socket events fails the cast and is skipped.
    // Both listeners share issuers and confirmed, so the second sees, and can overturn, the first
    // one's answer.
    if (auto* callback = dynamic_cast<TlsSocketEvents*>(m_callback)) {
        try {
            callback->OnCertificate(issuers, confirmed);
        } catch (...) {
        }
    }
    return confirmed;
}

// ---- raising

void cTlsSocket::pvClearLastError() {
    // Clears this socket's own record only. The copy in the session record remains, so LastError
    // may still report that.
    m_lastErrNumber = 0;
    m_lastErrSource.clear();
    m_lastErrDesc.clear();
}

void cTlsSocket::pvSetLastError(std::int32_t number, const QString& source, const QString& description) {
    m_lastErrNumber = number;
    m_lastErrSource = source;
    // The fallback text has to be fetched before the session record is overwritten below, because
    // for kTlsSocketError it is read from that very record.
    m_lastErrDesc = description.isEmpty() ? GetErrorDescription(number) : description;
    m_ctx.LastErrNumber = number;
    m_ctx.LastErrSource = source.toStdString();
    m_ctx.LastErrDesc = m_lastErrDesc.toStdString();
}

// Each raiser: the flag, the handler, then the callback object, whose failures are its own.
#define SR_TLS_RAISE(flag, call)                                                                             \
    m_flags |= (flag);                                                                                       \
    AsyncSocketEvents* callback = m_callback;                                                                \
    if (m_handler)                                                                                           \
        m_handler->call;                                                                                     \
    if (callback) {                                                                                          \
        try {                                                                                                \
            callback->call;                                                                                  \
        } catch (...) {                                                                                      \
        }                                                                                                    \
    }

void cTlsSocket::pvRaiseOnResolve(QString& ipAddress) {
    // The address is passed by reference through both listeners, so a change made by the handler
    // is seen by the callback and by the transport. The callback pointer is read before the
    // handler runs and must still be valid when the handler returns.
    SR_TLS_RAISE(kFdResolve, OnResolve(ipAddress))
}
void cTlsSocket::pvRaiseOnAccept() {
    SR_TLS_RAISE(0, OnAccept())
}
void cTlsSocket::pvRaiseOnClose() {
    SR_TLS_RAISE(kFdClose, OnClose())
}
void cTlsSocket::pvRaiseOnConnect() {
    SR_TLS_RAISE(kFdConnect, OnConnect())
}
void cTlsSocket::pvRaiseOnReceive() {
    SR_TLS_RAISE(kFdRead, OnReceive())
}
void cTlsSocket::pvRaiseOnSend() {
    SR_TLS_RAISE(kFdWrite, OnSend())
}
void cTlsSocket::pvRaiseOnError(std::int32_t errorCode, std::int32_t eventMask) {
    SR_TLS_RAISE(0, OnError(errorCode, eventMask))
}
void cTlsSocket::pvRaiseOnMessagePending(bool& handled) {
    SR_TLS_RAISE(0, OnMessagePending(handled))
}
void cTlsSocket::pvRaiseAfterNotify(std::int32_t eventMask) {
    SR_TLS_RAISE(0, AfterNotify(eventMask))
}

bool cTlsSocket::pvRaiseBeforeNotify(std::int32_t eventMask) {
    // Handler and callback write to the same variable, so the callback, which comes second, has
    // the last word.
    bool cancel = false;
    SR_TLS_RAISE(0, BeforeNotify(eventMask, cancel))
    return !cancel;
}

#undef SR_TLS_RAISE

// A cancelled event is dropped whole: neither the event nor AfterNotify follows. The definition
// stands in this source file and not in the header, so the template can be instantiated only where
// this code is seen.
template <class Raise> void cTlsSocket::pvNotified(std::int32_t eventMask, Raise raise) {
    if (pvRaiseBeforeNotify(eventMask)) {
        raise();
        pvRaiseAfterNotify(eventMask);
    }
}

} // namespace sr::online
