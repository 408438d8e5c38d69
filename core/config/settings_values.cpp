#include "core/config/settings_values.h"

#include "core/state_owner.h"

namespace sr::config {

namespace {
StateOwner<Settings>& owner() {
    static StateOwner<Settings> o;
    return o;
}
} // namespace

void InstallSettings(Settings* values) {
    owner().install(values);
}
Settings* InstalledSettings() {
    return owner().installed();
}

Settings& settings() {
    return owner().get();
}

} // namespace sr::config
