// The receiving half of cHttpRequest: the response head, redirects, the proxy's reply to CONNECT, body
// framing by length, by chunks or by the end of the connection, gzip decoding and the body as text.
#include "online/http/http_gzip.h"
#include "online/http/http_request.h"
#include "online/socket/text_codepage.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>

namespace sr::online {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Bounds how many bytes without a CR LF pvDecodeChunks holds while it waits for the rest of a
// chunk-size line.
constexpr std::size_t kMaxChunkLine = 4096;

// Builds the place text that goes with an error. The step is the method that reports it, which for
// a helper can be the caller's name: pvFollowRedirect passes "pvRecvHeaders".
QString src(const char* step) {
    return QStringLiteral("cHttpRequest::%1 (online/http/http_response.cpp)").arg(QLatin1String(step));
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The leading decimal digits of text, saturated; 0 without digits.
std::int64_t leadingNumber(const QString& text) {
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, because signed overflow is undefined. value * 10 + digit fits
        // exactly when value <= (max - digit) / 10, so a longer number ends at the maximum and
        // then fails the callers' size comparisons instead of wrapping to a small length.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A chunk-size line: hex digits, then optional blanks and ";" extensions. -1: malformed; -2: too large.
std::int64_t chunkSize(const std::uint8_t* line, std::size_t length) {
    // "1A;x=1" gives 1, then 1 * 16 + 10 = 26, and stops at the semicolon. "5 x" is malformed,
    // because after the blanks only the end of the line or a semicolon may follow.
    std::size_t i = 0;
    std::int64_t value = 0;
    while (i < length && hexValue(line[i]) >= 0) {
        value = value * 16 + hexValue(line[i]);
        // Checked after each digit, so a long row of digits is refused as soon as it passes the
        // limit and is not multiplied any further.
        if (value > kHttpMaxBodyBytes)
            return -2;
        ++i;
    }
    if (i == 0)
        return -1;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < length && line[i] != ';')
        return -1;
    return value;
}

// Null also when the range ends in a lone CR: its LF may come with the next receive, so the caller
// has to wait.
const std::uint8_t* findCrLf(const std::uint8_t* begin, const std::uint8_t* end) {
    static const std::uint8_t kPattern[] = {'\r', '\n'};
    const std::uint8_t* p = std::search(begin, end, kPattern, kPattern + 2);
    return p == end ? nullptr : p;
}

} // namespace

void cHttpRequest::pvResetResponse() {
    ResponseRecord& r = m_response;
    // The handlers called from pvDeliver can start another request on this object. Code that calls
    // them keeps the old number and compares afterwards: a difference means m_response now belongs
    // to another response and must not be touched.
    ++m_responseGeneration;
    r.Status = 0;
    r.StatusText.clear();
    r.Head.clear();
    r.Headers.Clear();
    r.Lines.clear();
    r.Body.reset();
    r.Text.clear();
    r.BodyReceived = 0;
    // -1 stands for a length not known in advance: the body ends with its last chunk or with the
    // connection.
    r.ExpectedLength = -1;
    r.TransferEncoding.clear();
    r.ContentEncoding.clear();
    r.LastChunkSeen = false;
    r.ChunkDataEndPending = false;
    // Only the fill counts go back to zero; the buffers keep their storage for the next response.
    r.Received.Size = 0;
    r.ChunkData.Size = 0;
}

// Collects bytes until a blank line ends the head, then acts on it. True with the state unchanged
// means more bytes are needed; a final head moves the state to kStateReceivingBody and puts the
// body bytes that came with it in leftover. False means an error was set, or a handler replaced
// the socket.
bool cHttpRequest::pvRecvHeaders(const ByteArray& bytes, ByteArray& leftover) {
    try {
        ResponseRecord& r = m_response;
        m_onKeptConnection = false; // the server answered: a close from now on is the reply's
        // The four-byte blank line can be split between two receives, with at most three of its
        // bytes in the earlier one. With 100 bytes held, the search resumes at 97 instead of
        // reading the whole head again.
        const std::size_t searchFrom = r.Received.Size > 3 ? r.Received.Size - 3 : 0;
        r.Received.Append(bytes.data(), bytes.size());
        // A negative option counts as 0; cast directly to an unsigned type it would become a huge
        // limit.
        const auto limit =
            static_cast<std::size_t>(std::max(0, m_options[kOptMaxResponseHeaderSize].toInt()));
        std::size_t from = searchFrom;
        for (;;) {
            static const std::uint8_t kBlank[] = {'\r', '\n', '\r', '\n'};
            const std::uint8_t* data = r.Received.Data.data();
            const std::uint8_t* end = data + r.Received.Size;
            const std::uint8_t* found = std::search(data + from, end, kBlank, kBlank + 4);
            if (found == end) {
                // Without this test a server that never sends the blank line would make the buffer
                // grow without end. Once the blank line is found, only the head before it counts
                // against the limit, not body bytes received along with it.
                if (r.Received.Size > limit) {
                    pvSetError(kHttpHeaderSizeOverflow, src("pvRecvHeaders"));
                    return false;
                }
                return true;
            }
            const auto b = static_cast<std::size_t>(found - data);
            if (b > limit) {
                pvSetError(kHttpHeaderSizeOverflow, src("pvRecvHeaders"));
                return false;
            }
            r.Head = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(b));
            // A line that starts with a blank or a tab continues the header before it. Joining
            // them before the split turns "A: x", CR LF, " y" into "A: x y"; otherwise the second
            // part would be taken for a line of its own.
            if (r.Head.contains(QStringLiteral("\r\n ")) || r.Head.contains(QStringLiteral("\r\n\t"))) {
                r.Head.replace(QStringLiteral("\r\n "), QStringLiteral(" "));
                r.Head.replace(QStringLiteral("\r\n\t"), QStringLiteral("\t"));
            }
            r.Headers.Clear();
            r.Lines.clear();
            const QStringList lines = r.Head.split(kCrLf);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                const qsizetype colon = line.indexOf(QLatin1Char(':'));
                // Lines keeps one entry for each line of the head, so its indexes match; a line
                // with a colon leaves an empty entry here and goes to Headers.
                r.Lines.push_back(colon < 0 ? line.trimmed() : QString());
                if (colon < 0)
                    continue;
                const QString name = line.left(colon).trimmed();
                const QString value = line.mid(colon + 1).trimmed();
                r.Headers.Add(name, value);
                // Cookies are stored before the status is looked at, so those on interim replies
                // and redirects count too. m_url still names the host that answered, as
                // pvFollowRedirect changes it only later.
                if (sameText(name, QStringLiteral("Set-Cookie"))) {
                    const HttpAttributes a = ParseHttpAttributes(value);
                    m_cookies.SetCookie(a.named.Value(QStringLiteral("domain")),
                                        a.named.Value(QStringLiteral("path")), a.Part(0), m_url.Host,
                                        m_url.Path);
                }
            }
            const QString statusLine = r.Lines.empty() ? QString() : r.Lines.front();
            // Fixed columns: in "HTTP/1.1 200 OK" the code takes positions 9 to 11 and the text
            // starts at 13. A line too short or without digits there gives 0, which is refused
            // below.
            r.Status =
                static_cast<std::int32_t>(std::min<std::int64_t>(leadingNumber(statusLine.mid(9, 3)), 999));
            r.StatusText = statusLine.mid(13);
            if (r.Status == 0) {
                pvSetError(kHttpInvalidServerResponse, src("pvRecvHeaders"));
                return false;
            }
            // An interim response (100 Continue, 103 Early Hints) is followed by the real one.
            if (r.Status >= 100 && r.Status <= 199 && r.Status != 101) {
                // Drops the interim head and its blank line and looks again from the start, since
                // the real head may already be in the buffer. "HTTP/1.1 100 Continue" is 21
                // characters, so 25 bytes go. 101 is left out because no further head follows it.
                const std::size_t used = b + 4;
                std::memmove(r.Received.Data.data(), r.Received.Data.data() + used, r.Received.Size - used);
                r.Received.Size -= used;
                from = 0;
                continue;
            }
            leftover.assign(data + b + 4, end);
            if (r.Status >= 300 && r.Status <= 639 && m_options[kOptEnableRedirects].toBool() &&
                r.Headers.Contains(QStringLiteral("Location"))) {
                bool followed = false;
                if (!pvFollowRedirect(leftover, followed))
                    return false;
                if (followed) {
                    leftover.clear();
                    return true;
                }
            }
            if (m_eState == kStateWaitingConnectReply) {
                leftover.clear();
                if (r.Status >= 200 && r.Status <= 299) {
                    if (sameText(m_url.Protocol, QStringLiteral("https"))) {
                        // Through a plain proxy, TLS starts on the socket already in use. If the
                        // proxy itself is reached by TLS, that layer has to stay, and the server's
                        // TLS runs in a nested connection on top of it.
                        if (sameText(m_proxy.Protocol, QStringLiteral("https"))) {
                            HttpConnectionPtr nested = m_connections->MakeNested(m_oSocket);
                            if (!nested) {
                                pvSetError(
                                    kHttpEngineError, src("pvRecvHeaders"),
                                    QStringLiteral("A TLS tunnel through a TLS proxy is not available"));
                                return false;
                            }
                            // The outer connection stops reporting to this request before the
                            // nested one takes over, so that events reach it from one connection
                            // only.
                            m_oSocket->SetEvents(nullptr);
                            m_oSocket = nested;
                            m_oSocket->SetEvents(this);
                        }
                        // The server behind the tunnel is checked against the same roots as a direct one.
                        const auto rootCa = m_options[kOptRootCa].value<HttpRootCa>();
                        if (!m_oSocket->StartTls(m_url.Host, TlsFeatures(), rootCa.connection)) {
                            const SocketErrorRecord e = m_oSocket->LastError();
                            pvSetError(e.Number != 0 ? e.Number : kHttpEngineError,
                                       src("pvRecvHeaders") + kCrLf + QStringLiteral("m_oSocket.StartTls"),
                                       e.Description);
                            return false;
                        }
                    }
                    // The server's own reply is collected in the same record, so the proxy's head
                    // must be out of it before the real request is sent.
                    pvResetResponse();
                    pvSendHeaders();
                } else if (m_async) {
                    // Nobody waits on a time-out here: end the request rather than hang in this state.
                    pvSetError(kHttpConnectionError, src("pvRecvHeaders"),
                               QStringLiteral("The proxy refused the tunnel: %1").arg(statusLine));
                    return false;
                }
                return true;
            }
            // The final response.
            m_body.reset();
            // The final answer is in and no redirect will repeat the request, so its body and
            // headers are no longer needed.
            m_requestHeaders.Clear();
            r.TransferEncoding = r.Headers.Value(QStringLiteral("Transfer-Encoding"));
            r.ContentEncoding = r.Headers.Value(QStringLiteral("Content-Encoding"));
            // The order matters. A reply to HEAD, or a 304, may announce a Content-Length although
            // no body follows, and waiting for it would hang; chunked framing likewise goes before
            // any Content-Length. With none of these the length stays -1 and the body runs to the
            // close.
            if ((r.Status >= 100 && r.Status <= 199) || r.Status == 204 || r.Status == 304 ||
                m_method == QLatin1String("HEAD")) {
                r.ExpectedLength = 0;
            } else if (sameText(r.TransferEncoding, QStringLiteral("chunked"))) {
                r.ExpectedLength = -1;
            } else if (r.Headers.Contains(QStringLiteral("Content-Length"))) {
                r.ExpectedLength = leadingNumber(r.Headers.Value(QStringLiteral("Content-Length")));
                if (r.ExpectedLength > m_maxBody) {
                    pvSetError(kHttpInvalidServerResponse, src("pvRecvHeaders"),
                               QStringLiteral("The response body is larger than %1 bytes").arg(m_maxBody));
                    return false;
                }
            }
            m_eState = kStateReceivingBody;
            // The handler below may abort the request, which shows as a different m_oSocket when
            // it returns.
            const HttpConnectionPtr keep = m_oSocket;
            if (m_events)
                m_events->OnResponseStart(r.Status, r.Headers.Value(QStringLiteral("Content-Type")));
            if (keep != m_oSocket)
                return false; // aborted from the handler
            r.Received.Size = 0;
            // Not kept, the body's room still takes each receive straight from the socket, reused by the
            // next.
            r.Body = std::make_shared<HttpMemoryStream>();
            if (m_keepBody && r.ExpectedLength > 0) // announced: the body never moves as it arrives
                (void)r.Body->Reserve(static_cast<std::size_t>(r.ExpectedLength));
            r.Text.clear();
            return true;
        }
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("pvRecvHeaders"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Sends the request again to the Location target. True with followed false means the redirect is
// not taken, and the caller goes on with this reply as the final response; false means an error
// was set.
bool cHttpRequest::pvFollowRedirect(const ByteArray& leftover, bool& followed) {
    followed = false;
    ResponseRecord& r = m_response;
    QString location = r.Headers.Value(QStringLiteral("Location"));
    // A relative reference ("page.html", "?q=1") is resolved against the present path.
    static const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    if (!location.startsWith(QLatin1Char('/')) && !kScheme.match(location).hasMatch()) {
        // With the present path "/a/b.html", "?q=1" becomes "/a/b.html?q=1" and "c.html" becomes
        // "/a/c.html". An empty Location gives the present path again.
        if (location.startsWith(QLatin1Char('?')) || location.isEmpty())
            location = m_url.Path + location;
        else
            location = m_url.Path.left(m_url.Path.lastIndexOf(QLatin1Char('/')) + 1) + location;
    }
    const QString escaped = pvEscape(location);
    // Set before the checks below, so the URL option names the target even when the redirect is
    // not followed.
    m_options[kOptUrl] = escaped;
    // With a maximum of 0 the first redirect already counts 1 > 0 and is handed to the caller as
    // it is. Going past the limit is not an error.
    if (++m_redirects > m_options[kOptMaxAutomaticRedirects].toInt())
        return true;
    HttpUrlParts next;
    if (!ParseHttpUrl(escaped, m_url.Protocol, next)) {
        pvSetError(kHttpInvalidUrl, src("pvRecvHeaders"));
        return false;
    }
    // A Location that is only a path stays on the present origin, port included.
    if (next.Host.isEmpty()) {
        next.Protocol = m_url.Protocol;
        next.Host = m_url.Host;
        next.Port = m_url.Port;
        next.PortText = m_url.PortText;
    }
    const bool toHttps = sameText(next.Protocol, QStringLiteral("https"));
    if (!toHttps && !sameText(next.Protocol, QStringLiteral("http"))) {
        pvSetError(kHttpUnrecognizedScheme, src("pvRecvHeaders"));
        return false;
    }
    if (!m_options[kOptEnableHttpsToHttpRedirects].toBool() &&
        sameText(m_url.Protocol, QStringLiteral("https")) && !toHttps)
        return true;

    // 301, 302 and 303 repeat the request as GET without a body; the others send the body again.
    if ((r.Status == 301 || r.Status == 302 || r.Status == 303) && m_method != QLatin1String("HEAD")) {
        m_method = QStringLiteral("GET");
        m_body.reset();
        m_requestHeaders.Remove(QStringLiteral("Content-Length"));
        m_requestHeaders.Remove(QStringLiteral("Content-Type"));
    } else if (m_body) {
        std::int64_t position = 0;
        // The first send has read the stream, so it has to go back to the start or the repeated
        // request would go out without its body.
        if (const std::int32_t e = m_body->Seek(0, HttpStream::Begin, position); e != 0) {
            pvSetError(e, src("pvRecvHeaders") + kCrLf + QStringLiteral("IStream_Seek"));
            return false;
        }
    }
    // Credentials are for the origin they were given to.
    if (!sameText(HttpOriginKey(m_url), HttpOriginKey(next)))
        m_requestHeaders.Remove(QStringLiteral("Authorization"));

    // The connection is reused only when the redirect's own body is wholly in: what is left of it on
    // the wire would otherwise be read as the next response.
    bool bodyIn = false;
    const QString contentLength = r.Headers.Value(QStringLiteral("Content-Length"));
    // These replies carry no body, so a byte after the head means the connection is not at a clean
    // boundary. A reply with neither chunks nor a length leaves bodyIn false, as only the close
    // would end it.
    if (r.Status == 204 || r.Status == 304 || m_method == QLatin1String("HEAD"))
        bodyIn = leftover.empty();
    else if (sameText(r.Headers.Value(QStringLiteral("Transfer-Encoding")), QStringLiteral("chunked"))) {
        // The terminating chunk must stand on a line of its own: the five bytes also end "10", CR
        // LF, CR LF, where the 0 belongs to a chunk size of 16. Hence the look at the byte before
        // them.
        static const char kLast[] = "0\r\n\r\n";
        bodyIn = leftover.size() >= 5 && std::equal(leftover.end() - 5, leftover.end(), kLast) &&
                 (leftover.size() == 5 || leftover[leftover.size() - 6] == '\n');
    } else if (r.Headers.Contains(QStringLiteral("Content-Length")))
        bodyIn = static_cast<std::int64_t>(leftover.size()) == leadingNumber(contentLength);
    if (!bodyIn || !pvKeepsConnection(m_url, next)) {
        m_oSocket->Close_();
        pvReplaceSocket();
    }
    // Everything above compares with the old URL and reads the redirect's headers; m_url and the
    // response may change only now, and before the new request starts.
    m_url = next;
    pvSetHostAndCookie();
    pvResetResponse();
    m_eState = kStateResolving;
    if (!pvStartRequest("pvRecvHeaders"))
        return false;
    followed = true;
    return true;
}

// Completion by count only. An unknown length (-1) is never complete here, while a length of 0 is
// complete at once.
bool cHttpRequest::pvBodyComplete() const {
    return m_response.ExpectedLength >= 0 && m_response.ExpectedLength <= m_response.BodyReceived;
}

// Hands a block to the handler first, as its own copy, and then adds it to the kept body. The
// handler gets the bytes as they came, still compressed for a gzip response, since decoding waits
// for pvFinishBody.
void cHttpRequest::pvDeliver(const std::uint8_t* bytes, std::size_t count, bool inBody) {
    const std::uint64_t generation = m_responseGeneration;
    if (m_events)
        m_events->OnResponseDataAvailable(ByteArray(bytes, bytes + count));
    ResponseRecord& r = m_response;
    if (generation != m_responseGeneration || !r.Body || !m_keepBody)
        return; // not kept: bytes received into the room are overwritten by the next receive
    // The bytes already lie in the room that pvReceiveBodyDirect got from AppendRoom, so only the
    // count is needed to make them part of the body.
    if (inBody) {
        r.Body->Append(count);
    } else if (r.Body->Write(bytes, static_cast<std::int64_t>(count)) != 0) {
        r.Body.reset(); // out of memory: the body is dropped, the response goes on
    }
}

// Takes whole chunks from ChunkData and leaves a partial one for the next call. For "5", CR LF,
// "hello", CR LF, "0", CR LF, CR LF: the data starts at 3, five bytes are delivered, pos goes to
// 8, then past the CR LF to 10, where the size 0 ends the body.
bool cHttpRequest::pvDecodeChunks() {
    ResponseRecord& r = m_response;
    ByteBuffer& c = r.ChunkData;
    std::size_t pos = 0;
    auto malformed = [&](const QString& text) {
        pvSetError(kHttpInvalidServerResponse, src("pvRecvBody"), text);
        return false;
    };
    while (!r.LastChunkSeen) {
        // The CR LF after a chunk's data may arrive later than the data. The flag outlives the
        // call, so the chunk can be delivered at once and its ending checked when it comes.
        if (r.ChunkDataEndPending) {
            if (c.Size - pos < 2)
                break;
            if (c.Data[pos] != '\r' || c.Data[pos + 1] != '\n')
                return malformed(QStringLiteral("A chunk's data is not followed by CR LF"));
            pos += 2;
            r.ChunkDataEndPending = false;
        }
        const std::uint8_t* begin = c.Data.data() + pos;
        const std::uint8_t* lineEnd = findCrLf(begin, c.Data.data() + c.Size);
        if (!lineEnd) {
            if (c.Size - pos > kMaxChunkLine)
                return malformed(QStringLiteral("A chunk-size line is too long"));
            break;
        }
        const auto lineLength = static_cast<std::size_t>(lineEnd - begin);
        const std::int64_t size = chunkSize(begin, lineLength);
        if (size == -1)
            return malformed(QStringLiteral("A chunk-size line is not valid"));
        // Checked before waiting for the data, so a chunk that would pass the limit is refused
        // before it is buffered.
        if (size == -2 || r.BodyReceived + size > m_maxBody)
            return malformed(QStringLiteral("The response body is larger than %1 bytes").arg(m_maxBody));
        const std::size_t dataStart = pos + lineLength + 2;
        if (size == 0) {
            r.LastChunkSeen = true; // trailer lines are not read
            pos = c.Size;
            break;
        }
        // The chunk is not all here. pos still points at its size line, which is read again on the
        // next call. dataStart cannot be past c.Size, because the line's CR LF was found, so the
        // subtraction does not wrap.
        if (c.Size - dataStart < static_cast<std::size_t>(size))
            break;
        r.BodyReceived += size;
        const std::uint64_t generation = m_responseGeneration;
        pvDeliver(c.Data.data() + dataStart, static_cast<std::size_t>(size));
        if (generation != m_responseGeneration)
            return true; // a handler started a new request: this body is gone
        pos = dataStart + static_cast<std::size_t>(size);
        r.ChunkDataEndPending = true;
    }
    // Moves the unread rest to the front, so the buffer does not keep chunks already delivered.
    if (pos > 0) {
        std::memmove(c.Data.data(), c.Data.data() + pos, c.Size - pos);
        c.Size -= pos;
    }
    return true;
}

// Counts and delivers body bytes and finishes the response when it is complete. ended says that
// the connection closed; inBody says that the bytes already lie in the body's room.
bool cHttpRequest::pvRecvBody(const std::uint8_t* bytes, std::size_t count, bool ended, bool inBody) {
    try {
        ResponseRecord& r = m_response;
        const bool chunked = sameText(r.TransferEncoding, QStringLiteral("chunked"));
        bool done = ended;
        // A close is a proper end only for a body of unknown length without chunks. A missing last
        // chunk or too few bytes means the body was cut off. The count compared is that of earlier
        // calls, before this call's own bytes.
        if (ended &&
            (chunked ? !r.LastChunkSeen : (r.ExpectedLength >= 0 && r.BodyReceived < r.ExpectedLength))) {
            pvSetError(kHttpConnectionError, src("pvRecvBody"),
                       QStringLiteral("The server closed the connection before the end of the body"));
            return false;
        }
        if (count == 0) {
            // An empty call lets a response without a body, such as 204 with its expected length
            // of 0, finish without waiting for data.
            if (pvBodyComplete()) {
                m_eState = kStateIdle;
                done = true;
            }
        } else if (chunked) {
            r.ChunkData.Append(bytes, count);
            const std::uint64_t generation = m_responseGeneration;
            if (!pvDecodeChunks())
                return false;
            // The handler began another request; setting the state or finishing here would act on
            // that one.
            if (generation != m_responseGeneration)
                return true;
            if (r.LastChunkSeen) {
                m_eState = kStateIdle;
                done = true;
            }
        } else {
            // With 10 bytes announced, 8 received and 5 arriving, n becomes 2, so BodyReceived
            // never passes the announced length.
            std::size_t n = count;
            if (r.ExpectedLength >= 0) // bytes past the announced end belong to no response
                n = static_cast<std::size_t>(std::min<std::int64_t>(n, r.ExpectedLength - r.BodyReceived));
            if (r.BodyReceived + static_cast<std::int64_t>(n) > m_maxBody) {
                pvSetError(kHttpInvalidServerResponse, src("pvRecvBody"),
                           QStringLiteral("The response body is larger than %1 bytes").arg(m_maxBody));
                return false;
            }
            r.BodyReceived += static_cast<std::int64_t>(n);
            if (n > 0) {
                const std::uint64_t generation = m_responseGeneration;
                pvDeliver(bytes, n, inBody);
                if (generation != m_responseGeneration)
                    return true;
            }
            if (pvBodyComplete()) {
                // Set before pvFinishBody, so that the finish handler already finds the request
                // idle.
                m_eState = kStateIdle;
                done = true;
            }
        }
        if (done)
            pvFinishBody();
        return true;
    } catch (const std::exception& e) {
        pvSetError(kHttpEngineError, src("pvRecvBody"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Decodes a kept gzip body as a whole, then reports the end. The stream is rewound first because
// writing left its position behind the data. A body that is not kept skips decoding.
void cHttpRequest::pvFinishBody() {
    ResponseRecord& r = m_response;
    if (sameText(r.ContentEncoding, QStringLiteral("gzip")) && r.Body && m_keepBody) {
        std::int64_t position = 0;
        if (const std::int32_t e = r.Body->Seek(0, HttpStream::Begin, position); e != 0) {
            pvSetError(e, src("pvRecvBody") + kCrLf + QStringLiteral("IStream_Seek(STREAM_SEEK_SET)"));
            return;
        }
        HttpGunzipResult g = HttpGunzip(*r.Body, m_maxBody);
        if (g.kind == HttpGunzipResult::Failed) {
            pvSetError(g.number, src("pvUngzipStream") + kCrLf + g.step, g.description);
            return; // reported as the failure it is, not as a finished response
        }
        // Clearing the encoding marks the body as plain. A result that is neither Failed nor
        // Decoded leaves both the body and its encoding as they were.
        if (g.kind == HttpGunzipResult::Decoded) {
            r.Body = g.output;
            r.ContentEncoding.clear();
        }
    }
    if (m_events)
        m_events->OnResponseFinished();
}

HttpBytesView cHttpRequest::ResponseBody() {
    m_pending.reset();
    const HttpBytesView bytes = m_response.Body ? m_response.Body->Data() : HttpBytesView();
    pvRaisePending("ResponseBody (online/http/http_response.cpp)");
    return bytes;
}

// A body of announced length, or one that runs to the close, goes from the socket straight into the
// body's room: no buffer between them, no copy of the block. False when the bytes must take the usual
// way (chunks, nothing waiting, out of memory).
bool cHttpRequest::pvReceiveBodyDirect(const HttpConnectionPtr& connection) {
    ResponseRecord& r = m_response;
    if (m_eState != kStateReceivingBody || !r.Body || sameText(r.TransferEncoding, QStringLiteral("chunked")))
        return false;
    const std::int32_t available = connection->AvailableBytes();
    if (available <= 0)
        return false;
    // The room is not part of the body until pvDeliver appends it, so a receive that brings
    // nothing leaves the body unchanged.
    std::uint8_t* room = r.Body->AppendRoom(static_cast<std::size_t>(available));
    if (!room)
        return false;
    const std::int32_t got = connection->ReceiveInto(room, available);
    if (got <= 0)
        return false;
    // The result is dropped: true here means only that the bytes were taken from the socket, and a
    // failure has already been reported through pvSetError.
    pvRecvBody(room, static_cast<std::size_t>(got), false, true);
    return true;
}

// UTF-8 serves when the Content-Type header or its charset is missing; a named charset is left to
// HttpCharsetCodePage.
std::int32_t cHttpRequest::pvResponseCodePage() const {
    if (!m_response.Headers.Contains(QStringLiteral("Content-Type")))
        return kCodePageUtf8;
    const HttpAttributes a = ParseHttpAttributes(m_response.Headers.Value(QStringLiteral("Content-Type")));
    if (!a.named.Contains(QStringLiteral("charset")))
        return kCodePageUtf8;
    return HttpCharsetCodePage(a.named.Value(QStringLiteral("charset")));
}

QString cHttpRequest::ResponseText() {
    // The decoded text is kept until the response is reset. An empty text counts as not yet
    // decoded, so an empty body is simply converted again on each call.
    if (!m_response.Text.isEmpty())
        return m_response.Text;
    m_response.Text = FromTextArray(ResponseBody(), pvResponseCodePage());
    return m_response.Text;
}

QString cHttpRequest::GetAllResponseHeaders() const {
    // Skips the status line and returns the rest with continued lines already joined, as
    // pvRecvHeaders stored them. A head of a status line alone, or none yet, gives an empty
    // string.
    const qsizetype first = m_response.Head.indexOf(kCrLf);
    return first < 0 ? QString() : m_response.Head.mid(first + 2);
}

QString cHttpRequest::GetResponseHeader(const QString& header) const {
    return m_response.Headers.Value(header);
}

} // namespace sr::online
