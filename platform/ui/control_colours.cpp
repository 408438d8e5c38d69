/*
 * Reads and sets colours on a control known only as a QWidget, by finding its concrete kind at run
 * time. Background and text colours go through visit, which tries a list of kinds and hands the
 * typed pointer to a lambda; border colour and value test their few kinds directly. Nothing is
 * stored here, and a null or unmatched control yields false or an empty optional.
 */
#include "platform/ui/control_colours.h"

#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/slider.h"
#include "platform/ui/ss_tab.h"
#include "platform/ui/text_box.h"
#include "platform/ui/uc_scrollbar.h"
#include "platform/ui/up_down.h"
#include "platform/ui/web_browser.h"

namespace sr::ui {
namespace {

// Calls f with the control cast to its own kind; false when it is none of the toolkit's controls.
template <class W, class F> bool visit(W* w, F&& f) {
    // The fold over || stops at the first kind whose cast succeeds, so f runs at most once; the
    // comma with true makes the result independent of what f returns. f is compiled for every
    // listed kind, so a kind added here must offer each colour method the callers use.
    return [&]<class... T>(std::type_identity<T>...) {
        return ((dynamic_cast<std::conditional_t<std::is_const_v<W>, const T*, T*>>(w) &&
                 (f(dynamic_cast<std::conditional_t<std::is_const_v<W>, const T*, T*>>(w)), true)) ||
                ...);
    }(std::type_identity<lvButtons_H>{}, std::type_identity<Form>{}, std::type_identity<Label>{},
           std::type_identity<CheckBox>{}, std::type_identity<OptionButton>{}, std::type_identity<ListBox>{},
           std::type_identity<ComboBox>{}, std::type_identity<PictureBox>{}, std::type_identity<Frame>{},
           std::type_identity<Shape>{}, std::type_identity<Slider>{}, std::type_identity<SSTab>{},
           std::type_identity<TextBox>{}, std::type_identity<ucScrollbar>{}, std::type_identity<UpDown>{},
           std::type_identity<WebBrowser>{});
}

} // namespace

bool setControlBackColor(QWidget* control, OleColor colour) {
    return control && visit(control, [&](auto* c) { c->setBackColor(colour); });
}

bool setControlForeColor(QWidget* control, OleColor colour) {
    return control && visit(control, [&](auto* c) { c->setForeColor(colour); });
}

std::optional<OleColor> controlBackColor(const QWidget* control) {
    std::optional<OleColor> out;
    if (control)
        visit(control, [&](const auto* c) { out = c->BackColor(); });
    return out;
}

std::optional<OleColor> controlForeColor(const QWidget* control) {
    std::optional<OleColor> out;
    if (control)
        visit(control, [&](const auto* c) { out = c->ForeColor(); });
    return out;
}

bool setControlBorderColor(QWidget* control, OleColor colour) {
    if (auto* s = dynamic_cast<Shape*>(control)) {
        s->setBorderColor(colour);
        return true;
    }
    return false;
}

std::optional<OleColor> controlBorderColor(const QWidget* control) {
    if (auto* s = dynamic_cast<const Shape*>(control))
        return s->BorderColor();
    return std::nullopt;
}

// Two of the kinds are mapped to 1 or 0, while a CheckBox hands back its own value unchanged. A
// null control fails each cast and ends as nullopt.
std::optional<int> controlValue(const QWidget* control) {
    if (auto* b = dynamic_cast<const lvButtons_H*>(control))
        return b->Value() ? 1 : 0;
    if (auto* c = dynamic_cast<const CheckBox*>(control))
        return c->Value();
    if (auto* o = dynamic_cast<const OptionButton*>(control))
        return o->Value() ? 1 : 0;
    return std::nullopt;
}

} // namespace sr::ui
