/*
 * Lets the main window be moved and sized without a system frame: eight picture boxes along the
 * client edges start a size loop, and a left-button drag on the background or on certain frames
 * starts a move loop. InstallWindowFrame connects the handlers and PlaceSizeGrips lays the grips
 * out from the client size. A grip's index, 0 to 7 clockwise from the top edge, ties together its
 * picture box, its kGrips entry and its GripRect case. The handlers look up the window through
 * MainForm and hand it to its frameLoops link.
 */
#include "mainwindow/size_grips.h"

#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_values.h"

#include <QMouseEvent>

namespace sr::mainwindow {
namespace {

// In twips: the strips are 120 thick and the corner squares 480 wide, so each corner overlaps the
// ends of two strips.
constexpr double kEdge = 120, kCorner = 480;

struct Grip {
    Qt::Edges edges;
    Qt::CursorShape cursor;
};
const Grip kGrips[8] = {
    {Qt::TopEdge, Qt::SizeVerCursor},    {Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {Qt::RightEdge, Qt::SizeHorCursor},  {Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
    {Qt::BottomEdge, Qt::SizeVerCursor}, {Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    {Qt::LeftEdge, Qt::SizeHorCursor},   {Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
};

// The window's background: a move there with the left button drags the window.
class BackgroundDrag : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseMove && o == parent()) {
            const auto* m = static_cast<QMouseEvent*>(e);
            // The mask drops further mouse buttons, and left and right held together give 3, which
            // Form_MouseMove turns away because it wants exactly 1.
            Form_MouseMove(int(m->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)));
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

Qt::Edges GripEdges(int index) {
    return index >= 0 && index < 8 ? kGrips[index].edges : Qt::Edges();
}

// For a client area of 9000 by 6000, index 3 gives the square at 8520, 5520 with sides of 480.
QRectF GripRect(int index, double cw, double ch) {
    switch (index) {
    case 0:
        return {0, 0, cw, kEdge};
    case 1:
        return {cw - kCorner, 0, kCorner, kCorner};
    case 2:
        return {cw - kEdge, 0, kEdge, ch};
    case 3:
        return {cw - kCorner, ch - kCorner, kCorner, kCorner};
    case 4:
        return {0, ch - kEdge, cw, kEdge};
    case 5:
        return {0, ch - kCorner, kCorner, kCorner};
    case 6:
        return {0, 0, kEdge, ch};
    case 7:
        return {0, 0, kCorner, kCorner};
    default:
        return {};
    }
}

void InstallWindowFrame(frmMain& f) {
    for (int i = 0; i < 8; ++i) {
        ui::PictureBox* g = f.fixed.picSizeGrip[std::size_t(i)];
        if (!g)
            continue;
        g->setCursor(kGrips[i].cursor);
        g->setAccessibleName(QStringLiteral("size grip %1").arg(i));
        g->MouseDown.connect([i](int, int, float, float) { picSizeGrip_MouseDown(i); });
        g->show();
    }
    // Below every other control, the corners above the edges.
    for (int i = 1; i < 8; ++i)
        if (auto* g = f.fixed.picSizeGrip[std::size_t(i)])
            g->lower();
    // lower() sends a control to the very bottom, so this second pass leaves the strips under the
    // corner squares; otherwise a press on a corner's outer rim would size one side only.
    for (int i : {0, 2, 4, 6})
        if (auto* g = f.fixed.picSizeGrip[std::size_t(i)])
            g->lower();
    PlaceSizeGrips(f);
    // The form is the filter's parent: it deletes the filter, and the filter compares against it.
    f.installEventFilter(new BackgroundDrag(&f));
    const MainControls& c = f.fixed;
    for (auto* p : {c.fraHotJingles, c.fraJingles, c.fraPanel, c.fraTabMin, c.fraVu})
        if (p)
            p->MouseMove.connect([](int button, int, float, float) { Form_MouseMove(button); });
    for (auto* p : c.fraTab)
        if (p)
            p->MouseMove.connect([](int button, int, float, float) { Form_MouseMove(button); });
}

void PlaceSizeGrips(frmMain& f) {
    Trap("frmMain.Form_Resize", [&] {
        const double cw = f.ScaleWidth(), ch = f.ScaleHeight();
        for (int i = 0; i < 8; ++i)
            if (auto* g = f.fixed.picSizeGrip[std::size_t(i)]) {
                const QRectF r = GripRect(i, cw, ch);
                g->Move(r.left(), r.top(), r.width(), r.height());
            }
    });
}

void Form_MouseMove(int button) {
    if (button != 1)
        return;
    try {
        frmMain& f = MainForm();
        Installed(f.values().frameLoops).startMove(&f);
    } catch (...) {
    }
}

// The index goes through GripEdges, so one outside 0 to 7 hands over no edges.
void picSizeGrip_MouseDown(int index) {
    Trap("frmMainpicSizeGrip_MouseDown", [&] {
        frmMain& f = MainForm();
        for (int i = 0; i < 8; ++i)
            if (auto* g = f.fixed.picSizeGrip[std::size_t(i)])
                g->hide();
        Installed(f.values().frameLoops).startResize(&f, GripEdges(index));
        for (int i = 0; i < 8; ++i)
            if (auto* g = f.fixed.picSizeGrip[std::size_t(i)])
                g->show();
    });
}

} // namespace sr::mainwindow
