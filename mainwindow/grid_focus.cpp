#include "mainwindow/grid_focus.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/press_road.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/no_focus.h"
#include "platform/ui/picture_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sr::mainwindow {
namespace {

enum class Group { Grid, Hot, Panel, Elsewhere };

bool shown(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled();
}

std::vector<ui::lvButtons_H*> buttons(const GridState& grid, Group g) {
    std::vector<ui::lvButtons_H*> out;
    const int first = g == Group::Hot ? audio::kHotSlotBase : 0;
    const int end = g == Group::Hot ? audio::kSlotCount : audio::kHotSlotBase;
    for (int slot = first; slot < end; ++slot)
        if (auto* b = GridSlot(grid, slot).b_jingle; shown(b))
            out.push_back(b);
    return out;
}

// The frame of the tab shown below the grid; none in the minimal view.
QWidget* shownTab(const GridState& grid) {
    for (int n = 0; n < 4; ++n)
        if (auto* f = GridControls(grid).fraTab[std::size_t(n)]; f && f->isVisible())
            return f;
    return nullptr;
}

// The tab's controls a user acts on: its captions and outlines are no stops.
std::vector<QWidget*> panelStops(const GridState& grid) {
    QWidget* tab = shownTab(grid);
    std::vector<QWidget*> stops = tab ? ui::ShownTabStops(tab->window(), tab) : std::vector<QWidget*>{};
    std::erase_if(stops, [](const QWidget* w) {
        return dynamic_cast<const ui::Label*>(w) || dynamic_cast<const ui::Shape*>(w);
    });
    return stops;
}

Group groupOf(const GridState& grid, const QWidget* w, int* slot = nullptr) {
    for (int s = 0; w && s < audio::kSlotCount; ++s)
        if (GridSlot(grid, s).b_jingle == w) {
            if (slot)
                *slot = s;
            return s >= audio::kHotSlotBase ? Group::Hot : Group::Grid;
        }
    const QWidget* tab = shownTab(grid);
    return w && tab && tab->isAncestorOf(w) ? Group::Panel : Group::Elsewhere;
}

// Gives the focus to the first (`back`: the last) shown control of `g`; false when it shows none.
bool focusGroup(const GridState& grid, Group g, bool back) {
    QWidget* target = nullptr;
    if (g == Group::Panel) {
        const auto stops = panelStops(grid);
        target = stops.empty() ? nullptr : back ? stops.back() : stops.front();
    } else if (const auto b = buttons(grid, g); !b.empty()) {
        target = b.front();
    }
    if (target)
        target->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return target != nullptr;
}

// Tab within the shown tab's controls; false past its first or last one.
bool stepInPanel(const GridState& grid, const QWidget* from, bool back) {
    const auto stops = panelStops(grid);
    const auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end())
        return false;
    const auto to = back ? (at == stops.begin() ? stops.end() : at - 1) : at + 1;
    if (to == stops.end())
        return false;
    (*to)->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

// The nearest shown button of the same group in the direction of the arrow, by place on the screen.
ui::lvButtons_H* neighbour(const GridState& grid, const ui::lvButtons_H* from, Group g, int dx, int dy) {
    const QPoint c = from->mapToGlobal(from->rect().center());
    ui::lvButtons_H* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (ui::lvButtons_H* b : buttons(grid, g)) {
        const QPoint d = b->mapToGlobal(b->rect().center()) - c;
        const int along = d.x() * dx + d.y() * dy, across = std::abs(d.x() * dy + d.y() * dx);
        if (b == from || along <= 0)
            continue;
        // Straight on first: a button of the next column or row before one beside the way.
        const double score = along + 4.0 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

bool focusKey(config::Settings* settings, const ThemeState* theme, GridState* grid,
              audio::EngineShared* engine, const GridMidi* midi, int code, int shift) {
    const GridState& g = Handed(grid);
    int slot = -1;
    const Group at = groupOf(g, QApplication::focusWidget(), &slot);
    if (code == ui::vbKeyTab) {
        if (shift & (ui::vbCtrlMask | ui::vbAltMask))
            return false;
        const bool back = (shift & ui::vbShiftMask) != 0;
        if (at == Group::Panel && stepInPanel(g, QApplication::focusWidget(), back))
            return true;
        // From the grid to the hot buttons to the shown tab's controls and round; from elsewhere into the
        // grid.
        static constexpr Group kForward[] = {Group::Hot, Group::Panel, Group::Grid, Group::Grid};
        static constexpr Group kBack[] = {Group::Panel, Group::Grid, Group::Hot, Group::Grid};
        Group next = (back ? kBack : kForward)[int(at)];
        for (int tries = 0; tries < 3 && !focusGroup(g, next, back); ++tries)
            next = (back ? kBack : kForward)[int(next)];
        return true;
    }
    // Return presses the focused button or check box of the tab; Space stays the key table's replay.
    if (at == Group::Panel && code == ui::vbKeyReturn && !(shift & (ui::vbCtrlMask | ui::vbAltMask))) {
        QWidget* focused = QApplication::focusWidget();
        if (auto* b = dynamic_cast<ui::lvButtons_H*>(focused)) {
            b->simulateClick();
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(focused)) {
            b->click();
            return true;
        }
        return false;
    }
    if (at != Group::Grid && at != Group::Hot)
        return false;
    auto* focused = GridSlot(g, slot).b_jingle;
    if (code == ui::vbKeyReturn) {
        focused->simulateClick();
        return true;
    }
    if (code == ui::vbKeyApps) {
        b_jingle_MenuKey(
            pressRoad(Handed(settings), Handed(theme), Handed(grid), Handed(engine), Handed(midi)), slot);
        return true;
    }
    const int dx = code == ui::vbKeyRight ? 1 : code == ui::vbKeyLeft ? -1 : 0;
    const int dy = code == ui::vbKeyDown ? 1 : code == ui::vbKeyUp ? -1 : 0;
    if (dx == 0 && dy == 0)
        return false;
    if (ui::lvButtons_H* next = neighbour(g, focused, at, dx, dy))
        next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

bool GridFocusKey(config::Settings& settings, const ThemeState& theme, GridState& grid,
                  audio::EngineShared& engine, const GridMidi& midi, int code, int shift) {
    return focusKey(&settings, &theme, &grid, &engine, &midi, code, shift);
}

bool GridTabKey(GridState* grid, bool back) {
    if (!grid)
        return true; // the window has no grid yet: nothing to walk, the key goes nowhere
    return focusKey(nullptr, nullptr, grid, nullptr, nullptr, ui::vbKeyTab, back ? ui::vbShiftMask : 0);
}

} // namespace sr::mainwindow
