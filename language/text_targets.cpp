/*
 * Finds controls of one form by name and index and sets their texts, list items or spoken names. A
 * missing form or control is passed over silently, so one block of texts can be run against
 * windows that are not open. A control of the wrong kind is treated differently: caption and
 * listItems throw a VbError, which stops the caller's remaining writes.
 */
#include "language/text_targets.h"

#include "platform/ui/accessibility.h"

#include "language/language_values.h"
#include "platform/error/vb_error.h"
#include "platform/ui/check_box.h"
#include "platform/ui/control_text.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::language {
namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString toQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

constexpr int kNotSupported = 438;

// Empty when the widget is not a T, which lets backColor try one type after another.
template <class T> std::optional<ui::OleColor> backOf(QWidget* w) {
    if (auto* c = dynamic_cast<T*>(w))
        return c->BackColor();
    return std::nullopt;
}

} // namespace

void TextTargets::caption(std::string_view name, const std::string& text, int index) {
    if (!m_form)
        return;
    QWidget* control = m_form->control(toQ(name), index);
    if (!control)
        return;
    // The message names the control as the caller gave it, with the index only for array elements:
    // "lblCol" with index 3 ends in "lblCol(3).Caption".
    if (!ui::setControlCaption(control, QString::fromStdString(text)))
        throw VbError(kNotSupported, "Object doesn't support this property or method: " + std::string(name) +
                                         (index >= 0 ? "(" + std::to_string(index) + ")" : std::string()) +
                                         ".Caption");
}

void TextTargets::accessibleName(std::string_view name, const std::string& text, int index) {
    // Unlike caption, there is no error path here: a missing form or control simply leaves the
    // name unset.
    if (QWidget* control = m_form ? m_form->control(toQ(name), index) : nullptr)
        ui::setSpokenName(control, QString::fromStdString(text));
}

void TextTargets::menuCaption(std::string_view name, const std::string& text) {
    if (!m_form)
        return;
    if (ui::MenuItem* item = m_form->menu(toQ(name)))
        item->setCaption(QString::fromStdString(text));
}

void TextTargets::listItems(std::string_view name, std::string_view listText, std::string_view builtinList,
                            int selectIndex) {
    if (!m_form)
        return;
    QWidget* control = m_form->control(toQ(name));
    if (!control)
        return;
    // The items are copied into strings before the list is cleared, so the fill no longer depends
    // on the caller's views.
    const std::vector<std::string> items = ListItemsAtLeast(listText, builtinList);
    // A generic lambda, since the list box and the combo box are handled as separate types but
    // take the same calls.
    auto fill = [&](auto* list) {
        list->Clear();
        for (const std::string& item : items)
            list->AddItem(QString::fromStdString(item));
        // Checked after filling, against the real number of entries: with three items, 2 selects
        // the last, while 3 or -1 selects nothing.
        if (selectIndex >= 0 && selectIndex < list->ListCount())
            list->setListIndex(selectIndex);
    };
    if (auto* l = dynamic_cast<ui::ListBox*>(control))
        fill(l);
    else if (auto* c = dynamic_cast<ui::ComboBox*>(control))
        fill(c);
    else
        throw VbError(kNotSupported,
                      "Object doesn't support this property or method: " + std::string(name) + ".AddItem");
}

void TextTargets::windowTitle(const std::string& text) {
    if (m_form)
        m_form->setCaption(QString::fromStdString("  " + text));
}

std::optional<ui::OleColor> TextTargets::backColor(std::string_view name) const {
    if (!m_form)
        return std::nullopt;
    QWidget* w = m_form->control(toQ(name));
    if (!w)
        return std::nullopt;
    // The control types are tried in turn and the first match supplies the colour. A control of
    // none of these four types gives an empty result, the same as a missing one.
    if (auto c = backOf<ui::lvButtons_H>(w))
        return c;
    if (auto c = backOf<ui::CheckBox>(w))
        return c;
    if (auto c = backOf<ui::Label>(w))
        return c;
    if (auto c = backOf<ui::PictureBox>(w))
        return c;
    return std::nullopt;
}

} // namespace sr::language
