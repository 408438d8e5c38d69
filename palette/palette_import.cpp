/*
 * Decides whether a button's file needs a copy in the import folder, and makes that copy. A save
 * asks NeedsImport, builds the folder with ImportFolder and hands source and folder to ImportFile,
 * which walks through numbered names until one is free or already holds the same file. Failures
 * come back in the outcome, with the source as its path.
 */
#include "palette/palette_import.h"

#include <sys/stat.h>

#include <fstream>

#include "core/config/file_ops.h"
#include "core/file_utils.h"
#include "core/path_utils.h"

namespace sr::palette {
namespace {

// Bounds the search: the plain name, then "(2)" to "(999)"; after that the import fails.
constexpr int kMaxNameTries = 999;

// Device and inode together identify a file, so a hard or symbolic link to the source matches
// without a look at the contents. A failed stat gives false.
bool sameInode(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

// "name (n).ext" for n >= 2, the name itself for n = 1.
std::string numberedName(const std::string& fileName, int n) {
    if (n == 1)
        return fileName;
    const auto dot = fileName.rfind('.');
    const std::string suffix = " (" + std::to_string(n) + ")";
    // A leading dot starts no extension: with n = 2, "intro.wav" gives "intro (2).wav" but ".wav"
    // gives ".wav (2)".
    if (dot == std::string::npos || dot == 0)
        return fileName + suffix;
    return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

} // namespace

bool NeedsImport(const std::string& storedPath, const std::string& sampleDir) {
    if (sampleDir.empty() || storedPath.empty())
        return false;
    return IsAbsolutePath(storedPath) || storedPath.find(sampleDir) != std::string::npos;
}

std::string ImportFolder(const std::string& sampleDir, const std::string& folderName) {
    return RPP(RPP(sampleDir) + folderName);
}

bool SameFileContents(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    // Files of different length are told apart here, before any block is read.
    fa.seekg(0, std::ios::end);
    fb.seekg(0, std::ios::end);
    if (fa.tellg() != fb.tellg())
        return false;
    fa.seekg(0);
    fb.seekg(0);
    char ba[65536], bb[65536];
    while (fa && fb) {
        fa.read(ba, sizeof ba);
        fb.read(bb, sizeof bb);
        if (fa.gcount() != fb.gcount())
            return false;
        // The last block is usually shorter than the buffer, so only the bytes just read are
        // compared.
        if (std::char_traits<char>::compare(ba, bb, std::size_t(fa.gcount())) != 0)
            return false;
    }
    // A read error also ends the loop but sets no end-of-file mark, and then gives false.
    return fa.eof() && fb.eof();
}

ImportOutcome ImportFile(const std::string& source, const std::string& folder) {
    ImportOutcome out;
    out.path = source;
    const std::string full = GetFullPath(source);
    const std::string dir = RPP(folder);
    if (full.compare(0, dir.size(), dir) == 0)
        return out; // already in the import folder
    const std::string fileName = NameFromPath(full);
    try {
        if (!MkDirs(dir)) {
            out.failed = true;
            out.error = "cannot create the folder " + dir;
            out.path = source;
            return out;
        }
        for (int n = 1; n <= kMaxNameTries; ++n) {
            const std::string target = dir + numberedName(fileName, n);
            if (exists(target)) {
                if (sameInode(full, target) || SameFileContents(full, target)) {
                    out.path = target;
                    return out;
                }
                continue;
            }
            config::copyFile(full, target);
            // Set only once copyFile has returned, so an exception leaves `copied` false.
            out.path = target;
            out.copied = true;
            return out;
        }
        out.failed = true;
        out.error = "no free name for " + fileName + " in " + dir;
    } catch (const std::exception& e) {
        out.failed = true;
        out.error = e.what();
        out.path = source;
    }
    return out;
}

} // namespace sr::palette
