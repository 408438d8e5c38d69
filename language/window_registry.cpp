/*
 * Keeps two maps from a name to a function inside the LanguageValues the caller hands in: one
 * function returns a window, the other fills texts. Registering an empty function takes the name
 * out, so lookups find either a callable function or no entry.
 */
#include "language/window_registry.h"

#include <map>
#include <string>

#include "language/language_values.h"

namespace sr::language {

void RegisterLanguageWindow(LanguageValues& table, std::string_view name, WindowGetter getOrLoad) {
    // Calling an empty std::function throws std::bad_function_call, so an empty getter is handled
    // as a removal and LanguageWindow then answers nullptr for the name.
    if (!getOrLoad) {
        UnregisterLanguageWindow(table, name);
        return;
    }
    table.windows[std::string(name)] = std::move(getOrLoad);
}

void UnregisterLanguageWindow(LanguageValues& table, std::string_view name) {
    auto& windows = table.windows;
    // Removing a name that was not registered changes nothing.
    if (auto it = windows.find(name); it != windows.end())
        windows.erase(it);
}

bool IsLanguageWindowRegistered(const LanguageValues& table, std::string_view name) {
    return table.windows.find(name) != table.windows.end();
}

ui::Form* LanguageWindow(const LanguageValues& table, std::string_view name) {
    const auto& windows = table.windows;
    auto it = windows.find(name);
    if (it == windows.end())
        return nullptr;
    // A copy: the window's load may register or replace windows while it runs.
    WindowGetter getter = it->second;
    return getter();
}

void RegisterLanguageFill(LanguageValues& table, std::string_view name, std::function<void()> fill) {
    if (fill)
        table.fills[std::string(name)] = std::move(fill);
    else if (auto it = table.fills.find(name); it != table.fills.end())
        table.fills.erase(it);
}

// A name without a fill is passed over silently, so the caller needs no check first.
void RunLanguageFill(const LanguageValues& table, std::string_view name) {
    auto it = table.fills.find(name);
    if (it == table.fills.end())
        return;
    std::function<void()> fill = it->second; // a copy: the fill may register windows while it runs
    fill();
}

void ClearLanguageWindows(LanguageValues& table) {
    table.windows.clear();
    table.fills.clear();
}

} // namespace sr::language
