/*
 * Adapts a cAsyncSocket to the HttpConnection interface, mostly by one-line forwarding. Socket
 * events arrive through the privately inherited AsyncSocketEvents and go on to m_events. Objects
 * must be owned by a shared_ptr, as PlainHttpConnections::Make provides, because the event
 * handlers call shared_from_this.
 */
#pragma once
// The connection without TLS: a cAsyncSocket carrying plain http, directly or to a proxy. An https
// address on it fails at Connect with the secure-channel error.
#include "online/http/http_connection.h"
#include "online/socket/async_socket.h"

namespace sr::online {

// The top bit makes this negative as a signed number, so test errors against 0 with != rather than
// with >.
inline constexpr std::int32_t kHttpSecureChannelError = static_cast<std::int32_t>(0x80072F7Du);

// The base enable_shared_from_this has to stay public: otherwise make_shared could not set its
// weak pointer and shared_from_this would throw.
class PlainHttpConnection : public HttpConnection,
                            private AsyncSocketEvents,
                            public std::enable_shared_from_this<PlainHttpConnection> {
public:
    PlainHttpConnection();
    ~PlainHttpConnection() override;

    // The handler is not owned; it must outlive its registration or be taken off with a null
    // pointer.
    void SetEvents(HttpConnectionEvents* events) override { m_events = events; }
    bool IsClosed() const override { return m_socket->IsClosed(); }
    bool Create() override;
    bool Connect(const QString& host, std::int32_t port, bool useTls, std::int32_t features,
                 const HttpConnectionPtr& rootCa) override;
    bool StartTls(const QString& serverName, std::int32_t features, const HttpConnectionPtr& rootCa) override;
    void PostEvent(std::int32_t eventMask, bool immediate) override { m_socket->PostEvent(eventMask, immediate); }
    std::int32_t Send(const void* buffer, std::int32_t length) override { return m_socket->Send(buffer, length); }
    bool HasPendingEvent() const override { return m_socket->HasPendingEvent(); }
    bool ReceiveArray(ByteArray& buffer) override { return m_socket->ReceiveArray(buffer); }
    SocketErrorRecord LastError() const override;
    QString GetErrorDescription(std::int32_t errorCode) const override { return m_socket->GetErrorDescription(errorCode); }
    void Close_() override { m_socket->Close_(); }
    SocketTransport& Transport() override { return *m_socket; }
    bool ImportSystemStoreCertificates(const QString&) override { return false; }
    bool ImportSystemStoreCertificates(const std::vector<QString>&) override { return false; }
    bool ImportPemRootCaCertStore(const QString&) override { return false; }

private:
    void OnResolve(QString& ipAddress) override;
    void OnClose() override;
    void OnConnect() override;
    void OnReceive() override;
    void OnSend() override;
    void OnError(std::int32_t errorCode, std::int32_t eventMask) override;
    void OnMessagePending(bool& handled) override;

    // Set in the constructor and not replaced afterwards, so the forwarding methods use it without
    // a null check.
    std::shared_ptr<cAsyncSocket> m_socket;
    HttpConnectionEvents* m_events = nullptr;
    // A Number of 0 means there is no refusal of its own to report, and LastError then asks the
    // socket.
    SocketErrorRecord m_ownError;
};

class PlainHttpConnections : public HttpConnections {
public:
    HttpConnectionPtr Make() override { return std::make_shared<PlainHttpConnection>(); }
    // Nesting needs a TLS session, so the caller gets null whatever it passes.
    HttpConnectionPtr MakeNested(const HttpConnectionPtr&) override { return nullptr; }
};

} // namespace sr::online
