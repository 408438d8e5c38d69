/*
 * Declares a purely abstract socket interface, so that layers can be stacked and called alike.
 * Set-up calls come first, then transfers that return at once with what the socket gives, then
 * Sync calls that take a timeout. Results come back as a bool or a count, with details in
 * LastError, and further values through references or optional pointers. Default arguments follow
 * the static type of the call, so an override that declares other defaults would behave
 * differently when called through this interface.
 */
#pragma once
// What a socket needs of the transport it runs on: the members of the asynchronous socket, so that a
// TLS socket can run over a cAsyncSocket or over another TLS socket alike. The transport delivers its
// events to the object given to SetEvents.
#include "online/socket/socket_constants.h"
#include "online/socket/socket_events.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sr::online {

// A forward declaration is enough, as Accept only names the class inside a shared pointer; this
// header needn't include the concrete socket.
class cAsyncSocket;

class SocketTransport {
public:
    // Virtual, so a transport can be deleted through a pointer to this interface.
    virtual ~SocketTransport() = default;

    // A raw pointer, which doesn't keep the handler alive: the handler has to stay valid for as
    // long as events can reach it.
    virtual void SetEvents(AsyncSocketEvents* events) = 0;

    virtual std::int32_t SocketHandle() const = 0;
    virtual SocketErrorRecord LastError() const = 0;
    virtual bool IsClosed() const = 0;
    virtual std::int32_t AvailableBytes() = 0;
    virtual std::int32_t LastSendBytes() const = 0;
    virtual bool HasPendingResolve() const = 0;
    virtual bool HasPendingEvent() const = 0;
    virtual std::int32_t SockOpt(std::int32_t optionName, std::int32_t level = net::kSolSocket) = 0;
    virtual void SetSockOpt(std::int32_t optionName, std::int32_t value,
                            std::int32_t level = net::kSolSocket) = 0;

    virtual bool Create(std::int32_t socketPort = 0, std::int32_t socketType = net::kSockStream,
                        std::int32_t eventMask = kFdAllEvents, const QString& socketAddress = QString(),
                        std::int32_t socketProtocol = 0) = 0;
    virtual bool Attach(std::int32_t socketHandle, std::int32_t eventMask = kFdAllEvents) = 0;
    virtual std::int32_t Detach() = 0;
    virtual bool GetPeerName(QString& peerAddress, std::int32_t& peerPort) = 0;
    virtual bool GetSockName(QString& socketAddress, std::int32_t& socketPort) = 0;
    // Null list pointers mean that the caller doesn't want those lists; cAsyncSocket then skips
    // the adapter and route queries.
    virtual bool GetLocalHost(QString& hostName, QString& hostAddress,
                              std::vector<AdapterInfoEntry>* adaptersInfo = nullptr,
                              std::vector<ForwardEntry>* forwardTable = nullptr) = 0;
    // The accepted connection is handed back as a concrete cAsyncSocket whichever transport is
    // called, so a layer above has to add its own handling to it.
    virtual bool Accept(std::shared_ptr<cAsyncSocket>& connectedSocket, QString& socketAddress,
                        std::int32_t& socketPort) = 0;
    virtual bool Bind(const QString& socketAddress, std::int32_t socketPort) = 0;
    virtual void Close_() = 0;
    virtual bool Connect(const QString& hostAddress, std::int32_t hostPort) = 0;
    virtual bool Listen(std::int32_t connectionBacklog = 5) = 0;
    // The default closes only the sending half, so data from the peer can still be received.
    virtual bool ShutDown(std::int32_t how = net::kSdSend) = 0;
    virtual QString GetErrorDescription(std::int32_t errorCode) const = 0;
    virtual void PostEvent(std::int32_t eventMask, bool immediate) = 0;
    virtual void SetLastError(std::int32_t value) = 0;

    // The last argument is a code page here but flags in ReceiveArray and Receive. Both are plain
    // integers, so the compiler doesn't notice a mix-up.
    virtual QString ReceiveText(QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                                std::int32_t codePage = kCodePageUtf8) = 0;
    virtual bool ReceiveArray(ByteArray& buffer, QString* hostAddress = nullptr,
                              std::int32_t* hostPort = nullptr, std::int32_t flags = 0) = 0;
    virtual std::int32_t Receive(void* buffer, std::int32_t length, QString* hostAddress = nullptr,
                                 std::int32_t* hostPort = nullptr, std::int32_t flags = 0) = 0;
    // An empty hostAddress means the connected peer, and cAsyncSocket then ignores hostPort. As
    // with ReceiveText, the last argument is a code page, not flags.
    virtual bool SendText(const QString& text, const QString& hostAddress = QString(),
                          std::int32_t hostPort = 0, std::int32_t codePage = kCodePageUtf8) = 0;
    virtual bool SendArray(const ByteArray& buffer, const QString& hostAddress = QString(),
                           std::int32_t hostPort = 0, std::int32_t flags = 0) = 0;
    // Returns a byte count that can be smaller than length, unlike SendArray, whose true means
    // that the whole buffer was taken.
    virtual std::int32_t Send(const void* buffer, std::int32_t length, const QString& hostAddress = QString(),
                              std::int32_t hostPort = 0, std::int32_t flags = 0) = 0;
    virtual QString FromTextArray(const ByteArray& bytes, std::int32_t codePage = kCodePageUtf8) const = 0;
    virtual ByteArray ToTextArray(const QString& text, std::int32_t codePage = kCodePageUtf8) const = 0;

    virtual bool SyncConnect(const QString& hostAddress, std::int32_t hostPort, std::int32_t timeout = 0) = 0;
    // needLen defaults to 1 here but to 0 in SyncReceiveArray, so replacing one call with the
    // other changes the request unless it is passed explicitly.
    virtual QString SyncReceiveText(std::int32_t needLen = 1, std::int32_t timeout = 0,
                                    QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                                    std::int32_t codePage = kCodePageUtf8) = 0;
    virtual bool SyncReceiveArray(ByteArray& buffer, std::int32_t needLen = 0, std::int32_t timeout = 0,
                                  QString* hostAddress = nullptr, std::int32_t* hostPort = nullptr,
                                  std::int32_t flags = 0) = 0;
    // The timeout stands before the address, unlike in SendText, so arguments can't be carried
    // over by position when switching between the two; the same holds for SyncSendArray and
    // SendArray.
    virtual bool SyncSendText(const QString& text, std::int32_t timeout = 0,
                              const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                              std::int32_t codePage = kCodePageUtf8) = 0;
    virtual bool SyncSendArray(const ByteArray& buffer, std::int32_t timeout = 0,
                               const QString& hostAddress = QString(), std::int32_t hostPort = 0,
                               std::int32_t flags = 0) = 0;
    virtual bool SyncWaitForEvent(std::int32_t timeout, std::int32_t eventMask = kFdAllEvents) = 0;
    virtual bool SyncProcessMsgQueue() = 0;
};

} // namespace sr::online
