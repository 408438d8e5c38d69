/*
 * Gives a thread a message queue like that of a Windows window, fed from any thread and emptied on
 * the owner thread. A post appends to the queue, wakes a blocked WaitForActivity through an
 * eventfd and schedules a Qt call that hands the messages to the procedure; the owner can also
 * take them itself with PeekMessage. The state lives in a shared Core, so posters and scheduled
 * calls can outlast the window and then find it marked as ended. WaitForActivity also polls the
 * window's sockets.
 */
#include "platform/net/notify_window.h"

#include "platform/net/socket_table.h"
#include "platform/sync/lock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <cerrno>
#include <deque>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace sr::net {

struct NotifyWindow::Core {
    sync::Mutex mutex;
    std::deque<WindowMessage> queue SR_GUARDED_BY(mutex);
    bool alive SR_GUARDED_BY(mutex) = true;
    bool deliveryScheduled SR_GUARDED_BY(mutex) = false;
    int wakeFd = -1; // made with the window and closed when it ends, both on the owner thread
    QObject* receiver SR_GUARDED_BY(mutex) = nullptr; // lives on the owner thread
    Procedure procedure;                              // owner thread only
    int delivering = 0;                               // owner thread only: deliveries under way
    NotifyWindow* window = nullptr;

    // self is the shared owner of this same object; the scheduled call captures it, so the Core
    // exists until that call has run or been discarded.
    bool post(const WindowMessage& m, const std::shared_ptr<Core>& self);
    static void deliver(const std::shared_ptr<Core>& core);
};

bool NotifyWindow::Core::post(const WindowMessage& m, const std::shared_ptr<Core>& self) {
    sync::LockGuard lock(mutex);
    if (!alive)
        return false;
    queue.push_back(m);
    if (wakeFd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t w = ::write(wakeFd, &one, sizeof one);
    }
    // At most one call is pending: three quick posts schedule one delivery, which drains all
    // three.
    if (!deliveryScheduled && receiver) {
        deliveryScheduled = true;
        QMetaObject::invokeMethod(
            receiver, [self] { deliver(self); }, Qt::QueuedConnection);
    }
    return true;
}

void NotifyWindow::Core::deliver(const std::shared_ptr<Core>& core) {
    // A count rather than a flag, because a procedure that runs an event loop can start a second
    // delivery inside the first.
    struct Depth {
        Core& c;
        explicit Depth(Core& core) : c(core) { ++c.delivering; }
        ~Depth() { --c.delivering; }
    } depth(*core);
    {
        sync::LockGuard lock(core->mutex);
        // Cleared before draining, so a message posted from now on schedules its own call; if this
        // loop takes that message first, the later call finds an empty queue.
        core->deliveryScheduled = false;
    }
    for (;;) {
        WindowMessage m;
        {
            // The lock covers one removal only. The procedure runs without it and may therefore
            // post, peek or end the window, which is why alive is tested again each round.
            sync::LockGuard lock(core->mutex);
            if (!core->alive || core->queue.empty())
                return;
            m = core->queue.front();
            core->queue.pop_front();
        }
        Procedure procedure = core->procedure; // the procedure may end the window while it runs
        if (procedure)
            procedure(m);
    }
}

NotifyWindow::NotifyWindow() : m_core(std::make_shared<Core>()) {
    m_core->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A QObject belongs to the thread that creates it, so the queued calls run on the thread that
    // constructs the window.
    m_core->receiver = new QObject();
    m_core->window = this;
}

NotifyWindow::~NotifyWindow() {
    DetachWindow(this);
    QObject* receiver = nullptr;
    {
        sync::LockGuard lock(m_core->mutex);
        m_core->alive = false;
        m_core->queue.clear();
        receiver = m_core->receiver;
        m_core->receiver = nullptr;
        m_core->window = nullptr;
        // Closed under the mutex so that a concurrent post cannot write to a closed descriptor or
        // to one reused for something else.
        if (m_core->wakeFd >= 0)
            ::close(m_core->wakeFd);
        m_core->wakeFd = -1;
    }
    m_core->procedure = nullptr;
    // The window can end from inside its own delivery; the receiver then goes once that has returned.
    if (receiver) {
        if (m_core->delivering > 0)
            receiver->deleteLater();
        else
            delete receiver;
    }
}

void NotifyWindow::SetProcedure(Procedure procedure) {
    m_core->procedure = std::move(procedure);
}

bool NotifyWindow::PostMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    return m_core->post(WindowMessage{message, wParam, lParam}, m_core);
}

// Both ends of the range are inclusive. The oldest match is returned, and messages outside the
// range keep their places.
bool NotifyWindow::PeekMessage(WindowMessage& out, std::uint32_t first, std::uint32_t last, bool remove) {
    sync::LockGuard lock(m_core->mutex);
    for (auto it = m_core->queue.begin(); it != m_core->queue.end(); ++it) {
        if (it->message >= first && it->message <= last) {
            out = *it;
            if (remove)
                m_core->queue.erase(it);
            return true;
        }
    }
    return false;
}

bool NotifyWindow::HasQueuedMessages() const {
    sync::LockGuard lock(m_core->mutex);
    return !m_core->queue.empty();
}

void NotifyWindow::RemoveMessages(std::uint32_t message, std::intptr_t wParam) {
    sync::LockGuard lock(m_core->mutex);
    auto& q = m_core->queue;
    for (auto it = q.begin(); it != q.end();) {
        if (it->message == message && it->wParam == wParam)
            it = q.erase(it);
        else
            ++it;
    }
}

void NotifyWindow::WaitForActivity(int timeoutMs) {
    std::vector<pollfd> fds;
    // The wake descriptor is always entry 0, so the sockets start at index 1 in the loop after the
    // poll.
    fds.push_back(pollfd{m_core->wakeFd, POLLIN, 0});
    for (int fd : SocketsOfWindow(this)) {
        SocketInfo* info = FindSocket(fd);
        if (!info || info->window != this || !info->selected())
            continue;
        short events = 0;
        if (info->wantRead())
            events |= POLLIN;
        if (info->wantWrite())
            events |= POLLOUT;
        if (events)
            fds.push_back(pollfd{fd, events, 0});
    }
    int r = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (r <= 0)
        return;
    if (fds[0].revents & POLLIN) {
        // The read resets the eventfd counter to zero; otherwise each later poll would return at
        // once. The messages themselves stay queued.
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(m_core->wakeFd, &count, sizeof count);
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        // Looked up again instead of keeping the pointer from before the poll, so a socket that
        // has gone or changed windows is skipped.
        if (SocketInfo* info = FindSocket(fds[i].fd); info && info->window == this)
            CheckReadiness(*info, fds[i].revents);
    }
}

void NotifyWindow::DispatchRepaints() {
    // The null receiver means every object of this thread, but only pending repaint requests are
    // sent; other events stay queued.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

bool NotifyWindow::Poster::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) const {
    // The lock yields null once the Core is gone; otherwise it keeps the Core alive during the
    // call, and post itself refuses if the window has ended.
    auto core = std::static_pointer_cast<Core>(m_core.lock());
    return core && core->post(WindowMessage{message, wParam, lParam}, core);
}

void NotifyWindow::Poster::Remove(std::uint32_t message, std::intptr_t wParam) const {
    auto core = std::static_pointer_cast<Core>(m_core.lock());
    if (!core)
        return;
    sync::LockGuard lock(core->mutex);
    auto& q = core->queue;
    for (auto it = q.begin(); it != q.end();) {
        if (it->message == message && it->wParam == wParam)
            it = q.erase(it);
        else
            ++it;
    }
}

NotifyWindow::Poster NotifyWindow::MakePoster() const {
    Poster p;
    p.m_core = m_core;
    return p;
}

} // namespace sr::net
