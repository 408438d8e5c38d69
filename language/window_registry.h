#pragma once
// The windows whose texts LnStrings writes, by name. The language table does not link the windows: each
// registers a function that returns it, creating and loading it when it does not exist yet (its load step
// runs first, as on any first use). A name without a registration simply has no window to fill. The
// registrations are kept in the LanguageValues each call is handed (language/language_values.h).
//
// Thread contract: user-interface thread only.
#include <array>
#include <functional>
#include <string_view>

namespace sr::ui {
class Form;
}

namespace sr::language {

struct LanguageValues;

// The eleven windows of the language table, in the order their blocks run.
inline constexpr std::array<std::string_view, 11> kLanguageWindows = {
    "frmColPick",    "frmFX",      "frmMain", "frmMIDI",      "frmMixer",     "frmRenameFile",
    "frmSearchJing", "frmSelFile", "frmSett", "frmShortcuts", "frmUpdateNews"};

using WindowGetter = std::function<ui::Form*()>;

// Registers (or replaces, or with an empty getter removes) the window of `name`. Names are exact and
// case-sensitive, as LnStrings compares them.
void RegisterLanguageWindow(LanguageValues& table, std::string_view name, WindowGetter getOrLoad);
void UnregisterLanguageWindow(LanguageValues& table, std::string_view name);
bool IsLanguageWindowRegistered(const LanguageValues& table, std::string_view name);

// The window of `name`, created and loaded when needed; nullptr when none is registered (or the getter
// gives none). Errors of the getter (a failing load) are raised to the caller.
ui::Form* LanguageWindow(const LanguageValues& table, std::string_view name);

// A window that is not a Form fills its own texts: LnStrings runs the registered fill in that window's
// turn (an empty fill removes it). Errors of the fill are raised to the caller.
void RegisterLanguageFill(LanguageValues& table, std::string_view name, std::function<void()> fill);
void RunLanguageFill(const LanguageValues& table, std::string_view name);

// Removes every registration (tests).
void ClearLanguageWindows(LanguageValues& table);

} // namespace sr::language
