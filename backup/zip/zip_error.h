#pragma once
// The failure that a step of the ZIP component raises to the operation that called it: the step's
// name (may be empty) and the description the operation reports.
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

} // namespace sr::zip
