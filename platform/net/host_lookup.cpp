/*
 * Resolves host names to IPv4 addresses on up to four detached worker threads and reports each
 * result as a message to a window. An ordinary name's request goes into a table keyed by handle
 * and into a job queue; a worker takes the job, resolves it without the mutex and gives the result
 * to finish, which stores it and posts the message. The table entry keeps a request valid:
 * cancelling erases it, and a worker that no longer finds it drops the result. One mutex guards
 * table, queue and counters, and is taken before the window's own mutex where both are needed.
 */
#include "platform/net/host_lookup.h"

#include "platform/net/net_errors.h"
#include "platform/net/notify_window.h"
#include "platform/net/winsock.h"
#include "platform/sync/lock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <netdb.h>
#include <thread>

namespace sr::net {

namespace {

constexpr int kWorkers = 4;

// The name is set before the request is shared and not changed afterwards, so a worker reads it
// without the mutex; the result fields are written under the mutex.
struct Request {
    std::int32_t handle = 0;
    std::string name;
    std::uint32_t message = 0;
    NotifyWindow::Poster poster;
    bool finished = false;
    int error = 0;
    std::vector<std::uint32_t> addresses;
};

struct Lookups {
    sync::Mutex mutex;
    sync::CondVar wake;
    std::map<std::int32_t, std::shared_ptr<Request>>
        requests SR_GUARDED_BY(mutex); // running and finished, not yet taken
    std::deque<std::shared_ptr<Request>> jobs SR_GUARDED_BY(mutex);
    std::int32_t nextHandle SR_GUARDED_BY(mutex) = 1;
    int workers SR_GUARDED_BY(mutex) = 0;
    // A worker releases the mutex inside wake.wait, so other threads see here only the workers
    // that are in that wait.
    int idle SR_GUARDED_BY(mutex) = 0;
};

Lookups& lookups() {
    static Lookups* l = new Lookups(); // never destroyed: workers may still be inside getaddrinfo at exit
    return *l;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // One trailing dot marks a fully qualified name, so "LOCALHOST." compares as "localhost".
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Special-use names answered without the name service; false when the name is an ordinary one.
bool specialName(const std::string& name, int& error, std::vector<std::uint32_t>& out) {
    const std::string n = lower(name);
    // The dot in the tail keeps the match on a whole label: "a.invalid" matches, "notinvalid" does
    // not.
    if (n == "invalid" || endsWith(n, ".invalid")) {
        error = WSAHOST_NOT_FOUND;
        return true;
    }
    if (n == "localhost" || endsWith(n, ".localhost")) {
        out.push_back(htonl(INADDR_LOOPBACK));
        error = 0;
        return true;
    }
    return false;
}

int resolve(const std::string& name, std::vector<std::uint32_t>& out) {
    out.clear();
    int error = 0;
    if (specialName(name, error, out))
        return error;
    if (name.empty())
        return WSAHOST_NOT_FOUND;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With one socket type asked for, getaddrinfo does not list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &res);
    if (r != 0)
        return WsaErrorFromAddrInfo(r, errno);
    for (addrinfo* p = res; p; p = p->ai_next)
        if (p->ai_family == AF_INET && p->ai_addr)
            out.push_back(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(res);
    return out.empty() ? WSANO_DATA : 0;
}

// The post happens under the mutex, so a cancel comes either before it, and nothing is posted, or
// after it, and finds the message to remove. The error travels in the upper half of lParam: 11001
// (0x2AF9) becomes 0x2AF90000.
void finish(const std::shared_ptr<Request>& req, int error, std::vector<std::uint32_t> addresses) {
    Lookups& l = lookups();
    sync::LockGuard lock(l.mutex);
    if (!l.requests.count(req->handle))
        return; // cancelled meanwhile
    req->finished = true;
    req->error = error;
    req->addresses = std::move(addresses);
    if (!req->poster.Post(req->message, req->handle, static_cast<std::intptr_t>(error & 0xFFFF) << 16))
        l.requests.erase(req->handle); // the window is gone: nobody will take the result
}

void workerLoop() {
    Lookups& l = lookups();
    for (;;) {
        std::shared_ptr<Request> job;
        {
            sync::UniqueLock lock(l.mutex);
            ++l.idle;
            while (l.jobs.empty())
                l.wake.wait(lock);
            --l.idle;
            job = l.jobs.front();
            l.jobs.pop_front();
            // The queue is not searched on a cancel; a cancelled job stays in it until a worker
            // discards it here.
            if (!l.requests.count(job->handle))
                continue; // cancelled before it started
        }
        std::vector<std::uint32_t> addresses;
        int error = resolve(job->name, addresses);
        finish(job, error, std::move(addresses));
    }
}

} // namespace

std::int32_t WSAAsyncGetHostByName(NotifyWindow& window, std::uint32_t message, const std::string& name) {
    Lookups& l = lookups();
    auto req = std::make_shared<Request>();
    req->name = name;
    req->message = message;
    req->poster = window.MakePoster();
    int error = 0;
    std::vector<std::uint32_t> special;
    const bool answered = specialName(name, error, special);
    {
        sync::LockGuard lock(l.mutex);
        req->handle = l.nextHandle++;
        if (l.nextHandle <= 0)
            l.nextHandle = 1;
        l.requests[req->handle] = req;
        if (!answered) {
            l.jobs.push_back(req);
            // The new worker blocks on the mutex until this block ends, then finds the job by
            // testing the queue, so it does not depend on the notification.
            if (l.idle == 0 && l.workers < kWorkers) {
                ++l.workers;
                std::thread(workerLoop).detach();
            }
            l.wake.notify_one();
        }
    }
    // Called after the block because finish takes the same mutex, and after the table insert
    // because it ignores handles that are not there.
    if (answered)
        finish(req, error, std::move(special)); // still reported through the window, later
    winsock::WSASetLastError(0);
    return req->handle;
}

int WSACancelAsyncRequest(std::int32_t handle) {
    Lookups& l = lookups();
    std::shared_ptr<Request> req;
    {
        sync::LockGuard lock(l.mutex);
        auto it = l.requests.find(handle);
        if (it == l.requests.end()) {
            winsock::WSASetLastError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        req = it->second;
        l.requests.erase(it);
        // An unfinished request has no message yet, and finish will post none once the entry is
        // gone.
        if (req->finished)
            req->poster.Remove(req->message, handle);
    }
    winsock::WSASetLastError(0);
    return 0;
}

// A failed lookup also counts as finished: it returns true with an empty list, and the error is
// found only in the posted message.
bool TakeHostAddresses(std::int32_t handle, std::vector<std::uint32_t>& addresses) {
    Lookups& l = lookups();
    sync::LockGuard lock(l.mutex);
    auto it = l.requests.find(handle);
    if (it == l.requests.end() || !it->second->finished)
        return false;
    addresses = std::move(it->second->addresses);
    l.requests.erase(it);
    return true;
}

int ResolveHostBlocking(const std::string& name, std::vector<std::uint32_t>& addresses) {
    return resolve(name, addresses);
}

} // namespace sr::net
