#include "core/config/trap.h"

#include <cstdio>

#include "core/vb_error.h"

namespace sr::config {
namespace {
TrapObserver& observer() {
    static TrapObserver o;
    return o;
}
} // namespace

void setTrapObserver(TrapObserver o) { observer() = std::move(o); }

void trapError(const char* site, const std::exception& e) {
    if (observer())
        observer()(site, e);
    const auto* vb = dynamic_cast<const VbError*>(&e);
    std::fprintf(stderr, "%s: error %d: %s\n", site, vb ? vb->number() : 0, e.what());
}

} // namespace sr::config
