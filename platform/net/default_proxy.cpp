/*
 * Builds the proxy configuration from environment variables. The lookup is passed in, so the same
 * parsing runs on the process environment or on any substitute. Proxy and bypass list are filled
 * independently, and each stays unset when its variables yield nothing.
 */
#include "platform/net/default_proxy.h"

#include <cstdlib>
#include <sstream>

namespace sr::net {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// An empty variable counts as unset and lets the second name be tried; a null second name means
// there is no fallback.
std::string value(const std::function<const char*(const char*)>& getenv, const char* a, const char* b) {
    const char* v = getenv(a);
    if ((!v || !*v) && b)
        v = getenv(b);
    return v ? trim(v) : std::string();
}

} // namespace

DefaultProxyConfig ProxyConfigFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    DefaultProxyConfig config;
    const std::string https = value(getenv, "https_proxy", "HTTPS_PROXY");
    const std::string http = value(getenv, "http_proxy", nullptr);
    std::string list;
    if (!http.empty())
        list = "http=" + http;
    // The separator is added only after an http entry, so https alone gives "https=URL" without a
    // leading ";".
    if (!https.empty())
        list += (list.empty() ? "" : ";") + std::string("https=") + https;
    // Without any proxy the access type keeps its default, kProxyAccessNoProxy.
    if (!list.empty()) {
        config.accessType = kProxyAccessNamedProxy;
        config.proxy = list;
    }
    const char* noProxy = getenv("no_proxy");
    if (!noProxy || !*noProxy)
        noProxy = getenv("NO_PROXY");
    if (noProxy && *noProxy) {
        // "example.com" and ".example.com" both mean the domain and every host below it; a pattern
        // "*.example.com" matches both, since the host is also tried with a leading dot.
        std::string patterns;
        std::stringstream in(noProxy);
        std::string entry;
        while (std::getline(in, entry, ',')) {
            entry = trim(entry);
            if (entry.empty() || entry.find('/') != std::string::npos) // address ranges have no pattern form
                continue;
            // A lone "*" stays as it is and so matches every host.
            std::string pattern = entry == "*" ? entry : entry[0] == '.' ? "*" + entry : "*." + entry;
            patterns += (patterns.empty() ? "" : ";") + pattern;
        }
        // A list whose entries were all dropped leaves bypass unset rather than set to an empty
        // string.
        if (!patterns.empty())
            config.bypass = patterns;
    }
    return config;
}

// Replaces whatever config held before, and reports success even when no variable is set.
bool WinHttpGetDefaultProxyConfiguration(DefaultProxyConfig& config) {
    config = ProxyConfigFromEnvironment([](const char* name) { return std::getenv(name); });
    return true;
}

} // namespace sr::net
