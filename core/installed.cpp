#include "core/installed.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace sr {

void NoInstalledInterface(const char* typeName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                std::free);
    std::fprintf(stderr, "no implementation of %s is installed\n", status == 0 ? name.get() : typeName);
    std::abort();
}

} // namespace sr
