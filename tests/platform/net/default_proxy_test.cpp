/*
 * Checks how proxy variables become an access type, a proxy list and a bypass list, with a map in
 * place of the real environment.
 */
#include "platform/net/default_proxy.h"

#include <gtest/gtest.h>

#include <map>

using namespace sr::net;

namespace {
DefaultProxyConfig fromEnv(const std::map<std::string, std::string>& env) {
    // The returned pointer refers to a string inside env, which outlives the call.
    return ProxyConfigFromEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}
} // namespace

TEST(DefaultProxy, NoVariablesMeansDirect) {
    const auto c = fromEnv({});
    EXPECT_EQ(c.accessType, kProxyAccessNoProxy);
    EXPECT_FALSE(c.proxy);
    EXPECT_FALSE(c.bypass);
}

TEST(DefaultProxy, SchemeProxiesAndBypassList) {
    // Blanks are trimmed, a plain or dotted name becomes a `*.` pattern, a port is kept, and the
    // address range is left out.
    const auto c = fromEnv({{"http_proxy", "http://proxy:3128"},
                            {"HTTPS_PROXY", " http://secure:8080 "},
                            {"no_proxy", "localhost, .example.org,intranet:8080,10.0.0.0/8,*"}});
    EXPECT_EQ(c.accessType, kProxyAccessNamedProxy);
    EXPECT_EQ(c.proxy.value_or(""), "http=http://proxy:3128;https=http://secure:8080");
    EXPECT_EQ(c.bypass.value_or(""), "*.localhost;*.example.org;*.intranet:8080;*");
}

TEST(DefaultProxy, UpperCaseHttpProxyIsNotTrusted) {
    // CGI servers pass a request's Proxy header on under this very name, so just the lower-case
    // form counts for http.
    const auto c = fromEnv({{"HTTP_PROXY", "http://injected:1"}});
    EXPECT_EQ(c.accessType, kProxyAccessNoProxy);
}
