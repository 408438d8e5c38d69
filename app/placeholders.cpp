/*
 * Keeps one program-wide list of names in the order of their first registration; a repeated name
 * changes nothing.
 */
#include "app/placeholders.h"

#include <algorithm>

namespace sr::app {
namespace {
std::vector<std::string>& names() {
    static std::vector<std::string> n;
    return n;
}
} // namespace

void RegisterPlaceholder(const std::string& name) {
    auto& n = names();
    if (std::find(n.begin(), n.end(), name) == n.end())
        n.push_back(name);
}

const std::vector<std::string>& PlaceholderNames() {
    return names();
}

} // namespace sr::app
