#pragma once
// Local date-times of archive entries and their DOS form (two-second steps, 1980 to 2107).
#include <cstdint>

namespace sr::zip {

struct ZipDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool isZero() const {
        return year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0;
    }
    bool operator==(const ZipDateTime&) const = default;
};

ZipDateTime localFromUnix(std::int64_t seconds);

// Times outside the DOS range are clamped to its first or last second.
void toDos(const ZipDateTime& t, std::uint16_t& dosTime, std::uint16_t& dosDate);
// Both fields 0 give the zero date-time.
ZipDateTime fromDos(std::uint16_t dosTime, std::uint16_t dosDate);

} // namespace sr::zip
