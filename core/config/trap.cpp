#include "core/config/trap.h"

#include "core/error_trap.h"

namespace sr::config {
namespace {
TrapObserver& observer() {
    static TrapObserver o;
    return o;
}
} // namespace

void setTrapObserver(TrapObserver o) {
    observer() = std::move(o);
}

void trapError(const char* site, const std::exception& e) {
    if (observer())
        observer()(site, e);
    ErrorTrap(site); // takes the number and description from the error being handled
}

} // namespace sr::config
