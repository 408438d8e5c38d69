#pragma once
// The event pump. DoEvents runs every event that is waiting (input, paints, posted calls, real timers) and
// returns; it never waits. Under manual time it fires no timer: only ManualTime::advance() does.
// UI thread only.
#include <QString>
#include <functional>

namespace sr::ui {

int DoEvents();

// Where errors that escaped an event handler go (the start-up wires the program's error handler in);
// without one they are written to the log with qWarning.
void setUnhandledEventErrorHandler(std::function<void(const QString& what)> handler);

} // namespace sr::ui
