/*
 * Turns typed text into whole numbers and gives small number boxes their keyboard, mouse and spin
 * behaviour. NumberValue is the strict reading that ArrowStep relies on, while RepairNumberText
 * salvages whatever digits a text holds and forces them into a range. AttachNumberField connects
 * these rules to a box: a key-down may write a stepped number as new text before the key itself is
 * filtered.
 */
#include "settings/number_fields.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/text_utils.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_box.h"
#include "platform/ui/up_down.h"

namespace sr::settings {

// Only spaces are trimmed, and what remains must be digits after at most one sign: " -12 " gives
// -12, while "1.5" and "1 2" give nothing.
std::optional<long> NumberValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ')
        --end;
    std::size_t d = i;
    if (d < end && (text[d] == '-' || text[d] == '+'))
        ++d;
    // True for empty text, for blanks alone and for a sign without digits.
    if (d == end)
        return std::nullopt;
    for (std::size_t k = d; k < end; ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            return std::nullopt;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    const long v = std::strtol(text.substr(i, end - i).c_str(), nullptr, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return v;
}

std::optional<std::string> ArrowStep(const std::string& text, int keyCode, int small, int large) {
    long step = 0;
    switch (keyCode) {
    case ui::vbKeyUp:
        step = small;
        break;
    case ui::vbKeyDown:
        step = -small;
        break;
    case ui::vbKeyRight:
        step = large;
        break;
    case ui::vbKeyLeft:
        step = -large;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<long> v = NumberValue(text);
    if (!v)
        return std::nullopt;
    return std::to_string(*v + step);
}

// With min 1 and max 100, "007" gives "7", "0" gives "1" and "2500" gives "100". The default text
// is returned as it is, without a range check.
std::string RepairNumberText(const std::string& text, const CloseRule& rule) {
    std::string digits = ReturnNumbers(text);
    if (digits.empty())
        return rule.defaultText;
    // Leading zeros and overlong digit runs still compare as numbers.
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    // The length is tested first so that stol never sees more than nine digits, which fit even a
    // 32-bit long.
    if (digits.size() > 9 || std::stol(digits) > rule.max)
        return std::to_string(rule.max);
    if (std::stol(digits) < rule.min)
        return std::to_string(rule.min);
    return digits;
}

// The handlers keep a pointer to the box but copies of the field's values, so the NumberField may
// be a temporary.
void AttachNumberField(ui::TextBox& box, ui::UpDown* spin, const NumberField& field) {
    ui::TextBox* b = &box;
    if (field.selectAll) {
        auto selectAll = [b] {
            b->setSelStart(0);
            b->setSelLength(int(b->Text().size()));
        };
        b->GotFocus.connect(selectAll);
        b->Click.connect(selectAll);
    }
    if (field.digitsOnly) {
        b->KeyPress.connect([](int& ascii) {
            if (!(ascii >= '0' && ascii <= '9'))
                ascii = 0;
        });
        const int small = field.small, large = field.large;
        // The step runs before the filter, since an arrow key is no digit and is then cancelled. A
        // small step of 0 switches off the large one too.
        b->KeyDown.connect([b, small, large](int& keyCode, int) {
            if (small != 0)
                if (auto next = ArrowStep(b->Text().toStdString(), keyCode, small, large))
                    b->setText(QString::fromStdString(*next));
            if (!(keyCode >= '0' && keyCode <= '9'))
                keyCode = 0;
        });
        b->KeyUp.connect([](int& keyCode, int) {
            if (!(keyCode >= '0' && keyCode <= '9'))
                keyCode = 0;
        });
    }
    if (field.doubleClick) {
        const QString text = QString::fromLatin1(field.doubleClick);
        b->DblClick.connect([b, text] { b->setText(text); });
    }
    if (spin) {
        spin->setIncrement(field.spinStep);
        spin->setMin(field.spinMin);
        spin->setMax(field.spinMax);
        spin->setBuddyControl(b);
    }
}

} // namespace sr::settings
