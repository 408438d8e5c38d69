#pragma once
// MIDI message texts: six hex digits (status, data 1, data 2); the first four are the short form a
// press or fader binding holds. Normalising a typed byte, splitting a text, validating stored texts and
// packing them for the platform. Pure functions, any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::midi {

// Normalises one typed byte: the last two characters, read as hex; a data byte (position not 0) of 80
// or more becomes 7F, a status byte (position 0) below 80 becomes 80; two upper-case digits. An empty
// text gives "". Text that is not hex is reported ("MIDIHex (midi/midi_message.cpp)") and gives "".
std::string MIDIHex(std::int16_t position, std::string& text);

// Splits a six-character text into its three two-character bytes; any other length gives three "".
std::array<std::string, 3> MIDIDecomp(const std::string& text);

// A whole message that may be sent or matched: six hex digits, status 80 to FF, data bytes below 80.
bool IsValidMessage(std::string_view text);
// A short form: four hex digits, status 80 to FF, data 1 below 80.
bool IsValidPrefix(std::string_view text);

// status + data1 * 256 + data2 * 65536 of a valid message.
std::uint32_t PackMessage(std::string_view text);

// The six upper-case digits of a packed short message (status in bits 0-7).
std::string MessageText(std::uint32_t packed);

} // namespace sr::midi
