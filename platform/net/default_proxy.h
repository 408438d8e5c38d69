#pragma once
// The system's default proxy configuration, taken from the environment: https_proxy (or HTTPS_PROXY)
// for https, http_proxy for http (the upper-case HTTP_PROXY is not trusted, as curl does not), and
// no_proxy (or NO_PROXY) as the bypass list, in the proxy-list and bypass-pattern forms the HTTP client
// reads.
#include <functional>
#include <optional>
#include <string>

namespace sr::net {

inline constexpr unsigned kProxyAccessNoProxy = 1;
inline constexpr unsigned kProxyAccessNamedProxy = 3;

struct DefaultProxyConfig {
    unsigned accessType = kProxyAccessNoProxy;
    std::optional<std::string> proxy;  // "http=URL;https=URL"
    std::optional<std::string> bypass; // patterns separated by ";"
};

bool WinHttpGetDefaultProxyConfiguration(DefaultProxyConfig& config);
// The same from any environment lookup (getenv-like: null when the variable is not set).
DefaultProxyConfig ProxyConfigFromEnvironment(const std::function<const char*(const char*)>& getenv);

} // namespace sr::net
