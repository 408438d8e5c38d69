/*
 * Does the arithmetic behind the effects editor, keeping no state between calls. A typed time is
 * tested with TripleReadable, turned into seconds by ReadTriple, converted to bytes by the caller,
 * bounded by one of the Bound or Check functions and written back through WriteTriple and
 * SliderValue. The bounding functions return new values and leave storing them to the caller.
 * Positions and lengths passed together have to be bytes of the same stream.
 */
#include "effects/fx_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/fx_values.h"
#include "core/vb_convert.h"

namespace sr::effects {
namespace {

// The width is a minimum: 1234 minutes stay "1234" and are not cut to three digits.
std::string padded(long long value, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", digits, value);
    return buf;
}

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

} // namespace

// Negative, infinite and NaN times become zero. Rounding once, before the split, keeps the seconds
// below 60: 75.256 becomes 7526 hundredths and then 001, 15, 26.
TimeTriple WriteTriple(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const long long hundredths = std::llround(seconds * 100.0);
    const long long whole = hundredths / 100;
    return {padded(whole / 60, 3), padded(whole % 60, 2), padded(hundredths % 100, 2)};
}

double ReadTriple(const std::string& min, const std::string& sec, const std::string& cs) {
    return CDbl(min) * 60 + CDbl(sec) + CDbl(cs) * 0.01;
}

bool TripleReadable(const std::string& min, const std::string& sec, const std::string& cs) {
    return IsNumeric(min) && IsNumeric(sec) && IsNumeric(cs);
}

std::string GainText(int gain) {
    return Signed(gain) + " dB";
}

std::string BandGainText(float gain) {
    std::string text = CStr(double(gain));
    if (gain > 0)
        text = "+" + text;
    return text + " dB";
}

std::string BandFrequencyText(const std::string& frequency) {
    double f = 0;
    try {
        f = CDbl(frequency);
    } catch (...) {
        // Text that is not a number is shown as it stands, with the unit added.
        return frequency + " Hz";
    }
    if (f >= 1000) {
        std::string t = fixed(f / 1000, 3);
        // 2400 gives "2.400" and then "2.4"; 1000 gives "1.000" and then "1.", which is why the
        // point is removed separately.
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.')
            t.pop_back();
        return t + " kHz";
    }
    return CStr(f) + " Hz";
}

std::string Signed(int value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

std::int32_t RateForStep(int step, std::int32_t baseFreq) {
    return std::int32_t(RoundHalfEven((1 + step * 0.001) * baseFreq));
}

std::string RatePercentText(double percent) {
    // Rounded before the sign is chosen, so -0.04 shows as " 0.0 %" and not as "-0.0 %".
    const double shown = std::round(percent * 10) / 10;
    const std::string prefix = shown == 0 ? " " : shown > 0 ? "+" : "";
    return prefix + fixed(shown == 0 ? 0.0 : shown, 1) + " %";
}

std::string ReverbText(int ms, const std::string& unit) {
    return fixed(ms * 0.001, 2) + " " + unit;
}

std::string FadeText(int ms) {
    std::string t = fixed(ms * 0.001, 1);
    // Filled up to four characters: 2500 ms give "2.5" and then "02.5", while 12000 ms already
    // give "12.0".
    if (t.size() < 4)
        t.insert(0, 4 - t.size(), '0');
    return t;
}

int TempoSpan(int tempoMax) {
    return std::min(tempoMax, 94);
}

int RangeForVolume(int volume) {
    if (volume < 0)
        return 0;
    if (volume <= 100)
        return 100;
    if (volume <= 200)
        return 200;
    if (volume <= 300)
        return 300;
    return 400;
}

std::int16_t MaxVolumeFor(double peakPercent) {
    // Written as a negation so that NaN also counts as 100. A peak of 80 gives 125; a peak of 0.1
    // would give 100000 and is held at 32767.
    if (!(peakPercent > 0))
        peakPercent = 100;
    const double v = std::floor(10000.0 / peakPercent);
    return std::int16_t(std::clamp(v, 0.0, double(std::numeric_limits<std::int16_t>::max())));
}

double ReverbMixInRange(int value) {
    return std::clamp(audio::ReverbMixDb(value), -96.0, 0.0);
}

std::int64_t EndMargin(std::int64_t bytesFor033, std::int64_t length) {
    // The length has the last word: 3000 bytes become 5280 in a long stream, but 2000 in one of
    // 2000 bytes.
    return std::min(std::max<std::int64_t>(bytesFor033, 5280), std::max<std::int64_t>(length, 0));
}

std::int64_t BoundStart(std::int64_t start, std::int64_t length, std::int64_t margin) {
    // The upper bound is kept from going below 0, since clamp needs its bounds in order.
    return std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(length - margin, 0));
}

StopBound BoundStop(std::int64_t stop, std::int64_t length, std::int64_t margin) {
    StopBound b;
    b.shown = std::max(stop, margin);
    // With a length of 100000 and a margin of 5280, a stop at 50000 is stored as it is, while one
    // at 96000 is still shown but stored as 0.
    b.stopPos = b.shown > length - margin ? 0 : b.shown;
    return b;
}

// With a stream of 1000, a gap of 100 and a loop from 200 to 500, a typed 450 pushes the out to
// 550. Locked at length 300, a typed 800 is held at 700, so that the out ends at 1000.
LoopPoints CheckLoopIn(double typedIn, LoopPoints now, double streamLength, double gap, bool locked) {
    if (locked)
        gap = now.length;
    const double latest = streamLength - gap;
    double li = std::max(typedIn, 0.0);
    li = std::max(std::min(li, latest), 0.0);
    LoopPoints p = now;
    if (locked)
        p.out = li + now.length;
    else if (p.out < li + gap)
        p.out = std::min(li + gap, streamLength);
    p.in = li;
    if (!locked)
        p.length = p.out - p.in;
    return p;
}

// The mirror of CheckLoopIn: in the same unlocked loop a typed 250 pulls the in back to 150.
// Locked at 300, a typed 100 is raised to 300, which puts the in at 0.
LoopPoints CheckLoopOut(double typedOut, LoopPoints now, double streamLength, double gap, bool locked,
                        bool sliderAtMaximum) {
    if (locked)
        gap = now.length;
    double lo = std::min(std::max(typedOut, gap), streamLength);
    if (sliderAtMaximum)
        lo = streamLength;
    LoopPoints p = now;
    if (locked)
        p.in = std::max(lo - now.length, 0.0);
    else if (p.in > lo - gap)
        p.in = std::max(lo - gap, 0.0);
    p.out = lo;
    if (!locked)
        p.length = p.out - p.in;
    return p;
}

bool OpensLocked(double loopIn, double loopOut, double streamLength) {
    const double length = loopOut - loopIn;
    return length > 0 && length < streamLength;
}

bool ValidPresetName(const std::string& name) {
    return !name.empty() && name.find_first_of("[]\r\n") == std::string::npos;
}

int SliderValue(double position, double length, int maximum) {
    if (!(length > 0))
        return 0;
    // Rounds down, so a position short of the end does not reach the maximum: 999 of 1000 on a
    // scale of 100 gives 99. checktimeLO relies on this, as it reads the maximum as the end of the
    // file.
    return int(std::clamp(std::floor(position * maximum / length), 0.0, double(maximum)));
}

} // namespace sr::effects
