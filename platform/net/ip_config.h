#pragma once
// The IP configuration queries: the adapters with their IPv4 addresses and gateways (getifaddrs) and the
// IPv4 routing table (/proc/net/route). Addresses are in network byte order.
#include <cstdint>
#include <string>
#include <vector>

namespace sr::net {

// Adapter types as the Windows tables number them.
inline constexpr std::uint32_t kIfTypeOther = 1;
inline constexpr std::uint32_t kIfTypeEthernet = 6;
inline constexpr std::uint32_t kIfTypePpp = 23;
inline constexpr std::uint32_t kIfTypeLoopback = 24;
inline constexpr std::uint32_t kIfTypeWireless = 71;
// Route types: a route to a directly reached network, and one through a gateway.
inline constexpr std::uint32_t kRouteTypeDirect = 3;
inline constexpr std::uint32_t kRouteTypeIndirect = 4;

struct IpAddressMask {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

struct IpAdapterInfo {
    std::string name;
    std::string description;
    std::uint32_t index = 0;
    std::uint32_t type = kIfTypeOther;
    std::vector<IpAddressMask> addresses;
    std::vector<std::uint32_t> gateways;
};

struct IpForwardRow {
    std::uint32_t destination = 0;
    std::uint32_t mask = 0;
    std::uint32_t nextHop = 0;
    std::uint32_t interfaceIndex = 0;
    std::uint32_t type = kRouteTypeDirect;
    std::uint32_t metric1 = 0;
    std::string interfaceName;
};

// 0 on success, else a system error number (the lists are then empty).
int GetAdaptersInfo(std::vector<IpAdapterInfo>& adapters);
int GetIpForwardTable(std::vector<IpForwardRow>& rows);

// The rows of a /proc/net/route text; lines that do not parse are skipped. Interface indexes are looked
// up by name (0 when the interface is not known).
std::vector<IpForwardRow> ParseProcNetRoute(const std::string& text);

} // namespace sr::net
