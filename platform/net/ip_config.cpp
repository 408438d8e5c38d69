/*
 * Builds the adapter list and the IPv4 routing table from what the Linux kernel exposes.
 * GetAdaptersInfo groups the getifaddrs entries by interface name, classifies each interface
 * through /sys/class/net, then reads the routing table through GetIpForwardTable to attach default
 * gateways. The route parser works on plain text and skips bad lines, so one malformed row does
 * not lose the others.
 */
#include "platform/net/ip_config.h"

#include <cerrno>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/stat.h>

namespace sr::net {

namespace {

std::uint32_t adapterType(const std::string& name, unsigned flags) {
    if (flags & IFF_LOOPBACK)
        return kIfTypeLoopback;
    struct stat st {};
    // Tested before the type file because wireless interfaces usually report the Ethernet number 1
    // there as well.
    if (::stat(("/sys/class/net/" + name + "/wireless").c_str(), &st) == 0)
        return kIfTypeWireless;
    std::ifstream typeFile("/sys/class/net/" + name + "/type");
    int arp = 0;
    if (typeFile >> arp) {
        if (arp == 1)
            return kIfTypeEthernet;
        if (arp == 512)
            return kIfTypePpp;
        if (arp == 772)
            return kIfTypeLoopback;
    }
    return kIfTypeOther;
}

// Eight digits are the most that fit 32 bits. The used count rejects trailing characters: "12G"
// stops after two of three, so it fails.
bool parseHex(const std::string& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 8)
        return false;
    try {
        std::size_t used = 0;
        unsigned long v = std::stoul(s, &used, 16);
        if (used != s.size())
            return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::vector<IpForwardRow> ParseProcNetRoute(const std::string& text) {
    std::vector<IpForwardRow> rows;
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) { // "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT"
            header = false;
            continue;
        }
        // The first eight fields are enough; whatever follows the mask is ignored, and a shorter
        // line is dropped.
        std::istringstream f(line);
        std::string iface, dest, gw, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> dest >> gw >> flags >> refcnt >> use >> metric >> mask))
            continue;
        IpForwardRow row;
        std::uint32_t fl = 0;
        if (!parseHex(dest, row.destination) || !parseHex(gw, row.nextHop) || !parseHex(flags, fl) ||
            !parseHex(mask, row.mask))
            continue;
        try {
            // The metric is decimal, unlike the address and flag columns.
            row.metric1 = static_cast<std::uint32_t>(std::stoul(metric));
        } catch (...) {
            continue;
        }
        // The kernel writes the addresses as the hex of their in-memory (network order) value.
        row.interfaceName = iface;
        row.interfaceIndex = ::if_nametoindex(iface.c_str());
        row.type = (fl & RTF_GATEWAY) ? kRouteTypeIndirect : kRouteTypeDirect;
        rows.push_back(row);
    }
    return rows;
}

int GetIpForwardTable(std::vector<IpForwardRow>& rows) {
    rows.clear();
    std::ifstream f("/proc/net/route");
    // Every failure to open is reported as ENOENT, whatever the cause.
    if (!f)
        return ENOENT;
    std::stringstream ss;
    ss << f.rdbuf();
    rows = ParseProcNetRoute(ss.str());
    return 0;
}

int GetAdaptersInfo(std::vector<IpAdapterInfo>& adapters) {
    adapters.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return errno;
    // Holds positions, not pointers, because push_back may move the adapters.
    std::map<std::string, std::size_t> byName;
    for (ifaddrs* p = list; p; p = p->ifa_next) {
        // An interface without an IPv4 address gets no entry at all.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || !p->ifa_name)
            continue;
        const std::string name = p->ifa_name;
        auto it = byName.find(name);
        // getifaddrs gives one entry per address, so an interface with two addresses comes by
        // twice and is described only the first time.
        if (it == byName.end()) {
            IpAdapterInfo a;
            a.name = name;
            a.description = name;
            a.index = ::if_nametoindex(name.c_str());
            a.type = adapterType(name, p->ifa_flags);
            adapters.push_back(a);
            it = byName.emplace(name, adapters.size() - 1).first;
        }
        IpAddressMask am;
        am.address = reinterpret_cast<sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr;
        if (p->ifa_netmask)
            am.mask = reinterpret_cast<sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr;
        adapters[it->second].addresses.push_back(am);
    }
    ::freeifaddrs(list);
    std::vector<IpForwardRow> routes;
    // An unreadable routing table is not an error here: the adapters are returned without
    // gateways.
    if (GetIpForwardTable(routes) == 0) {
        for (const IpForwardRow& r : routes) {
            // Only default routes through a gateway pass: destination and mask both zero, with a
            // next hop.
            if (r.destination != 0 || r.mask != 0 || r.nextHop == 0 || r.type != kRouteTypeIndirect)
                continue;
            if (auto it = byName.find(r.interfaceName); it != byName.end())
                adapters[it->second].gateways.push_back(r.nextHop);
        }
    }
    return 0;
}

} // namespace sr::net
