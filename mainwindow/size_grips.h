#pragma once
// The main window moved by a drag on its own background and sized by eight grips along its client edges;
// the window manager runs both loops.
#include <QRect>
#include <Qt>

class QWidget;

namespace sr::mainwindow {

class frmMain;

// What hands a loop to the window manager; the program implements it.
class FrameLoops {
public:
    virtual ~FrameLoops() = default;
    virtual bool startMove(QWidget* window) = 0;
    virtual bool startResize(QWidget* window, Qt::Edges edges) = 0;
};
// The assembly puts it into the main window's values (MainValues::frameLoops); none there ends the
// program naming it.

// The edge or corner a grip sizes; none for an index outside 0 to 7.
Qt::Edges GripEdges(int index);
// A grip's rectangle in twips for a client area of the given size.
QRectF GripRect(int index, double clientWidth, double clientHeight);

// Cursors, sizes and stacking of the grips, and the drag from the window's background and its frames.
void InstallWindowFrame(frmMain& f);
// Puts the grips along the client edges (every size change, start-up included).
void PlaceSizeGrips(frmMain& f);

// A move with the buttons `button` held on the background: only the left button alone starts a drag.
void Form_MouseMove(int button);
// A press on a grip, any button: the grips hide while the size loop is handed over.
void picSizeGrip_MouseDown(int index);

} // namespace sr::mainwindow
