/*
 * Runs an HTTP connection over a cAsyncSocket, with calls going down to the socket and its events
 * coming back up to the handler given to SetEvents. The constructor registers this object with the
 * socket and the destructor takes it off again. A request for TLS never reaches the socket:
 * StartTls records an error in m_ownError, which LastError reports ahead of the socket's own.
 */
#include "online/http/plain_connection.h"

namespace sr::online {

PlainHttpConnection::PlainHttpConnection() : m_socket(std::make_shared<cAsyncSocket>())
{
    m_socket->SetEvents(this);
}

PlainHttpConnection::~PlainHttpConnection()
{
    // The socket is held by shared_ptr and could outlive this object, so it must not keep a
    // pointer to it.
    m_socket->SetEvents(nullptr);
}

bool PlainHttpConnection::Create()
{
    m_ownError = {};
    return m_socket->Create(0, net::kSockStream, kFdAllEvents, QString());
}

bool PlainHttpConnection::Connect(const QString& host, std::int32_t port, bool useTls, std::int32_t,
                                  const HttpConnectionPtr&)
{
    if (useTls)
        return StartTls(host, 0, nullptr);
    // Clears an earlier TLS refusal, which would otherwise hide the result of this attempt in
    // LastError.
    m_ownError = {};
    return m_socket->Connect(host, port);
}

bool PlainHttpConnection::StartTls(const QString&, std::int32_t, const HttpConnectionPtr&)
{
    m_ownError.Number = kHttpSecureChannelError;
    m_ownError.Source = QStringLiteral("PlainHttpConnection.StartTls");
    m_ownError.Description = QStringLiteral("This connection cannot run TLS");
    return false;
}

SocketErrorRecord PlainHttpConnection::LastError() const
{
    return m_ownError.Number != 0 ? m_ownError : m_socket->LastError();
}

// The events go on to the request object; each keeps this object alive while its handler runs, since
// the handler may replace the connection.
void PlainHttpConnection::OnResolve(QString& ipAddress)
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnResolve(ipAddress);
}

void PlainHttpConnection::OnClose()
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnClose();
}

void PlainHttpConnection::OnConnect()
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnConnect();
}

void PlainHttpConnection::OnReceive()
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnReceive();
}

void PlainHttpConnection::OnSend()
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnSend();
}

void PlainHttpConnection::OnError(std::int32_t errorCode, std::int32_t eventMask)
{
    auto keep = shared_from_this();
    if (m_events)
        m_events->OnError(errorCode, eventMask);
}

void PlainHttpConnection::OnMessagePending(bool& handled)
{
    // With no handler set, handled keeps the value the socket passed in.
    if (m_events)
        m_events->OnMessagePending(handled);
}

} // namespace sr::online
