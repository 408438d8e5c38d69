/*
 * Builds blocking calls on top of the asynchronous socket. Each transfer tries the operation first
 * and, when it would block, calls SyncWaitForEvent, which takes this socket's messages out of the
 * thread's queue until the awaited event, the time limit, a cancel or a close. Socket events seen
 * on the way go into m_pending, and SyncProcessMsgQueue later raises them in order of arrival.
 * Handlers can run during a wait, so members take a reference to the object first and test the
 * socket again after raising an event.
 */
#include "online/socket/async_socket.h"

#include "online/socket/notify_owner.h"
#include "platform/net/code_page.h"
#include "platform/net/winsock.h"

#include <algorithm>
#include <cmath>

namespace sr::online {

namespace ws = net::winsock;

namespace {

constexpr std::int32_t kDefaultTimeoutMs = 5000;
constexpr std::int32_t kDefaultReceiveSize = 4096;
// About one frame at 60 frames per second.
constexpr int kRepaintIntervalMs = 16;

std::int32_t pvValueOrDefault(std::int32_t value, std::int32_t def, std::int32_t compare) {
    return value == compare ? def : value;
}

// Rounds down, so a limit is not reported as reached too early: 4999.8 ms count as 4999 and do not
// yet end a wait of 5000.
std::int32_t elapsedMs(double start) {
    return static_cast<std::int32_t>(std::floor((cAsyncSocket::pvSecondsNow() - start) * 1000.0));
}

} // namespace

// A limit of 250 stays 250. For 0 the socket option decides, say 2000, and an option that is unset
// or cannot be read gives 5000. Negative limits pass through and mean no limit.
std::int32_t cAsyncSocket::pvDefaultTimeout(std::int32_t timeout, std::int32_t option) {
    if (timeout != 0)
        return timeout;
    return pvValueOrDefault(SockOpt(option), kDefaultTimeoutMs, 0);
}

// Waits until one of the events in eventMask arrives for this socket. A timeout of 0 or less sets
// no limit here, so callers replace 0 by a default beforehand. The awaited event is kept as well
// as reported, so its handler still runs later.
bool cAsyncSocket::SyncWaitForEvent(std::int32_t timeout, std::int32_t eventMask) {
    auto keep = weak_from_this().lock();
    // With no resolution pending there is nothing left to wait for, which counts as success.
    if ((eventMask & kFdResolve) && m_resolveHandle == 0) {
        m_lastError = 0;
        return true;
    }
    // Whoever waits for data is also woken by the variant that PostEvent can send without a byte
    // count.
    if (eventMask & kFdRead)
        eventMask |= kFdReceiveNoCount;
    net::NotifyWindow* window = m_owner->frNotifyWindow();
    if (!window) {
        m_lastError = kErrNotInitialised;
        return false;
    }
    if (m_socket == -1 && m_resolveHandle == 0) {
        m_lastError = net::WSAENOTSOCK; // nothing could ever end the wait
        return false;
    }
    // Saved for nesting: a handler may start another wait on this object. SyncCancelWait then ends
    // the inner wait, and restoring the value lets the outer one go on.
    const bool savedWaiting = m_waiting;
    m_waiting = true;
    // Each wait keeps its own limit, so nested waits on one thread do not disturb each other.
    const double start = pvSecondsNow();
    bool result = false;
    bool poll = true;
    try {
        for (;;) {
            net::WindowMessage m;
            // a. This socket's own notification: kept for later, and the end of the wait when awaited.
            if (m_slot != -1 && window->PeekMessage(m, pvMessage(), pvMessage(), true)) {
                // Skips the marker posted at the end of a wait, which carries -1 and 0, and
                // messages of an earlier socket that had the same slot.
                if (m.wParam != -1 && m.lParam != 0 && m.wParam == m_socket) {
                    m_pending.push_back(PendingEvent{kMsgSocketBase, m.wParam, m.lParam});
                    if (eventMask & m.lParam & 0xFFFF) {
                        m_lastError = 0;
                        result = true;
                        break;
                    }
                    // After a close an event such as kFdRead may not come any more, so the wait
                    // ends now instead of running into its limit.
                    if (m.lParam & kFdClose) {
                        m_lastError = kErrNotConnected;
                        break;
                    }
                }
                poll = true;
            }
            // b. A finished name resolution: this socket's finishes now, another socket's reaches it.
            if (window->PeekMessage(m, kMsgResolveDone, kMsgResolveDone, true)) {
                if (m_resolveHandle != 0 && m.wParam == m_resolveHandle) {
                    // This can start the connection, so a wait for kFdConnect goes through the
                    // resolution and continues until the connect event arrives. It also raises
                    // OnResolve, whose handler may close the socket.
                    pvFinishResolve(m.wParam, m.lParam);
                    if (eventMask & kFdResolve) {
                        m_lastError = 0;
                        result = true;
                        break;
                    }
                    if (m_socket == -1) {
                        m_lastError = kErrInterrupted;
                        break;
                    }
                } else {
                    m_owner->pvHandleNotify(m.message, m.wParam, m.lParam);
                }
                poll = true;
            }
            // c. The time limit.
            if (timeout > 0 && elapsedMs(start) >= timeout) {
                m_lastError = kErrTimeout;
                break;
            }
            // d. Cancelled, or the socket was closed by a handler that ran meanwhile.
            if (!m_waiting || (m_socket == -1 && m_resolveHandle == 0)) {
                m_lastError = kErrInterrupted;
                break;
            }
            // e. Other messages wait in the queue: the owner may service them; unless it did, the
            // windows' repaints go through, so the interface does not freeze during the wait.
            if (poll) {
                const bool queued = window->HasQueuedMessages();
                bool handled = false;
                if (queued) {
                    raiseMessagePending(handled);
                    // The handler just called may have closed the socket; without this test the
                    // loop would go on with a dead handle.
                    if (m_socket == -1) {
                        m_lastError = kErrInterrupted;
                        break;
                    }
                }
                if (!handled) {
                    net::NotifyWindow::DispatchRepaints();
                    if (m_socket == -1) {
                        m_lastError = kErrInterrupted;
                        break;
                    }
                }
                // Servicing other messages takes time, so this socket's messages, the limit and a
                // cancel are checked once more before sleeping. With poll off, the second pass
                // goes straight to the wait instead of raising the event again.
                if (queued) {
                    poll = false;
                    continue;
                }
            }
            // f. Wait for readiness or a posted message: with other messages queued only a moment, so
            // that the owner hears of them again, else at most a frame, so that repaints keep coming.
            int waitMs = kRepaintIntervalMs;
            // With a limit of 100 ms, 60 left give the full 16 and 5 left give 5. The lower bound
            // of 1 covers a limit that ran out since the check above.
            if (timeout > 0)
                waitMs = std::clamp(timeout - elapsedMs(start), 1, kRepaintIntervalMs);
            if (window->HasQueuedMessages())
                waitMs = 1;
            window->WaitForActivity(waitMs);
            poll = true;
        }
    } catch (...) {
        result = false;
    }
    if (!m_waiting)
        m_lastError = kErrInterrupted;
    m_waiting = savedWaiting;
    // Leaves a marker in the queue as a reminder that kept events are waiting. Its values of -1
    // and 0 cannot be mistaken for a real notification.
    if (!m_pending.empty() && m_slot != -1)
        window->PostMessage(pvMessage(), -1, 0);
    return result;
}

// Each event is copied and removed before its handler runs, so a handler that gets back here
// continues with the next one instead of repeating it. If a handler throws, the events behind it
// stay queued and the result is false.
bool cAsyncSocket::SyncProcessMsgQueue() {
    auto keep = weak_from_this().lock();
    try {
        while (!m_pending.empty()) {
            const PendingEvent e = m_pending.front();
            m_pending.pop_front();
            if (e.kind == kMsgResolveDone)
                pvFinishResolve(e.wParam, e.lParam);
            else
                pvDispatchSocketEvent(e.wParam, e.lParam);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// A limit of 0 becomes 5000 ms directly, without asking the socket options. The same limit covers
// both the name resolution and the connecting, because one wait spans them.
bool cAsyncSocket::SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout) {
    if (!Connect(hostAddress, hostPort))
        return false;
    if (!SyncWaitForEvent(timeout == 0 ? kDefaultTimeoutMs : timeout, kFdConnect))
        return false;
    m_lastError = 0;
    return true;
}

// Returns true once all bytes are handed to the system, which does not mean that the peer has
// them. The limit applies to each wait for room afresh, so a long transfer may take longer in
// total. After a failure part of the data may already be sent, and the count is not reported.
bool cAsyncSocket::SyncSend(const void* buffer, std::int32_t length, std::int32_t timeout,
                            const QString& hostAddress, std::int32_t hostPort, std::int32_t flags) {
    auto keep = weak_from_this().lock();
    try {
        timeout = pvDefaultTimeout(timeout, net::kSoSndTimeo);
        net::SockAddrIn to;
        const bool toAddress = !hostAddress.isEmpty();
        // The name is resolved once, before the loop and with a blocking lookup that the time
        // limit does not cover.
        if (toAddress && !pvMakeSockAddr(hostAddress, hostPort, true, to))
            return false;
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        for (;;) {
            const int r =
                toAddress ? ws::sendto(m_socket, p, length, flags, to) : ws::send(m_socket, p, length, flags);
            if (r >= 0) {
                if (r >= length) {
                    m_lastError = 0;
                    return true;
                }
                // The system may take less than offered: if 4000 of 10000 bytes go out, the next
                // call starts at byte 4000 with 6000 left.
                p += r;
                length -= r;
                continue;
            }
            m_lastError = ws::WSAGetLastError();
            if (m_lastError != kErrWouldBlock)
                return false;
            if (!SyncWaitForEvent(timeout, kFdWrite))
                return false;
        }
    } catch (...) {
        return false;
    }
}

bool cAsyncSocket::SyncSendArray(const ByteArray& buffer, std::int32_t timeout, const QString& hostAddress,
                                 std::int32_t hostPort, std::int32_t flags) {
    if (buffer.empty())
        return true;
    return SyncSend(buffer.data(), static_cast<std::int32_t>(buffer.size()), timeout, hostAddress, hostPort,
                    flags);
}

bool cAsyncSocket::SyncSendText(const QString& text, std::int32_t timeout, const QString& hostAddress,
                                std::int32_t hostPort, std::int32_t codePage) {
    return SyncSendArray(ToTextArray(text, codePage), timeout, hostAddress, hostPort, 0);
}

// Returns as soon as some data arrives, even if it is less than length. On failure received keeps
// the value the caller gave it.
bool cAsyncSocket::SyncReceive(void* buffer, std::int32_t length, std::int32_t& received,
                               std::int32_t timeout, QString* hostAddress, std::int32_t* hostPort,
                               std::int32_t flags) {
    auto keep = weak_from_this().lock();
    try {
        timeout = pvDefaultTimeout(timeout, net::kSoRcvTimeo);
        for (;;) {
            const std::int32_t r = pvReceiveRaw(buffer, length, hostAddress, hostPort, flags);
            if (r > 0) {
                received = r;
                m_lastError = 0;
                return true;
            }
            if (r < 0 && m_lastError != kErrWouldBlock)
                return false;
            if (!SyncWaitForEvent(timeout, kFdRead))
                return false;
        }
    } catch (...) {
        return false;
    }
}

// A needLen above 0 collects exactly that many bytes; otherwise the first data to arrive ends the
// call. One limit covers the whole call. The buffer is replaced in either case, and after a
// failure it holds whatever came before it.
bool cAsyncSocket::SyncReceiveArray(ByteArray& buffer, std::int32_t needLen, std::int32_t timeout,
                                    QString* hostAddress, std::int32_t* hostPort, std::int32_t flags) {
    auto keep = weak_from_this().lock();
    std::int32_t received = 0;
    bool result = false;
    try {
        timeout = pvDefaultTimeout(timeout, net::kSoRcvTimeo);
        // Without a wanted length the size is what can be read now, then the system's receive
        // buffer, then 4096, so there is always room for at least one byte.
        std::int32_t size = needLen;
        if (size <= 0)
            size = AvailableBytes();
        if (size <= 0)
            size = SockOpt(net::kSoRcvBuf);
        if (size <= 0)
            size = kDefaultReceiveSize;
        buffer.assign(static_cast<std::size_t>(size), 0);
        const double start = pvSecondsNow();
        for (;;) {
            // Appends behind what is already there: with needLen 100 and 60 bytes received, this
            // asks for 40 at offset 60 and so cannot overrun the buffer.
            const std::int32_t r =
                pvReceiveRaw(buffer.data() + received, size - received, hostAddress, hostPort, flags);
            if (r < 0 && m_lastError != kErrWouldBlock)
                break;
            if (r > 0) {
                received += r;
                if (received >= needLen || needLen == 0) {
                    m_lastError = 0;
                    result = true;
                    break;
                }
            }
            std::int32_t elapsed = 0;
            if (timeout > 0) {
                elapsed = elapsedMs(start);
                if (elapsed >= timeout) {
                    m_lastError = kErrTimeout;
                    break;
                }
            }
            // The check above leaves at least 1 ms whenever there is a limit. A remainder of 0
            // must not get here, because the wait would take it as no limit.
            if (!SyncWaitForEvent(timeout - elapsed, kFdRead))
                break;
        }
    } catch (...) {
        result = false;
    }
    // Cuts off the zero bytes that assign put in as room, also after an error or an exception.
    buffer.resize(static_cast<std::size_t>(received));
    return result;
}

// needLen counts characters as QString does, in UTF-16 units, not received bytes; 0 or less
// accepts the first data that decodes completely. All chunks share one limit, and each gets what
// is left of it.
QString cAsyncSocket::SyncReceiveText(std::int32_t needLen, std::int32_t timeout, QString* hostAddress,
                                      std::int32_t* hostPort, std::int32_t codePage) {
    auto keep = weak_from_this().lock();
    ByteArray bytes;
    QString text;
    try {
        timeout = pvDefaultTimeout(timeout, net::kSoRcvTimeo);
        const double start = pvSecondsNow();
        for (;;) {
            std::int32_t elapsed = 0;
            if (timeout > 0) {
                elapsed = elapsedMs(start);
                if (elapsed >= timeout) {
                    m_lastError = kErrTimeout;
                    break;
                }
            }
            ByteArray chunk;
            const bool ok = SyncReceiveArray(chunk, 0, timeout - elapsed, hostAddress, hostPort, 0);
            if (!chunk.empty())
                bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            if (!ok)
                break;
            // A character whose last bytes are still on their way is neither counted nor cut off.
            const std::size_t complete = net::CompletePrefixLength(codePage, bytes.data(), bytes.size());
            // Decodes from the beginning each time, since a chunk may end inside a character. If
            // the first byte of a two-byte UTF-8 letter arrives alone, complete is 0 while one
            // byte is held, so the loop reads on.
            text = FromTextArray(
                ByteArray(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(complete)), codePage);
            if (complete == bytes.size() && (text.size() >= needLen || needLen <= 0)) {
                m_lastError = 0;
                return text;
            }
        }
    } catch (...) {
    }
    // After a time-out or an error: everything that came, decoded.
    return FromTextArray(bytes, codePage);
}

} // namespace sr::online
