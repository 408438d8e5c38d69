/*
 * Turns Unix seconds into local calendar time and packs such times into the two 16-bit DOS fields
 * and back.
 */
#include "backup/zip/zip_time.h"

#include <ctime>

namespace sr::zip {

ZipDateTime localFromUnix(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void toDos(const ZipDateTime& t, std::uint16_t& dosTime, std::uint16_t& dosDate) {
    ZipDateTime c = t;
    // The zero date-time lands here too and becomes 1 January 1980.
    if (c.year < 1980)
        c = {1980, 1, 1, 0, 0, 0};
    if (c.year > 2107)
        c = {2107, 12, 31, 23, 59, 58};
    // 13:45:31 gives 26624 + 1440 + 15 = 28079; the halved seconds read back as 13:45:30.
    dosTime = static_cast<std::uint16_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
    dosDate = static_cast<std::uint16_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
}

ZipDateTime fromDos(std::uint16_t dosTime, std::uint16_t dosDate) {
    if (dosTime == 0 && dosDate == 0)
        return {};
    return {1980 + (dosDate >> 9), (dosDate >> 5) & 15, dosDate & 31,
            dosTime >> 11,         (dosTime >> 5) & 63, (dosTime & 31) * 2};
}

} // namespace sr::zip
