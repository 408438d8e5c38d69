#include "core/config/trap.h"

#include "core/error_trap.h"

namespace sr::config {

void trapError(const char* site, const std::exception&) {
    ErrorTrap(site); // takes the number and description from the error being handled
}

} // namespace sr::config
