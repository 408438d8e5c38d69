#pragma once
// The effects editor's arithmetic and texts, free of any window: the minutes/seconds/hundredths triple,
// the label texts, the rate of a rate-slider step, the volume range and the loudest usable volume, the
// reverb mix, the bounds of the start, stop and loop points, and the preset names the file can hold.
//
// Thread contract: pure functions, any thread.
#include <cstdint>
#include <string>

namespace sr::effects {

// A time as three texts: minutes ("000"), seconds ("00") and hundredths ("00").
struct TimeTriple {
    std::string min, sec, cs;
    bool operator==(const TimeTriple&) const = default;
};

// The triple of `seconds`, rounded to hundredths before the split (59.996 s gives 001, 00, 00).
TimeTriple WriteTriple(double seconds);
// minutes x 60 + seconds + hundredths x 0.01; parts beyond their usual range simply add up. Raises
// VbError 13 when a part is not a number (the box's validator normally keeps that from happening).
double ReadTriple(const std::string& min, const std::string& sec, const std::string& cs);
// Whether all three parts read as numbers.
bool TripleReadable(const std::string& min, const std::string& sec, const std::string& cs);

// "+3 dB", "-4 dB", "0 dB".
std::string GainText(int gain);
// A band's gain as the equaliser holds it: "+6 dB", "-1.5 dB", "0 dB".
std::string BandGainText(float gain);
// A band's centre: "60 Hz", "1 kHz", "2.4 kHz".
std::string BandFrequencyText(const std::string& frequency);
// "+v" for a positive value, the plain number otherwise.
std::string Signed(int value);
// The rate of a rate-slider step (tenths of a percent of the file's own rate), halves to even.
std::int32_t RateForStep(int step, std::int32_t baseFreq);
// The rate change in percent as the label shows it: " 0.0 %", "+10.0 %", "-5.0 %".
std::string RatePercentText(double percent);
// The reverb label: seconds with two decimals, a blank and the unit.
std::string ReverbText(int ms, const std::string& unit);
// The fade-out label: seconds as "00.0".
std::string FadeText(int ms);

// The tempo slider's span: TempoMax, at most 94.
int TempoSpan(int tempoMax);
// The volume range entry (100, 200, 300 or 400) for a volume; 0 for a negative one (left as it is).
int RangeForVolume(int volume);
// The volume that brings a file peaking at `peakPercent` to full scale, within a 16-bit value (a file
// measuring 0 counts as peaking at 100 %).
std::int16_t MaxVolumeFor(double peakPercent);
// The reverb mix for a reverb value, kept within the reverb's -96 to 0 dB.
double ReverbMixInRange(int value);

// The end margin in bytes for 0.33 s of a stream: never less than 5280 bytes, never more than the length.
std::int64_t EndMargin(std::int64_t bytesFor033, std::int64_t length);
// A typed start in bytes bounded to 0 .. length - margin (never negative).
std::int64_t BoundStart(std::int64_t start, std::int64_t length, std::int64_t margin);
// A typed stop bounded to at least the margin; 0 (play to the end) within a margin of the end.
struct StopBound {
    std::int64_t shown = 0;   // the stop the boxes show
    std::int64_t stopPos = 0; // the stored stop, 0 = play to the end
};
StopBound BoundStop(std::int64_t stop, std::int64_t length, std::int64_t margin);

// Loop-in and loop-out checks. `gap` is the locked loop length, or the smallest loop when unlocked.
struct LoopPoints {
    double in = 0, out = 0, length = 0;
};
LoopPoints CheckLoopIn(double typedIn, LoopPoints now, double streamLength, double gap, bool locked);
LoopPoints CheckLoopOut(double typedOut, LoopPoints now, double streamLength, double gap, bool locked,
                        bool sliderAtMaximum);
// The loop length the editor opens with: locked only for a loop strictly between 0 and the length.
bool OpensLocked(double loopIn, double loopOut, double streamLength);

// A preset name the presets file can hold as a section: not empty, no "[", "]", CR or LF.
bool ValidPresetName(const std::string& name);

// A slider value for a byte position: position x maximum / length, whole, 0 for an empty stream.
int SliderValue(double position, double length, int maximum);

} // namespace sr::effects
