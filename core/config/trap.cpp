#include "core/config/trap.h"

#include "core/error_trap.h"

namespace sr::config {
namespace {
TrapObserver* g_observer = nullptr;
} // namespace

void setTrapObserver(TrapObserver* observer) {
    g_observer = observer;
}

void trapError(const char* site, const std::exception& e) {
    if (g_observer != nullptr)
        g_observer->trapped(site, e);
    ErrorTrap(site); // takes the number and description from the error being handled
}

} // namespace sr::config
