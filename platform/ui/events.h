#pragma once
// The event pump. DoEvents runs every event that is waiting (input, paints, posted calls, real timers) and
// returns; it never waits. Under manual time it fires no timer: only ManualTime::advance() does.
// UI thread only.
namespace sr::ui {

int DoEvents();

} // namespace sr::ui
