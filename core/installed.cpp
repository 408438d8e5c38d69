/*
 * Ends the program when something needed was not installed, printing its readable type name to
 * stderr before the abort.
 */
#include "core/installed.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace sr {

namespace {

[[noreturn]] void endNaming(const char* what, const char* typeName) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; on failure the raw name is printed.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                std::free);
    std::fprintf(stderr, "no %s%s is installed\n", what, status == 0 ? name.get() : typeName);
    std::abort();
}

} // namespace

void NoInstalledInterface(const char* typeName) {
    endNaming("implementation of ", typeName);
}

void NoInstalledState(const char* typeName) {
    endNaming("state object ", typeName);
}

} // namespace sr
