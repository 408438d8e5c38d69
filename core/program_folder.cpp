/*
 * Works out the executable's folder once, on first use, and keeps it in one string that
 * SetProgramFolder can replace and the other functions read.
 */
#include "core/program_folder.h"

#include <climits>
#include <unistd.h>

namespace sr {
namespace {

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink adds no terminating zero, so the length comes from its result.
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.find_last_of('/');
    // A program directly under "/" keeps the root.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string& storedFolder() {
    static std::string folder = ExecutableFolder();
    return folder;
}

} // namespace

const std::string& programFolder() {
    return storedFolder();
}

void SetProgramFolder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    storedFolder() = std::move(folder);
}

std::string InProgramFolder(const std::string& name) {
    return programFolder() + "/" + name;
}

} // namespace sr
