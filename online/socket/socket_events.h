#pragma once
// The events of the asynchronous socket, in their order of declaration. An object that handles them
// derives from this interface and overrides what it needs; the by-reference arguments are the event's.
#include <QString>

#include <cstdint>

namespace sr::online {

class AsyncSocketEvents {
public:
    virtual ~AsyncSocketEvents() = default;
    virtual void OnResolve([[maybe_unused]] QString& ipAddress) {}
    virtual void OnAccept() {}
    virtual void OnClose() {}
    virtual void OnConnect() {}
    virtual void OnReceive() {}
    virtual void OnSend() {}
    virtual void OnError([[maybe_unused]] std::int32_t errorCode, [[maybe_unused]] std::int32_t eventMask) {}
    virtual void OnMessagePending([[maybe_unused]] bool& handled) {}
    virtual void BeforeNotify([[maybe_unused]] std::int32_t eventMask, [[maybe_unused]] bool& cancel) {}
    virtual void AfterNotify([[maybe_unused]] std::int32_t eventMask) {}
};

} // namespace sr::online
