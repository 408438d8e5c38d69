#include "language/window_registry.h"

#include <map>
#include <string>

namespace sr::language {
namespace {

std::map<std::string, WindowGetter, std::less<>>& registry() {
    static std::map<std::string, WindowGetter, std::less<>> windows;
    return windows;
}

} // namespace

void RegisterLanguageWindow(std::string_view name, WindowGetter getOrLoad) {
    if (!getOrLoad) {
        UnregisterLanguageWindow(name);
        return;
    }
    registry()[std::string(name)] = std::move(getOrLoad);
}

void UnregisterLanguageWindow(std::string_view name) {
    auto& windows = registry();
    if (auto it = windows.find(name); it != windows.end())
        windows.erase(it);
}

bool IsLanguageWindowRegistered(std::string_view name) {
    return registry().find(name) != registry().end();
}

ui::Form* LanguageWindow(std::string_view name) {
    auto& windows = registry();
    auto it = windows.find(name);
    if (it == windows.end())
        return nullptr;
    // A copy: the window's load may register or replace windows while it runs.
    WindowGetter getter = it->second;
    return getter();
}

void ClearLanguageWindows() {
    registry().clear();
}

} // namespace sr::language
