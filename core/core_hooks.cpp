#include "core/core_hooks.h"

#include "core/unbound.h"

namespace sr {

CoreHooks& Hooks() {
    static CoreHooks hooks = [] {
        CoreHooks h;
        h.errorLogOn = [] { return false; };
        h.alwaysOnTop = [] { return false; };
        h.autoSave = [] { return false; };
        h.minimalView = [] { return false; };
        h.language = [] { return std::string("English"); };
        h.durationPrefix = [] { return std::string(); };
        h.durationSuffix = [] { return std::string(); };
        h.versionSuffix = [] { return std::string(); };
        h.siteUrl = [] { return std::string(); };
        SetUnbound(h.lastAudioErrorCode);
        h.now = [] { return QDateTime::currentDateTime(); };
        return h;
    }();
    return hooks;
}

bool ErrorLogOn() {
    return Hooks().errorLogOn ? Hooks().errorLogOn() : false;
}
bool AlwaysOnTopOn() {
    return Hooks().alwaysOnTop ? Hooks().alwaysOnTop() : false;
}
std::string LanguageName() {
    return Hooks().language ? Hooks().language() : std::string();
}
QDateTime Now() {
    return Hooks().now ? Hooks().now() : QDateTime::currentDateTime();
}

} // namespace sr
