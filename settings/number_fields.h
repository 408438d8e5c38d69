#pragma once
// The dialog's small number boxes: select-all on entering, digits only, arrow-key steps, a double-click
// default and a spin control; and the repair Close gives each typed number. A box whose text is not a
// number (pasted, dropped or emptied through its menu) holds no value: a step leaves it alone and its
// option keeps its previous value, without an error report.
//
// Thread contract: the pure rules run on any thread; AttachNumberField on the user-interface thread.
#include <optional>
#include <string>

namespace sr::ui {
class TextBox;
class UpDown;
} // namespace sr::ui

namespace sr::settings {

// The text as a whole number when it is one (optional blanks, optional sign, digits); else nothing.
std::optional<long> NumberValue(const std::string& text);

// The text an arrow key writes: Up +small, Down -small, Right +large, Left -large; nothing for other
// keys and for a text that is no number. No range applies here: the box's change handling has it.
std::optional<std::string> ArrowStep(const std::string& text, int keyCode, int small, int large);

// Close's repair: only the digits kept, the default when empty, then held within min and max.
struct CloseRule {
    const char* defaultText;
    long min, max;
};
std::string RepairNumberText(const std::string& text, const CloseRule& rule);

struct NumberField {
    bool selectAll = true;                      // the whole text selected on entering and clicking
    bool digitsOnly = true;                     // only digits typed; every other key-down cancelled
    int small = 1, large = 10;                  // arrow steps (0: no arrow steps)
    const char* doubleClick = nullptr;          // the text a double click writes
    int spinStep = 1, spinMin = 0, spinMax = 0; // the spin control, when one is given
};

// Gives `box` (and its spin control) the shared behaviour. Every write goes through the box's text, so
// its change handling applies the option.
void AttachNumberField(ui::TextBox& box, ui::UpDown* spin, const NumberField& field);

} // namespace sr::settings
