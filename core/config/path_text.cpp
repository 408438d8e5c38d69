/*
 * Tests and trims stored folder texts purely as text, without asking the file system.
 */
#include "core/config/path_text.h"

namespace sr::config {

bool isAbsolutePath(const std::string& path) {
    return (!path.empty() && path.front() == '/') || path.find(":\\") != std::string::npos ||
           path.find("\\\\") != std::string::npos;
}

// "/data//" becomes "/data/", and a lone "/" becomes empty.
std::string withoutTrailingSeparator(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        return path.substr(0, path.size() - 1);
    return path;
}

} // namespace sr::config
