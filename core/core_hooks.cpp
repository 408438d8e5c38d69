#include "core/core_hooks.h"

#include "core/error_trap_state.h"

namespace sr {
namespace {

// What core reads before the program installs its implementation.
class Defaults final : public CoreHooks {
public:
    bool errorLogOn() override { return false; }
    bool alwaysOnTop() override { return false; }
    bool autoSave() override { return false; }
    bool minimalView() override { return false; }
    std::string language() override { return "English"; }
    std::string durationPrefix() override { return {}; }
    std::string durationSuffix() override { return {}; }
    std::string versionSuffix() override { return {}; }
    std::string siteUrl() override { return {}; }
    int lastAudioErrorCode() override { return 0; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

} // namespace

CoreHooks& coreHooks() {
    static Defaults defaults;
    CoreHooks* hooks = errorTrapState().hooks;
    return hooks != nullptr ? *hooks : defaults;
}

bool ErrorLogOn() {
    return coreHooks().errorLogOn();
}
bool AlwaysOnTopOn() {
    return coreHooks().alwaysOnTop();
}
std::string LanguageName() {
    return coreHooks().language();
}
QDateTime Now() {
    return coreHooks().now();
}

} // namespace sr
