#include "language/window_registry.h"

#include <map>
#include <string>

namespace sr::language {
namespace {

std::map<std::string, WindowGetter, std::less<>>& registry() {
    static std::map<std::string, WindowGetter, std::less<>> windows;
    return windows;
}

std::map<std::string, std::function<void()>, std::less<>>& fills() {
    static std::map<std::string, std::function<void()>, std::less<>> all;
    return all;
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

void RegisterLanguageFill(std::string_view name, std::function<void()> fill) {
    if (fill)
        fills()[std::string(name)] = std::move(fill);
    else if (auto it = fills().find(name); it != fills().end())
        fills().erase(it);
}

void RunLanguageFill(std::string_view name) {
    auto it = fills().find(name);
    if (it == fills().end())
        return;
    std::function<void()> fill = it->second; // a copy: the fill may register windows while it runs
    fill();
}

void ClearLanguageWindows() {
    registry().clear();
    fills().clear();
}

} // namespace sr::language
