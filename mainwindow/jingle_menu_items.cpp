#include "mainwindow/jingle_menu_items.h"

#include "mainwindow/grid_state.h"
#include "platform/ui/form.h"

namespace sr::mainwindow {
namespace {

// The items ride on the form as a child, so they go with it and each form (tests make their own) has its own.
class MenuHolder : public QObject {
public:
    explicit MenuHolder(QObject* parent) : QObject(parent) {}
    JingleMenuItems items;
};

MenuHolder* holderOf(const QObject& form) {
    for (QObject* c : form.children())
        if (auto* h = dynamic_cast<MenuHolder*>(c))
            return h;
    return nullptr;
}

} // namespace

JingleMenuItems& JingleMenuOf(ui::Form& form) {
    MenuHolder* h = holderOf(form);
    return (h ? h : new MenuHolder(&form))->items;
}

const JingleMenuItems* GridJingleMenu(const GridState& grid) {
    const ui::Form* f = GridForm(grid);
    const MenuHolder* h = f ? holderOf(*f) : nullptr;
    return h && h->items.mnuSR ? &h->items : nullptr;
}

} // namespace sr::mainwindow
