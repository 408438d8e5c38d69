#pragma once
// Writes language texts into one window's controls and menu entries, found by name (and array index).
// A window that is not there, or a control it does not have (yet), takes nothing; a control that has no
// caption or text to set raises error 438, which ends the LnStrings call like any refused text.
//
// Thread contract: user-interface thread only.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/colour.h"

namespace sr::ui {
class Form;
}
namespace sr::config {
struct Settings;
}

namespace sr::language {

struct LanguageValues;

class TextTargets {
public:
    // `table` holds the lists the blocks fill and the windows they find by name; `settings` are the
    // values a block shows beside its texts (the sample folder, the selected list items, the mixer's rate).
    TextTargets(LanguageValues& table, ui::Form* form, const config::Settings& settings)
        : m_table(table), m_form(form), m_settings(settings) {}

    ui::Form* form() const { return m_form; }
    LanguageValues& table() const { return m_table; }
    const config::Settings& settingValues() const { return m_settings; }
    // The targets of another window, for a text that several windows show.
    TextTargets of(ui::Form* form) const { return TextTargets(m_table, form, m_settings); }

    // The caption (the text of a text box) of control `name`(`index`; -1 a single control).
    void caption(std::string_view name, const std::string& text, int index = -1);
    // What a screen reader calls control `name`(`index`) where its caption alone would not tell it apart.
    void accessibleName(std::string_view name, const std::string& text, int index = -1);
    // The caption of menu entry `name`.
    void menuCaption(std::string_view name, const std::string& text);
    // Refills list or combo box `name` with the items of `listText` split on ",", completed from
    // `builtinList` when the translation has fewer items, then selects `selectIndex` when the list has
    // such an item (another selection is skipped and the list stays unselected).
    void listItems(std::string_view name, std::string_view listText, std::string_view builtinList,
                   int selectIndex);

    // The window's own title: two spaces, then the text.
    void windowTitle(const std::string& text);

    // The current back colour of control `name`; nothing when the window or control is absent.
    std::optional<ui::OleColor> backColor(std::string_view name) const;

private:
    LanguageValues& m_table;
    ui::Form* m_form;
    const config::Settings& m_settings;
};

} // namespace sr::language
