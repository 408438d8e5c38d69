/*
 * Splits, joins and classifies path texts by their characters alone, without looking at the disk.
 * GetFullPath and GetRelPath convert between absolute paths and paths relative to programFolder().
 */
#include "core/path_utils.h"

#include "core/program_folder.h"

namespace sr {

bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAbsolutePath(std::string_view p) {
    if (!p.empty() && p[0] == '/')
        return true;
    if (p.size() >= 3 && p[1] == ':' && IsPathSeparator(p[2]))
        return true;
    return p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
}

std::string RPP(std::string_view path) {
    if (path.empty())
        return {};
    std::string out(path);
    if (!IsPathSeparator(out.back()))
        out += '/';
    return out;
}

std::string GetFullPath(std::string_view path) {
    // Absolute paths leave before the separator conversion below, so a network path keeps its
    // backslashes.
    if (IsAbsolutePath(path))
        return std::string(path);
    std::string rel(path);
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    return programFolder() + "/" + rel;
}

std::string GetRelPath(std::string_view path) {
    const std::string& folder = programFolder();
    // The separator check keeps a sibling folder from matching: with "/opt/app", "/opt/app/x"
    // gives "x" but "/opt/app2/x" stays whole. The folder itself, with nothing after it, also
    // stays whole.
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
        IsPathSeparator(path[folder.size()]))
        return std::string(path.substr(folder.size() + 1));
    return std::string(path);
}

std::string GetPath(std::string_view path) {
    auto at = path.find_last_of("/\\");
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string GetFileName(std::string_view path) {
    auto at = path.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string NameFromPath(std::string_view path) {
    return GetFileName(path);
}

std::string GetFileExt(std::string_view path) {
    // The folder part is not cut off first, so "pack.v2/readme" gives "v2/readme".
    auto at = path.rfind('.');
    return at == std::string_view::npos ? std::string() : std::string(path.substr(at + 1));
}

std::string GetExtension(std::string_view text) {
    return GetFileExt(text);
}

bool IsPlaylist(std::string_view reference) {
    return reference.find('.') == std::string_view::npos;
}

} // namespace sr
