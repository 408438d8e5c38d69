/*
 * Forwards the HttpConnection calls to one cTlsSocket and takes that socket's events through the
 * privately inherited TlsSocketEvents. TlsHttpConnections supplies the objects: Make for a
 * connection of its own, MakeNested for one that runs inside an existing one. Both return shared
 * ownership, which the event handlers need for shared_from_this. A nested connection holds its
 * outer one, so the lower session cannot go first.
 */
#pragma once
// The program's connection: a cTlsSocket, plain or TLS, and for an https tunnel through a TLS proxy a
// second cTlsSocket running its session inside the first one's.
#include "online/http/http_connection.h"
#include "online/socket/tls_socket.h"

namespace sr::online {

// TlsSocketEvents is private, so outside code cannot raise events on the connection; the class
// itself can still pass this to SetEventHandler.
class TlsHttpConnection : public HttpConnection,
                          private TlsSocketEvents,
                          public std::enable_shared_from_this<TlsHttpConnection> {
public:
    TlsHttpConnection();
    // Runs over outer's socket (nesting): outer's events come to this connection's socket.
    explicit TlsHttpConnection(std::shared_ptr<TlsHttpConnection> outer);
    ~TlsHttpConnection() override;

    void SetEvents(HttpConnectionEvents* events) override { m_events = events; }
    bool IsClosed() const override { return m_socket->IsClosed(); }
    bool Create() override { return m_socket->Create(0, net::kSockStream, kFdAllEvents, QString()); }
    bool Connect(const QString& host, std::int32_t port, bool useTls, std::int32_t features,
                 const HttpConnectionPtr& rootCa) override;
    bool StartTls(const QString& serverName, std::int32_t features, const HttpConnectionPtr& rootCa) override;
    void PostEvent(std::int32_t eventMask, bool immediate) override {
        m_socket->PostEvent(eventMask, immediate);
    }
    std::int32_t Send(const void* buffer, std::int32_t length) override {
        return m_socket->Send(buffer, length);
    }
    bool HasPendingEvent() const override { return m_socket->HasPendingEvent(); }
    bool ReceiveArray(ByteArray& buffer) override { return m_socket->ReceiveArray(buffer); }
    std::int32_t AvailableBytes() override { return m_socket->AvailableBytes(); }
    // Receives straight into the caller's memory, without the ByteArray that ReceiveArray fills;
    // buffer must have room for length bytes.
    std::int32_t ReceiveInto(std::uint8_t* buffer, std::int32_t length) override {
        return m_socket->Receive(buffer, length);
    }
    SocketErrorRecord LastError() const override { return m_socket->LastError(); }
    QString GetErrorDescription(std::int32_t errorCode) const override {
        return m_socket->GetErrorDescription(errorCode);
    }
    void Close_() override { m_socket->Close_(); }
    // Gives the transport beneath the TLS layer, not the cTlsSocket itself. The result of Socket()
    // is dereferenced, so a transport must be in place; in a nested connection the constructor has
    // set the outer connection's socket there.
    SocketTransport& Transport() override { return *m_socket->Socket(); }
    bool ImportSystemStoreCertificates(const QString& selector) override {
        return m_socket->ImportSystemStoreCertificates(selector);
    }
    // Expects names in the form OnCertificate hands out, one character per DER byte.
    bool ImportSystemStoreCertificates(const std::vector<QString>& issuers) override;
    bool ImportPemRootCaCertStore(const QString& bundleFile) override {
        return m_socket->ImportPemRootCaCertStore(bundleFile);
    }

    cTlsSocket& Socket() { return *m_socket; }
    // Nesting passes this shared_ptr to SetSocket, where the plain reference from Socket would not
    // do.
    const std::shared_ptr<cTlsSocket>& SocketPtr() const { return m_socket; }

private:
    void OnResolve(QString& ipAddress) override;
    void OnClose() override;
    void OnConnect() override;
    void OnReceive() override;
    void OnSend() override;
    void OnError(std::int32_t errorCode, std::int32_t eventMask) override;
    void OnMessagePending(bool& handled) override;
    void OnCertificate(tls::TlsCollection& issuers, bool& confirmed) override;

    // Null unless nested, which is how the destructor knows whether there are callbacks to detach.
    // Declared before m_socket, so on destruction this connection's hold on its own socket is
    // released first and the outer connection after it.
    std::shared_ptr<TlsHttpConnection> m_outer; // kept alive while this one runs over it
    std::shared_ptr<cTlsSocket> m_socket;
    // Not owned: whoever registers a handler must clear it before the handler goes.
    HttpConnectionEvents* m_events = nullptr;
};

class TlsHttpConnections : public HttpConnections {
public:
    HttpConnectionPtr Make() override { return std::make_shared<TlsHttpConnection>(); }
    HttpConnectionPtr MakeNested(const HttpConnectionPtr& outer) override;
};

} // namespace sr::online
