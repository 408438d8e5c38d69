/*
 * Keeps one notification owner per thread and routes window messages to sockets by slot. Join
 * finds or makes the owner, sockets register for a slot, and the window procedure passes each
 * message to pvHandleNotify, which finds the socket again from the message number. The table holds
 * raw pointers, so a socket has to be removed before it is destroyed.
 */
#include "online/socket/notify_owner.h"

#include "online/socket/async_socket.h"
#include "online/socket/socket_constants.h"
#include "platform/net/host_lookup.h"

namespace sr::online {

namespace {
// Weak, so the thread itself doesn't keep the owner alive; after the last holder lets go, the next
// Join makes a new one.
thread_local std::weak_ptr<NotifyOwner> t_owner;
}

std::shared_ptr<NotifyOwner> NotifyOwner::Join() {
    if (auto owner = t_owner.lock())
        return owner;
    std::shared_ptr<NotifyOwner> owner(new NotifyOwner());
    t_owner = owner;
    // The procedure is stored in the window that the owner owns, so capturing a shared pointer
    // would form a cycle and the owner would never be destroyed. It is set here because the
    // constructor has no shared pointer to take a weak one from.
    std::weak_ptr<NotifyOwner> weak = owner;
    if (owner->m_window) {
        owner->m_window->SetProcedure([weak](const net::WindowMessage& m) {
            if (auto self = weak.lock())
                self->pvHandleNotify(m.message, m.wParam, m.lParam);
        });
    }
    return owner;
}

std::shared_ptr<NotifyOwner> NotifyOwner::Current() {
    return t_owner.lock();
}

NotifyOwner::NotifyOwner() {
    if (net::winsock::WSAStartup() == 0) {
        m_started = true;
        m_window = std::make_unique<net::NotifyWindow>();
    }
    m_table.assign(kInitialSlots, nullptr);
}

NotifyOwner::~NotifyOwner() {
    if (m_window) {
        m_window->SetProcedure(nullptr); // nothing reaches the owner once its end has begun
        m_window.reset();
    }
    if (m_started)
        net::winsock::WSACleanup();
}

bool NotifyOwner::frAddSocket(cAsyncSocket* socket, std::int32_t& slot) {
    if (!m_window) {
        slot = -1;
        return false;
    }
    if (slot != -1)
        return true;
    std::int32_t size = TableSize();
    // Grows only when every slot is taken: 512, 1024 and so on to 32768, then 48126 instead of
    // 65536. The highest message is then 1026 + 48125 = 49151, or 0xBFFF.
    if (m_count >= size && size < kMaxSlots) {
        size = std::min(size * 2, kMaxSlots);
        m_table.resize(static_cast<std::size_t>(size), nullptr);
    }
    for (std::int32_t i = 0; i < size; ++i) {
        // The search starts after the slot given last and wraps round, so a freed number tends not
        // to be reused at once, while messages for its former socket may still be queued.
        const std::int32_t candidate = (m_nextSlot + i) % size;
        if (!m_table[static_cast<std::size_t>(candidate)]) {
            m_table[static_cast<std::size_t>(candidate)] = socket;
            m_nextSlot = candidate + 1;
            ++m_count;
            slot = candidate;
            return true;
        }
    }
    slot = -1;
    return false;
}

bool NotifyOwner::frRemoveSocket(cAsyncSocket* socket, std::int32_t& slot) {
    if (!m_window)
        return false;
    if (slot != -1) {
        // The pointer must match, so a stale slot number can't clear another socket's entry or
        // upset m_count. Resetting slot to -1 makes a repeated call harmless.
        if (slot >= 0 && slot < TableSize() && m_table[static_cast<std::size_t>(slot)] == socket) {
            m_table[static_cast<std::size_t>(slot)] = nullptr;
            --m_count;
        }
        slot = -1;
    }
    return true;
}

std::int32_t NotifyOwner::pvHandleNotify(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (!m_window)
        return 0;
    // Keep the owner alive while a socket's handlers run: they may drop the last socket of the thread.
    auto self = shared_from_this();
    try {
        if (message == kMsgResolveDone) {
            // A finished lookup carries no slot, so each socket is asked in turn until one claims
            // the request. Indexing, with the size read anew each pass, stays valid if a handler
            // makes the table grow.
            for (std::size_t i = 0; i < m_table.size(); ++i) {
                cAsyncSocket* s = m_table[i];
                if (!s)
                    continue;
                auto keep = s->weak_from_this().lock();
                if (s->frNotifyResolveDone(wParam, lParam))
                    return 1;
            }
            // Nobody holds the request any more: forget its result.
            net::WSACancelAsyncRequest(static_cast<std::int32_t>(wParam));
            return 0;
        }
        if (message >= kMsgSocketBase && wParam != -1) {
            // Message 1031 gives slot 5. The slot may have been emptied since the message was
            // posted, so a null entry is simply ignored.
            const std::uint32_t slot = message - kMsgSocketBase;
            if (slot >= m_table.size())
                return 0;
            cAsyncSocket* s = m_table[slot];
            if (!s)
                return 0;
            // Holds a socket that is managed by a shared pointer until its handler returns, even
            // if the handler drops the last outside reference.
            auto keep = s->weak_from_this().lock();
            s->frNotifySocketEvent(wParam, lParam);
            return 1;
        }
    } catch (...) {
        // A failure while handling one message ends that message only.
    }
    return 0;
}

} // namespace sr::online
