/*
 * Converts MIDI messages between hex text, bytes and one packed number. hexBytes is the strict
 * reader behind both validity checks and PackMessage: the length must fit exactly and each
 * character must be a hex digit. MIDIHex instead corrects what was typed, and MIDIDecomp cuts by
 * length without looking at the digits. PackMessage does not check byte ranges, so IsValidMessage
 * has to come first.
 */
#include "midi/midi_message.h"

#include <cctype>

#include "core/error_trap.h"
#include "core/text_utils.h"
#include "platform/error/vb_error.h"

namespace sr::midi {
namespace {

// The bytes of a hex text of even length; false when a character is not a hex digit.
template <std::size_t N> bool hexBytes(std::string_view text, std::array<int, N>& out) {
    if (text.size() != N * 2)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = HexDigitValue(text[2 * i]), lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = hi * 16 + lo;
    }
    return true;
}

const char kDigits[] = "0123456789ABCDEF";

std::string hex2(int v) {
    return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

} // namespace

std::string MIDIHex(std::int16_t position, std::string& text) {
    return TrapOr("MIDIHex (midi/midi_message.cpp)", {}, [&]() -> std::string {
        if (text.empty())
            return {};
        // Shortens the caller's own string too: "1902" becomes "02" there, while the normalised
        // byte is only returned.
        if (text.size() > 2)
            text = text.substr(text.size() - 2);
        int value = 0;
        for (char c : text) {
            const int d = HexDigitValue(c);
            if (d < 0)
                throw VbError(err::kTypeMismatch, "Type mismatch");
            value = value * 16 + d;
        }
        // At position 1, "90" is 144 and becomes "7F"; at position 0, "3C" is 60 and becomes "80".
        if (position != 0 && value >= 128)
            value = 127;
        if (position == 0 && value < 128)
            value = 128;
        return hex2(value);
    });
}

std::array<std::string, 3> MIDIDecomp(const std::string& text) {
    if (text.size() != 6)
        return {};
    return {text.substr(0, 2), text.substr(2, 2), text.substr(4, 2)};
}

bool IsValidMessage(std::string_view text) {
    std::array<int, 3> b{};
    return hexBytes(text, b) && b[0] >= 0x80 && b[1] < 0x80 && b[2] < 0x80;
}

bool IsValidPrefix(std::string_view text) {
    std::array<int, 2> b{};
    return hexBytes(text, b) && b[0] >= 0x80 && b[1] < 0x80;
}

std::uint32_t PackMessage(std::string_view text) {
    std::array<int, 3> b{};
    if (!hexBytes(text, b))
        return 0;
    // "903C7F" packs to 0x7F3C90, and MessageText turns that back into the same text.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16;
}

std::string MessageText(std::uint32_t packed) {
    return hex2(int(packed & 0xFF)) + hex2(int((packed >> 8) & 0xFF)) + hex2(int((packed >> 16) & 0xFF));
}

} // namespace sr::midi
