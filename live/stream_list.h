#pragma once
// The stream list urls.txt and the rules on its text: the entries the source selector shows, the clean-up
// after an update, the removal of one source, and which buttons of the source tab a choice enables.
// The text functions are pure; the file functions read and replace the whole file (atomically).
//
// Thread contract: the file functions run on the user-interface thread (small files, read at once).
#include <string>
#include <vector>

namespace sr::live {

// The file's lines without their line ends (CR LF or LF).
std::vector<std::string> SplitLines(const std::string& text);
// Lines joined, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// The entries the selector lists: every line read as comma-delimited fields, leading blanks skipped, a
// field in double quotes taken without them (commas inside stay), an empty line an empty entry.
std::vector<std::string> StreamEntries(const std::string& text);

// A line's address: the line without a leading lower-case "http://" or "https://"; empty for other lines.
std::string UrlAddress(const std::string& line);

// Keeps the first line of each address and drops the later ones with the same address under either
// scheme; every other line stays as it is, in order.
std::vector<std::string> SortUrlLines(const std::vector<std::string>& lines);

// Every line except those equal to `source` or to `source` in double quotes.
std::vector<std::string> RemoveUrlLines(const std::vector<std::string>& lines, const std::string& source);

// Whether a source text is a stream address (the scheme's case does not matter).
bool IsStreamAddress(const std::string& text);
// The plain-http form tried when an address does not open: every "https://" becomes "http://".
std::string HttpForm(const std::string& url);

// Which of the tab's buttons a choice enables.
struct StreamButtons {
    bool play = true, mix = true, remove = true;
};
// `entries` the selector's list, `selected` its index (-1 for a typed text), `text` what it shows,
// `inputCaption` the audio-devices window's input frame caption.
StreamButtons StreamButtonsFor(const std::vector<std::string>& entries, int selected, const std::string& text,
                               const std::string& inputCaption);

// The selector's list lines that stand between the stream addresses and the recording devices.
std::string SeparatorLine();
std::string MacronLine();

// File side. A missing or unreadable file gives false; text is UTF-8 (a Windows-1252 file is read as such
// and written back in that encoding).
bool ReadUrlLines(const std::string& path, std::vector<std::string>& lines);
bool WriteUrlLines(const std::string& path, const std::vector<std::string>& lines);
bool AppendUrlLine(const std::string& path, const std::string& line);

} // namespace sr::live
