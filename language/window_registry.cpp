#include "language/window_registry.h"

#include <map>
#include <string>

#include "language/language_values.h"

namespace sr::language {

void RegisterLanguageWindow(std::string_view name, WindowGetter getOrLoad) {
    if (!getOrLoad) {
        UnregisterLanguageWindow(name);
        return;
    }
    languageValues().windows[std::string(name)] = std::move(getOrLoad);
}

void UnregisterLanguageWindow(std::string_view name) {
    auto& windows = languageValues().windows;
    if (auto it = windows.find(name); it != windows.end())
        windows.erase(it);
}

bool IsLanguageWindowRegistered(std::string_view name) {
    return languageValues().windows.find(name) != languageValues().windows.end();
}

ui::Form* LanguageWindow(std::string_view name) {
    auto& windows = languageValues().windows;
    auto it = windows.find(name);
    if (it == windows.end())
        return nullptr;
    // A copy: the window's load may register or replace windows while it runs.
    WindowGetter getter = it->second;
    return getter();
}

void RegisterLanguageFill(std::string_view name, std::function<void()> fill) {
    if (fill)
        languageValues().fills[std::string(name)] = std::move(fill);
    else if (auto it = languageValues().fills.find(name); it != languageValues().fills.end())
        languageValues().fills.erase(it);
}

void RunLanguageFill(std::string_view name) {
    auto it = languageValues().fills.find(name);
    if (it == languageValues().fills.end())
        return;
    std::function<void()> fill = it->second; // a copy: the fill may register windows while it runs
    fill();
}

void ClearLanguageWindows() {
    languageValues().windows.clear();
    languageValues().fills.clear();
}

} // namespace sr::language
