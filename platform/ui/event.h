#pragma once
// A control event (Click, MouseDown, Timer, ...): the handlers a window attaches, raised by the control.
// A raise that arrives while the same event's handlers are still running (an event pump inside the handler)
// is not run re-entrantly: it is queued and runs once the running handlers have returned.
// UI thread only.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace sr::ui {

// An error that escaped a handler is reported here instead of ending the program inside the event loop
// (the program's handlers trap their own errors; this is the safety net). Defined in events.cpp.
void reportUnhandledEventError(const char* what) noexcept;

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Replaces every handler with this one (the usual window wiring).
    Event& operator=(Handler h) {
        m_handlers.clear();
        if (h)
            m_handlers.push_back(std::move(h));
        return *this;
    }
    void connect(Handler h) {
        if (h)
            m_handlers.push_back(std::move(h));
    }
    void clear() { m_handlers.clear(); }
    bool connected() const { return !m_handlers.empty(); }
    bool running() const { return m_state->running; }

    // Raises the event. Returns false when the raise was queued because the event was already running.
    bool raise(Args... args) {
        if (m_state->running) {
            std::shared_ptr<State> state = m_state;
            auto copy = std::make_tuple(std::decay_t<Args>(args)...);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, state, copy]() mutable {
                    if (!state->alive)
                        return;
                    std::apply([this](auto&... a) { this->raise(a...); }, copy);
                },
                Qt::QueuedConnection);
            return false;
        }
        m_state->running = true;
        struct Reset {
            State* s;
            ~Reset() { s->running = false; }
        } reset{m_state.get()};
        auto handlers = m_handlers; // a handler may rewire the event
        for (auto& h : handlers) {
            try {
                h(args...);
            } catch (const std::exception& e) {
                reportUnhandledEventError(e.what());
            } catch (...) {
                reportUnhandledEventError("unknown error");
            }
        }
        return true;
    }

    ~Event() { m_state->alive = false; }

private:
    struct State {
        bool running = false;
        bool alive = true;
    };
    std::vector<Handler> m_handlers;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace sr::ui
