#pragma once
// What the request object needs of its connection: the TLS socket's members that carry one request,
// plain or TLS, directly or through a proxy tunnel. HttpConnections makes them, so that the object
// replaces its connection after an abort, an error or a connection it does not keep.
//
// Thread contract: everything runs on the thread that made the connection; events arrive from its
// notification queue. Hold connections in std::shared_ptr: a handler may drop the last reference.
#include "online/socket/socket_constants.h"
#include "online/socket/socket_events.h"
#include "online/socket/socket_transport.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sr::online {

class HttpConnectionEvents : public AsyncSocketEvents {
public:
    // The server asks for a client certificate; issuers names the authorities it accepts (each a DER Name,
    // one character per byte).
    virtual void OnCertificate([[maybe_unused]] std::vector<QString>& issuers,
                               [[maybe_unused]] bool& confirmed) {}
};

class HttpConnection {
public:
    virtual ~HttpConnection() = default;
    virtual void SetEvents(HttpConnectionEvents* events) = 0;

    virtual bool IsClosed() const = 0;
    virtual bool Create() = 0; // a stream socket on any local port, all events
    // features: the TLS socket's LocalFeatures bits; rootCa: a connection whose root-CA store
    // validates the server, none for the system's trust.
    virtual bool Connect(const QString& host, std::int32_t port, bool useTls, std::int32_t features,
                         const std::shared_ptr<HttpConnection>& rootCa) = 0;
    virtual bool StartTls(const QString& serverName, std::int32_t features,
                          const std::shared_ptr<HttpConnection>& rootCa) = 0;
    virtual void PostEvent(std::int32_t eventMask, bool immediate) = 0;
    virtual std::int32_t Send(const void* buffer, std::int32_t length) = 0;
    virtual bool HasPendingEvent() const = 0;
    virtual bool ReceiveArray(ByteArray& buffer) = 0;
    // Bytes that can be taken now without waiting (decrypted ones under TLS), and a receive of at most
    // length of them into the caller's memory: the count, or -1 on failure.
    virtual std::int32_t AvailableBytes() = 0;
    virtual std::int32_t ReceiveInto(std::uint8_t* buffer, std::int32_t length) = 0;
    virtual SocketErrorRecord LastError() const = 0;
    virtual QString GetErrorDescription(std::int32_t errorCode) const = 0;
    virtual void Close_() = 0;
    // The asynchronous socket beneath, for the blocking waits and for draining a kept connection.
    virtual SocketTransport& Transport() = 0;
    // A client certificate from the certificate store, by selector or by the issuers a server accepts (DER
    // Names, one character per byte).
    virtual bool ImportSystemStoreCertificates(const QString& selector) = 0;
    virtual bool ImportSystemStoreCertificates(const std::vector<QString>& issuers) = 0;
    virtual bool ImportPemRootCaCertStore(const QString& bundleFile) = 0;
};

using HttpConnectionPtr = std::shared_ptr<HttpConnection>;

class HttpConnections {
public:
    virtual ~HttpConnections() = default;
    virtual HttpConnectionPtr Make() = 0;
    // A connection that runs its own TLS session inside outer's (https to a proxy that speaks TLS).
    virtual HttpConnectionPtr MakeNested(const HttpConnectionPtr& outer) = 0;
};

} // namespace sr::online
