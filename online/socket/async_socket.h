#pragma once
// cAsyncSocket: one IPv4 stream or datagram socket whose readiness notifications arrive on the thread
// that made the object and are raised as events (AsyncSocketEvents). Name resolution is asynchronous as
// well; the ordinary members never block. The members whose names begin with Sync are the blocking
// variants: they wait on the thread's notification queue with a time limit, without running the Qt
// event loop, and keep the socket's other notifications for later, in order.
//
// Thread contract: every member runs on the thread that made the object. Own the object with
// std::make_shared so that an event handler may drop the last reference safely.
#include "online/socket/socket_constants.h"
#include "online/socket/socket_events.h"
#include "online/socket/socket_transport.h"
#include "online/socket/text_codepage.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace sr::online {

class NotifyOwner;

class cAsyncSocket : public SocketTransport, public std::enable_shared_from_this<cAsyncSocket> {
public:
    cAsyncSocket();
    ~cAsyncSocket() override;
    cAsyncSocket(const cAsyncSocket&) = delete;
    cAsyncSocket& operator=(const cAsyncSocket&) = delete;

    // The object whose handlers receive the events; not owned. Null raises nothing.
    void SetEvents(AsyncSocketEvents* events) override { m_events = events; }
    AsyncSocketEvents* Events() const { return m_events; }

    // Properties.
    std::int32_t SocketHandle() const override { return m_socket; }
    SocketErrorRecord LastError() const override;
    std::int32_t SockOpt(std::int32_t optionName, std::int32_t level = net::kSolSocket) override;
    void SetSockOpt(std::int32_t optionName, std::int32_t value,
                    std::int32_t level = net::kSolSocket) override;
    std::int32_t AvailableBytes() override;
    std::int32_t LastSendBytes() const override { return m_lastSendSize; }
    bool HasPendingEvent() const override { return m_lastError == kErrWouldBlock; }
    bool HasPendingResolve() const override { return m_resolveHandle != 0; }
    bool IsClosed() const override { return m_socket == -1; }

    // Methods.
    bool Create(std::int32_t socketPort = 0, std::int32_t socketType = net::kSockStream,
                std::int32_t eventMask = kFdAllEvents, const QString& socketAddress = QString(),
                std::int32_t socketProtocol = 0) override;
    bool Attach(std::int32_t socketHandle, std::int32_t eventMask = kFdAllEvents) override;
    std::int32_t Detach() override;
    bool GetPeerName(QString& peerAddress, std::int32_t& peerPort) override;
    bool GetSockName(QString& socketAddress, std::int32_t& socketPort) override;
    // The address and port arguments are not written; read the peer with the new socket's GetPeerName.
    bool Accept(std::shared_ptr<cAsyncSocket>& connectedSocket, QString& socketAddress,
                std::int32_t& socketPort) override;
    bool AsyncSelect(std::int32_t eventMask = kFdAllEvents);
    bool Bind(const QString& socketAddress, std::int32_t socketPort) override;
    void Close_() override;
    bool Connect(const QString& hostAddress, std::int32_t hostPort) override;
    bool IOCtl(std::uint32_t command, std::int32_t& argument);
    bool Listen(std::int32_t connectionBacklog = 5) override;
    bool ShutDown(std::int32_t how = net::kSdSend) override;
    QString GetErrorDescription(std::int32_t errorCode) const override;
    void PostEvent(std::int32_t eventMask, bool immediate) override;
    void SetLastError(std::int32_t value) override { m_lastError = value; }

    // Transfer and text. A source address left out (null) receives with recv; a given one with
    // recvfrom, and the sender is written back when one came.
    std::int32_t Send(const void* buffer, std::int32_t length, const QString& hostAddress = QString(),
                      std::int32_t hostPort = 0, std::int32_t flags = 0) override;
    bool SendArray(const ByteArray& buffer, const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                   std::int32_t flags = 0) override;
    bool SendText(const QString& text, const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                  std::int32_t codePage = kCodePageUtf8) override;
    std::int32_t Receive(void* buffer, std::int32_t length, QString* hostAddress = nullptr,
                         std::int32_t* hostPort = nullptr, std::int32_t flags = 0) override;
    bool ReceiveArray(ByteArray& buffer, QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                      std::int32_t flags = 0) override;
    QString ReceiveText(QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                        std::int32_t codePage = kCodePageUtf8) override;
    QString FromTextArray(const ByteArray& bytes, std::int32_t codePage = kCodePageUtf8) const override {
        return online::FromTextArray(bytes, codePage);
    }
    ByteArray ToTextArray(const QString& text, std::int32_t codePage = kCodePageUtf8) const override {
        return online::ToTextArray(text, codePage);
    }
    bool GetLocalHost(QString& hostName, QString& hostAddress,
                      std::vector<AdapterInfoEntry>* adaptersInfo = nullptr,
                      std::vector<ForwardEntry>* forwardTable = nullptr) override;

    // Blocking calls. A time limit of 0 takes the socket's SO_SNDTIMEO / SO_RCVTIMEO, or 5000 ms.
    bool SyncWaitForEvent(std::int32_t timeout, std::int32_t eventMask = kFdAllEvents) override;
    void SyncCancelWait() { m_waiting = false; }
    bool SyncProcessMsgQueue() override;
    bool SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout = 0) override;
    bool SyncSend(const void* buffer, std::int32_t length, std::int32_t timeout = 0,
                  const QString& hostAddress = QString(), std::int32_t hostPort = 0, std::int32_t flags = 0);
    bool SyncSendArray(const ByteArray& buffer, std::int32_t timeout = 0,
                       const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                       std::int32_t flags = 0) override;
    bool SyncSendText(const QString& text, std::int32_t timeout = 0, const QString& hostAddress = QString(),
                      std::int32_t hostPort = 0, std::int32_t codePage = kCodePageUtf8) override;
    bool SyncReceive(void* buffer, std::int32_t length, std::int32_t& received, std::int32_t timeout = 0,
                     QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                     std::int32_t flags = 0);
    bool SyncReceiveArray(ByteArray& buffer, std::int32_t needLen = 0, std::int32_t timeout = 0,
                          QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                          std::int32_t flags = 0) override;
    QString SyncReceiveText(std::int32_t needLen = 1, std::int32_t timeout = 0,
                            QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                            std::int32_t codePage = kCodePageUtf8) override;

    // Entry points of the notification owner.
    bool frNotifySocketEvent(std::intptr_t wParam, std::intptr_t lParam);
    bool frNotifyResolveDone(std::intptr_t wParam, std::intptr_t lParam);
    std::int32_t NotifySlot() const { return m_slot; }
    const std::shared_ptr<NotifyOwner>& Owner() const { return m_owner; }

    // Seconds of a monotonic clock with sub-millisecond resolution, for every time limit of the sockets.
    static double pvSecondsNow();

private:
    struct PendingEvent {
        std::uint32_t kind;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };

    void pvReleaseSocket();
    void pvCancelResolve();
    bool pvMakeSockAddr(const QString& address, std::int32_t port, bool allowLookup, net::SockAddrIn& out);
    static void pvReadSockAddr(const net::SockAddrIn& addr, QString& address, std::int32_t& port);
    void pvDispatchSocketEvent(std::intptr_t wParam, std::intptr_t lParam);
    void pvFinishResolve(std::intptr_t wParam, std::intptr_t lParam);
    std::int32_t pvSocketType();
    std::uint32_t pvMessage() const { return kMsgSocketBase + static_cast<std::uint32_t>(m_slot); }
    std::int32_t pvDefaultTimeout(std::int32_t timeout, std::int32_t option);
    std::int32_t pvReceiveRaw(void* buffer, std::int32_t length, QString* hostAddress, std::int32_t* hostPort,
                              std::int32_t flags);

    // Raisers.
    void raiseResolve(QString& ip) {
        if (m_events)
            m_events->OnResolve(ip);
    }
    void raiseAccept() {
        if (m_events)
            m_events->OnAccept();
    }
    void raiseClose() {
        if (m_events)
            m_events->OnClose();
    }
    void raiseConnect() {
        if (m_events)
            m_events->OnConnect();
    }
    void raiseReceive() {
        if (m_events)
            m_events->OnReceive();
    }
    void raiseSend() {
        if (m_events)
            m_events->OnSend();
    }
    void raiseError(std::int32_t code, std::int32_t mask) {
        if (m_events)
            m_events->OnError(code, mask);
    }
    void raiseMessagePending(bool& handled) {
        if (m_events)
            m_events->OnMessagePending(handled);
    }
    void raiseBeforeNotify(std::int32_t mask, bool& cancel) {
        if (m_events)
            m_events->BeforeNotify(mask, cancel);
    }
    void raiseAfterNotify(std::int32_t mask) {
        if (m_events)
            m_events->AfterNotify(mask);
    }

    std::int32_t m_socket = -1;
    std::shared_ptr<NotifyOwner> m_owner;
    std::int32_t m_slot = -1;
    std::int32_t m_lastError = 0;
    std::int32_t m_lastSendSize = 0;
    std::int32_t m_resolveHandle = 0; // 0: no resolution pending
    std::int32_t m_resolvePort = 0;
    std::deque<PendingEvent> m_pending;
    bool m_waiting = false;
    AsyncSocketEvents* m_events = nullptr;
};

} // namespace sr::online
