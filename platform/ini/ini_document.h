#pragma once
// One INI file held in memory: parse, look up, change and write back, keeping every line the program
// does not touch exactly as it was (comments, blank lines, unknown lines, line ends, encoding).
//
// Names of sections and keys match without regard to case. A key is found in the first section of
// that name that holds it; the section list holds each name once, in file order. Lines starting with
// ";" or "#" are comments. Names and values are trimmed of blanks and tabs.
//
// Not thread-safe by itself; IniStore serialises access.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ini/text_encoding.h"

namespace sr::ini {

// The text without the blanks and tabs around it, as names and values are read.
std::string_view Trim(std::string_view s);
// The case-insensitive form of a section or key name.
std::string FoldName(std::string_view name);

class IniDocument {
public:
    IniDocument();
    static IniDocument Parse(std::string_view bytes);

    // The file's bytes in the encoding it was read in. When a Windows-1252 file gained a character that
    // encoding cannot hold, or its bytes would read back as UTF-8 (every byte that made it Windows-1252
    // gone, but other non-ASCII text left), the whole file is written as UTF-8 instead and
    // `encodingUsed` says so: its text then reads back unchanged.
    std::string Serialize(TextEncoding* encodingUsed = nullptr) const;

    const std::string* Find(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    std::vector<std::string> SectionNames() const;
    // The section's entries in file order: "key=value" for each key line, the trimmed text of any other
    // non-blank, non-comment line.
    std::vector<std::string> SectionEntries(std::string_view section) const;

    // Each returns true when the document changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // The whole text as UTF-8, line ends included, and its replacement (the encoding and byte-order
    // mark stay those of the file).
    std::string Text() const;
    void ReplaceText(std::string_view text);

    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding e) { m_encoding = e; }

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::string text; // without its line end
        std::string eol;  // the line end as read ("\r\n", "\n", "\r" or none at the end of the file)
        Kind kind = Kind::Other;
        std::string name;  // section or key name, trimmed
        std::string value; // entry value, trimmed
    };
    struct Range {
        std::size_t header; // index of the section line
        std::size_t end;    // one past the last line of this occurrence
    };
    struct SectionInfo {
        std::string name;
        std::vector<Range> ranges;
        std::unordered_map<std::string, std::size_t> keys; // folded key -> first line
    };

    static Line Classify(std::string text, std::string eol);
    void Insert(std::size_t at, std::string text);
    void Reindex();
    const SectionInfo* FindSection(std::string_view section) const;

    std::vector<Line> m_lines;
    std::vector<SectionInfo> m_sections;
    std::unordered_map<std::string, std::size_t> m_sectionIndex;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_bom = false;
    std::string m_eol = "\r\n"; // for lines the program adds: the file's first line end
};

} // namespace sr::ini
