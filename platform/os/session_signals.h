#pragma once
// SIGTERM and SIGHUP (a desktop session ending, a shutdown, a closed terminal) delivered as a call on the
// user-interface thread, so that the program can end through its normal exit instead of dying at once.
//
// Thread contract: install from the user-interface thread, which must run a Qt event loop; the handler
// runs there, once per signal received.
#include <functional>

namespace sr::os {

// Catches the two signals from now on, before any event loop exists: one received this early waits for
// the watch below instead of ending the process unsaved. Any thread, before others start.
void CatchSessionEndSignals();
// Delivers the caught signals (those already received included) to `handler`.
void WatchSessionEndSignals(std::function<void(int signal)> handler);

} // namespace sr::os
