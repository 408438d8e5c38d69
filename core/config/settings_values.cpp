#include "core/config/settings_values.h"

namespace sr::config {

Settings& settings() {
    static Settings s;
    return s;
}

} // namespace sr::config
