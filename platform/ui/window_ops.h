#pragma once
// Window services the layout and the window frame call directly: freezing a window's drawing during a layout
// pass (one window at a time: locking another, or passing null, releases the previous lock), dragging and
// sizing a window by the window manager from a press on the program's own frame, and the top-most state.
// UI thread only.
#include <Qt>

class QWidget;

namespace sr::ui {

// Freezes drawing of `window` (null: release). Returns false when another window is already frozen, as the
// system call refuses a second lock; releasing always succeeds.
bool LockWindowUpdate(QWidget* window);
QWidget* lockedWindow();

// Hands the move or size loop to the window manager (the left button is down on the program's frame).
// Returns false where the platform offers no such loop (the offscreen test platform).
bool startWindowMove(QWidget* window);
bool startWindowResize(QWidget* window, Qt::Edges edges);

// Places `window` with its frame centred over the frame of `owner`.
void centreOver(QWidget& window, const QWidget& owner);

// Sets or clears one of a window's flags. A shown window keeps its place on the screen: its frame changes in
// place. Hidden and shown again, as the toolkit does by itself, it raced the window manager letting go of it,
// and on a busy machine the show could be lost, leaving the program running with no window.
void changeWindowFlag(QWidget* window, Qt::WindowType flag, bool on);

void setTopMost(QWidget* window, bool on);
bool isTopMost(const QWidget* window);
// A window that stays above its owner only (a tool window such as the console): making it top-most raises
// it over its owner and leaves every other window of the desktop above it as before.
void setAboveOwnerOnly(QWidget* window);
bool aboveOwnerOnly(const QWidget* window);

} // namespace sr::ui
