/*
 * Reads, edits and writes a text file of stream addresses, and derives from its text what a
 * selector lists and which buttons apply. The file functions load everything, work on UTF-8 and
 * write everything back through writeText, which looks at the file on disk to keep its encoding.
 * The functions between them take text or lines and return new values without touching shared
 * state. SplitLines and JoinLines are the two ends of an edit: whatever line ends came in, CR LF
 * goes out.
 */
#include "live/stream_list.h"

#include <set>

#include "platform/ini/text_encoding.h"
#include "platform/os/atomic_file.h"

namespace sr::live {
namespace {

bool startsWith(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}

// Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The unit is a string because a macron takes more than one byte in UTF-8 and cannot be repeated
// as a single char.
std::string repeated(const char* unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

// The file's bytes as UTF-8, and whether they were Windows-1252.
bool readText(const std::string& path, std::string& text, bool& windows1252) {
    std::string bytes;
    if (!os::ReadFileBytes(path, bytes))
        return false;
    // Pure ASCII is valid UTF-8, so such a file counts as UTF-8 and is written back as UTF-8.
    windows1252 = !ini::IsValidUtf8(bytes);
    text = windows1252 ? ini::Windows1252ToUtf8(bytes) : bytes;
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    std::string old;
    bool windows1252 = false;
    if (readText(path, old, windows1252) && windows1252) {
        std::string bytes;
        // A line that Windows-1252 cannot hold turns the file into UTF-8 rather than losing it.
        if (ini::Utf8ToWindows1252(text, bytes))
            return os::WriteFileAtomic(path, bytes);
    }
    return os::WriteFileAtomic(path, text);
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A final line end adds no empty line, but one in the middle does: "a\r\n\r\nb\r\n" gives "a",
    // "" and "b".
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

std::vector<std::string> StreamEntries(const std::string& text) {
    std::vector<std::string> entries;
    for (const std::string& line : SplitLines(text)) {
        std::size_t at = 0;
        // The body runs at least once, which gives an empty line its entry. A comma at the very
        // end leaves `at` equal to the size and earns one more round: "a," yields "a" and "".
        do {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            std::string field;
            std::size_t end;
            if (at < line.size() && line[at] == '"') {
                const std::size_t close = line.find('"', at + 1);
                field = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
                // Text between the closing quote and the next comma is skipped; a quote that is
                // never closed takes the rest of the line.
                end = close == std::string::npos ? line.size() : line.find(',', close);
            } else {
                end = line.find(',', at);
                field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            }
            entries.push_back(field);
            at = end == std::string::npos ? line.size() + 1 : end + 1;
        } while (at <= line.size());
    }
    return entries;
}

std::string UrlAddress(const std::string& line) {
    if (startsWith(line, "http://"))
        return line.substr(7);
    if (startsWith(line, "https://"))
        return line.substr(8);
    return std::string();
}

std::vector<std::string> SortUrlLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        const std::string address = UrlAddress(line);
        if (!address.empty() && !seen.insert(address).second)
            continue;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> RemoveUrlLines(const std::vector<std::string>& lines, const std::string& source) {
    std::vector<std::string> out;
    const std::string quoted = "\"" + source + "\"";
    for (const std::string& line : lines)
        if (line != source && line != quoted)
            out.push_back(line);
    return out;
}

bool IsStreamAddress(const std::string& text) {
    const std::string head = lower(text.substr(0, 8));
    return startsWith(head, "http://") || head == "https://";
}

std::string HttpForm(const std::string& url) {
    std::string out = url;
    // The replacement is one character shorter than what it replaces, so the search resumes at `at
    // + 7`, just behind it.
    for (std::size_t at = out.find("https://"); at != std::string::npos; at = out.find("https://", at + 7))
        out.replace(at, 8, "http://");
    return out;
}

StreamButtons StreamButtonsFor(const std::vector<std::string>& entries, int selected, const std::string& text,
                               const std::string& inputCaption) {
    // Without a separator line each entry counts as an address. With {"a", "b", "____", "Mic"} the
    // separator is 2, so index 1 may be removed and index 3 may not; a typed text, -1, lies below
    // it as well.
    int separator = int(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (startsWith(entries[i], "____")) {
            separator = int(i);
            break;
        }
    StreamButtons b;
    if (selected >= separator)
        b.remove = false;
    // Separator lines, blanks and the input caption are no source, so this overrides the choice
    // made from the index. The first two prefixes match what SeparatorLine and MacronLine produce.
    if (startsWith(text, "____") || startsWith(text, "\u00AF\u00AF\u00AF\u00AF") ||
        startsWith(text, "    ") || text.empty() || text == inputCaption)
        b = StreamButtons{false, false, false};
    return b;
}

std::string SeparatorLine() {
    return repeated("_", 164);
}
std::string MacronLine() {
    return repeated("\u00AF", 164);
}

bool ReadUrlLines(const std::string& path, std::vector<std::string>& lines) {
    std::string text;
    bool windows1252 = false;
    if (!readText(path, text, windows1252))
        return false;
    lines = SplitLines(text);
    return true;
}

bool WriteUrlLines(const std::string& path, const std::vector<std::string>& lines) {
    return writeText(path, JoinLines(lines));
}

// The file has to exist already: if it cannot be read, nothing is written.
bool AppendUrlLine(const std::string& path, const std::string& line) {
    std::string text;
    bool windows1252 = false;
    if (!readText(path, text, windows1252))
        return false;
    // A last line without its line end gets one, so the new line stands on its own.
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    return writeText(path, text + line + "\r\n");
}

} // namespace sr::live
