#pragma once
// The notification owner of a thread: it starts the socket layer for the thread, owns the thread's
// notification window and the table that gives each socket its message number (1026 + slot), and hands
// every message of the window to the socket it belongs to. One per thread while any socket of the
// thread exists; the sockets hold it by counted reference, the table holds the sockets without one.
#include "platform/net/notify_window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sr::online {

class cAsyncSocket;

class NotifyOwner : public std::enable_shared_from_this<NotifyOwner> {
public:
    static constexpr std::int32_t kInitialSlots = 512;
    static constexpr std::int32_t kMaxSlots = 48126; // message numbers stay below 0xC000

    // The calling thread's owner, made (with its window) when the thread has none. Owner thread only.
    static std::shared_ptr<NotifyOwner> Join();
    // The calling thread's owner when one exists, else null.
    static std::shared_ptr<NotifyOwner> Current();

    ~NotifyOwner();
    NotifyOwner(const NotifyOwner&) = delete;
    NotifyOwner& operator=(const NotifyOwner&) = delete;

    // The notification window; null when the socket layer did not start.
    net::NotifyWindow* frNotifyWindow() const { return m_window.get(); }
    // Registers the socket: a slot other than -1 means it is registered already. False when full.
    bool frAddSocket(cAsyncSocket* socket, std::int32_t& slot);
    bool frRemoveSocket(cAsyncSocket* socket, std::int32_t& slot);
    // Hands one window message to its socket: 1 when a socket took it, else 0.
    std::int32_t pvHandleNotify(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    std::int32_t TableSize() const { return static_cast<std::int32_t>(m_table.size()); }
    std::int32_t SocketCount() const { return m_count; }

private:
    NotifyOwner();

    std::unique_ptr<net::NotifyWindow> m_window;
    bool m_started = false;
    std::vector<cAsyncSocket*> m_table;
    std::int32_t m_nextSlot = 0;
    std::int32_t m_count = 0;
};

} // namespace sr::online
