/*
 * Writes and reads the text of a control by casting a plain QWidget to each supported kind in turn
 * and calling that kind's caption or text method. The first cast that succeeds decides, and a null
 * pointer fails them all, so it counts as a control without text.
 */
#include "platform/ui/control_text.h"

#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"

namespace sr::ui {

bool setControlCaption(QWidget* c, const QString& text) {
    if (auto* b = dynamic_cast<lvButtons_H*>(c))
        b->setCaption(text);
    else if (auto* l = dynamic_cast<Label*>(c))
        l->setCaption(text);
    else if (auto* k = dynamic_cast<CheckBox*>(c))
        k->setCaption(text);
    else if (auto* o = dynamic_cast<OptionButton*>(c))
        o->setCaption(text);
    else if (auto* f = dynamic_cast<Frame*>(c))
        f->setCaption(text);
    else if (auto* w = dynamic_cast<Form*>(c))
        w->setCaption(text);
    else if (auto* t = dynamic_cast<TextBox*>(c))
        t->setText(text);
    else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
        // A combo box of style 2 is left untouched and reported as false, although controlCaption
        // still reads its text.
        if (cb->Style() == 2)
            return false;
        cb->setText(text);
    } else
        return false;
    return true;
}

QString controlCaption(const QWidget* c, bool* has) {
    // Set ahead of the casts, so each early return leaves it true and only the fall-through at the
    // end clears it. This tells an empty caption from no caption.
    if (has)
        *has = true;
    if (auto* b = dynamic_cast<const lvButtons_H*>(c))
        return b->Caption();
    if (auto* l = dynamic_cast<const Label*>(c))
        return l->Caption();
    if (auto* k = dynamic_cast<const CheckBox*>(c))
        return k->Caption();
    if (auto* o = dynamic_cast<const OptionButton*>(c))
        return o->Caption();
    if (auto* f = dynamic_cast<const Frame*>(c))
        return f->Caption();
    if (auto* w = dynamic_cast<const Form*>(c))
        return w->Caption();
    if (auto* t = dynamic_cast<const TextBox*>(c))
        return t->Text();
    if (auto* cb = dynamic_cast<const ComboBox*>(c))
        return cb->Text();
    if (has)
        *has = false;
    return QString();
}

} // namespace sr::ui
