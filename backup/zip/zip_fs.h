#pragma once
// The file-system calls of the ZIP component on POSIX: attributes and times of a path, folder
// listing, folder creation, standard handles and the system's error texts. Paths may use "\" or
// "/" between names. Called on the archive's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr::zip {

inline constexpr std::uint32_t kAttrReadOnly = 1;
inline constexpr std::uint32_t kAttrVolume = 8;
inline constexpr std::uint32_t kAttrDirectory = 16;
inline constexpr std::uint32_t kAttrArchive = 32;

struct FileData {
    std::uint32_t attributes = 0;
    std::int64_t lastWrite = 0; // seconds since 1970, UTC
    std::uint64_t size = 0;
};

// Path with every "\" turned into "/".
std::string nativePath(std::string_view path);
bool isSeparator(char c);

// The system's text for an errno value, then " &H" and the value in hexadecimal.
std::string systemErrorText(int code);
// systemErrorText(code) + " (" + path + ")"
std::string systemErrorText(int code, std::string_view path);

// "stdin:", "stdout:" or "stderr:" (any case): the descriptor; otherwise -1.
int standardHandle(std::string_view name);

// Attributes, last write time and size of a path; false with errno set when it does not exist.
bool queryPath(const std::string& path, FileData& data);

struct DirItem {
    std::string name;
    bool isFolder = false;
};
// The items of a folder except "." and "..", in the order the system gives them.
// Returns 0 or an errno value.
int listFolder(const std::string& folder, std::vector<DirItem>& items);

// Creates a folder with all missing parents. Throws ZipFail (no source) with
// "File already exists (" + path + ")" when a part of it is a file, or the system text.
void createFolderTree(const std::string& path);

} // namespace sr::zip
