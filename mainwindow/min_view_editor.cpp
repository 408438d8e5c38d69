/*
 * Lets the user choose which elements the minimal view's strip shows, and their order, with a row
 * of toggles. The toggles' own values and left edges are the working state: a click leads to
 * MVButtons2HideElmts through a timer, a drag to a new order from MVDropOrder, and either result
 * goes into the settings before the main window is redrawn. The marker line Shape1 tells the two
 * apart at release, as it is parked unless a drag stands over a gap that counts.
 */
#include "mainwindow/min_view_editor.h"

#include <QMouseEvent>
#include <QWindow>
#include <cmath>

#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/main_values.h"
#include "mainwindow/min_view_order.h"
#include "mainwindow/minimal_strip.h"
#include "mainwindow/private_fonts.h"
#include "platform/ui/colour.h"
#include "platform/ui/geometry.h"

namespace sr::mainwindow {
namespace {

constexpr double kWidth = 9735, kHeight = 1035;
constexpr ui::OleColor kBack = 0x00E0E0E0;

void redraw() {
    startup::startupHooks().FormDraw("");
}

// Every routine of this window ends silently on an error.
template <class F> void quietly(F&& f) {
    // Steps done before the error stay done. A nested call catches its own error, so its caller
    // carries on: MVButtons2HideElmts still redraws when MVHideElmts2Array fails.
    try {
        f();
    } catch (...) {
    }
}

} // namespace

frmMinViewElmts::frmMinViewElmts(config::Settings& settings, MainValues& values)
    : ui::Form(QStringLiteral("frmMinViewElmts")), m_settings(&settings), m_values(&values) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setCaption(QStringLiteral("Minimal view elements"));
    setBackColor(kBack);
    ui::geometry::move(this, 0, 0, kWidth, kHeight);
    shBorder = add<ui::Shape>(QStringLiteral("shBorder"));
    shBorder->setBorderColor(ui::vbButtonShadow);
    for (std::size_t k = 0; k < kMVBits.size(); ++k) {
        const int bit = kMVBits[k];
        auto* b = add<ui::lvButtons_H>(QStringLiteral("ckMVElmt"), bit);
        b->Move(kMVSlotLefts[k], 120, 750, 795);
        b->setMode(1);
        // Toggles start on because MVHideElmts2Array only switches them off.
        b->setValue(true);
        b->setBackColor(8421631);
        QFont icon(kIconFace);
        icon.setPointSizeF(30);
        b->setFont(icon);
        b->setFontStyle(0);
        b->setCaption(QString::fromLatin1(StripElementGlyph(bit)));
        b->MouseDown = [this, bit](int, int, float, float) { ckMVElmt_MouseDown(bit); };
        b->MouseMove = [this, bit](int, int, float x, float) { ckMVElmt_MouseMove(bit, x); };
        b->MouseUp = [this, bit](int, int, float, float) { ckMVElmt_MouseUp(bit); };
    }
    auto command = [this](const char* name, const char* caption, double left) {
        auto* b = add<ui::lvButtons_H>(QString::fromLatin1(name));
        b->Move(left, 120, 1335, 795);
        b->setCaption(QString::fromLatin1(caption));
        b->setBackColor(kBack);
        QFont f = b->font();
        f.setPointSizeF(13.5);
        b->setFont(f);
        return b;
    };
    btReset = command("btReset", "Reset", 6840);
    btClose = command("btClose", "Close", 8280);
    btReset->Click = [this] { btReset_Click(); };
    btClose->Click = [this] { btClose_Click(); };
    Shape1 = add<ui::Shape>(QStringLiteral("Shape1"));
    Shape1->Move(kMVGapLefts[0], kMVMarkerParked, 15, 735);
    Shape1->setBorderWidth(2);
    Shape1->setBorderColor(ui::vbBlack);
    TimerReleaseButton.Tick = [this] {
        quietly([this] {
            // Disabling the timer first gives one tick for a release; the toggles are thus read
            // 100 ms after MouseUp, not inside it.
            TimerReleaseButton.setEnabled(false);
            MVButtons2HideElmts();
        });
    };
}

void frmMinViewElmts::Form_Load() {
    quietly([this] {
        shBorder->Move(0, 0, ScaleWidth(), ScaleHeight());
        MVHideElmts2Array();
        SetOrder(Handed(m_settings).MVElmtsOrder);
        reachByKeyboard();
    });
}

void frmMinViewElmts::mousePressEvent(QMouseEvent* e) {
    // The window has no title bar: a left press on its background moves it.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    ui::Form::mousePressEvent(e);
}

void frmMinViewElmts::SetOrder(const std::string& order) {
    quietly([&] {
        // The bit at place k of the order goes to slot k; one without a toggle leaves its slot
        // empty. Storing the order is left to the callers that change it.
        const std::vector<int> bits = MVOrderBits(order);
        for (std::size_t k = 0; k < bits.size() && k < kMVSlotLefts.size(); ++k)
            if (auto* b = element(bits[k]))
                b->setLeft(kMVSlotLefts[k]);
    });
}

void frmMinViewElmts::MVHideElmts2Array() {
    quietly([this] {
        const int mask = Handed(m_settings).MVHideElmts;
        // With a mask of 0 the list keeps its earlier contents and no toggle changes, so showing
        // every element again needs the toggles switched on separately, as btReset_Click does.
        if (mask <= 0)
            return;
        std::vector<int>& hidden = Handed(m_values).MVHiddenList;
        hidden = MVHiddenBits(mask);
        for (int bit : hidden)
            if (auto* b = element(bit))
                b->setValue(false);
    });
}

void frmMinViewElmts::MVButtons2HideElmts() {
    quietly([this] {
        int mask = 0;
        for (int bit : kMVBits)
            if (auto* b = element(bit); b && !b->Value())
                mask += bit;
        Handed(m_settings).MVHideElmts = mask;
        MVHideElmts2Array();
        redraw();
    });
}

int frmMinViewElmts::MVElmtPos(int bit) const {
    const auto* b = element(bit);
    return b ? MVSlotOfLeft(b->Left()) : 0;
}

std::string frmMinViewElmts::MVPos2Order() const {
    std::string out;
    for (double left : kMVSlotLefts) {
        int at = 0;
        // A toggle counts only when it stands exactly on a slot. A slot without one gives 0, so
        // the text keeps one entry for each slot.
        for (int bit : kMVBits)
            if (const auto* b = element(bit); b && b->Left() == left)
                at = bit;
        out += (out.empty() ? "" : ",") + std::to_string(at);
    }
    return out;
}

void frmMinViewElmts::ckMVElmt_MouseDown(int bit) {
    quietly([&] {
        DragElmt = bit;
        DragFromPos = MVElmtPos(bit);
        DragLeft = int(std::nearbyint(element(bit)->Left()));
        DragOn = true;
        DropPos = 0;
    });
}

void frmMinViewElmts::ckMVElmt_MouseMove(int bit, float x) {
    quietly([&] {
        if (!DragOn || !MVElmtsEditing || bit != DragElmt)
            return;
        bool wanted = false;
        // Gaps count from 1, so gap 1 uses kMVGapLefts[0]. Away from a gap DropPos keeps its last
        // value, but the marker is parked and the release then does not read it.
        if (const std::optional<int> gap = MVGapAt(MVPointerX(x, DragLeft))) {
            DropPos = *gap;
            Shape1->setLeft(kMVGapLefts[std::size_t(*gap - 1)]);
            wanted = MVMarkerWanted(*gap, DragFromPos);
        }
        // The toggles span 120 to 915, so the marker, 735 high from 150, ends at 885 and stays 30
        // inside them at both ends.
        Shape1->setTop(wanted ? element(1)->Top() + 30 : kMVMarkerParked);
        if (wanted)
            Shape1->raise();
    });
}

void frmMinViewElmts::ckMVElmt_MouseUp(int) {
    quietly([this] {
        DragOn = false;
        // A parked marker means a plain click or a drag released where no drop is wanted; both go
        // on to read the toggles.
        if (Shape1->Top() == kMVMarkerParked) {
            TimerReleaseButton.setEnabled(true);
            return;
        }
        Shape1->setTop(kMVMarkerParked);
        // The order must be read before SetOrder moves the toggles, as it is taken from their
        // positions. An empty result from MVDropOrder leaves row and settings alone.
        CurOrder = MVPos2Order();
        const std::string order = MVDropOrder(CurOrder, DragElmt, DragFromPos, DropPos);
        if (order.empty())
            return;
        SetOrder(order);
        Handed(m_settings).MVElmtsOrder = order;
        redraw();
    });
}

void frmMinViewElmts::btReset_Click() {
    quietly([this] {
        for (int bit : kMVBits)
            if (auto* b = element(bit))
                b->setValue(true);
        // With the toggles on, this stores a mask of 0 and redraws while the old order is still
        // set; the redraw at the end brings in the default order.
        MVButtons2HideElmts();
        Handed(m_settings).MVElmtsOrder = kMVDefaultOrder;
        SetOrder(kMVDefaultOrder);
        redraw();
    });
}

void frmMinViewElmts::btClose_Click() {
    quietly([this] { Hide(); });
}

frmMinViewElmts& MinViewElmts(config::Settings& settings, MainValues& values) {
    frmMinViewElmts& f = ui::form<frmMinViewElmts>(settings, values);
    // The window outlives the call that made it, so its pointers are set again each time;
    // otherwise it would go on writing to the first caller's settings.
    f.hand(settings, values);
    return f;
}

bool MVElementOn(config::Settings& settings, MainValues& values, int bit) {
    // Asking makes the window if there is none yet. A missing toggle counts as off here, while
    // MVButtons2HideElmts does not count it as hidden.
    const auto* b = MinViewElmts(settings, values).element(bit);
    return b && b->Value();
}

int MVWantedMask(config::Settings& settings, MainValues& values) {
    int mask = 0;
    for (int bit : kMVBits)
        if (MVElementOn(settings, values, bit))
            mask += bit;
    return mask;
}

void ShowMinViewEditor(QWidget* owner, config::Settings& settings, MainValues& values, double ownerLeft,
                       double top) {
    quietly([&] {
        frmMinViewElmts& f = MinViewElmts(settings, values);
        // Without an owner the window's own width is used, so it lands at ownerLeft itself. With
        // ownerLeft 1000 and an owner 12000 wide, a width of 9735 gives a left of 2132.5.
        const double ownerWidth = owner ? ui::geometry::width(owner) : f.Width();
        f.Show(ui::vbModeless, owner);
        f.Move(ownerLeft + (ownerWidth - f.Width()) / 2, top);
        SetTopMostWindow(&f, settings.AlwaysOnTop);
        if (startup::ConsoleOpen())
            if (auto* c = startup::consoleWindow())
                SetTopMostWindow(c, 1);
        f.raise();
        f.activateWindow();
        // Set last, so an error in the steps above leaves the flag, and with it dragging, as it
        // was.
        MVElmtsEditing = true;
    });
}

void HideMinViewEditor() {
    // Tested first because MinViewElmts would make the window just to hide it.
    if (ui::formLoaded<frmMinViewElmts>())
        ui::formInstance<frmMinViewElmts>()->Hide();
}

} // namespace sr::mainwindow
