/*
 * Drives one HTTP exchange as a state machine: Open checks the address and prepares headers, Send
 * settles the body and starts the connection, and the socket's notifications then move m_eState on
 * from resolving to receiving the body. A synchronous Send runs those same handlers by pumping the
 * socket in pvWait, while an asynchronous one is timed by a single-shot timer that is rearmed
 * after notifications. Failures inside handlers go through pvSetError, which records them in
 * m_pending and aborts; Open, Send and WaitForResponse throw the record on their way out.
 * Replacing m_oSocket is how a request is abandoned, so code that calls into a connection holds
 * its own pointer and compares it with m_oSocket before going on.
 */
#include "online/http/http_request.h"

#include "online/socket/async_socket.h"

#include <QByteArray>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sr::online {

namespace {

// Ends lines on the wire, and also separates the nested entries of an error source, innermost
// last.
const QString kCrLf = QStringLiteral("\r\n");
constexpr std::size_t kBodyBlock = 262144;

QString src(const char* step) {
    return QStringLiteral("cHttpRequest::%1 (online/http/http_request.cpp)").arg(QLatin1String(step));
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Size counts the valid bytes and Data.size() only the room, so setting Size to 0 empties the
// buffer but keeps its memory. With 100 bytes of room and 90 in use, adding 20 grows the room to
// 110.
void cHttpRequest::ByteBuffer::Append(const std::uint8_t* bytes, std::size_t count) {
    // bytes may be null when count is 0, and memcpy must not be given a null pointer even for no
    // bytes.
    if (count == 0)
        return;
    if (Data.size() < Size + count)
        Data.resize(Size + count);
    std::memcpy(Data.data() + Size, bytes, count);
    Size += count;
}

cHttpRequest::cHttpRequest(std::shared_ptr<HttpConnections> connections)
    : m_connections(std::move(connections)) {
    m_oSocket = m_connections->Make();
    m_oSocket->SetEvents(this);
    // The position of each value is its HttpOption number, so the order must match that enum. The
    // type matters too: SetOption converts new values to the type already in the slot.
    m_options = {
        QVariant(QStringLiteral("Mozilla/4.0 (compatible; Win32; Wendrel)")),
        QVariant(QString()),
        QVariant(std::int32_t{65001}),
        QVariant(false),
        QVariant::fromValue<std::int16_t>(0),
        QVariant(QString()),
        QVariant(true),
        QVariant(false),
        QVariant(true),
        QVariant(std::int32_t{168}),
        QVariant(false),
        QVariant(true),
        QVariant(false),
        QVariant(false),
        QVariant(std::int32_t{10}),
        QVariant(std::int32_t{65536}),
        QVariant(std::int32_t{1024000}),
        QVariant(true),
        QVariant(false),
        QVariant(false),
        QVariant::fromValue(HttpRootCa{}),
    };
}

// The connection is shared and can outlive this object, for example through a caller's local copy;
// detached, it no longer notifies a destroyed receiver.
cHttpRequest::~cHttpRequest() {
    if (m_oSocket)
        m_oSocket->SetEvents(nullptr);
}

// Called after each change of step. Synchronous requests only stop the timer here, because pvWait
// measures their limits.
void cHttpRequest::pvArmLimit() {
    if (!m_async || m_eState < kStateResolving || m_eState > kStateReceivingBody) {
        if (m_limit)
            m_limit->stop();
        return;
    }
    // Picks the index into m_timeouts from the state. The whole proxy CONNECT exchange counts as
    // sending: state 4, waiting for its reply, gives step 2 and so 30000 ms by default, while
    // states 6 and 7 give step 3.
    const std::size_t step = m_eState == kStateResolving        ? 0
                             : m_eState == kStateConnecting     ? 1
                             : m_eState <= kStateSendingRequest ? 2
                                                                : 3;
    const std::int32_t limitMs = m_timeouts[step];
    // A step without a limit must also stop the timer, or the limit of the step before would still
    // run out.
    if (limitMs < 0) {
        if (m_limit)
            m_limit->stop();
        return;
    }
    if (!m_limit) {
        m_limit = std::make_unique<QTimer>();
        m_limit->setSingleShot(true);
        // Capturing this is sound because m_limit belongs to the object and dies with it. The
        // state is tested again on expiry, so that a limit which outlasts its request reports
        // nothing.
        QObject::connect(m_limit.get(), &QTimer::timeout, [this] {
            if (m_async && m_eState >= kStateResolving && m_eState <= kStateReceivingBody)
                pvSetError(kHttpTimeout, QString());
        });
    }
    m_limit->start(limitMs);
}

// ---- Options --------------------------------------------------------------------------------------

QVariant cHttpRequest::Option(std::int32_t option) const {
    if (option < 0 || option >= kOptionCount)
        throw HttpError(err::kSubscriptOutOfRange, src("Option"), QStringLiteral("Subscript out of range"));
    return m_options[static_cast<std::size_t>(option)];
}

// The root CA slot takes either a ready HttpRootCa or a file name. Any other option is converted
// to its slot's type, so the text "12" for option 14 is stored as the integer 12.
void cHttpRequest::SetOption(std::int32_t option, const QVariant& value) {
    if (option < 0 || option >= kOptionCount)
        throw HttpError(err::kSubscriptOutOfRange, src("Option"), QStringLiteral("Subscript out of range"));
    QVariant& slot = m_options[static_cast<std::size_t>(option)];
    if (option == kOptRootCa) {
        if (value.canConvert<HttpRootCa>() && value.metaType() == QMetaType::fromType<HttpRootCa>()) {
            slot = value;
            return;
        }
        // A file name: a connection whose own root-CA store holds that PEM bundle.
        HttpConnectionPtr holder = m_connections->Make();
        // Loaded into a separate connection first: if this fails, the exception leaves the earlier
        // root CA in its slot.
        if (!holder->ImportPemRootCaCertStore(value.toString()))
            throw HttpError(kHttpEngineError, src("Option"),
                            QStringLiteral("The CA bundle \"%1\" could not be loaded").arg(value.toString()));
        slot = QVariant::fromValue(HttpRootCa{holder});
        return;
    }
    // Converts a copy, because a failed QVariant conversion can still alter the variant and the
    // stored option has to survive it.
    QVariant converted = value;
    if (!converted.convert(slot.metaType()))
        throw HttpError(err::kTypeMismatch, src("Option"), QStringLiteral("Type mismatch"));
    slot = converted;
}

// Translates option values into feature bits. The initial options give 15 for the protocols plus
// 32 for the revocation setting, 47 in all; protocols 2048 + 8192 would give 4 + 8 instead of 15.
std::int32_t cHttpRequest::TlsFeatures() const {
    const std::int32_t versions = m_options[kOptSecureProtocols].toInt();
    std::int32_t features = 0;
    // The initial value is taken as a whole. Tested bit by bit, 168 (128 + 32 + 8) would yield
    // only feature 1.
    if (versions == 168) {
        features = 15;
    } else {
        if (versions & 128)
            features |= 1;
        if (versions & 512)
            features |= 2;
        if (versions & 2048)
            features |= 4;
        if (versions & 8192)
            features |= 8;
    }
    if (m_options[kOptSslErrorIgnoreFlags].toInt() != 0)
        features |= 16;
    // Inverted on purpose of the bit: 32 is set when the revocation check is off.
    if (!m_options[kOptEnableCertificateRevocationCheck].toBool())
        features |= 32;
    return features;
}

// ---- Errors ---------------------------------------------------------------------------------------

void cHttpRequest::pvSetError(std::int32_t number, const QString& source, const QString& description) {
    // Runs inside socket notifications and inside their catch blocks, so no exception may leave
    // it.
    try {
        QString text = description;
        // An empty description is looked up by number. If that also gives nothing, the number is
        // shown in hex as eight digits, so 5 becomes "Error 0x00000005" and a negative number
        // appears as its unsigned form.
        if (text.isEmpty())
            text =
                m_oSocket ? m_oSocket->GetErrorDescription(number) : QStringLiteral("Error %1").arg(number);
        if (text.isEmpty())
            text =
                QStringLiteral("Error 0x%1").arg(static_cast<std::uint32_t>(number), 8, 16, QLatin1Char('0'));
        // Recorded before the event and the abort, so that a public call further up the stack can
        // throw it once the handlers have returned.
        m_pending = PendingError{number, source, text};
        if (m_events) {
            QString shown = text;
            if (!source.isEmpty())
                shown += QStringLiteral(" [") + QString(source).replace(kCrLf, QStringLiteral("; ")) +
                         QLatin1Char(']');
            m_events->OnError(number, shown);
        }
        // Comes after the event, so a handler can still read the part of the body that arrived;
        // Abort then drops it, along with the connection and the request headers.
        Abort();
    } catch (...) {
    }
}

// Turns the recorded error into an exception, putting the public member's name above the source
// noted deeper down. Does nothing when no error is recorded.
void cHttpRequest::pvRaisePending(const char* site) {
    if (!m_pending)
        return;
    // Copied and cleared before throwing, so the same error is not raised again by a later call.
    const PendingError e = *m_pending;
    m_pending.reset();
    QString source = QStringLiteral("cHttpRequest::") + QLatin1String(site);
    if (!e.source.isEmpty())
        source += kCrLf + e.source;
    throw HttpError(e.number, source, e.description);
}

// Always throws, and is meant for catch blocks. An HttpError keeps its own source as a second line
// below the site, a VbError keeps its number, and anything else becomes kHttpEngineError.
void cHttpRequest::pvRaiseRuntime(const char* site, const std::exception& e) {
    const QString source = QStringLiteral("cHttpRequest::") + QLatin1String(site);
    if (const auto* http = dynamic_cast<const HttpError*>(&e))
        throw HttpError(http->Number(), source + kCrLf + http->Source(), http->Description());
    if (const auto* vb = dynamic_cast<const VbError*>(&e))
        throw HttpError(vb->number(), source, QString::fromStdString(vb->description()));
    throw HttpError(kHttpEngineError, source, QString::fromLocal8Bit(e.what()));
}

// ---- Open and Send --------------------------------------------------------------------------------

QString cHttpRequest::pvEscape(const QString& url) const {
    // The options are read at this moment, so the escaping options have to be set before Open;
    // changing them later leaves the address already taken as it is.
    HttpEscapeOptions o;
    o.codePage = m_options[kOptUrlCodePage].toInt();
    o.escapePercent = m_options[kOptEscapePercentInUrl].toBool();
    o.noEscape = m_options[kOptUrlEscapeDisable].toBool();
    o.keepQuery = m_options[kOptUrlEscapeDisableQuery].toBool();
    return EscapeHttpUrl(url, o);
}

// Judges by the reply to the previous request, whose headers are still in m_response when Open
// asks.
bool cHttpRequest::pvKeepsConnection(const HttpUrlParts& previous, const HttpUrlParts& next) const {
    // A connection to a proxy is not tied to one server, so the next host may differ. After https
    // it is a tunnel to a single server and is given up.
    if (!m_proxy.Host.isEmpty())
        return sameText(previous.Protocol, QStringLiteral("http")) &&
               sameText(m_response.Headers.Value(QStringLiteral("Proxy-Connection")),
                        QStringLiteral("Keep-Alive"));
    const QString before = HttpOriginKey(previous);
    // The reply has to say Keep-Alive explicitly; one that leaves the Connection header out is not
    // reused, even under HTTP/1.1.
    return !before.isEmpty() && sameText(before, HttpOriginKey(next)) &&
           sameText(m_response.Headers.Value(QStringLiteral("Connection")), QStringLiteral("Keep-Alive"));
}

// The old connection is detached first, so its late notifications cannot disturb the new request.
// Functions still running on it notice the change because their own pointer no longer equals
// m_oSocket.
void cHttpRequest::pvReplaceSocket() {
    if (m_oSocket)
        m_oSocket->SetEvents(nullptr);
    m_oSocket = m_connections->Make();
    m_oSocket->SetEvents(this);
}

// Called by Open and again by Send, so that cookies added in between are included. It owns the
// Cookie header: a value put there with SetRequestHeader is replaced, or removed when the jar has
// none for this address.
void cHttpRequest::pvSetHostAndCookie() {
    QString host = m_url.Host;
    if (!m_url.PortText.isEmpty())
        host += QLatin1Char(':') + m_url.PortText;
    m_requestHeaders.Set(QStringLiteral("Host"), host);
    const QString cookie = m_cookies.CookieHeader(m_url.Host, m_url.Path);
    if (cookie.isEmpty())
        m_requestHeaders.Remove(QStringLiteral("Cookie"));
    else
        m_requestHeaders.Set(QStringLiteral("Cookie"), cookie);
}

// Touches no network beyond closing a connection it cannot reuse. It overwrites only the headers
// it sets itself, so a caller's own User-Agent or Accept has to be set after Open.
void cHttpRequest::Open(const QString& method, const QString& url, bool async) {
    m_pending.reset();
    try {
        const QString escaped = pvEscape(url);
        m_options[kOptUrl] = escaped;
        HttpUrlParts next;
        if (!ParseHttpUrl(escaped, QStringLiteral("http"), next) || next.Host.isEmpty()) {
            pvSetError(kHttpInvalidUrl, QString());
        } else if (!sameText(next.Protocol, QStringLiteral("http")) &&
                   !sameText(next.Protocol, QStringLiteral("https"))) {
            pvSetError(kHttpUnrecognizedScheme, QString());
        } else {
            // Cleared before the address is stored, because Send builds an Authorization header
            // from any user or password found in m_url.
            if (m_options[kOptIgnoreUrlCredentials].toBool()) {
                next.User.clear();
                next.Password.clear();
            }
            // A request still under way leaves its connection mid-reply: never reused.
            if (m_eState != kStateIdle || !pvKeepsConnection(m_url, next)) {
                m_oSocket->Close_();
                pvReplaceSocket();
                m_eState = kStateIdle;
            }
            m_method = method.toUpper();
            m_url = next;
            m_async = async;
            m_redirects = 0;
            pvSetHostAndCookie();
            m_requestHeaders.Set(QStringLiteral("User-Agent"), m_options[kOptUserAgent].toString());
            if (m_options[kOptEnableKeepAlive].toBool())
                m_requestHeaders.Set(QStringLiteral("Connection"), QStringLiteral("Keep-Alive"));
            m_requestHeaders.Set(QStringLiteral("Accept"), QStringLiteral("*/*"));
        }
    } catch (const std::exception& e) {
        pvRaiseRuntime("Open (online/http/http_request.cpp)", e);
    }
    // Stands outside the try block; thrown inside, the error would be caught and given the same
    // site a second time.
    pvRaisePending("Open (online/http/http_request.cpp)");
}

// Turns the body into a stream, completes the headers and starts the connection. When synchronous,
// it returns only once the request has ended, failed or timed out.
void cHttpRequest::Send(const QVariant& body) {
    m_pending.reset();
    try {
        m_body.reset();
        bool done = false;
        if (!body.isValid() || body.isNull()) {
        } else if (body.metaType() == QMetaType::fromType<HttpStreamPtr>()) {
            m_body = body.value<HttpStreamPtr>();
        } else if (body.metaType() == QMetaType::fromType<QByteArray>()) {
            const QByteArray bytes = body.toByteArray();
            // An empty array or text leaves m_body unset, just like no body at all.
            if (!bytes.isEmpty())
                m_body = std::make_shared<HttpMemoryStream>(ByteArray(bytes.begin(), bytes.end()));
        } else if (body.metaType() == QMetaType::fromType<QString>()) {
            const QString text = body.toString();
            if (!text.isEmpty()) {
                const QString type = m_requestHeaders.Value(QStringLiteral("Content-Type"));
                std::int32_t codePage = kCodePageUtf8;
                // The charset decides how the text is encoded. Without a Content-Type it is sent
                // as UTF-8 plain text; "text/xml" becomes "text/xml; charset=utf-8"; a type that
                // names a charset selects that code page. Exactly "application/json" stays
                // unchanged and is encoded as UTF-8.
                if (!m_requestHeaders.Contains(QStringLiteral("Content-Type"))) {
                    m_requestHeaders.Set(QStringLiteral("Content-Type"),
                                         QStringLiteral("text/plain; charset=utf-8"));
                } else if (!sameText(type, QStringLiteral("application/json"))) {
                    const HttpAttributes attributes = ParseHttpAttributes(type);
                    if (attributes.named.Contains(QStringLiteral("charset")))
                        codePage = HttpCharsetCodePage(attributes.named.Value(QStringLiteral("charset")));
                    else
                        m_requestHeaders.Set(QStringLiteral("Content-Type"),
                                             type + QStringLiteral("; charset=utf-8"));
                }
                m_body =
                    std::make_shared<HttpMemoryStream>(m_oSocket->Transport().ToTextArray(text, codePage));
            }
        } else {
            pvSetError(kHttpInvalidArgument, QString());
            // pvSetError has already aborted, so the steps that would start the request are
            // skipped.
            done = true;
        }
        if (!done) {
            std::int64_t size = 0;
            if (m_body) {
                std::int32_t e = 0;
                // The length has to be known before the head goes out, since the body is sent
                // plain under a Content-Length.
                size = HttpStreamSize(*m_body, e);
                if (e != 0)
                    throw HttpError(e, QStringLiteral("IStream_Seek"), m_oSocket->GetErrorDescription(e));
            }
            // Only a GET without a body goes without the header; a POST with no body announces 0.
            if (!(m_method == QLatin1String("GET") && !m_body))
                m_requestHeaders.Set(QStringLiteral("Content-Length"), QString::number(size));
            // The credentials go along with the first request, without waiting for the server to
            // ask for them.
            if (!m_url.User.isEmpty() || !m_url.Password.isEmpty())
                m_requestHeaders.Set(QStringLiteral("Authorization"),
                                     QStringLiteral("Basic ") + HttpBasicToken(m_url.User, m_url.Password));
            pvSetHostAndCookie();
            pvResetResponse();
            // Set before the connection starts, because OnResolve and handleSend act on this state
            // and would ignore a notification that came while it was still idle.
            m_eState = kStateResolving;
            if (pvStartRequest(nullptr) && !m_async) {
                // Each entry is the last state covered by the limit with the same index, so the
                // third also covers the CONNECT exchange. When a handler fails the state falls to
                // idle, the remaining waits return at once and the error is thrown at the end of
                // Send.
                const std::int32_t targets[4] = {kStateResolving, kStateConnecting, kStateSendingRequest,
                                                 kStateReceivingBody};
                for (int i = 0; i < 4; ++i) {
                    if (!pvWait(targets[i], m_timeouts[static_cast<std::size_t>(i)])) {
                        pvSetError(kHttpTimeout, QString());
                        break;
                    }
                }
            }
            // Starts the first limit of an asynchronous request; for a synchronous one it stops
            // any timer left from before.
            pvArmLimit();
        }
    } catch (const std::exception& e) {
        pvRaiseRuntime("Send (online/http/http_request.cpp)", e);
    }
    pvRaisePending("Send (online/http/http_request.cpp)");
}

// Opens the connection, or reuses the kept one; step names the calling step in the error source.
bool cHttpRequest::pvStartRequest(const char* step) {
    // Send passes null, because pvRaisePending adds its name later; a restart from a notification
    // has to name its step here.
    const QString prefix = step ? src(step) + kCrLf : QString();
    m_onKeptConnection = false;
    if (m_oSocket->IsClosed()) {
        if (!m_oSocket->Create()) {
            pvSetError(m_oSocket->LastError().Number, prefix + QStringLiteral("m_oSocket.Create"));
            return false;
        }
        if (!pvOpenConnection()) {
            // Copied first, because pvSetError aborts and thereby replaces the connection that
            // holds the record.
            const SocketErrorRecord e = m_oSocket->LastError();
            pvSetError(e.Number == 11001 ? kHttpNameNotResolved : e.Number,
                       prefix + QStringLiteral("m_oSocket.Connect"));
            return false;
        }
        return true;
    }
    // Bytes left over from the previous reply would otherwise be read as the start of the next
    // one.
    pvDrainConnection();
    m_onKeptConnection = true;
    // An open socket reports no new connect, so a write event is posted to bring control to
    // OnSend, which builds the head.
    m_oSocket->PostEvent(kFdWrite, false);
    return true;
}

// The proxy is chosen anew for each connection. TLS follows the protocol of the host actually
// contacted, so an https address behind an http proxy starts in plain text with CONNECT.
bool cHttpRequest::pvOpenConnection() {
    pvChooseProxy();
    const HttpUrlParts& target = m_proxy.Host.isEmpty() ? m_url : m_proxy;
    const auto rootCa = m_options[kOptRootCa].value<HttpRootCa>();
    return m_oSocket->Connect(target.Host, target.Port, sameText(target.Protocol, QStringLiteral("https")),
                              TlsFeatures(), rootCa.connection);
}

void cHttpRequest::pvDrainConnection() {
    // Read through the connection rather than beneath it: bytes taken from under a TLS session would
    // break its record stream.
    const std::int64_t limit = m_options[kOptMaxResponseDrainSize].toInt();
    const HttpConnectionPtr keep = m_oSocket;
    ByteArray scratch;
    if (!keep->ReceiveArray(scratch))
        return;
    std::int64_t total = static_cast<std::int64_t>(scratch.size());
    // Nothing waiting at the start means no delay at all. Otherwise it ends after 100 ms of
    // silence or once the limit is reached; the limit is tested between reads, so the last read
    // may go past it.
    while (total > 0 && total < limit) {
        if (!keep->Transport().SyncWaitForEvent(100, kFdRead))
            break;
        if (!keep->ReceiveArray(scratch) || scratch.empty())
            break;
        total += static_cast<std::int64_t>(scratch.size());
    }
}

// Pumps the socket until the state leaves the range from resolving to targetState. True means only
// that it left: a failed request is idle too and returns true, with its error in m_pending.
bool cHttpRequest::pvWait(std::int32_t targetState, std::int32_t limitMs) {
    const double start = cAsyncSocket::pvSecondsNow();
    while (m_eState >= kStateResolving && m_eState <= targetState) {
        std::int32_t remaining = 0;
        if (limitMs >= 0) {
            // Counts from the start of this wait, not from the last event: with a limit of 5000
            // and 1200.7 ms gone, 3800 remain. A spent limit returns here, so 0 reaches the
            // transport only for a negative limit.
            remaining = limitMs - static_cast<std::int32_t>(
                                      std::floor((cAsyncSocket::pvSecondsNow() - start) * 1000.0));
            if (remaining <= 0)
                return false;
        }
        // Handlers run inside the calls below and may replace m_oSocket; this copy keeps the
        // transport reference valid until they return.
        const HttpConnectionPtr keep = m_oSocket;
        SocketTransport& transport = keep->Transport();
        const bool woke = transport.HasPendingResolve() ? transport.SyncWaitForEvent(remaining, kFdResolve)
                                                        : transport.SyncWaitForEvent(remaining);
        transport.SyncProcessMsgQueue();
        // An idle wake-up counts as a time-out only if nothing moved on. After a change of
        // connection the loop continues with the new one.
        if (!woke && m_eState >= kStateResolving && m_eState <= targetState && keep == m_oSocket)
            return false;
    }
    return true;
}

// Any negative time means no limit. Returns false on a time-out without aborting, so the caller
// may wait again; with no request under way it returns true at once.
bool cHttpRequest::WaitForResponse(std::int32_t timeoutMs) {
    m_pending.reset();
    bool result = false;
    try {
        result = pvWait(kStateReceivingBody, timeoutMs < 0 ? -1 : timeoutMs);
    } catch (const std::exception& e) {
        pvRaiseRuntime("WaitForResponse (online/http/http_request.cpp)", e);
    }
    pvRaisePending("WaitForResponse (online/http/http_request.cpp)");
    return result;
}

void cHttpRequest::SetMaxBodyBytes(std::int64_t bytes) {
    // Out-of-range values are pulled in rather than refused: -5 becomes 0, and 2 GiB becomes 1
    // GiB.
    m_maxBody = std::clamp<std::int64_t>(bytes, 0, kHttpMaxBodyBytes);
}

// The order matches the step index in pvArmLimit. A timer already running keeps its old limit
// until it is next armed.
void cHttpRequest::SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                               std::int32_t receiveMs) {
    m_timeouts = {resolveMs, connectMs, sendMs, receiveMs};
}

void cHttpRequest::SetRequestHeader(const QString& header, const QString& value) {
    // An empty value removes the header, so a header cannot be sent with an empty value this way.
    if (value.isEmpty())
        m_requestHeaders.Remove(header);
    else
        m_requestHeaders.Set(header, value);
}

void cHttpRequest::Abort() {
    // The state goes idle first, because that is what makes pvArmLimit stop the timer. No event is
    // raised from here, and the status and headers of the response remain readable.
    m_eState = kStateIdle;
    pvArmLimit();
    pvReplaceSocket();
    m_body.reset();
    m_requestHeaders.Clear();
    m_response.Body.reset();
    m_response.Text.clear();
}

void cHttpRequest::SetCredentials(const QString& userName, const QString& password, std::int32_t flags) {
    if (flags == 0) {
        m_url.User = userName;
        m_url.Password = password;
    } else if (flags == 1) {
        m_proxy.User = userName;
        m_proxy.Password = password;
    } else {
        throw HttpError(kHttpNotImplemented, src("SetCredentials"),
                        m_oSocket->GetErrorDescription(kHttpNotImplemented));
    }
}

void cHttpRequest::SetClientCertificate(const QString& certificate) {
    m_pending.reset();
    try {
        // The import serves the present connection only. The name is kept as an option so that
        // OnCertificate can import it again into later ones.
        if (m_oSocket->ImportSystemStoreCertificates(certificate))
            m_options[kOptSelectCertificate] = certificate;
        else
            pvSetError(kHttpClientCertNotFound, QString());
    } catch (const std::exception& e) {
        pvRaiseRuntime("SetClientCertificate (online/http/http_request.cpp)", e);
    }
    pvRaisePending("SetClientCertificate (online/http/http_request.cpp)");
}

void cHttpRequest::SetAutoLogonPolicy(std::int32_t) {
    throw HttpError(kHttpNotImplemented, src("SetAutoLogonPolicy"),
                    m_oSocket->GetErrorDescription(kHttpNotImplemented));
}

void cHttpRequest::SetCookie(const QString& domain, const QString& path, const QString& value) {
    m_cookies.SetCookie(domain, path, value, m_url.Host, m_url.Path);
}

// ---- Sending --------------------------------------------------------------------------------------

QString cHttpRequest::pvVersionText() const {
    return m_options[kOptEnableKeepAlive].toBool() ? QStringLiteral("HTTP/1.1") : QStringLiteral("HTTP/1.0");
}

// Writes the next head into m_send and sets the matching state; pvSendBody does the sending. An
// https address behind a proxy needs two heads: below state 3 this builds the CONNECT, and once
// that has been answered the same function builds the real request.
bool cHttpRequest::pvSendHeaders() {
    try {
        m_send.Pos = 0;
        m_send.Size = 0;
        const QString version = pvVersionText();
        const bool https = sameText(m_url.Protocol, QStringLiteral("https"));
        QString head;
        if (!m_proxy.Host.isEmpty() && https && m_eState < kStateSendingConnect) {
            const QString target = m_url.Host + QLatin1Char(':') + QString::number(m_url.Port);
            head = QStringLiteral("CONNECT ") + target + QLatin1Char(' ') + version + kCrLf +
                   QStringLiteral("Host: ") + target;
            // Written straight into this head and not into m_requestHeaders, which go through the
            // tunnel to the server itself.
            const QString token = pvProxyToken();
            if (!token.isEmpty())
                head += kCrLf + QStringLiteral("Proxy-Authorization: ") + token;
            // The first line end closes the last header, the second is the empty line that ends
            // the head.
            head += kCrLf + kCrLf;
            m_eState = kStateSendingConnect;
        } else {
            QString target = m_url.Path + m_url.Query;
            if (!m_proxy.Host.isEmpty() && !https) {
                // A proxy needs the full address in the request line, so the origin goes in front
                // of the path.
                target = HttpOriginKey(m_url) + target;
                const QString token = pvProxyToken();
                if (token.isEmpty())
                    m_requestHeaders.Remove(QStringLiteral("Proxy-Authorization"));
                else
                    m_requestHeaders.Set(QStringLiteral("Proxy-Authorization"), token);
                m_requestHeaders.Set(QStringLiteral("Proxy-Connection"), QStringLiteral("Keep-Alive"));
            }
            head = m_method + QLatin1Char(' ') + target + QLatin1Char(' ') + version + kCrLf +
                   m_requestHeaders.Join() + kCrLf + kCrLf;
            m_eState = kStateSendingRequest;
        }
        const QByteArray bytes = head.toUtf8();
        m_send.Append(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
        return true;
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("pvSendHeaders"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Sends whatever m_send holds, first a head and then the body block by block. True means either
// that everything is out or that the socket is busy; in the second case the next OnSend resumes at
// m_send.Pos.
bool cHttpRequest::pvSendBody() {
    try {
        for (;;) {
            if (m_send.Pos >= m_send.Size) {
                // A CONNECT has no body, so its exchange goes straight on to waiting for the
                // reply.
                if (m_eState < kStateWaitingConnectReply) {
                    m_eState = kStateWaitingConnectReply;
                    return true;
                }
                // The head has been sent by now, so its buffer is reused for body blocks; it may
                // be smaller than a block, and Read needs the full room.
                if (m_send.Data.size() != kBodyBlock)
                    m_send.Data.resize(kBodyBlock);
                std::int64_t read = 0;
                if (m_body) {
                    if (const std::int32_t e = m_body->Read(m_send.Data.data(), kBodyBlock, read); e != 0) {
                        pvSetError(e, src("pvSendBody") + kCrLf + QStringLiteral("IStream_Read"));
                        return false;
                    }
                }
                // Without a body, read stays 0 and sending ends here. A body of 600000 bytes goes
                // as 262144, 262144 and 75712, and the next read finds the end.
                if (read <= 0) {
                    m_response.Received.Size = 0;
                    m_response.ChunkData.Size = 0;
                    m_eState = kStateWaitingResponse;
                    return true;
                }
                m_send.Size = static_cast<std::size_t>(std::min<std::int64_t>(read, kBodyBlock));
                m_send.Pos = 0;
            }
            const HttpConnectionPtr keep = m_oSocket;
            const std::int32_t sent = keep->Send(m_send.Data.data() + m_send.Pos,
                                                 static_cast<std::int32_t>(m_send.Size - m_send.Pos));
            // Also covers an abort from a handler: m_send may already belong to another request,
            // so nothing more is touched.
            if (keep != m_oSocket)
                return false; // a handler replaced the connection meanwhile
            if (sent < 0) {
                // A failure with an event still pending means the socket cannot take more just
                // now. Pos stays where it is and the same bytes are offered again.
                if (!keep->HasPendingEvent()) {
                    const SocketErrorRecord e = keep->LastError();
                    pvSetError(e.Number, src("pvSendBody") + kCrLf + QStringLiteral("m_oSocket.Send"),
                               e.Description);
                    return false;
                }
            } else {
                m_send.Pos = std::min(m_send.Size, m_send.Pos + static_cast<std::size_t>(sent));
            }
            if (keep->HasPendingEvent())
                return true;
        }
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("pvSendBody"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// ---- Socket events --------------------------------------------------------------------------------

void cHttpRequest::OnResolve(QString&) {
    // Moves forward from resolving only, so a late notification cannot set a request back.
    if (m_eState == kStateResolving)
        m_eState = kStateConnecting;
    pvArmLimit();
}

// Connecting and becoming writable share one path. If both are reported, the second finds the head
// already built and simply carries on sending.
void cHttpRequest::OnConnect() {
    OnSend();
}

// Exceptions become request errors here instead of passing into the socket's code. The limit is
// then rearmed for whatever state resulted.
void cHttpRequest::OnSend() {
    try {
        handleSend();
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("m_oSocket_OnSend"), QString::fromLocal8Bit(e.what()));
    }
    pvArmLimit();
}

// Builds the head on the first notification of a connection and later only continues sending. In
// the waiting and receiving states a write event has no effect.
void cHttpRequest::handleSend() {
    if (m_eState == kStateResolving || m_eState == kStateConnecting) {
        if (!pvSendHeaders())
            return;
    }
    if (m_eState == kStateSendingConnect || m_eState == kStateSendingRequest)
        pvSendBody();
}

void cHttpRequest::OnReceive() {
    try {
        handleReceive();
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("m_oSocket_OnReceive"), QString::fromLocal8Bit(e.what()));
    }
    pvArmLimit();
}

void cHttpRequest::handleReceive() {
    const HttpConnectionPtr keep = m_oSocket;
    if (pvReceiveBodyDirect(keep))
        return;
    ByteArray data;
    if (!keep->ReceiveArray(data)) {
        // A failed receive is no error once the body is already complete.
        if (m_eState == kStateReceivingBody && pvBodyComplete())
            return;
        const SocketErrorRecord e = keep->LastError();
        if (e.Number != 0)
            pvSetError(e.Number,
                       src("m_oSocket_OnReceive") + kCrLf + QStringLiteral("m_oSocket.ReceiveArray"),
                       e.Description);
        return;
    }
    if (data.empty())
        return;
    if (m_eState == kStateWaitingConnectReply || m_eState == kStateWaitingResponse) {
        ByteArray leftover;
        if (!pvRecvHeaders(data, leftover))
            return;
        // Bytes that came along with the head are the start of the body. They are used only if
        // reading the head neither replaced the connection nor ended the request.
        if (m_eState == kStateReceivingBody && keep == m_oSocket)
            pvRecvBody(leftover.data(), leftover.size(), false);
        return;
    }
    if (m_eState == kStateReceivingBody)
        pvRecvBody(data.data(), data.size(), false);
}

// A close can mean three things: the end of a body, a kept connection the server had already
// dropped, or a reply cut off before its head was complete. Each has its own branch.
void cHttpRequest::OnClose() {
    try {
        const HttpConnectionPtr keep = m_oSocket;
        if (m_eState == kStateReceivingBody) {
            for (;;) {
                // Progress is the decoded body plus chunk bytes still waiting to be decoded, so
                // half a chunk counts as well. The loop ends with the first pass that adds
                // nothing.
                const std::int64_t before =
                    m_response.BodyReceived + static_cast<std::int64_t>(m_response.ChunkData.Size);
                handleReceive();
                if (keep != m_oSocket || m_eState != kStateReceivingBody ||
                    m_response.BodyReceived + static_cast<std::int64_t>(m_response.ChunkData.Size) <= before)
                    break;
            }
            // Tells the body that no more bytes will come, since the close itself may mark its
            // end.
            if (keep == m_oSocket && m_eState == kStateReceivingBody)
                pvRecvBody(nullptr, 0, true);
        } else if (m_eState != kStateIdle && m_onKeptConnection && m_response.Received.Size == 0 &&
                   !m_oSocket->Transport().AvailableBytes()) {
            // The server had closed the kept connection before the request reached it: it goes
            // once more on a new connection.
            if (m_body) {
                std::int64_t position = 0;
                // Part of the body may already have been read for the lost attempt, so the stream
                // goes back to its beginning.
                m_body->Seek(0, HttpStream::Begin, position);
            }
            m_oSocket->Close_();
            pvReplaceSocket();
            m_eState = kStateResolving;
            // Opening a new connection clears m_onKeptConnection, so a second close takes the
            // error branch instead of starting yet another attempt.
            pvStartRequest("m_oSocket_OnClose");
            pvArmLimit();
            return;
        } else if (m_eState != kStateIdle) {
            // Whatever was still on the way is read first: a head may complete with this close.
            handleReceive();
            if (keep == m_oSocket && m_eState == kStateReceivingBody)
                pvRecvBody(nullptr, 0, true);
            else if (keep == m_oSocket && m_eState != kStateIdle)
                pvSetError(
                    kHttpConnectionError, src("m_oSocket_OnClose"),
                    QStringLiteral("The server closed the connection before its response was complete"));
        }
        // If a handler or redirect changed the connection, the state now belongs to the new
        // request and must not be reset.
        if (keep == m_oSocket) {
            m_eState = kStateIdle;
            m_oSocket->Close_();
        }
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("m_oSocket_OnClose"), QString::fromLocal8Bit(e.what()));
    }
    pvArmLimit();
}

void cHttpRequest::OnError(std::int32_t errorCode, std::int32_t) {
    try {
        // A copy, as pvSetError replaces the connection. Its own record takes precedence over
        // errorCode, and when both are 0 nothing is reported.
        const SocketErrorRecord e = m_oSocket->LastError();
        const std::int32_t number = e.Number != 0 ? e.Number : errorCode;
        // The same failure may arrive plain or wrapped as an HRESULT, 0x80070000 | 11001 =
        // 0x80072AF9.
        if (number == 11001 || number == static_cast<std::int32_t>(0x80070000u | 11001u))
            pvSetError(kHttpNameNotResolved, QString());
        else if (number != 0)
            pvSetError(number, e.Source, e.Number != 0 ? e.Description : QString());
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("m_oSocket_OnError"), QString::fromLocal8Bit(e.what()));
    }
    pvArmLimit();
}

void cHttpRequest::OnCertificate(std::vector<QString>& issuers, bool& confirmed) {
    try {
        // A certificate goes to a server only when the user chose one with SetClientCertificate.
        const QString selected = m_options[kOptSelectCertificate].toString();
        if (selected.isEmpty())
            return;
        // The issuers passed in are tried first; the chosen certificate is imported when that list
        // is empty or brings nothing. If neither works, confirmed keeps the value it came with.
        if (!issuers.empty() && m_oSocket->ImportSystemStoreCertificates(issuers)) {
            confirmed = true;
            return;
        }
        if (m_oSocket->ImportSystemStoreCertificates(selected))
            confirmed = true;
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("m_oSocket_OnCertificate"), QString::fromLocal8Bit(e.what()));
    }
}

} // namespace sr::online
