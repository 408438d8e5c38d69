/*
 * Maps names with either separator onto POSIX calls: a path is turned to "/" form before the
 * system sees it, while error texts quote it as the caller wrote it. queryPath and listFolder hand
 * failures back for the caller to judge; createFolderTree throws them as ZipFail.
 */
#include "backup/zip/zip_fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backup/zip/zip_error.h"
#include "backup/zip/zip_text.h"

namespace sr::zip {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string nativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string systemErrorText(int code) {
    char buf[256];
    // This is the GNU form of strerror_r, which may return a fixed text and leave buf untouched,
    // so only the returned pointer is used. Code 13 ends in "&HD".
    const char* text = strerror_r(code, buf, sizeof buf);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
    return std::string(text) + " &H" + hex;
}

std::string systemErrorText(int code, std::string_view path) {
    return systemErrorText(code) + " (" + std::string(path) + ")";
}

int standardHandle(std::string_view name) {
    const std::string lower = lowerText(name);
    if (lower == "stdin:")
        return 0;
    if (lower == "stdout:")
        return 1;
    if (lower == "stderr:")
        return 2;
    return -1;
}

bool queryPath(const std::string& path, FileData& data) {
    struct stat st {};
    if (::stat(nativePath(path).c_str(), &st) != 0)
        return false;
    // stat follows symbolic links, so a link is described by its target. Read-only reflects the
    // owner's write bit alone.
    data.attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!(st.st_mode & S_IWUSR))
        data.attributes |= kAttrReadOnly;
    data.lastWrite = static_cast<std::int64_t>(st.st_mtime);
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    return true;
}

int listFolder(const std::string& folder, std::vector<DirItem>& items) {
    const std::string native = nativePath(folder.empty() ? std::string(".") : folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return errno;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        DirItem item;
        item.name = name;
        // The type in the directory record saves a stat call. Links and unknown types need one; a
        // dangling link stays in the list as a non-folder.
        if (e->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            const std::string full = native + "/" + name;
            item.isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        items.push_back(std::move(item));
    }
    ::closedir(dir);
    return 0;
}

void createFolderTree(const std::string& path) {
    std::string native = nativePath(path);
    // Trailing separators are cut, but "/" itself is kept.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty())
        return;
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        throw ZipFail("", "File already exists (" + path + ")");
    }
    // Parents are made first: "a/b/c" creates "a", then "a/b". The index also fits path, since
    // nativePath keeps the length.
    const std::size_t slash = native.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        createFolderTree(path.substr(0, slash));
    // EEXIST is accepted because the folder may have appeared since the stat call.
    if (::mkdir(native.c_str(), 0777) != 0 && errno != EEXIST)
        throw ZipFail("", systemErrorText(errno, path));
}

} // namespace sr::zip
