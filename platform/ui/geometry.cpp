/*
 * Reads and writes widget position and size in twips on top of Qt's whole-pixel geometry. A setter
 * reads the current rectangle, changes its own part and writes the whole rectangle back; the write
 * leaves both the twips and the pixels they gave on the widget as a dynamic property. A later read
 * uses a stored twips value only while the pixel value beside it still matches the widget, so a
 * move made elsewhere shows up without any notification.
 */
#include "platform/ui/geometry.h"

#include "platform/ui/control.h"
#include "platform/ui/twips.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

namespace sr::ui::geometry {

namespace {

// What was last written in twips, and the pixel rectangle it produced.
struct TwipsRect {
    double l = 0, t = 0, w = 0, h = 0;
    QRect pixels;
};

constexpr const char* kProp = "_sr_twips";
constexpr const char* kFixedSize = "_sr_fixedSize";

bool stored(const QWidget* w, TwipsRect& out) {
    const QVariant v = w->property(kProp);
    if (!v.isValid())
        return false;
    const QList<QVariant> l = v.toList();
    // The order and count must match the list that apply() writes; anything else is treated as
    // nothing stored.
    if (l.size() != 5)
        return false;
    out.l = l[0].toDouble();
    out.t = l[1].toDouble();
    out.w = l[2].toDouble();
    out.h = l[3].toDouble();
    out.pixels = l[4].toRect();
    return true;
}

// A window is measured from the outside (frame included), a control by its place in its container.
QRect outer(const QWidget* w) {
    return w->isWindow() ? w->frameGeometry() : w->geometry();
}

TwipsRect current(const QWidget* w) {
    const double tpp = TwipsPerPixel();
    const QRect g = outer(w);
    TwipsRect r;
    TwipsRect s;
    const bool have = stored(w, s);
    // Each of the four values is checked on its own. If the user drags only the right edge, the
    // width is converted afresh from pixels while left, top and height keep their exact twips.
    r.l = (have && s.pixels.x() == g.x()) ? s.l : pixelsToTwips(g.x(), tpp);
    r.t = (have && s.pixels.y() == g.y()) ? s.t : pixelsToTwips(g.y(), tpp);
    r.w = (have && s.pixels.width() == g.width()) ? s.w : pixelsToTwips(g.width(), tpp);
    r.h = (have && s.pixels.height() == g.height()) ? s.h : pixelsToTwips(g.height(), tpp);
    return r;
}

void apply(QWidget* w, const TwipsRect& r) {
    notePaintChange();
    const double tpp = TwipsPerPixel();
    const int x = twipsToPixels(r.l, tpp);
    const int y = twipsToPixels(r.t, tpp);
    const int pw = std::max(0, twipsToPixels(r.w, tpp));
    const int ph = std::max(0, twipsToPixels(r.h, tpp));
    if (w->isWindow()) {
        // move() takes the outer position but resize() takes the client size, so the frame is
        // subtracted first: an outer width of 300 with 16 pixels of frame gives a client width of
        // 284.
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        w->move(x, y);
        const QSize client(std::max(0, pw - frame.width()), std::max(0, ph - frame.height()));
        // A fixed size sets both the minimum and the maximum, so a plain resize() would be held to
        // the old size.
        if (w->property(kFixedSize).toBool())
            w->setFixedSize(client);
        else
            w->resize(client);
    } else {
        w->setGeometry(x, y, pw, ph);
    }
    // These are the pixels asked for. If a minimum size or the window manager gave something else,
    // the next read finds a mismatch and converts the real value.
    w->setProperty(kProp, QList<QVariant>{r.l, r.t, r.w, r.h, QRect(x, y, pw, ph)});
}

} // namespace

double left(const QWidget* w) {
    return current(w).l;
}
double top(const QWidget* w) {
    return current(w).t;
}
double width(const QWidget* w) {
    return current(w).w;
}
double height(const QWidget* w) {
    return current(w).h;
}

void setLeft(QWidget* w, double v) {
    TwipsRect r = current(w);
    r.l = v;
    apply(w, r);
}
void setTop(QWidget* w, double v) {
    TwipsRect r = current(w);
    r.t = v;
    apply(w, r);
}
void setWidth(QWidget* w, double v) {
    TwipsRect r = current(w);
    r.w = std::max(0.0, v);
    apply(w, r);
}
void setHeight(QWidget* w, double v) {
    TwipsRect r = current(w);
    r.h = std::max(0.0, v);
    apply(w, r);
}

void move(QWidget* w, double l, double t, double wd, double ht) {
    TwipsRect r = current(w);
    r.l = l;
    r.t = t;
    if (wd >= 0)
        r.w = wd;
    if (ht >= 0)
        r.h = ht;
    apply(w, r);
}

void keepFixedSize(QWidget* window) {
    window->setProperty(kFixedSize, true);
    window->setFixedSize(window->size());
}

double scaleWidth(const QWidget* w) {
    return pixelsToTwips(w->contentsRect().width());
}
double scaleHeight(const QWidget* w) {
    return pixelsToTwips(w->contentsRect().height());
}

void setContainer(QWidget* w, QWidget* container) {
    if (w->parentWidget() == container)
        return;
    // isHidden() rather than !isVisible(): a control on a form that is not shown yet is invisible
    // but not hidden, and must be shown again after the move.
    const bool hidden = w->isHidden();
    // Read before setParent(), which moves the widget to the origin of its new parent.
    const TwipsRect r = current(w);
    const QWidget* windowBefore = w->window();
    w->setParent(container);
    if (w->window() != windowBefore)
        bumpControlTreeGeneration(); // it now belongs to another window's controls

    apply(w, r);
    if (!hidden)
        w->show();
}

} // namespace sr::ui::geometry
