#pragma once
// The program's one error type: a numbered error (the classic runtime numbers such as 5, 6, 9, 13,
// 53, 70) with its description. Error sites are added where the error is trapped.
#include <stdexcept>
#include <string>

namespace sr {

class VbError : public std::runtime_error {
public:
    VbError(int number, const std::string& description)
        : std::runtime_error(description), m_number(number) {}
    int number() const noexcept { return m_number; }
    std::string description() const { return what(); }

private:
    int m_number;
};

// Well-known error numbers.
namespace err {
inline constexpr int kInvalidCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
} // namespace err

} // namespace sr
