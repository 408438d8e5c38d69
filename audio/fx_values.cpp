/*
 * Turns a jingle's effect text into numbers and a reverb value into its mix. ParseFXV splits the
 * text once and reads each position separately, so damage at one leaves the others usable.
 */
#include "audio/fx_values.h"

#include <cmath>
#include <vector>

#include "core/vb_convert.h"

namespace sr::audio {
namespace {

// Empty parts are kept, so positions never shift: "1,,3" gives three parts, and an empty text
// gives one empty part.
std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// `out` is assigned only after a successful conversion, which preserves the caller's default;
// `complete` is only ever cleared, so a later good position cannot hide an earlier bad one.
template <class T, class F>
void readPosition(const std::vector<std::string>& parts, std::size_t index, T& out, bool& complete,
                  F convert) {
    if (index >= parts.size()) {
        complete = false;
        return;
    }
    try {
        out = convert(parts[index]);
    } catch (...) {
        complete = false;
    }
}

} // namespace

std::string NeutralFXV(std::int32_t baseFreq) {
    return "0,0,0,0,0,0,0,0,0," + CStr(baseFreq) + ",0";
}

FxValues ParseFXV(const std::string& fxv, std::int32_t baseFreq) {
    FxValues v;
    v.rate = baseFreq;
    const auto parts = splitCommas(fxv);
    for (std::size_t k = 0; k < kEqBands; ++k)
        readPosition(parts, k, v.eq[k], v.complete, [](const std::string& t) { return CDbl(t); });
    // Position 7 fills two fields of different width, and either conversion can fail without the
    // other.
    readPosition(parts, 7, v.reverbTail, v.complete, [](const std::string& t) { return CLng(t); });
    readPosition(parts, 7, v.reverb, v.complete, [](const std::string& t) { return CInt(t); });
    readPosition(parts, 8, v.tempo, v.complete, [](const std::string& t) { return CLng(t); });
    readPosition(parts, 9, v.rate, v.complete, [](const std::string& t) { return CLng(t); });
    readPosition(parts, 10, v.pitch, v.complete, [](const std::string& t) { return CLng(t); });
    return v;
}

double ReverbMixDb(std::int32_t value) {
    // Handled apart because the logarithm of 0 is minus infinity.
    if (value == 0)
        return -96.0;
    if (value < 1 || value > 600)
        return 0.0;
    // For 60, a = ln(1800/180) = 2.30 and b = 5.19, giving about -42.5 dB; for 600, a is 0 and so
    // is the mix.
    const double a = VbRound(std::log(1800.0) - std::log(3.0 * value), 2);
    const double b = VbRound(std::log(1800.0) - std::log(10.0), 2);
    return -96.0 * a / b;
}

} // namespace sr::audio
