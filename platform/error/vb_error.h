#pragma once
// The program's one error type: a numbered error (the classic runtime numbers such as 5, 6, 9, 13,
// 53, 70) with its description. Error sites are added where the error is trapped (ErrorTrap).
#include <stdexcept>
#include <string>

namespace sr {

class VbError : public std::runtime_error {
public:
    VbError(int number, const std::string& description, int line = 0)
        : std::runtime_error(description), m_number(number), m_line(line) {}
    int number() const noexcept { return m_number; }
    std::string description() const { return what(); }
    // The last line number the failing procedure reached (0 when it keeps none).
    int line() const noexcept { return m_line; }

private:
    int m_number;
    int m_line;
};

// Well-known error numbers.
namespace err {
inline constexpr int kInvalidCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kBadReplacementChar = 2069;
} // namespace err

} // namespace sr
