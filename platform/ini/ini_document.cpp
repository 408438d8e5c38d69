/*
 * Keeps a file as a vector of classified lines, with an index of sections and keys that refers to
 * those lines by number. Parsing decodes the bytes to UTF-8, splits them into lines and builds the
 * index; lookups go through the index, and writing joins the lines again. Edits change the line
 * vector first, which makes the stored numbers stale, so they end with Reindex or, for an append
 * at the end of the file, with a matching update of the index.
 */
#include "platform/ini/ini_document.h"

#include <QString>

namespace sr::ini {
// The result points into the caller's text and must not outlive it. Text of blanks alone gives an
// empty view.
std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Plain ASCII names take a quick path; others go through Qt's Unicode case folding, which agrees
// with it on ASCII letters. Index keys and looked-up names must both pass through here to meet.
std::string FoldName(std::string_view name) {
    name = Trim(name);
    bool ascii = true;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(name);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
}

IniDocument::IniDocument() = default;

// The order of the tests decides: "; a=b" is a comment, "[a]=b" is the section "a", but "[a=b" has
// no closing bracket and becomes an entry named "[a". An entry splits at its first "=", so "k =
// a=b" gives "k" and "a=b", while "=x" has no name and is Other.
IniDocument::Line IniDocument::Classify(std::string text, std::string eol) {
    Line line;
    line.eol = std::move(eol);
    std::string_view t = Trim(text);
    if (t.empty()) {
        line.kind = Kind::Blank;
    } else if (t[0] == ';' || t[0] == '#') {
        line.kind = Kind::Comment;
    } else if (t[0] == '[' && t.find(']') != std::string_view::npos) {
        line.kind = Kind::Section;
        line.name = std::string(Trim(t.substr(1, t.find(']') - 1)));
    } else if (auto eq = t.find('='); eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
        line.kind = Kind::Entry;
        line.name = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Trim(t.substr(eq + 1)));
    } else {
        line.kind = Kind::Other;
    }
    // Moved last, because t is a view into text.
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    std::string text;
    if (IsValidUtf8(bytes)) {
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            doc.m_bom = true;
            bytes.remove_prefix(3);
        }
        text.assign(bytes);
    } else {
        // Every byte, a would-be byte-order mark included, is a Windows-1252 character.
        doc.m_encoding = TextEncoding::Windows1252;
        text = Windows1252ToUtf8(bytes);
    }
    doc.ReplaceText(text);
    return doc;
}

void IniDocument::ReplaceText(std::string_view text) {
    // The encoding and the byte-order mark are left alone. Text without any line feed gets "\r\n"
    // for added lines.
    m_lines.clear();
    m_eol = "\r\n";
    auto firstNl = text.find('\n');
    if (firstNl != std::string_view::npos && (firstNl == 0 || text[firstNl - 1] != '\r'))
        m_eol = "\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t stop = end;
        // For "a\r\nb" the first pass has nl = 2 and stop = 1, giving "a" with "\r\n", and the
        // second gives "b" with no line end. A carriage return elsewhere in a line stays part of
        // its text.
        if (stop > pos && text[stop - 1] == '\r')
            --stop;
        std::string eol(text.substr(stop, nl == std::string_view::npos ? end - stop : nl + 1 - stop));
        m_lines.push_back(Classify(std::string(text.substr(pos, stop - pos)), std::move(eol)));
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    Reindex();
}

std::string IniDocument::Text() const {
    std::string text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        // A line that had no end (the last of the file) gets one once another line follows it.
        const bool last = i + 1 == m_lines.size();
        text += (last || m_lines[i].eol == "\r\n" || m_lines[i].eol == "\n") ? m_lines[i].eol : m_eol;
    }
    return text;
}

std::string IniDocument::Serialize(TextEncoding* encodingUsed) const {
    std::string text = Text();
    if (m_encoding == TextEncoding::Windows1252) {
        std::string out;
        // The bytes must be decoded the same way when read again: either they are not valid UTF-8,
        // or they are plain ASCII and equal the text. "Â©" fails this, since its bytes C2 A9 would
        // come back as "©".
        if (Utf8ToWindows1252(text, out) && (!IsValidUtf8(out) || out == text)) {
            if (encodingUsed)
                *encodingUsed = TextEncoding::Windows1252;
            return out;
        }
    }
    if (encodingUsed)
        *encodingUsed = TextEncoding::Utf8;
    return m_bom ? "\xEF\xBB\xBF" + text : text;
}

// Leaves the index untouched, so the caller must bring it up to date before the next lookup.
void IniDocument::Insert(std::size_t at, std::string text) {
    std::string eol = m_eol;
    if (at == m_lines.size() && !m_lines.empty() && m_lines.back().eol != "\r\n" &&
        m_lines.back().eol != "\n")
        eol = m_lines.back().eol; // the file keeps ending as it did
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Classify(std::move(text), std::move(eol)));
}

void IniDocument::Reindex() {
    m_sections.clear();
    m_sectionIndex.clear();
    SectionInfo* current = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section) {
            // The previous range is closed before push_back below, which may move the sections and
            // leave current dangling until it is set again.
            if (current)
                current->ranges.back().end = i;
            std::string folded = FoldName(line.name);
            auto it = m_sectionIndex.find(folded);
            if (it == m_sectionIndex.end()) {
                it = m_sectionIndex.emplace(folded, m_sections.size()).first;
                m_sections.push_back(SectionInfo{line.name, {}, {}});
            }
            current = &m_sections[it->second];
            current->ranges.push_back(Range{i, m_lines.size()});
        } else if (line.kind == Kind::Entry && current) {
            // emplace does not replace a key already present, so the first line holding it wins.
            current->keys.emplace(FoldName(line.name), i);
        }
    }
    if (current)
        current->ranges.back().end = m_lines.size();
}

// The pointer is good only until the next Reindex.
const IniDocument::SectionInfo* IniDocument::FindSection(std::string_view section) const {
    auto it = m_sectionIndex.find(FoldName(section));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

// The pointer leads into the line vector, so an edit may invalidate it; null means that the
// section or the key is missing.
const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
    const SectionInfo* s = FindSection(section);
    if (!s)
        return nullptr;
    auto it = s->keys.find(FoldName(key));
    return it == s->keys.end() ? nullptr : &m_lines[it->second].value;
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const auto& s : m_sections)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniDocument::SectionEntries(std::string_view section) const {
    std::vector<std::string> entries;
    const SectionInfo* s = FindSection(section);
    if (!s)
        return entries;
    // Walks every occurrence of the section, so a repeated key is listed each time, though Find
    // sees only the first.
    for (const Range& r : s->ranges) {
        for (std::size_t i = r.header + 1; i < r.end; ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Kind::Entry)
                entries.push_back(line.name + "=" + line.value);
            else if (line.kind == Kind::Other)
                entries.emplace_back(Trim(line.text));
        }
    }
    return entries;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string foldedKey = FoldName(key);
    const SectionInfo* s = FindSection(section);
    if (!s) {
        Insert(m_lines.size(), "[" + std::string(Trim(section)) + "]");
        Insert(m_lines.size(), std::string(Trim(key)) + "=" + std::string(value));
        Reindex();
        return true;
    }
    bool changed = false;
    auto it = s->keys.find(foldedKey);
    std::vector<std::size_t> drop;
    if (it != s->keys.end()) {
        std::size_t first = it->second;
        // Stored values are trimmed, so the new one is compared trimmed. An equal value leaves the
        // line with its own spacing; a different one rewrites it, keeping the key's spelling in
        // the file but not the blanks around "=".
        if (m_lines[first].value != Trim(value)) {
            m_lines[first] = Classify(m_lines[first].name + "=" + std::string(value), m_lines[first].eol);
            changed = true;
        }
        // Later lines of the same key would disagree with what a reader finds first: drop them.
        for (const Range& r : s->ranges)
            for (std::size_t i = r.header + 1; i < r.end; ++i)
                if (i != first && m_lines[i].kind == Kind::Entry && FoldName(m_lines[i].name) == foldedKey)
                    drop.push_back(i);
        // Erasing from the back keeps the smaller line numbers still waiting in drop correct.
        for (auto d = drop.rbegin(); d != drop.rend(); ++d)
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*d));
        changed = changed || !drop.empty();
    } else {
        const Range& last = s->ranges.back();
        // A new key goes after the last entry or unknown line of the section's last occurrence,
        // ahead of trailing blanks and comments. With the header at 0, "x=1" at 1, a blank at 2
        // and "[B]" at 3, it lands at 2; a section without such lines gets it right below its
        // header.
        std::size_t at = last.header + 1;
        for (std::size_t i = last.header + 1; i < last.end; ++i)
            if (m_lines[i].kind == Kind::Entry || m_lines[i].kind == Kind::Other)
                at = i + 1;
        if (at == m_lines.size()) {
            // Appended at the end of the file (a section being written anew): no other line moves, so
            // the index grows by one entry instead of being rebuilt for every key.
            Line line = Classify(std::string(Trim(key)) + "=" + std::string(value), std::string());
            // A key such as ";a" or "a=b" would not read back as itself. Such a line takes the
            // general path below, where Reindex files it by what it really is.
            if (line.kind == Kind::Entry && FoldName(line.name) == foldedKey) {
                // Turns the const pointer into the same element of the vector; Insert does not
                // touch m_sections, so the reference holds.
                SectionInfo& info = m_sections[static_cast<std::size_t>(s - m_sections.data())];
                Insert(at, std::move(line.text));
                info.keys.emplace(foldedKey, at);
                info.ranges.back().end = m_lines.size();
                return true;
            }
        }
        Insert(at, std::string(Trim(key)) + "=" + std::string(value));
        changed = true;
    }
    if (changed)
        Reindex();
    return changed;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    const SectionInfo* s = FindSection(section);
    if (!s)
        return false;
    const std::string foldedKey = FoldName(key);
    std::vector<std::size_t> drop;
    // Removes the key from every occurrence of the section; taking only the first line would let a
    // later duplicate show through.
    for (const Range& r : s->ranges)
        for (std::size_t i = r.header + 1; i < r.end; ++i)
            if (m_lines[i].kind == Kind::Entry && FoldName(m_lines[i].name) == foldedKey)
                drop.push_back(i);
    if (drop.empty())
        return false;
    for (auto d = drop.rbegin(); d != drop.rend(); ++d)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*d));
    Reindex();
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    const SectionInfo* s = FindSection(section);
    if (!s)
        return false;
    std::vector<Range> ranges = s->ranges;
    // Each range runs from its header to the next one, so comments and blanks between them go too.
    // Going backwards keeps the earlier ranges' numbers valid.
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(r->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(r->end));
    Reindex();
    return true;
}

} // namespace sr::ini
