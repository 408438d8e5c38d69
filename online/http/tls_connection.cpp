/*
 * Puts a cTlsSocket behind the HttpConnection interface and hands its events to m_events. A nested
 * connection stacks two such sockets: the inner one gets the outer one as its transport, and the
 * outer one's callbacks are pointed at the inner. Issuer names cross this layer as strings with
 * one character per byte, out through OnCertificate and back in through
 * ImportSystemStoreCertificates.
 */
#include "online/http/tls_connection.h"

#include "online/http/http_request.h"

#include "tls/tls_collection.h"

namespace sr::online {

namespace {

// Gives null both for a null rootCa and for a connection of another kind. The pointer is borrowed
// and stays valid only while that connection lives.
cTlsSocket* rootSocket(const HttpConnectionPtr& rootCa) {
    auto* holder = dynamic_cast<TlsHttpConnection*>(rootCa.get());
    return holder ? &holder->Socket() : nullptr;
}

} // namespace

TlsHttpConnection::TlsHttpConnection() : m_socket(std::make_shared<cTlsSocket>()) {
    m_socket->SetEventHandler(this);
}

TlsHttpConnection::TlsHttpConnection(std::shared_ptr<TlsHttpConnection> outer)
    : m_outer(std::move(outer)), m_socket(std::make_shared<cTlsSocket>()) {
    m_socket->SetEventHandler(this);
    // The parameter outer has been moved from by now, so the body must go through m_outer. It must
    // not be null; MakeNested checks that before it gets here.
    m_socket->SetSocket(m_outer->SocketPtr());
    m_outer->Socket().SetCallbackWeakRef(m_socket.get());
}

TlsHttpConnection::~TlsHttpConnection() {
    m_socket->SetEventHandler(nullptr);
    // The outer connection may have other owners and live on, so its raw pointer to this
    // connection's socket has to be cleared.
    if (m_outer)
        m_outer->Socket().SetCallbackWeakRef(nullptr);
}

bool TlsHttpConnection::Connect(const QString& host, std::int32_t port, bool useTls, std::int32_t features,
                                const HttpConnectionPtr& rootCa) {
    return m_socket->Connect(host, port, useTls, features, rootSocket(rootCa));
}

bool TlsHttpConnection::StartTls(const QString& serverName, std::int32_t features,
                                 const HttpConnectionPtr& rootCa) {
    return m_socket->StartTls(serverName, features, rootSocket(rootCa));
}

// The events go on to the request object; each keeps this object (and so its socket) alive while the
// handler runs, since the handler may replace the connection.
void TlsHttpConnection::OnResolve(QString& ipAddress) {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnResolve(ipAddress);
}

void TlsHttpConnection::OnClose() {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnClose();
}

void TlsHttpConnection::OnConnect() {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnConnect();
}

void TlsHttpConnection::OnReceive() {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnReceive();
}

void TlsHttpConnection::OnSend() {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnSend();
}

void TlsHttpConnection::OnError(std::int32_t errorCode, std::int32_t eventMask) {
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnError(errorCode, eventMask);
}

void TlsHttpConnection::OnMessagePending(bool& handled) {
    if (m_events)
        m_events->OnMessagePending(handled);
}

void TlsHttpConnection::OnCertificate(tls::TlsCollection& issuers, bool& confirmed) {
    auto keep = shared_from_this();
    std::vector<QString> names;
    for (std::int32_t i = 0; i < issuers.Count(); ++i) {
        // Items that hold no bytes are skipped, so names can be shorter than issuers. Latin-1 maps
        // every byte to the character of the same value (0xE9 to U+00E9), which keeps binary DER
        // intact; decoding as UTF-8 would replace invalid sequences.
        if (const tls::Bytes* der = tls::ValueBytes(*issuers.ItemAt(i)))
            names.push_back(QString::fromLatin1(reinterpret_cast<const char*>(der->data()),
                                                static_cast<qsizetype>(der->size())));
    }
    // Without a handler, confirmed stays as the socket set it.
    if (m_events)
        m_events->OnCertificate(names, confirmed);
}

bool TlsHttpConnection::ImportSystemStoreCertificates(const std::vector<QString>& issuers) {
    tls::TlsCollection names;
    for (const QString& name : issuers) {
        // Reverses the mapping in OnCertificate. Characters above U+00FF have no Latin-1 byte, so
        // ordinary text beyond that range would not survive.
        const QByteArray bytes = name.toLatin1();
        names.Add(tls::Bytes(bytes.begin(), bytes.end()));
    }
    return m_socket->ImportSystemStoreCertificates(names);
}

HttpConnectionPtr TlsHttpConnections::MakeNested(const HttpConnectionPtr& outer) {
    // Only a TlsHttpConnection can carry a nested session; null or another kind gives null, which
    // the caller must expect.
    auto tlsOuter = std::dynamic_pointer_cast<TlsHttpConnection>(outer);
    return tlsOuter ? std::make_shared<TlsHttpConnection>(tlsOuter) : nullptr;
}

std::shared_ptr<HttpConnections> DefaultHttpConnections() {
    return std::make_shared<TlsHttpConnections>();
}

} // namespace sr::online
