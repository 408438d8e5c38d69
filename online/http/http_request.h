#pragma once
// cHttpRequest: the HTTP/1.1 client. One object carries one request at a time over one connection,
// plain or TLS, directly or through a proxy, with the members of a scriptable HTTP request object
// (Open, Send, WaitForResponse, options by number, headers, credentials, proxy). Synchronous requests
// block inside Send with their time limits; asynchronous ones return at once and end in events.
//
// Thread contract: every member runs on the thread that made the object; events are raised on it,
// from inside the socket's notifications (and, when synchronous, from inside Send and WaitForResponse).
// A handler may call back into the object, Abort included.
#include "online/http/http_connection.h"
#include "online/http/http_cookies.h"
#include "online/http/http_error.h"
#include "online/http/http_stream.h"
#include "online/http/http_text.h"
#include "online/http/http_url.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace sr::online {

class HttpRequestEvents {
public:
    virtual ~HttpRequestEvents() = default;
    virtual void OnResponseStart([[maybe_unused]] std::int32_t status,
                                 [[maybe_unused]] const QString& contentType) {}
    // The body bytes as they came over the wire (decoded chunks, before gzip decoding).
    virtual void OnResponseDataAvailable([[maybe_unused]] const ByteArray& data) {}
    virtual void OnResponseFinished() {}
    virtual void OnError([[maybe_unused]] std::int32_t errorNumber,
                         [[maybe_unused]] const QString& errorDescription) {}
};

// Option numbers.
enum HttpOption : std::int32_t {
    kOptUserAgent = 0,
    kOptUrl = 1,
    kOptUrlCodePage = 2,
    kOptEscapePercentInUrl = 3,
    kOptSslErrorIgnoreFlags = 4,
    kOptSelectCertificate = 5,
    kOptEnableRedirects = 6,
    kOptUrlEscapeDisable = 7,
    kOptUrlEscapeDisableQuery = 8,
    kOptSecureProtocols = 9,
    kOptEnableTracing = 10,
    kOptEnablePassportAuthentication = 11,
    kOptEnableHttpsToHttpRedirects = 12,
    kOptEnableHttp1_1 = 13,
    kOptMaxAutomaticRedirects = 14,
    kOptMaxResponseHeaderSize = 15,
    kOptMaxResponseDrainSize = 16,
    kOptEnableKeepAlive = 17,
    kOptEnableCertificateRevocationCheck = 18,
    kOptIgnoreUrlCredentials = 19,
    kOptRootCa = 20,
    kOptionCount = 21
};

enum HttpRequestState : std::int32_t {
    kStateIdle = 0,
    kStateResolving = 1,
    kStateConnecting = 2,
    kStateSendingConnect = 3,
    kStateWaitingConnectReply = 4,
    kStateSendingRequest = 5,
    kStateWaitingResponse = 6,
    kStateReceivingBody = 7
};

// The largest body the client ever keeps (received, or decoded from gzip); each request may set less.
inline constexpr std::int64_t kHttpMaxBodyBytes = std::int64_t{1} << 30;

// Option 20 as a QVariant: a connection whose root-CA store validates the server.
struct HttpRootCa {
    HttpConnectionPtr connection;
};

class cHttpRequest : private HttpConnectionEvents {
public:
    // connections: how the object makes its connections (TLS-capable in the program).
    explicit cHttpRequest(std::shared_ptr<HttpConnections> connections);
    ~cHttpRequest() override;
    cHttpRequest(const cHttpRequest&) = delete;
    cHttpRequest& operator=(const cHttpRequest&) = delete;

    void SetEvents(HttpRequestEvents* events) { m_events = events; }

    HttpStreamPtr ResponseStream() const { return m_response.Body; }
    // The body received so far, valid until the next request or a call that changes the response.
    HttpBytesView ResponseBody();
    QString ResponseText();
    std::int32_t Status() const { return m_response.Status; }
    QString StatusText() const { return m_response.StatusText; }
    QVariant Option(std::int32_t option) const;
    void SetOption(std::int32_t option, const QVariant& value);

    void Open(const QString& method, const QString& url, bool async = false);
    // body: none (an invalid QVariant), a QByteArray, a QString or an HttpStreamPtr.
    void Send(const QVariant& body = QVariant());
    bool WaitForResponse(std::int32_t timeoutMs = -1);
    // Synchronous: each step (resolve, connect, send, the whole response) must end within its limit.
    // Asynchronous: the present step's limit is the longest wait for its next event, so that a long
    // download that keeps arriving goes on while a server that goes quiet ends in a time-out error.
    // A negative limit waits for ever.
    void SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                     std::int32_t receiveMs);
    // The largest body this request takes (received, or decoded from gzip; at most kHttpMaxBodyBytes): a
    // larger one ends the request with an invalid-response error that says so. May be lowered from the
    // response-start event, once the length is announced.
    void SetMaxBodyBytes(std::int64_t bytes);
    std::int64_t MaxBodyBytes() const { return m_maxBody; }
    // false: the body goes only to OnResponseDataAvailable as it arrives and none of it is kept (a download
    // written to its file as it comes), so that the memory stays flat whatever its size; ResponseBody()
    // stays empty and a gzip body is handed on as it came.
    void SetKeepResponseBody(bool keep) { m_keepBody = keep; }
    void SetRequestHeader(const QString& header, const QString& value);
    void Abort();
    QString GetAllResponseHeaders() const;
    QString GetResponseHeader(const QString& header) const;
    // flags 0: the server's credentials (call after Open); 1: the proxy's.
    void SetCredentials(const QString& userName, const QString& password, std::int32_t flags);
    // setting 0: the system's default; 1: direct; 2: the proxies named in server, bypassing bypass.
    void SetProxy(std::int32_t setting, const QVariant& server = QVariant(),
                  const QVariant& bypass = QVariant());
    void SetClientCertificate(const QString& certificate);
    void SetAutoLogonPolicy(std::int32_t policy);
    void SetCookie(const QString& domain, const QString& path, const QString& value);

    // Seen by tests and by callers that poll.
    std::int32_t State() const { return m_eState; }
    // The LocalFeatures bits handed to the TLS socket for the present options.
    std::int32_t TlsFeatures() const;

private:
    struct PendingError {
        std::int32_t number;
        QString source;
        QString description;
    };
    struct ByteBuffer {
        ByteArray Data;
        std::size_t Pos = 0;
        std::size_t Size = 0;
        void Append(const std::uint8_t* bytes, std::size_t count);
    };
    struct ResponseRecord {
        std::int32_t Status = 0;
        QString StatusText;
        QString Head;
        HttpHeaderMap Headers;
        std::vector<QString> Lines; // the head's lines without ":", by number (0: the status line)
        std::shared_ptr<HttpMemoryStream> Body;
        QString Text;
        std::int64_t BodyReceived = 0;
        std::int64_t ExpectedLength = -1;
        QString TransferEncoding;
        QString ContentEncoding;
        bool LastChunkSeen = false;
        bool ChunkDataEndPending = false; // the CR LF after a chunk's data is still to come
        ByteBuffer Received;
        ByteBuffer ChunkData;
    };

    // Socket events.
    void OnResolve(QString& ipAddress) override;
    void OnConnect() override;
    void OnSend() override;
    void OnReceive() override;
    void OnClose() override;
    void OnError(std::int32_t errorCode, std::int32_t eventMask) override;
    void OnCertificate(std::vector<QString>& issuers, bool& confirmed) override;

    void handleSend();
    void handleReceive();

    // Request side.
    void pvSetError(std::int32_t number, const QString& source, const QString& description = QString());
    // `site` is "Member (path)"; the class name goes before it.
    void pvRaisePending(const char* site);
    void pvRaiseRuntime(const char* site, const std::exception& e);
    bool pvSendHeaders();
    bool pvSendBody();
    bool pvOpenConnection();
    bool pvStartRequest(const char* step);
    void pvChooseProxy();
    bool pvKeepsConnection(const HttpUrlParts& previous, const HttpUrlParts& next) const;
    void pvReplaceSocket();
    void pvDrainConnection();
    bool pvWait(std::int32_t targetState, std::int32_t limitMs);
    void pvSetHostAndCookie();
    // Asynchronous requests: (re)starts the present step's limit, or stops it once the request is over.
    void pvArmLimit();
    QString pvEscape(const QString& url) const;
    QString pvVersionText() const;
    QString pvProxyToken() const;

    // Response side.
    bool pvRecvHeaders(const ByteArray& bytes, ByteArray& leftover);
    // inBody: the bytes already lie in the body's room at its end (a receive straight into it).
    bool pvRecvBody(const std::uint8_t* bytes, std::size_t count, bool ended, bool inBody = false);
    bool pvDecodeChunks();
    bool pvFollowRedirect(const ByteArray& leftover, bool& followed);
    bool pvBodyComplete() const;
    void pvResetResponse();
    void pvFinishBody();
    void pvDeliver(const std::uint8_t* bytes, std::size_t count, bool inBody = false);
    bool pvReceiveBodyDirect(const HttpConnectionPtr& connection);
    std::int32_t pvResponseCodePage() const;

    std::shared_ptr<HttpConnections> m_connections;
    HttpConnectionPtr m_oSocket;
    HttpRequestEvents* m_events = nullptr;
    std::optional<PendingError> m_pending;
    std::int32_t m_eState = kStateIdle;
    std::array<QVariant, kOptionCount> m_options;
    std::array<std::int32_t, 4> m_timeouts{5000, 5000, 30000, 30000};
    std::int64_t m_maxBody = kHttpMaxBodyBytes;
    bool m_keepBody = true;
    QString m_method;
    HttpUrlParts m_url;
    bool m_async = false;
    std::unique_ptr<QTimer> m_limit; // an asynchronous request's present limit, made at its first use
    HttpHeaderMap m_requestHeaders;
    std::int32_t m_redirects = 0;
    bool m_onKeptConnection = false; // the request went out on a kept connection and no reply came yet
    HttpStreamPtr m_body;
    ByteBuffer m_send;
    ResponseRecord m_response;
    std::uint64_t m_responseGeneration = 0; // counts resets, so that a step sees a nested new request
    HttpCookieJar m_cookies;
    std::vector<HttpUrlParts> m_proxies;
    std::optional<std::vector<QString>> m_bypass;
    HttpUrlParts m_proxy; // the proxy of the present connection; no host: direct
};

// The connections of the program's requests: TLS sockets (tls_connection.cpp).
std::shared_ptr<HttpConnections> DefaultHttpConnections();

// Bypass matching: true when host (and port) should be reached without a proxy.
bool HttpBypassMatches(const std::vector<QString>& bypass, const QString& host, std::int32_t port);

} // namespace sr::online

Q_DECLARE_METATYPE(sr::online::HttpRootCa)
