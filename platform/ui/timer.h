#pragma once
// The toolkit timer: Interval in milliseconds and Enabled, raising Tick. An interval of 0 means stopped,
// never a busy loop. Enabling, or changing the interval, starts the count afresh. A tick that comes due while
// the previous tick's handler is still running (it pumped events) is dropped. UI thread only.
#include "platform/ui/event.h"

#include <QObject>
#include <cstdint>

class QTimer;

namespace sr::ui {

class Timer : public QObject {
public:
    explicit Timer(QObject* parent = nullptr, int interval = 0, bool enabled = false);
    ~Timer() override;

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // True while the timer is counting (enabled with a positive interval).
    bool active() const { return m_enabled && m_interval > 0; }

    Event<> Tick;

    // Manual-time scheduling (see ManualTime).
    std::int64_t dueAt() const { return m_due; }
    void fireManual();

private:
    void restart();
    void fire();

    int m_interval = 0;
    bool m_enabled = false;
    QTimer* m_qt = nullptr;
    std::int64_t m_due = 0;
    std::uint64_t m_seq = 0;
    friend class ManualTime;
    friend struct TimerRegistry;
};

} // namespace sr::ui
