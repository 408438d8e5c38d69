/*
 * Gives the event-driven TLS socket blocking calls with a time limit. Connect, StartTls and send
 * start the operation, then sit in SyncWaitForEvent, which pumps the transport's messages until
 * the wanted bit shows up in m_flags. The receive calls alternate between draining decrypted data
 * and waiting for more. When TLS is off, the calls pass straight to the transport socket.
 */
#include "online/socket/tls_socket.h"

#include "tls/tls_engine.h"

#include <cmath>

namespace sr::online {

namespace {

constexpr std::int32_t kTlsDefaultTimeoutMs = 5000;
constexpr std::int32_t kWaitAnyEvent = kFdRead | kFdWrite | kFdOob | kFdAccept | kFdConnect | kFdClose;
constexpr std::int32_t kOwnEvents = kFdRead | kFdWrite | kFdConnect;

// Rounds down, so 1.9996 seconds counts as 1999 ms and a limit is not reported early.
std::int32_t elapsedMs(double start) {
    return static_cast<std::int32_t>(std::floor((cAsyncSocket::pvSecondsNow() - start) * 1000.0));
}

} // namespace

// Only zero selects the default. A negative value passes through, and pvSyncCanGoOn then applies
// no deadline.
std::int32_t cTlsSocket::pvTlsTimeout(std::int32_t timeout) {
    return timeout == 0 ? kTlsDefaultTimeoutMs : timeout;
}

// Sets elapsed for the caller to subtract from its limit; it stays 0 when there is no limit. The
// closed state is tested first, so a closed session reports not connected even if the time has
// also run out.
bool cTlsSocket::pvSyncCanGoOn(double start, std::int32_t timeout, std::int32_t& elapsed) {
    elapsed = 0;
    if (tls::TlsStateClosed(m_ctx)) {
        m_socket->SetLastError(kErrNotConnected);
        return false;
    }
    if (timeout > 0) {
        elapsed = elapsedMs(start);
        if (elapsed >= timeout) {
            m_socket->SetLastError(kErrTimeout);
            return false;
        }
    }
    return true;
}

bool cTlsSocket::SyncWaitForEvent(std::int32_t timeout, std::int32_t eventMask) {
    if (!m_useTls || (eventMask & kOwnEvents) == 0)
        return m_socket->SyncWaitForEvent(timeout, eventMask);
    const double start = cAsyncSocket::pvSecondsNow();
    try {
        // Pumping once before the loop lets an event that is already queued satisfy the wait
        // without blocking.
        m_socket->SyncProcessMsgQueue();
    } catch (...) {
    }
    for (;;) {
        if (m_flags & eventMask) {
            // Drops all pending bits, not just those in eventMask, so the next wait needs a fresh
            // event.
            m_flags = 0;
            return true;
        }
        std::int32_t elapsed = 0;
        if (!pvSyncCanGoOn(start, timeout, elapsed))
            return false;
        // Waits for any transport event, since a handshake has to read and write records before it
        // can report a connect. With a limit of 5000 and 1200 elapsed, 3800 is passed on; the
        // check above keeps the remainder at 1 or more, so it never turns into the 0 used for no
        // limit.
        if (!m_socket->SyncWaitForEvent(timeout > 0 ? timeout - elapsed : 0, kWaitAnyEvent))
            return false;
        try {
            m_socket->SyncProcessMsgQueue();
        } catch (...) {
        }
        // Tested before the flags are looked at again, so an engine error wins over an event
        // raised by the same pump.
        if (m_ctx.LastErrNumber != 0)
            return false;
    }
}

bool cTlsSocket::SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout,
                             bool useTls, std::int32_t localFeatures, cTlsSocket* rootCa,
                             const QString& alpnProtocols) {
    if (!useTls) {
        // Clearing the flag makes later calls on this object take the plain path too.
        m_useTls = false;
        m_remoteHostName = hostAddress;
        return m_socket->SyncConnect(hostAddress, hostPort, timeout);
    }
    if (!Connect(hostAddress, hostPort, true, localFeatures, rootCa, alpnProtocols))
        return false;
    return SyncWaitForEvent(pvTlsTimeout(timeout), kFdConnect);
}

bool cTlsSocket::SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout) {
    return SyncConnect(hostAddress, hostPort, timeout, m_useTls, m_localFeatures, m_rootCa, m_alpnProtocols);
}

bool cTlsSocket::SyncStartTls(const QString& remoteHostName, std::int32_t localFeatures,
                              std::int32_t timeout) {
    // A connect bit left from the plain connection would otherwise end the wait below before the
    // handshake is done.
    m_flags = 0;
    bool started = false;
    try {
        started = StartTls(remoteHostName, localFeatures, nullptr, QString());
    } catch (...) {
    }
    if (!started)
        return false;
    return SyncWaitForEvent(pvTlsTimeout(timeout), kFdConnect);
}

bool cTlsSocket::SyncSendArray(const ByteArray& buffer, std::int32_t timeout, const QString& hostAddress,
                               std::int32_t hostPort, std::int32_t flags) {
    // Nothing would be sent for an empty buffer, so there is no write event to wait for.
    if (buffer.empty())
        return true;
    if (!m_useTls)
        return m_socket->SyncSendArray(buffer, timeout, hostAddress, hostPort, flags);
    if (!SendArray(buffer))
        return false;
    return SyncWaitForEvent(pvTlsTimeout(timeout), kFdWrite);
}

bool cTlsSocket::SyncSendText(const QString& text, std::int32_t timeout, const QString& hostAddress,
                              std::int32_t hostPort, std::int32_t codePage) {
    return SyncSendArray(m_socket->ToTextArray(text, codePage), timeout, hostAddress, hostPort);
}

bool cTlsSocket::pvSyncReceivePass(ByteArray& buffer, std::int32_t needLen) {
    if (needLen == 0)
        return ReceiveArray(buffer);
    ByteArray chunk;
    if (!ReceiveArray(chunk))
        return false;
    // Appends, so bytes from earlier passes count towards needLen.
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    return true;
}

bool cTlsSocket::SyncReceiveArray(ByteArray& buffer, std::int32_t needLen, std::int32_t timeout,
                                  QString* hostAddress, std::int32_t* hostPort, std::int32_t flags) {
    if (!m_useTls)
        return m_socket->SyncReceiveArray(buffer, needLen, timeout, hostAddress, hostPort, flags);
    timeout = pvTlsTimeout(timeout);
    buffer.clear();
    const double start = cAsyncSocket::pvSecondsNow();
    for (;;) {
        if (!pvSyncReceivePass(buffer, needLen))
            return false;
        // With needLen 0, any data will do. Otherwise needLen is a minimum: for 10, chunks of 6
        // and 8 bytes return all 14.
        if (!buffer.empty() && static_cast<std::int64_t>(buffer.size()) >= needLen)
            return true;
        std::int32_t elapsed = 0;
        if (!pvSyncCanGoOn(start, timeout, elapsed))
            return false;
        if (!SyncWaitForEvent(timeout > 0 ? timeout - elapsed : 0, kFdRead))
            return false;
    }
}

QString cTlsSocket::SyncReceiveText(std::int32_t needLen, std::int32_t timeout, QString* hostAddress,
                                    std::int32_t* hostPort, std::int32_t codePage) {
    if (!m_useTls)
        return m_socket->SyncReceiveText(needLen, timeout, hostAddress, hostPort, codePage);
    timeout = pvTlsTimeout(timeout);
    const double start = cAsyncSocket::pvSecondsNow();
    ByteArray bytes;
    QString text;
    for (;;) {
        if (!pvSyncReceivePass(bytes, needLen))
            return text;
        // Decodes the whole buffer again on each pass, so a character split between two reads
        // comes out right. Here needLen counts characters, not bytes, and on timeout or failure
        // the text decoded so far is returned.
        text = m_socket->FromTextArray(bytes, codePage);
        if (text.size() >= needLen)
            return text;
        std::int32_t elapsed = 0;
        if (!pvSyncCanGoOn(start, timeout, elapsed))
            return text;
        if (!SyncWaitForEvent(timeout > 0 ? timeout - elapsed : 0, kFdRead))
            return text;
    }
}

} // namespace sr::online
