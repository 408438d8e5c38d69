#pragma once
// The failure that a step of the ZIP component raises to the operation that called it: the step's
// name (may be empty) and the description the operation reports.
#include <new>
#include <stdexcept>
#include <string>

namespace sr::zip {

class ZipFail : public std::runtime_error {
public:
    ZipFail(std::string source, const std::string& description)
        : std::runtime_error(description), m_source(std::move(source)) {}
    const std::string& source() const noexcept { return m_source; }

private:
    std::string m_source;
};

// The description reported for an unexpected exception inside an operation.
inline std::string describeFailure(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
        return "Out of memory";
    return e.what();
}

} // namespace sr::zip
