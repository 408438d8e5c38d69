/*
 * Checks the route table parser on a fixed text, and the adapter list of the running machine by
 * its loopback entry.
 */
#include "platform/net/ip_config.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace sr::net;

namespace {
// Expects network byte order. Returning a string copies the text out of inet_ntoa's static buffer.
std::string dotted(std::uint32_t a) {
    in_addr in{};
    in.s_addr = a;
    return inet_ntoa(in);
}
} // namespace

TEST(IpConfig, ParsesTheKernelRouteTable) {
    // Addresses are hex numbers with the first octet in the lowest byte, so 010200C0 is 192.0.2.1.
    // Flag 2 marks a gateway, which makes 0003 indirect and 0001 direct. The heading and the
    // malformed line give no rows.
    const std::string text =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "lo\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "lo\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "garbage line\n";
    const auto rows = ParseProcNetRoute(text);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(dotted(rows[0].destination), "0.0.0.0");
    EXPECT_EQ(dotted(rows[0].nextHop), "192.0.2.1");
    EXPECT_EQ(rows[0].type, kRouteTypeIndirect);
    EXPECT_EQ(rows[0].metric1, 100u);
    EXPECT_EQ(dotted(rows[1].destination), "192.0.2.0");
    EXPECT_EQ(dotted(rows[1].mask), "255.255.255.0");
    EXPECT_EQ(rows[1].type, kRouteTypeDirect);
    EXPECT_NE(rows[1].interfaceIndex, 0u); // "lo" exists everywhere
}

TEST(IpConfig, AdaptersIncludeTheLoopback) {
    std::vector<IpAdapterInfo> adapters;
    ASSERT_EQ(GetAdaptersInfo(adapters), 0);
    bool found = false;
    for (const auto& a : adapters)
        for (const auto& am : a.addresses)
            if (dotted(am.address) == "127.0.0.1") {
                found = true;
                EXPECT_EQ(a.type, kIfTypeLoopback);
                EXPECT_EQ(dotted(am.mask), "255.0.0.0");
                EXPECT_NE(a.index, 0u);
            }
    EXPECT_TRUE(found);
}
