#pragma once
// Internal to platform/net: what the layer knows of each socket it handed out, and the readiness rules
// that turn the socket's state into window-message notifications (posted once, re-armed by the next
// receive, send or accept, as the Windows socket layer does).
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace sr::net {

class NotifyWindow;

enum class SocketState { Idle, Connecting, Connected, Listening, Datagram, Failed };

struct SocketInfo {
    int fd = -1;
    bool stream = true;
    SocketState state = SocketState::Idle;
    bool blocking = false;      // FIONBIO 0 was asked for while no notification was selected
    bool readArmed = false;     // the next incoming data (or end of data) is reported
    bool writeArmed = false;    // the next time the socket can send is reported
    bool acceptArmed = false;   // the next waiting connection is reported
    bool closeReported = false; // FD_CLOSE has been posted
    bool sendShutdown = false;  // shutdown for sending was asked for
    int recvTimeoutMs = 0;
    int sendTimeoutMs = 0;
    // Notification target (WSAAsyncSelect); no window or a zero message or mask means none.
    NotifyWindow* window = nullptr;
    std::uint32_t message = 0;
    std::int32_t mask = 0;
    // The last window and message notifications went to; their queued messages go when the socket closes.
    NotifyWindow* lastWindow = nullptr;
    std::uint32_t lastMessage = 0;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;

    bool selected() const { return window != nullptr && message != 0 && mask != 0; }
    bool wantRead() const;
    bool wantWrite() const;
};

// The table of sockets; all calls for one socket come from the thread that selected it.
SocketInfo* FindSocket(int fd);
SocketInfo& AddSocket(int fd, bool stream, SocketState state);
void RemoveSocket(int fd);
// Adopts a handle the layer did not create (Attach of an outside socket).
SocketInfo* AdoptSocket(int fd);

// Looks at the socket's readiness (revents from poll) and posts what it allows; then updates the watch.
void CheckReadiness(SocketInfo& info, short revents);
// Enables the Qt notifiers the socket's state asks for (creating them on first use).
void UpdateWatch(SocketInfo& info);
// Posts a notification (event bits and error word) to the socket's window when the event is selected.
void PostSocketEvent(SocketInfo& info, std::int32_t event, int error);
// The sockets selected to a window.
std::vector<int> SocketsOfWindow(const NotifyWindow* window);
// Forgets the window for every socket selected to it (the window is going away).
void DetachWindow(NotifyWindow* window);

} // namespace sr::net
