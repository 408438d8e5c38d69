/*
 * Joins, splits and cleans path strings, and breaks entry names into parts for use below an output
 * folder. The functions share no state and do not touch the file system.
 */
#include "backup/zip/zip_paths.h"

#include "backup/zip/zip_fs.h"

namespace sr::zip {

std::string pathJoin(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // An empty side adds no separator, so joining "" and "a" gives "a" and not a path from the
    // root.
    if (!folder.empty() && !name.empty() && !isSeparator(folder.back()))
        out += '\\';
    out += name;
    return out;
}

std::string nativeJoin(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!folder.empty() && !name.empty() && !isSeparator(folder.back()))
        out += '/';
    out += name;
    return out;
}

std::string afterLastSeparator(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (isSeparator(path[i]))
            return std::string(path.substr(i + 1));
    return std::string(path);
}

bool endsWithSeparator(std::string_view s) {
    return !s.empty() && isSeparator(s.back());
}

std::string cleanEntryName(std::string_view decoded) {
    std::string out;
    out.reserve(decoded.size());
    for (char ch : decoded) {
        // With a signed char, UTF-8 bytes from 128 up would be negative and be replaced as control
        // characters.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\') {
            out += '\\';
        } else if (c < 32 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':' || c == '*' ||
                   c == '?') {
            out += '_';
        } else {
            out += ch;
        }
    }
    return out;
}

bool safeRelativeParts(std::string_view name, std::vector<std::string>& parts) {
    parts.clear();
    bool folder = false; // the name ends in a separator or a "." part
    std::string cur;
    // The extra pass at i == size closes the last part. "a/./b/" gives "a", "b" and "", while "/a"
    // loses its leading separator.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i])) {
            cur += name[i];
            continue;
        }
        // parts may already hold earlier names here, so callers must ignore it on false.
        if (cur == "..")
            return false;
        // Empty and "." parts name the folder they stand in, as tools writing "./" names mean them.
        folder = cur.empty() || cur == ".";
        if (!folder)
            parts.push_back(cur);
        cur.clear();
    }
    if (name.empty())
        return false;
    if (folder)
        parts.push_back(""); // a folder; only "" when it is the output folder itself
    return true;
}

} // namespace sr::zip
