#pragma once
// The per-thread notification queue that stands in for the hidden window the socket layer posts its
// messages to. Messages keep their window form (number, wParam, lParam) and their arrival order. They
// reach the window procedure from the thread's Qt event loop; a blocking wait instead takes its own
// messages out with PeekMessage and lets WaitForActivity poll the sockets without running the loop.
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace sr::net {

inline constexpr std::uint32_t WM_USER = 0x400;

struct WindowMessage {
    std::uint32_t message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class NotifyWindow {
public:
    using Procedure = std::function<void(const WindowMessage&)>;

    // Made on, and belonging to, the calling thread.
    NotifyWindow();
    ~NotifyWindow();
    NotifyWindow(const NotifyWindow&) = delete;
    NotifyWindow& operator=(const NotifyWindow&) = delete;

    // The window procedure: every queued message, once, in arrival order, from the thread's event loop.
    // An empty procedure stops delivery (queued messages are then dropped as they come up). Owner thread.
    void SetProcedure(Procedure procedure);

    // Queues a message. Any thread. False once the window is going away.
    bool PostMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    // Takes (or, without remove, copies) the oldest message whose number lies in [first, last]. Owner thread.
    bool PeekMessage(WindowMessage& out, std::uint32_t first, std::uint32_t last, bool remove);
    // True when any message is queued. Owner thread.
    bool HasQueuedMessages() const;
    // Drops queued messages with this number and wParam (those of a closed socket or cancelled request).
    void RemoveMessages(std::uint32_t message, std::intptr_t wParam);

    // Waits up to timeoutMs (negative: no limit) for socket readiness of this window's sockets or for a
    // message posted from another thread; turns readiness into queued notifications. Owner thread.
    void WaitForActivity(int timeoutMs);

    // Dispatches the thread's pending repaints (posted update requests) and nothing else: the one kind
    // of message a blocking wait lets through without running the event loop. Owner thread.
    static void DispatchRepaints();

    // A reference to the queue that outlives the window safely: posting after the window's end fails.
    class Poster {
    public:
        bool Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) const;
        void Remove(std::uint32_t message, std::intptr_t wParam) const;

    private:
        friend class NotifyWindow;
        std::weak_ptr<void> m_core;
    };
    Poster MakePoster() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace sr::net
